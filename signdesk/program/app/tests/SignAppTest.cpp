/*
 * Tests the application object started through the SignAppTest fixture. Start-up is checked for
 * building the frame, bars, status panes, palette and autosave timer. Settings are checked to be
 * read once from Application.ini, corrected, and written back at exit in one write. Further tests
 * cover templates, colour correction, font folders, help, menus, accelerators, icons, window
 * placement, file dialogs, print setup and bar state. The autosave recovery tests leave copies in
 * the data folder as a killed run would, using forked children that hold a copy's lock or are
 * killed with SIGKILL. Message-box answers must be queued with PushMessageBoxAnswer before the
 * call that asks, and they are used in the order they were pushed.
 */
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <support/ColorProfile.h>
#include <vector>

#include <app/AppIds.h>
#include <app/CAboutDlg.h>
#include <app/CPaletteBar.h>
#include <app/OptionPageIds.h>
#include <dimension/DimLineSettings.h>
#include <doc/AutoSaveLock.h>
#include <doc/CSignDoc.h>
#include <doc/DocResourceIds.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CStatusBar.h>
#include <mfc/CView.h>
#include <mfc/FrameworkIds.h>
#include <model/CPathObj.h>
#include <model/ViewColors.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <testing/DibCanvas.h>
#include <text/FontCache.h>
#include <text/FontRegistry.h>
#include <text/LetteringHost.h>
#include <text/WftFormat.h>
#include <win32/DialogTesting.h>
#include <win32/GdiTesting.h>
#include <win32/KernelTesting.h>
#include <win32/ProfileTesting.h>
#include <win32/SpoolerTesting.h>
#include <win32/UserTesting.h>
#include <win32/accelerator.h>
#include <win32/commdlg.h>
#include <win32/help.h>
#include <win32/icon.h>
#include <win32/menu.h>
#include <win32/shellapi.h>
#include <win32/userdraw.h>

#include <cstring>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <support/HalftonePalette.h>

#include "SignAppFixture.h"

namespace {
// Collects the key names of one INI section in file order. A line starting with '[' switches the
// section on or off, so a section that appears twice is collected again. Lines without '=' are
// skipped. For example, "[A]\nx=1\n[B]\ny=2\n[A]\nz=3" with section "A" gives {x, z}.
std::vector<std::string> KeysOf(const std::string& text, const std::string& section) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // The '\r' is stripped so a CRLF profile matches the same section names and keys as an LF
        // one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// Gives the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Gives the value of the first line in the section that starts with key followed by '=', so "DPI"
// does not match "DPIx=". It returns the "<missing>" sentinel when no such line exists, so a test
// can assert that a key was left out.
std::string ValueOf(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[')
            inside = line == "[" + section + "]";
        else if (inside && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<missing>";
}
} // namespace

TEST_F(SignAppTest, StartUpBuildsTheFrameWithItsBarsPanesPaletteAndTimer) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &frame->mainToolBar);
    EXPECT_EQ(frame->GetControlBar(ID_VIEW_SIGN_TOOLBAR), &frame->signToolBar);
    EXPECT_EQ(frame->GetControlBar(ID_VIEW_TOOL_OPTIONS), &frame->toolOptionsBar);
    EXPECT_EQ(frame->GetControlBar(ID_VIEW_SHEET_TOOLBAR), &frame->toolBar);
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &frame->statusBar);
    EXPECT_EQ(frame->GetControlBar(ID_VIEW_PALETTE_BAR), &frame->paletteBar);
    // At least these widths, wider where what a pane shows needs it.
    const int widths[] = {80, 35, 15, 15, 15, 30};
    // Panes 1 to 6 are checked against widths[pane - 1]; each must also carry id 0.
    for (int pane = 1; pane <= 6; ++pane) {
        UINT id = 1, style = 0;
        int width = 0;
        frame->statusBar.GetPaneInfo(pane, id, style, width);
        EXPECT_GE(width, widths[pane - 1]) << "pane " << pane;
        EXPECT_EQ(id, 0u);
    }
    // With no profile, the autosave setting is non-zero, so start-up starts the timer.
    EXPECT_NE(frame->autoSaveTimer, 0u);
    // The posted command loads the default palette once more; both loads give its 40 colours.
    frame->paletteBar.colors.clear();
    PumpMessages();
    ASSERT_EQ(frame->paletteBar.colors.size(), 40u);
    EXPECT_EQ(frame->paletteBar.colors[2], RGB(255, 0, 0));
    // The bar draws its cells: the third of the first row is red.
    frame->paletteBar.grid.Invalidate();
    frame->paletteBar.grid.UpdateWindow();
    const SdGdiImage picture = SdGdiReadWindow(frame->paletteBar.grid.m_hWnd);
    // With 20-pixel cells, the centre of the third cell is (2*20+10, 10) = (50, 10) and the first
    // cell's centre is (10, 10).
    const int cell = frame->paletteBar.cellSize;
    EXPECT_EQ(cell, 20);
    EXPECT_EQ(picture.at(2 * cell + cell / 2, cell / 2), RGB(255, 0, 0));
    EXPECT_EQ(picture.at(cell / 2, cell / 2), RGB(0, 0, 0));
    // Only panes 3, 4 and 6 are checked for these flags: pane 3 shows "Sh", pane 4 stays empty,
    // and pane 6 combines them as "Sh+Ct".
    frame->ShowKeyHints(TRUE, FALSE, TRUE, FALSE);
    EXPECT_STREQ(LPCSTR(frame->statusBar.GetPaneText(3)), "Sh");
    EXPECT_STREQ(LPCSTR(frame->statusBar.GetPaneText(4)), "");
    EXPECT_STREQ(LPCSTR(frame->statusBar.GetPaneText(6)), "Sh+Ct");
    EXPECT_EQ(Exit(), 0);
}

// The profile in the settings fills the print tables at start; switched off, or unreadable,
// they stay the identity.
TEST_F(SignAppTest, StartLoadsTheColourCorrectionOfTheSettings) {
    const std::string profile = (DataFolder() / "Press.wcl").string();
    ColorCurves curves;
    // The cyan curve is rebuilt with two points mapping 0 to 0.2 and 1 to 0.8, so the table entry
    // at 0 becomes 0.2 * 255 = 51.
    curves.curve[0].input.Destroy();
    curves.curve[0].output.Destroy();
    curves.curve[0].input.Append(0.0f);
    curves.curve[0].output.Append(0.2f);
    curves.curve[0].input.Append(1.0f);
    curves.curve[0].output.Append(0.8f);
    ASSERT_TRUE(SaveColorProfile(profile.c_str(), curves));
    struct Case {
        const char* enable;
        std::string file;
        int cyanAt0;
    };
    // Three cases: enabled with the file gives 51; switched off gives 0; enabled with a file that
    // does not exist also gives 0.
    for (const Case& c : {Case{"1", profile, 51}, Case{"0", profile, 0},
                          Case{"1", (DataFolder() / "none.wcl").string(), 0}}) {
        WriteProfile(std::string("[ColorCalibration]\nEnableWCL=") + c.enable +
                     "\nWCLProfile=" + c.file + "\n");
        // The same application object is started again in each round, after the previous round's
        // Exit.
        ASSERT_TRUE(Start());
        EXPECT_EQ(Settings().Print.correction.C[0], c.cyanAt0) << c.enable << " " << c.file;
        EXPECT_EQ(Settings().Print.correction.M[0], 0);
        EXPECT_EQ(Exit(), 0);
    }
}

TEST_F(SignAppTest, StartListsTheFontsOfTheFontFolderOnce) {
    const std::filesystem::path fonts = DataFolder() / "fonts";
    std::filesystem::create_directories(fonts);
    const std::vector<std::uint8_t> native = WftFontImage("Folder Font").Bytes();
    std::ofstream(fonts / "a.wft", std::ios::binary)
        .write(reinterpret_cast<const char*>(native.data()), std::streamsize(native.size()));
    // The family file is 27708 bytes of 0xFF with "Folder Fam" and its NUL placed at byte 112.
    std::string family(27708, '\xFF');
    family.replace(112, 12, std::string("Folder Fam\0", 11));
    std::ofstream(fonts / "fam1.isf", std::ios::binary) << family;
    WriteProfile("[Settings]\nFontDirectory=" + fonts.string() + "\n");
    ASSERT_TRUE(Start());
    const FontRegistry& listed = app->Fonts();
    // FindFontName gives the index in the list, so 0 means the folder's font is the first entry.
    EXPECT_EQ(FindFontName(listed.NativeFontNames, "Folder Font"), 0);
    EXPECT_EQ(FindFontName(listed.IsfFontNames, "Folder Fam"), 0);
    // One native name shows that the folder's font is not listed twice.
    EXPECT_EQ(listed.NativeFontNames.GetSize(), 1);
    EXPECT_GT(listed.TrueTypeFaceNames.GetSize(), 0);
    // The settings and lettering are handed the application's lists.
    EXPECT_EQ(Settings().InstalledFonts, &app->Fonts());
    EXPECT_EQ(ProgramFontFolders().registry, &app->Fonts());
    EXPECT_EQ(Exit(), 0);
}

// Designs read one after another lay out in the fonts the program keeps, made once per name
// while the folders and font lists stay; other folders or lists read again start them afresh.
TEST_F(SignAppTest, TheProgramKeepsItsFontsUntilTheFoldersChange) {
    const std::filesystem::path fonts = DataFolder() / "fonts";
    std::filesystem::create_directories(fonts);
    const std::vector<std::uint8_t> native = WftFontImage("Folder Font").Bytes();
    std::ofstream(fonts / "a.wft", std::ios::binary)
        .write(reinterpret_cast<const char*>(native.data()), std::streamsize(native.size()));
    WriteProfile("[Settings]\nFontDirectory=" + fonts.string() + "\n");
    ASSERT_TRUE(Start());
    CFontCache* kept = ProgramFontCache();
    ASSERT_NE(nullptr, kept);
    EXPECT_STREQ(LPCSTR(kept->m_folders.fontFolder), fonts.string().c_str());
    // The index and the font object taken here are compared against later calls: the same cache
    // gives the same pointers back.
    const int index = GetFontIndex("Folder Font", *kept);
    GeneralFont* font = kept->GetFont(index);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(kept, ProgramFontCache());
        EXPECT_EQ(index, GetFontIndex("Folder Font", *ProgramFontCache()));
        EXPECT_EQ(font, ProgramFontCache()->GetFont(index));
    }
    // Three lookups of one name made only one font.
    EXPECT_EQ(1, kept->GetSize());
    // A new kerning folder makes ProgramFontCache hand out a fresh, empty cache that records that
    // folder.
    Settings().KerningDirectory = (DataFolder() / "kern").string().c_str();
    CFontCache* other = ProgramFontCache();
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(0, other->GetSize());
    EXPECT_STREQ(LPCSTR(other->m_folders.kerningFolder), (DataFolder() / "kern").string().c_str());
    // Fonts written into the folder (the font editor reads the lists again): made anew.
    GetFontIndex("Folder Font", *other);
    // Reading the font lists again, with folders unchanged, still gives a new, empty cache.
    app->Fonts().Load(Settings().FontDirectory);
    ASSERT_NE(nullptr, ProgramFontCache());
    EXPECT_EQ(0, ProgramFontCache()->GetSize());
    EXPECT_EQ(Exit(), 0);
}

TEST_F(SignAppTest, SettingsAreReadCorrectedAndWrittenBackInTheirOrder) {
    // Several values are out of range or badly formed: DPI 50 comes out as 75, DefaultWidth -0.5
    // as 0.5, and the trailing backslash on each folder name is dropped. The kerning folder is
    // created, and AutoSave=0 starts no timer.
    WriteProfile("[Settings]\nDPI=50\nDefaultWidth=-0.5\nDupDx=0.3\nFontDirectory=/tmp/fonts\\\n"
                 "KerningDirectory=" +
                 (DataFolder() / "kern").string() +
                 "\\\nAutoSave=0\n"
                 "[DimensionalLine]\nArrowSize=20\n[ColorCalibration]\nEnableCorrection=1\n");
    // Numbers keep their '.' under a decimal-comma locale.
    const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
    // The locale is switched before start and restored after exit, so both reading and writing run
    // under a decimal comma.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(Start());
    const AppSettings& s = Settings();
    EXPECT_EQ(Settings().Doc.DPI, 75);
    EXPECT_FLOAT_EQ(s.DefaultWidth, 0.5f);
    EXPECT_FLOAT_EQ(s.DupDx, 0.3f);
    EXPECT_FLOAT_EQ(s.DupDy, 10.0f);
    EXPECT_STREQ(LPCSTR(s.FontDirectory), "/tmp/fonts");
    EXPECT_EQ(std::string(LPCSTR(s.KerningDirectory)), (DataFolder() / "kern").string());
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() / "kern"));
    // Lettering reads fonts and kerning files from the settings' folders.
    const FontFolders folders = ProgramFontFolders();
    EXPECT_STREQ(LPCSTR(folders.fontFolder), "/tmp/fonts");
    EXPECT_EQ(std::string(LPCSTR(folders.kerningFolder)), (DataFolder() / "kern").string());
    EXPECT_EQ(Frame()->autoSaveTimer, 0u);
    // Setting the timer to 3 minutes also makes AutoSave "3" in the written file.
    EXPECT_EQ(Frame()->SetAutoSaveTimer(3) != 0, true);
    // A float setting is written as an integer: 12.7 comes out as "12".
    Settings().DimLine.ArrowSize = 12.7f;
    // A value the file cannot hold is left out alone; every other key is still written.
    Settings().ImportPath = "/tmp/a\nb";
    EXPECT_EQ(Exit(), 0);
    std::setlocale(LC_NUMERIC, oldLocale.c_str());

    const std::string text = ReadProfile();
    EXPECT_EQ(ValueOf(text, "Settings", "DPI"), "75");
    EXPECT_EQ(ValueOf(text, "Settings", "DefaultWidth"), "0.5");
    EXPECT_EQ(ValueOf(text, "Settings", "DupDx"), "0.3");
    EXPECT_EQ(ValueOf(text, "Settings", "AutoSave"), "3");
    EXPECT_EQ(ValueOf(text, "Settings", "FontDirectory"), "/tmp/fonts");
    EXPECT_EQ(ValueOf(text, "DimensionalLine", "ArrowSize"), "12");
    EXPECT_EQ(ValueOf(text, "ColorCalibration", "EnableCorrection"), "0");
    EXPECT_EQ(ValueOf(text, "Settings", "ImportPath"), "<missing>");
    const std::vector<std::string> keys = KeysOf(text, "Settings");
    // The written Settings section holds at least 61 keys.
    ASSERT_GE(keys.size(), 61u);
    // The file keeps the keys it had first; the new ones follow in the exit order.
    const std::vector<std::string> tail(keys.end() - 4, keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SnapToGuideLines", "AdvPrinting", "CropMarkWidth",
                                              "SynchMarkWidth"}));
    EXPECT_EQ(KeysOf(text, "ColorCalibration"),
              (std::vector<std::string>{"EnableCorrection", "WCLPath", "WCLProfile", "EnableWCL"}));
}

TEST_F(SignAppTest, TheSettingsAreReadOnceAndWrittenInOneTransaction) {
    // The profile log names each key as "Section/Key", so a setting is a key under one of these
    // four sections.
    const auto isSetting = [](const std::string& key) {
        for (const char* section :
             {"Settings/", "SheetSettings/", "DimensionalLine/", "ColorCalibration/"})
            if (key.rfind(section, 0) == 0) return true;
        return false;
    };
    WriteProfile("[Settings]\r\nDocWidth=841\r\nDocHeight=594\r\n");
    // Logging starts before Start so every profile read made during start-up is counted.
    SdStartProfileLog();
    ASSERT_TRUE(Start());
    EXPECT_FLOAT_EQ(Settings().Sheet.DocWidth, 841);
    // More designs, each with the frame's view updated: none reads the settings again.
    app->OnFileNew();
    app->OnFileNew();
    PumpMessages();
    Exit();
    const std::vector<SdProfileAccess> log = SdStopProfileLog();
    std::map<std::string, int> reads;
    std::vector<const SdProfileAccess*> writes;
    // Reads are counted per settings key; a write is kept when any of its keys is a setting.
    for (const SdProfileAccess& access : log) {
        if (!access.write) {
            for (const std::string& key : access.keys)
                if (isSetting(key)) ++reads[key];
        } else if (std::any_of(access.keys.begin(), access.keys.end(), isSetting)) {
            writes.push_back(&access);
        }
    }
    // More than 80 distinct settings keys were read, each exactly once.
    EXPECT_GT(reads.size(), 80u);
    for (const auto& [key, count] : reads)
        EXPECT_EQ(count, 1) << key;
    // All settings went out in a single write access.
    ASSERT_EQ(writes.size(), 1u);
    // The one write holds every key that was read.
    for (const auto& [key, count] : reads)
        EXPECT_NE(std::find(writes[0]->keys.begin(), writes[0]->keys.end(), key),
                  writes[0]->keys.end())
            << key;
}

TEST_F(SignAppTest, MissingKeysGiveTheDefaultsAndTheBuiltInTemplates) {
    ASSERT_TRUE(Start());
    const AppSettings& s = Settings();
    // Defaults with no profile: DPI 150, autosave every 5 minutes, and CurveColor 0x7F7F7F.
    EXPECT_EQ(Settings().Doc.DPI, 150);
    EXPECT_EQ(Settings().Doc.AutoSave, 5);
    EXPECT_EQ(s.Doc.Colors.CurveColor, 0x7F7F7Fu);
    EXPECT_FLOAT_EQ(s.CharSpacing, 0.08f);
    EXPECT_STREQ(LPCSTR(Settings().DimLine.FontName), "DejaVu Sans Book");
    EXPECT_EQ(std::string(LPCSTR(s.Print.wclPath)), programDir.string() + "/WCLProfiles");
    // With no Templates section the six built-in templates are loaded.
    ASSERT_EQ(app->m_templateNames.GetSize(), 6);
    EXPECT_STREQ(LPCSTR(app->m_templateNames[0]), "Default setting");
    EXPECT_STREQ(LPCSTR(app->m_templateValues[5]), "1,3,2,0.3,5,5,1,1,1,1,1,0,1,");
    // A removed name is left out of the written Templates section, so 6 - 1 = 5 keys remain.
    app->m_removedTemplateNames.Add("Line art");
    EXPECT_EQ(Exit(), 0);
    const std::string text = ReadProfile();
    EXPECT_EQ(ValueOf(text, "Templates", "Default setting"), "2,3,10,0.5,5,5,1,1,1,1,1,0,1,");
    EXPECT_EQ(ValueOf(text, "Templates", "Line art"), "<missing>");
    EXPECT_EQ(KeysOf(text, "Templates").size(), 5u);
}

TEST_F(SignAppTest, TheProfilesSnapSwitchesAndColoursAreTheOnesTheDocumentUsesAndSaves) {
    WriteProfile("[Settings]\nSnapToCorners=0\nSnapToObject=0\nSnapToGuideLines=1\n"
                 "SelectionColor=65535\nLineColor=65280\n");
    ASSERT_TRUE(Start());
    // Grid snapping is switched off so only corner and object snapping decide whether the point
    // moves.
    Settings().Sheet.SnapToGrid = FALSE;
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    // A closed segment from (0, 0) to (10, 0) on layer 1 gives an end point near the test point.
    auto* segment = new CPathObj;
    segment->m_path.MoveTo(floatPoint(0, 0));
    segment->m_path.LineTo(floatPoint(10, 0));
    segment->m_path.ClosePath();
    segment->m_path.RefreshBBoxes();
    segment->SetLayer(1, 0);
    segment->RefreshBBox();
    doc->m_sheet.Add(segment);
    doc->RecalcBounds();

    // Corners and outlines switched off in the profile: nothing near the segment snaps.
    floatPoint p(0.5f, 0.3f);
    // The point (0.5, 0.3) lies within reach of the end point (0, 0) but stays put while corner
    // snapping is off.
    EXPECT_FALSE(doc->SnapPoint(&p, 1, 0));
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.3f);
    // The menu command switches the same value on: the end point is taken.
    Frame()->SendMessage(WM_COMMAND, SignDocIds::SnapToCorners);
    EXPECT_TRUE(doc->SnapPoint(&p, 1, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);

    // The colours the tools and the model paint with are the profile's.
    EXPECT_EQ(Settings().Doc.SelectionColor, RGB(255, 255, 0));
    EXPECT_EQ(Settings().Doc.Colors.LineColor, RGB(0, 255, 0));
    // The palette's colour taken as the selection colour.
    Frame()->paletteBar.SetColors({RGB(1, 2, 3)});
    Frame()->paletteBar.selectedIndex = 0;
    Frame()->SendMessage(WM_COMMAND, SignDocIds::TakeSelectionColor);
    EXPECT_EQ(Settings().Doc.SelectionColor, RGB(1, 2, 3));
    EXPECT_EQ(Exit(), 0);

    const std::string text = ReadProfile();
    // Values expected in the written file: SnapToCorners is 1 after the toggle; SelectionColor is
    // RGB(1, 2, 3) as a decimal COLORREF, 1 + 2*256 + 3*65536 = 197121; LineColor 65280 is RGB(0,
    // 255, 0); CurveColor 8355711 is the default 0x7F7F7F.
    const std::pair<const char*, std::string> written[] = {
        {"SnapToCorners", "1"},    {"SnapToObject", "0"},
        {"SnapToGuideLines", "1"}, {"SelectionColor", std::to_string(RGB(1, 2, 3))},
        {"LineColor", "65280"},    {"CurveColor", "8355711"},
    };
    for (const auto& [key, value] : written)
        EXPECT_EQ(ValueOf(text, "Settings", key), value) << key;
}

TEST_F(SignAppTest, TheDocumentsClipboardSaveAndFolderSettingsComeFromTheProfileAndGoBack) {
    const std::string folder = (DataFolder() / "designs").string();
    const std::string moved = (DataFolder() / "moved").string();
    std::filesystem::create_directories(moved);
    // DPI 50 is read as 75 here too; EnableEMF is not in the profile and reads as 1.
    WriteProfile("[Settings]\nDPI=50\nEnableWMF=1\nEnableDIB=0\nColourDepth=3\nWMPPath=" + folder +
                 "\nPlotman=plotman\nSpoolDirectory=/var/spool/cut\nAutoCut=0\nClippathOnly=1\n"
                 "AutoSave=7\n");
    ASSERT_TRUE(Start());
    const SignDocSettings& s = Settings().Doc;
    // Key, the document's value read from the profile, the value the exit writes.
    const struct {
        const char* key;
        std::function<std::string()> value;
        std::string read, written;
    } table[] = {
        {"DPI", [&s] { return std::to_string(s.DPI); }, "75", "600"},
        {"EnableWMF", [&s] { return std::to_string(s.EnableWMF); }, "1", "1"},
        {"EnableDIB", [&s] { return std::to_string(s.EnableDIB); }, "0", "0"},
        {"EnableEMF", [&s] { return std::to_string(s.EnableEMF); }, "1", "1"},
        {"ColourDepth", [&s] { return std::to_string(s.ColourDepth); }, "3", "3"},
        {"WMPPath", [&s] { return std::string(LPCSTR(s.WMPPath)); }, folder, moved},
        {"Plotman", [&s] { return std::string(LPCSTR(s.Plotman)); }, "plotman", "plotman"},
        {"SpoolDirectory", [&s] { return std::string(LPCSTR(s.SpoolDirectory)); }, "/var/spool/cut",
         "/var/spool/cut"},
        {"AutoCut", [&s] { return std::to_string(s.AutoCut); }, "0", "0"},
        {"ClippathOnly", [&s] { return std::to_string(s.ClippathOnly); }, "1", "1"},
        {"AutoSave", [&s] { return std::to_string(s.AutoSave); }, "7", "7"},
    };
    // Every row is checked right after start, before the options page and the save change DPI and
    // WMPPath.
    for (const auto& row : table)
        EXPECT_EQ(row.value(), row.read) << row.key;

    // The options page shows and changes the document's resolution.
    SetDialogScriptForClass("CPropertySheet", [&](HWND hwnd) {
        // The script runs when the property sheet opens; page 0 is the page holding the clipboard
        // DPI field.
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hwnd));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(0));
        HWND clipboard = sheet->GetPage(0)->m_hWnd;
        EXPECT_EQ(sdtest::TextOf(clipboard, IDC_CLIPBOARD_DPI), "75");
        sdtest::Type(clipboard, IDC_CLIPBOARD_DPI, "600");
        sdtest::Click(hwnd, IDOK);
    });
    Frame()->SendMessage(WM_COMMAND, ID_OPTIONS);
    EXPECT_EQ(Settings().Doc.DPI, 600);
    // Saving the design moves the document folder.
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    // Saving into the "moved" folder makes it the document folder, which is why WMPPath is written
    // as "moved".
    ASSERT_TRUE(doc->OnSaveDocument((moved + "/plan.wtp").c_str()));
    EXPECT_EQ(Exit(), 0);

    const std::string text = ReadProfile();
    for (const auto& row : table)
        EXPECT_EQ(ValueOf(text, "Settings", row.key), row.written) << row.key;
}

TEST_F(SignAppTest, JunkInTheProfileIsSkippedAndNothingElseLost) {
    // Junk lines: a 5000-character line; a 14-byte line whose explicit length keeps its NUL; a
    // line with no key; an unclosed section header; and a second Settings section with values that
    // are not numbers.
    std::string junk = "[Settings]\nDPI=300\n" + std::string(5000, 'z') + "\n";
    junk += std::string("\x01\x02\xff\0binary=1\n", 14);
    junk += "=no key\n[unclosed\nAutoSave=9\n[Settings]\nMouseSens=abc\nDupDx=1e999x\n";
    WriteProfile(junk);
    ASSERT_TRUE(Start());
    // The good DPI value ahead of the junk survives it, MouseSens "abc" reads as 0, and the
    // overflowing "1e999x" still gives a finite DupDx.
    EXPECT_EQ(Settings().Doc.DPI, 300);
    EXPECT_EQ(Settings().Sheet.MouseSens, 0);
    EXPECT_TRUE(std::isfinite(Settings().DupDx));
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ValueOf(ReadProfile(), "Settings", "DPI"), "300");
}

TEST_F(SignAppTest, StoredTemplatesAreReadFromTheirSection) {
    // The stored section replaces the built-in templates, so two load instead of six; the line
    // without '=' and the blank line are skipped.
    WriteProfile("[Templates]\nDefault setting=1,2,\nMine=3,4,\nno equals sign\n\n[Other]\nX=1\n");
    ASSERT_TRUE(Start());
    ASSERT_EQ(app->m_templateNames.GetSize(), 2);
    EXPECT_STREQ(LPCSTR(app->m_templateNames[1]), "Mine");
    EXPECT_STREQ(LPCSTR(app->m_templateValues[1]), "3,4,");
    Exit();
}

TEST_F(SignAppTest, AnUnreadableColourProfileIsDroppedAReadOnlyOneKept) {
    // A copy with owner-read permission only stands in for a read-only colour profile; its path is
    // kept.
    const std::filesystem::path readOnly = DataFolder() / "ro.wcl";
    std::ofstream(readOnly) << "x";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    WriteProfile("[ColorCalibration]\nWCLProfile=" + readOnly.string() + "\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::string(LPCSTR(Settings().Print.wclProfile)), readOnly.string());
    Exit();
    WriteProfile("[ColorCalibration]\nWCLProfile=" + (DataFolder() / "gone.wcl").string() + "\n");
    // A fresh application object for the second start, so nothing carries over from the first run.
    NewApp();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Settings().Print.wclProfile.IsEmpty());
    Exit();
}

// A start-up that ends early says why, ends with status 1 and leaves the profile as it was.
TEST_F(SignAppTest, FailedStartUpsLeaveTheProfileByteIdentical) {
    // CRLF line ends and a comment line make any rewrite of the profile visible in the byte
    // comparison.
    const std::string original = "[Settings]\r\nDPI=50\r\n; the user's own note\r\nAutoSave=7\r\n";
    const std::filesystem::path junk = DataFolder() / "junk.wtp";
    std::ofstream(junk, std::ios::binary) << "not a design at all";
    const std::string frame = SD_TEST_DATA_DIR "/r6-design-text-frame-matrix-1e37.wtp";
    struct Case {
        const char* name;
        const char* exe;
        std::vector<std::string> args;
        std::string box;
        int screenDepth = 24;
    } cases[] = {
        {"no resource module", "nosuchprogram", {}, "Unable to find nosuchprogram.so."},
        {"16-colour display",
         "signdesk",
         {},
         "This program requires at least 256 colour display",
         4},
        {"unopenable document",
         "signdesk",
         {"/no/such/design.wtp"},
         "Cannot open the file /no/such/design.wtp: there is no such file."},
        // Read, found bad: the frame was made before the design failed.
        {"unreadable document",
         "signdesk",
         {junk.string()},
         junk.string() + " has an invalid format or was written by a newer version."},
        // Its text frame's finite matrix lays the frame out past the float range.
        {"document laid out past the float range",
         "signdesk",
         {frame},
         frame + " has an invalid format or was written by a newer version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(original);
        // The exe name chooses the resource module that start-up looks for, so "nosuchprogram"
        // finds none.
        NewApp(c.exe);
        // The strings live in storage for the whole call, because argv points into their buffers.
        std::vector<std::string> storage = {"signdesk"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : storage)
            argv.push_back(a.data());
        // The one error box of each case is answered OK.
        PushMessageBoxAnswer(IDOK);
        SdGdiSetScreenDepth(c.screenDepth);
        EXPECT_EQ(AfxWinMain(int(argv.size()), argv.data()), 1);
        // The screen depth is reset before the checks, so a failed check does not leave a 4-bit
        // screen for later cases.
        SdGdiSetScreenDepth(24);
        // After a failed start no application palette is left set.
        EXPECT_EQ(GetAppPalette(), nullptr);
        const auto log = MessageBoxLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().text, c.box);
        EXPECT_EQ(ReadProfile(), original);
    }
}

TEST_F(SignAppTest, AHeadlessRunEndsNormallyAndWritesTheSettings) {
    std::string exe = "signdesk";
    char* argv[] = {exe.data()};
    // A run with no file argument through AfxWinMain returns 0, leaves no main window once it has
    // ended, and still writes the default DPI 150.
    EXPECT_EQ(AfxWinMain(1, argv), 0);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(ValueOf(ReadProfile(), "Settings", "DPI"), "150");
}

TEST_F(SignAppTest, TheAutosaveTimerPostsOnlyWhenNothingElseRuns) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    PumpMessages();
    // Drains every WM_COMMAND queued for the frame and reports whether any was ID_AUTOSAVE, so
    // each check starts from an empty queue.
    auto autosavePosted = [&] {
        MSG msg;
        bool found = false;
        while (::PeekMessageA(&msg, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            found = found || LOWORD(msg.wParam) == ID_AUTOSAVE;
        return found;
    };
    frame->SendMessage(WM_TIMER, CSignFrame::kAutoSaveTimer);
    EXPECT_TRUE(autosavePosted());
    // While printing, a timer tick posts nothing, but the timer itself stays.
    frame->printing = 1;
    const UINT_PTR before = frame->autoSaveTimer;
    frame->SendMessage(WM_TIMER, CSignFrame::kAutoSaveTimer);
    EXPECT_FALSE(autosavePosted());
    EXPECT_NE(frame->autoSaveTimer, 0u);
    (void)before;
    frame->printing = 0;
    // The same holds while an autosave is already running.
    frame->autoSaveBusy = 1;
    frame->SendMessage(WM_TIMER, CSignFrame::kAutoSaveTimer);
    EXPECT_FALSE(autosavePosted());
    frame->autoSaveBusy = 0;
    // A 0-minute interval stops the timer, returns 0 and stores 0 in the settings, so a later tick
    // posts nothing.
    EXPECT_EQ(frame->SetAutoSaveTimer(0), 0u);
    EXPECT_EQ(Settings().Doc.AutoSave, 0);
    frame->SendMessage(WM_TIMER, CSignFrame::kAutoSaveTimer);
    EXPECT_FALSE(autosavePosted());
    Exit();
}

TEST_F(SignAppTest, FlatLookTogglesTwiceBackToWhereItWas) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    // The style bit 0x0800 is set at start; one toggle clears it on the sign toolbar and stores
    // FlatLook 0, and a second toggle restores the main toolbar's exact style.
    const DWORD style = frame->mainToolBar.GetStyle();
    EXPECT_NE(style & 0x0800, 0u);
    frame->SendMessage(WM_COMMAND, ID_FLAT_LOOK);
    EXPECT_EQ(frame->signToolBar.GetStyle() & 0x0800, 0u);
    EXPECT_EQ(Settings().FlatLook, 0);
    frame->SendMessage(WM_COMMAND, ID_FLAT_LOOK);
    EXPECT_EQ(frame->mainToolBar.GetStyle(), style);
    EXPECT_EQ(Settings().FlatLook, 1);
    Exit();
}

TEST_F(SignAppTest, FileExitIsEnabledAndClosesTheMainWindow) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    // CTestCmdUI runs the frame's update handler for the exit command, as the menu does when it
    // opens.
    CTestCmdUI ui;
    ui.m_nID = ID_APP_EXIT;
    ui.DoUpdate(frame, TRUE);
    EXPECT_TRUE(ui.m_bEnabled);
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    PumpMessages();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    Exit();
}

TEST_F(SignAppTest, EveryShortcutTheMenuShowsIsAKeyThatRunsItsCommand) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    ASSERT_NE(frame->m_hAccelTable, nullptr);
    // Called with nullptr, CopyAcceleratorTableA gives the entry count used to size the table; the
    // next call fills it.
    std::vector<ACCEL> table(::CopyAcceleratorTableA(frame->m_hAccelTable, nullptr, 0));
    ::CopyAcceleratorTableA(frame->m_hAccelTable, table.data(), int(table.size()));
    const HMENU bar = ::GetMenu(frame->m_hWnd);
    int shown = 0;
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
        const HMENU popup = ::GetSubMenu(bar, i);
        for (int j = 0; j < ::GetMenuItemCount(popup); ++j) {
            char text[128] = "";
            ::GetMenuStringA(popup, UINT(j), text, sizeof text, MF_BYPOSITION);
            // Ctrl and one letter; the other shortcuts are the reach test's (signdesk_tests).
            const char* ctrl = std::strstr(text, "\tCtrl+");
            // Only items whose text holds "\tCtrl+" followed by exactly one character are checked.
            if (ctrl == nullptr || std::strlen(ctrl + 6) != 1) continue;
            ++shown;
            const UINT id = ::GetMenuItemID(popup, j);
            // The letter's character code is the virtual key, and the entry must carry exactly
            // FVIRTKEY | FCONTROL, so no Shift or Alt.
            const WORD key = WORD(ctrl[6]);
            const bool found = std::any_of(table.begin(), table.end(), [&](const ACCEL& a) {
                return a.cmd == id && a.key == key && a.fVirt == (FVIRTKEY | FCONTROL);
            });
            EXPECT_TRUE(found) << text;
        }
    }
    // Twelve menu items show such a shortcut.
    EXPECT_EQ(shown, 12);

    // Ctrl+O as typed: the open dialog comes up.
    bool opened = false;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        opened = true;
        sdtest::Click(hwnd, IDCANCEL);
    });
    // The fake key state holds Ctrl down so the accelerator matches the WM_KEYDOWN for 'O' sent to
    // the view.
    SdSetKeyDown(VK_CONTROL, true);
    MSG msg{frame->GetActiveView()->m_hWnd, WM_KEYDOWN, 'O', 0, 0, {}};
    EXPECT_TRUE(app->PreTranslateMessage(&msg));
    PumpMessages();
    SdSetKeyDown(VK_CONTROL, false);
    EXPECT_TRUE(opened);
    Exit();
}

TEST_F(SignAppTest, TheMenuReachesTheViewsWindowsAndDialogs) {
    ASSERT_TRUE(Start());
    const HMENU bar = ::GetMenu(Frame()->m_hWnd);
    // Commands that open a window of the view: without a menu item no user reaches them.
    for (UINT id : {32781u /* layers */, 40013u /* sheet size */}) {
        bool found = false;
        for (int i = 0; i < ::GetMenuItemCount(bar) && !found; ++i)
            found = ::GetMenuState(::GetSubMenu(bar, i), id, MF_BYCOMMAND) != UINT(-1);
        EXPECT_TRUE(found) << id;
    }
    Exit();
}

namespace {
// A frame whose imports are recorded; "refused" in a name refuses it.
class DropFrame : public CSignFrame {
public:
    // Imports nothing for real: a path containing "refused" is rejected, and every other path is
    // recorded in order.
    BOOL ImportDroppedFile(LPCSTR path) override {
        if (std::strstr(path, "refused") != nullptr) return FALSE;
        imported.emplace_back(path);
        return TRUE;
    }
    std::vector<std::string> imported;
};
} // namespace

TEST_F(SignAppTest, DroppedFilesAreImportedWholeAndARefusedOneBeeps) {
    ASSERT_TRUE(Start());
    EXPECT_NE(Frame()->GetExStyle() & WS_EX_ACCEPTFILES, 0u);
    Exit();
    // A frame deletes itself when its window goes.
    DropFrame& frame = *new DropFrame;
    ASSERT_TRUE(frame.Create(nullptr, "drops"));
    // A path over 300 characters must reach the import whole.
    const std::string longPath = "/" + std::string(300, 'p') + "/long.wtp";
    const char* paths[] = {longPath.c_str(), "/x/refused.plt", "/x/c.eps"};
    SdResetBeeps();
    // Three paths are dropped: the long path and the ".eps" file are imported in order, and the
    // refused one beeps once.
    frame.SendMessage(WM_DROPFILES, WPARAM(SdMakeDropFiles(paths, 3, POINT{1, 1})));
    EXPECT_EQ(frame.imported, (std::vector<std::string>{longPath, "/x/c.eps"}));
    EXPECT_EQ(SdBeepCount(), 1);
    frame.DestroyWindow();
}

TEST_F(SignAppTest, HelpUsesTheHtmlHelpFileBesideTheProgramElseTheFrameworks) {
    ASSERT_TRUE(Start());
    SdClearHelpLog();
    // Without the file the user is told which file is missing.
    PushMessageBoxAnswer(IDOK);
    PushMessageBoxAnswer(IDOK);
    app->WinHelp(0x20000 + 181);
    Frame()->SendMessage(WM_COMMAND, ID_HELP_FINDER);
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_NE(MessageBoxLog()[1].text.find(programDir.string() + "/signdesk.chm"),
              std::string::npos)
        << MessageBoxLog()[1].text;
    EXPECT_NE(MessageBoxLog()[1].text.find("missing"), std::string::npos);
    // Once the .chm file exists beside the program, help goes to HtmlHelp.
    std::ofstream(programDir / "signdesk.chm") << "help";
    app->WinHelp(0x20000 + 181);
    app->WinHelp(0, HELP_FINDER);
    app->WinHelp(0, HELP_QUIT);
    const std::vector<SdHelpRecord> log = SdHelpLog();
    // The log holds four records. The first two are framework WinHelp calls on "signdesk.hlp",
    // made before the file existed, one with the context data and one with HELP_FINDER. The last
    // two are HtmlHelp calls made after the file was written. HELP_QUIT adds no record.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].viewer, "WinHelp");
    EXPECT_EQ(log[0].file, "signdesk.hlp");
    EXPECT_EQ(log[0].data, 0x20000u + 181);
    EXPECT_EQ(log[1].command, UINT(HELP_FINDER));
    EXPECT_EQ(log[2].viewer, "HtmlHelp");
    EXPECT_EQ(log[2].file, programDir.string() + "/signdesk.chm");
    EXPECT_EQ(log[2].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(log[2].data, 0x20000u + 181);
    EXPECT_EQ(log[3].command, UINT(HH_DISPLAY_TOPIC));
    Exit();
}

// Shift+F1: the help cursor until a click, whose target's help is shown; a menu command
// chosen then shows its help and does not run; Escape ends the mode with nothing shown.
TEST_F(SignAppTest, ContextHelpShowsTheHelpOfWhatIsClickedOrChosenNext) {
    ASSERT_TRUE(Start());
    std::ofstream(programDir / "signdesk.chm") << "help";
    CSignFrame* frame = Frame();
    PumpMessages();
    CToolBar& bar = frame->mainToolBar;
    // The New button's rectangle gives the point to click.
    const int newButton = bar.CommandToIndex(ID_FILE_NEW);
    ASSERT_GE(newButton, 0);
    CRect r;
    bar.GetItemRect(newButton, &r);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<ULONG_PTR> help;
    } cases[] = {
        {"a click on the New button",
         [&] {
             // Each act only posts its message; the help mode entered by the sent ID_CONTEXT_HELP
             // then takes that message from the queue.
             bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                             MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
         },
         {0x10000u + ID_FILE_NEW}},
        {"the Options menu item",
         [&] { frame->PostMessage(WM_COMMAND, ID_OPTIONS); },
         {0x10000u + ID_OPTIONS}},
        {"Escape", [&] { frame->PostMessage(WM_KEYDOWN, VK_ESCAPE); }, {}},
    };
    for (const Case& c : cases) {
        SdClearHelpLog();
        const UINT dialogsBefore = UINT(SdDialogLog().size());
        c.act();
        frame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        std::vector<ULONG_PTR> shown;
        for (const SdHelpRecord& record : SdHelpLog())
            shown.push_back(record.data);
        EXPECT_EQ(shown, c.help) << c.what;
        // Each case ends the help mode.
        EXPECT_FALSE(frame->m_bHelpMode) << c.what;
        // Nothing ran: the options sheet did not open, no document was made.
        EXPECT_EQ(UINT(SdDialogLog().size()), dialogsBefore) << c.what;
    }
    Exit();
}

TEST_F(SignAppTest, TheAutosaveIntervalIsTheSettingInMinutes) {
    // A fake clock starting at 1000 ms lets the test step time exactly.
    SdInstallFakeClock(1000, SYSTEMTIME{});
    WriteProfile("[Settings]\nAutoSave=0\n");
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    PumpMessages();
    // Advances the fake clock and dispatches every other queued message, so timers fire. It
    // reports true once an ID_AUTOSAVE command has been posted.
    auto autosaveAfter = [&](DWORD ms) {
        SdAdvanceFakeClock(ms);
        MSG msg;
        bool found = false;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == ID_AUTOSAVE)
                found = true;
            else
                ::DispatchMessageA(&msg);
        }
        return found;
    };
    // With AutoSave=0, even an hour posts nothing.
    EXPECT_FALSE(autosaveAfter(3600000));
    // Three minutes is 180000 ms, so nothing is posted at 179999 ms and the command comes 1 ms
    // later.
    frame->SetAutoSaveTimer(3);
    EXPECT_FALSE(autosaveAfter(179999));
    EXPECT_TRUE(autosaveAfter(1));
    Settings().Doc.AutoSave = 5;
    // An interval of -1 takes the setting, 5 minutes, which is 300000 ms, checked the same way on
    // either side of the boundary.
    frame->SetAutoSaveTimer(-1);
    EXPECT_FALSE(autosaveAfter(299999));
    EXPECT_TRUE(autosaveAfter(1));
    Exit();
    SdRemoveFakeClock();
}

// The main window's title: the design's name, then the program's.
TEST_F(SignAppTest, TheTitleNamesTheDesignThenTheProgram) {
    ASSERT_TRUE(Start());
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, CString("Sign - signdesk"));
    ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, CString("Sample.wtp - signdesk"));
    Exit();
}

// The key hints reach the screen at once, both when they come and when they go: the status
// bar's picture shows them, then is as it was before; the status text shows at once too.
TEST_F(SignAppTest, KeyHintsShowAndGoOnTheStatusBarAtOnce) {
    ASSERT_TRUE(Start());
    CStatusBar& bar = Frame()->statusBar;
    // The picture is taken after UpdateWindow, so it is the drawn bar before any hint.
    bar.UpdateWindow();
    const SdGdiImage before = SdGdiReadWindow(bar.m_hWnd);
    CRect pane;
    // Pane 4 is the pane that shows "Ct" for these flags.
    bar.GetItemRect(4, &pane);
    auto paneShown = [&](const SdGdiImage& picture) {
        std::vector<COLORREF> pixels;
        for (int y = pane.top; y < pane.bottom; ++y)
            for (int x = pane.left; x < pane.right; ++x)
                pixels.push_back(picture.at(x, y));
        return pixels;
    };
    // The pane must be repainted at once, without a message pump, for the picture to differ.
    Frame()->ShowKeyHints(FALSE, TRUE, FALSE, FALSE);
    EXPECT_NE(paneShown(SdGdiReadWindow(bar.m_hWnd)), paneShown(before)) << "\"Ct\" shown";
    Frame()->ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(paneShown(SdGdiReadWindow(bar.m_hWnd)), paneShown(before)) << "and gone";
    // Each hint whole in its pane: as wide in ink as the text drawn on its own.
    const auto inkWidth = [](const SdGdiImage& picture, const CRect& r) {
        int left = r.right, right = r.left;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (picture.at(x, y) == ::GetSysColor(COLOR_BTNTEXT)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        return std::max(0, right - left);
    };
    Frame()->ShowKeyHints(TRUE, TRUE, TRUE, TRUE);
    const SdGdiImage hints = SdGdiReadWindow(bar.m_hWnd);
    for (int i = 3; i <= 6; ++i) {
        const CString text = bar.GetPaneText(i);
        // The same text is drawn alone with the default GUI font on the 3D face colour. Equal ink
        // widths show the pane cuts off no part of the hint.
        DibCanvas alone(200, 30);
        alone.Clear(::GetSysColor(COLOR_3DFACE));
        ::SelectObject(alone.dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(alone.dc.m_hDC, TRANSPARENT);
        ::SetTextColor(alone.dc.m_hDC, ::GetSysColor(COLOR_BTNTEXT));
        ::TextOutA(alone.dc.m_hDC, 10, 5, text, text.GetLength());
        bar.GetItemRect(i, &pane);
        EXPECT_EQ(inkWidth(hints, pane), inkWidth(alone.Read(), CRect(0, 0, 200, 30))) << text;
    }
    Frame()->ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    // The status text the same way.
    bar.GetItemRect(0, &pane);
    const std::vector<COLORREF> message = paneShown(SdGdiReadWindow(bar.m_hWnd));
    Frame()->ShowStatusText("Saving a copy");
    EXPECT_NE(paneShown(SdGdiReadWindow(bar.m_hWnd)), message);
    Exit();
}

// The About box from the Help menu: the program's own icon, its name and the build's
// version, and the licences of the libraries it uses; no message box.
TEST_F(SignAppTest, TheAboutBoxShowsTheIconNameVersionAndTheLibrariesLicences) {
    ASSERT_TRUE(Start());
    const size_t boxes = MessageBoxLog().size();
    bool shown = false;
    SetDialogScript(IDD_ABOUTBOX, [&](HWND hwnd) {
        shown = true;
        // The icon is read back from the dialog's static control and identified by its resource
        // id.
        const HICON icon = HICON(::SendDlgItemMessageA(hwnd, IDC_ABOUT_ICON, STM_GETICON, 0, 0));
        EXPECT_EQ(SdIconId(icon), UINT(IDR_MAINFRAME));
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_ABOUT_NAME), "signdesk");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_ABOUT_VERSION),
                  std::string("Version ") + CAboutDlg::Version());
        EXPECT_FALSE(std::string(CAboutDlg::Version()).empty());
        const std::string licences = sdtest::TextOf(hwnd, IDC_ABOUT_LICENCES);
        for (const char* library :
             {"FreeType", "Fontconfig", "libpng", "libjpeg", "LibTIFF", "GIFLIB", "zlib", "pixman",
              "cairo", "CUPS", "libgsf", "libusb", "XCB", "xkbcommon"})
            EXPECT_NE(licences.find(library), std::string::npos) << library;
        // The notices those licences ask for.
        EXPECT_NE(licences.find("copyright (c) The FreeType Project"), std::string::npos);
        EXPECT_NE(licences.find("the work of the Independent JPEG Group"), std::string::npos);
        // Read from the start, nothing selected: the focus is on OK.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(hwnd, IDOK));
        sdtest::Click(hwnd, IDOK);
    });
    Frame()->SendMessage(WM_COMMAND, ID_SHOW_NOTICE);
    EXPECT_TRUE(shown);
    EXPECT_EQ(MessageBoxLog().size(), boxes);
    Exit();
}

// The main window carries the program's own icon, drawn at 16, 32 and 48 pixels.
TEST_F(SignAppTest, TheMainWindowHasTheProgramsOwnIconAtThreeSizes) {
    ASSERT_TRUE(Start());
    // The big and small window icons both come from IDR_MAINFRAME.
    for (WPARAM kind : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)})
        EXPECT_EQ(SdIconId(HICON(Frame()->SendMessage(WM_GETICON, kind))), UINT(IDR_MAINFRAME))
            << kind;
    HMODULE module = AfxGetResourceHandle();
    HRSRC group = ::FindResourceA(module, MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // Walks the icon group resource as the loop reads it: a count byte at offset 4, then the width
    // byte of each 16-byte entry from offset 6, with the loop stopped by the resource size.
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
    const DWORD size = ::SizeofResource(module, group);
    ASSERT_GE(size, 6u);
    std::vector<int> widths;
    for (int i = 0; i < bytes[4] && 6u + 16u * (i + 1) <= size; ++i)
        widths.push_back(bytes[6 + 16 * i]);
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48}));
    // Each size must also load as an icon of that size.
    for (int px : {16, 32, 48}) {
        HICON sized =
            HICON(::LoadImageA(module, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, px, px, 0));
        ASSERT_NE(sized, nullptr) << px;
        ::DestroyIcon(sized);
    }
    Exit();
}

// The main window comes back maximised, at its normal place, and stays so through New and
// Open; the next start finds it so again.
TEST_F(SignAppTest, TheMainWindowComesBackMaximisedAndStaysSo) {
    // The last four numbers come back as the normal rectangle, left 40 and bottom 650; "2,3," is
    // checked again in the file after exit.
    WriteProfile("[MainFrame]\nWindowPos=2,3,-1,-1,-1,-1,40,50,840,650\n");
    ASSERT_TRUE(Start());
    HWND main = Frame()->m_hWnd;
    EXPECT_TRUE(::IsZoomed(main));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(::GetWindowPlacement(main, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 40);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 650);
    // New and Open must not restore the window.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_TRUE(::IsZoomed(main));
    ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
    EXPECT_TRUE(::IsZoomed(main));
    Exit();
    EXPECT_NE(ReadProfile().find("WindowPos=2,3,"), std::string::npos) << ReadProfile();
}

// The sample design of the program folder opens into the one document; a file that is no
// design is reported and leaves an empty, unnamed design.
TEST_F(SignAppTest, TheSampleDesignOpensAndAFailedOpenLeavesTheDesignAsItWas) {
    ASSERT_TRUE(Start());
    const std::string sample = (programDir / "Sample.wtp").string();
    CDocument* opened = app->OpenDocumentFile(sample.c_str());
    auto* doc = dynamic_cast<CSignDoc*>(opened);
    ASSERT_NE(doc, nullptr);
    CView* view = Frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetTitle(), CString("Sample.wtp"));
    // The panel on layer 1; five letters and the star on layer 2.
    ASSERT_EQ(doc->m_sheet.GetSize(), 7);
    EXPECT_EQ(doc->m_sheet.GetLayerCount(1), 1u);
    EXPECT_EQ(doc->m_sheet.GetLayerCount(2), 6u);
    EXPECT_EQ(doc->m_fDocWidth, 700.0f);
    EXPECT_EQ(doc->m_fDocHeight, 400.0f);
    const floatBBox& panel = *doc->m_sheet.GetObj(0)->GetBBox();
    EXPECT_NEAR(panel.left, 20.0f, 0.01f);
    EXPECT_NEAR(panel.right, 680.0f, 0.01f);

    // One edit, so that there is a step to keep; the palette bar holds the design's colours.
    doc->m_sheet.GetObj(1)->SetColor(RGB(1, 2, 3));
    // Recording the step gives the undo that must survive the failed opens.
    ASSERT_TRUE(doc->RecordStep("Colour"));
    const CPaletteBar& bar = Frame()->paletteBar;
    // Colours, the document folder and the sample's bytes are captured to compare after each
    // failed open.
    const std::vector<COLORREF> colours = bar.colors;
    const CString folder = Settings().Doc.WMPPath;
    std::ifstream in(sample, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* name;
        std::string content;
        BOOL modified;
    };
    // The cases are a text file, the sample cut in half, a DXF with an empty entities section,
    // random binary content, and a file that is never written.
    const Case cases[] = {
        {"junk.wtp", "no design", TRUE},
        {"half.wtp", bytes.substr(0, bytes.size() / 2), FALSE},
        {"drawing.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", TRUE},
        {"random.wmp", std::string("\x01\x02\xff\xfe\x00\x13random", 12), FALSE},
        {"missing.wtp", "", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (DataFolder() / c.name).string();
        // An empty content means the file is not created, which gives the missing-file case.
        if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
        doc->SetModifiedFlag(c.modified);
        // A modified design is first offered for saving.
        if (c.modified) PushMessageBoxAnswer(IDNO);
        PushMessageBoxAnswer(IDOK);
        const size_t shown = MessageBoxLog().size();
        EXPECT_EQ(app->OpenDocumentFile(path.c_str()), nullptr);
        EXPECT_EQ(MessageBoxLog().size(), shown + (c.modified ? 2u : 1u));
        EXPECT_EQ(Frame()->GetActiveView()->GetDocument(), doc);
        EXPECT_EQ(doc->m_sheet.GetSize(), 7);
        EXPECT_EQ(doc->m_sheet.GetObj(1)->GetColor(), RGB(1, 2, 3));
        EXPECT_EQ(std::string(doc->GetPathName()), sample);
        EXPECT_EQ(doc->GetTitle(), CString("Sample.wtp"));
        EXPECT_EQ(doc->IsModified(), c.modified);
        EXPECT_EQ(doc->GetStepCount(), 1);
        EXPECT_TRUE(doc->CanUndo());
        EXPECT_EQ(doc->m_fDocWidth, 700.0f);
        EXPECT_EQ(doc->m_fDocHeight, 400.0f);
        EXPECT_EQ(bar.colors, colours);
        EXPECT_EQ(Settings().Doc.WMPPath, folder);
    }
    // Undo still reaches the design as opened.
    doc->Undo();
    EXPECT_NE(doc->m_sheet.GetObj(1)->GetColor(), RGB(1, 2, 3));
    doc->SetModifiedFlag(FALSE);
    Exit();
}

// What a run that was killed leaves in the data folder: its autosave copies and the index
// naming their designs. At the next start a copy newer than its design is offered back.
class AutoSaveRecoveryTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        // Copies and AutoSave.ini live in the program's data folder; the designs live in the
        // test's own folder.
        data = std::filesystem::path(std::string(GetDataFolder()));
        std::filesystem::create_directories(data);
        designs = DataFolder() / "designs";
        std::filesystem::create_directories(designs);
        sample = programDir / "Sample.wtp";
    }
    // A copy of the sample design at path, written `age` seconds ago.
    void Design(const std::filesystem::path& path, int age) {
        std::filesystem::copy_file(sample, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(age));
    }
    // Appends a note naming a copy's design, and writes the [Designs] header only when the index
    // file is new.
    void Index(const std::string& copy, const std::filesystem::path& design) {
        const bool first = !std::filesystem::exists(data / "AutoSave.ini");
        std::ofstream(data / "AutoSave.ini", std::ios::app)
            << (first ? "[Designs]\n" : "") << copy << "=" << design.string() << "\n";
    }
    // Lists the copies moved aside, whose names start with the prefix followed by " (autosave ".
    std::vector<std::string> AsideCopies(const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix + " (autosave ", 0) == 0) names.push_back(name);
        }
        return names;
    }
    CSignDoc* Doc() { return dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument()); }

    std::filesystem::path data, designs, sample;
};

TEST_F(AutoSaveRecoveryTest, YesOpensTheNewerCopyAsTheModifiedDesignUnderItsName) {
    const std::filesystem::path plan = designs / "plan.wtp", old = designs / "old.wtp";
    // The design is 600 s old and its copy 60 s old, so the copy is newer and is offered.
    Design(plan, 600);
    Design(data / "plan.autosave.wtp", 60);
    Index("plan.autosave.wtp", plan);
    // A copy older than its design: kept aside without a question.
    Design(data / "old.autosave.wtp", 600);
    Design(old, 60);
    Index("old.autosave.wtp", old);
    PushMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find(plan.string()), std::string::npos) << log[0].text;
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::string(doc->GetPathName()), plan.string());
    EXPECT_EQ(doc->GetTitle(), CString("plan.wtp"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_sheet.GetSize(), 7);
    EXPECT_FALSE(std::filesystem::exists(data / "old.autosave.wtp"));
    EXPECT_EQ(AsideCopies("old").size(), 1u);
    // The copy goes on as the design's autosave copy, written again in place.
    EXPECT_TRUE(std::filesystem::exists(data / "plan.autosave.wtp"));
    // An autosave writes the recovered copy again under the same name, not aside.
    doc->OnAutoSave();
    EXPECT_TRUE(std::filesystem::exists(data / "plan.autosave.wtp"));
    EXPECT_TRUE(AsideCopies("plan").empty());
    // Saved, then closed: the copy and its note go.
    ASSERT_TRUE(doc->OnSaveDocument(plan.c_str()));
    doc->SetModifiedFlag(FALSE);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(data / "plan.autosave.wtp"));
}

TEST_F(AutoSaveRecoveryTest, NoMovesTheCopyAsideCancelKeepsItAndNothingOverwritesIt) {
    // The untitled copy is 60 s old. The plan copy is 30 s old and has no note, so it is asked
    // about first.
    Design(data / "AutoSave.wtp", 60);
    Design(data / "plan.autosave.wtp", 30); // no note of its design: offered as "plan.wtp"
    // Answers are used in the order pushed: Cancel goes to the plan copy, which keeps it, and No
    // goes to the untitled copy, which moves it aside.
    PushMessageBoxAnswer(IDCANCEL);         // the newest first
    PushMessageBoxAnswer(IDNO);
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].text.find("plan.wtp"), std::string::npos) << log[0].text;
    EXPECT_NE(log[1].text.find("untitled"), std::string::npos) << log[1].text;
    EXPECT_FALSE(std::filesystem::exists(data / "AutoSave.wtp"));
    const auto aside = AsideCopies("Untitled");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(data / aside[0]), ReadAll(sample));
    EXPECT_TRUE(std::filesystem::exists(data / "plan.autosave.wtp"));
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    // Both copies refused leave the empty untitled design.
    EXPECT_EQ(doc->m_sheet.GetSize(), 0);

    // A design of the same name autosaves: the copy left there waits for the next start,
    // neither overwritten nor moved; the design's copy gets a name of its own.
    const std::string left = ReadAll(data / "plan.autosave.wtp");
    const std::filesystem::path plan = designs / "plan.wtp";
    Design(plan, 600);
    ASSERT_NE(app->OpenDocumentFile(plan.c_str()), nullptr);
    doc = Doc();
    doc->m_sheet.GetObj(1)->SetColor(RGB(1, 2, 3));
    doc->SetModifiedFlag(TRUE);
    doc->OnAutoSave();
    // The name "plan.autosave.wtp" is still held by the waiting copy, so this design's copy takes
    // the "-2" name.
    EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)),
              data / "plan.autosave-2.wtp");
    EXPECT_TRUE(AsideCopies("plan").empty());
    EXPECT_EQ(ReadAll(data / "plan.autosave.wtp"), left);
    // No to the save question at exit; the exit removes only this run's "-2" copy.
    PushMessageBoxAnswer(IDNO);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(data / "plan.autosave-2.wtp"));
    EXPECT_EQ(ReadAll(data / "plan.autosave.wtp"), left);
}

// Another program runs and autosaves its untitled design while this one starts: its copy is
// neither offered, moved, opened nor overwritten, whatever the answer about a copy of a run
// that ended beside it (0: no such copy, no question).
class LiveWriterTest : public AutoSaveRecoveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(LiveWriterTest, ARunningProgramsCopyIsLeftAlone) {
    const int answer = GetParam();
    const std::filesystem::path theirs = data / "AutoSave.wtp", plan = designs / "plan.wtp";
    // A second document in the same process autosaves an untitled design to AutoSave.wtp and holds
    // that copy's lock.
    CSignDoc other;
    ASSERT_TRUE(other.OpenCopy(sample.c_str()));
    other.SetModifiedFlag();
    other.OnAutoSave();
    ASSERT_EQ(std::filesystem::path(std::string(other.m_strAutoSavePath)), theirs);
    const std::string before = ReadAll(theirs);
    // For a non-zero answer, a recoverable plan copy is also left, so exactly one question comes.
    if (answer != 0) {
        Design(plan, 600);
        Design(data / "plan.autosave.wtp", 60);
        Index("plan.autosave.wtp", plan);
        PushMessageBoxAnswer(answer);
    }
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), answer != 0 ? 1u : 0u);
    if (answer != 0) {
        EXPECT_NE(log[0].text.find(plan.string()), std::string::npos) << log[0].text;
    }
    EXPECT_EQ(ReadAll(theirs), before);
    EXPECT_TRUE(AsideCopies("Untitled").empty());
    AutoSaveLock probe;
    // The other document still holds its lock after this start.
    EXPECT_EQ(probe.Take(theirs.string()), AutoSaveLock::InUse);
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    // No moves the plan copy aside; Yes keeps it under its name as the design's copy; Cancel
    // leaves it in place.
    EXPECT_EQ(AsideCopies("plan").size(), answer == IDNO ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(data / "plan.autosave.wtp"),
              answer == IDYES || answer == IDCANCEL);

    // This program's design autosaves beside theirs; each writes its own again.
    if (answer != IDYES) {
        ASSERT_TRUE(doc->OpenCopy(sample.c_str()));
    }
    doc->m_sheet.GetObj(1)->SetColor(RGB(1, 2, 3));
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    // With AutoSave.wtp taken by the other document, this untitled design's copy gets the "-2"
    // name.
    const std::filesystem::path ours =
        answer == IDYES ? data / "plan.autosave.wtp" : data / "AutoSave-2.wtp";
    EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)), ours);
    EXPECT_EQ(ReadAll(theirs), before);
    other.m_sheet.GetObj(2)->SetColor(RGB(4, 5, 6));
    other.SetModifiedFlag();
    other.OnAutoSave();
    EXPECT_EQ(std::filesystem::path(std::string(other.m_strAutoSavePath)), theirs);
    // Each copy is read back: each holds its own change and not the other's.
    CSignDoc read;
    ASSERT_TRUE(read.OpenCopy(ours.c_str()));
    EXPECT_EQ(read.m_sheet.GetObj(1)->GetColor(), RGB(1, 2, 3));
    ASSERT_TRUE(read.OpenCopy(theirs.c_str()));
    EXPECT_EQ(read.m_sheet.GetObj(2)->GetColor(), RGB(4, 5, 6));
    EXPECT_NE(read.m_sheet.GetObj(1)->GetColor(), RGB(1, 2, 3));

    PushMessageBoxAnswer(IDNO);
    Exit();
    // The exit removes this run's copy, while the other document's copy and its lock remain.
    EXPECT_FALSE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(theirs));
    EXPECT_EQ(probe.Take(theirs.string()), AutoSaveLock::InUse);
}

// Gives each parameter a readable test name; 0 is the run with no question.
INSTANTIATE_TEST_SUITE_P(Answers, LiveWriterTest, ::testing::Values(IDYES, IDNO, IDCANCEL, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                             case IDYES:
                                 return std::string("Yes");
                             case IDNO:
                                 return std::string("No");
                             case IDCANCEL:
                                 return std::string("Cancel");
                             default:
                                 return std::string("NoQuestion");
                             }
                         });

// A program that holds a copy's lock, as a running signdesk holds its autosave copy's, until
// it is killed (SIGKILL); killed and reaped at the latest when the test ends.
class LockHolder {
public:
    // The pipe tells the parent whether the child took the lock. The child then waits in pause
    // until a signal kills it, so it holds the lock as a running program would.
    explicit LockHolder(const std::string& copy) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            AutoSaveLock lock;
            const char byte = lock.Take(copy) == AutoSaveLock::Taken ? 'y' : 'n';
            // _exit leaves the child without running the test process's exit handlers.
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        // The parent waits at most 20 s for the child's byte; Held is true only when the child
        // answered 'y'.
        held_ = pid_ > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &byte, 1) == 1 &&
                byte == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { Kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }
    // TRUE once the holder has ended by the signal.
    bool Kill() {
        // pid_ is -1 when no child was made or it was already killed, so Kill then returns false.
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        pid_t ended = 0;
        // Polls every 10 ms, up to 2000 times, about 20 s, for the killed child to be reaped.
        for (int i = 0; i < 2000 && (ended = ::waitpid(pid_, &status, WNOHANG)) == 0; ++i)
            ::usleep(10000);
        pid_ = -1;
        // True only when the child ended by SIGKILL.
        return ended > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// A program that autosaved and then was killed: while it runs its copy is not offered; once
// it is gone the next start offers it, and Yes makes it this program's own.
TEST_F(AutoSaveRecoveryTest, AKilledWritersCopyIsOfferedAtTheNextStart) {
    const std::filesystem::path theirs = data / "AutoSave.wtp";
    Design(theirs, 60);
    const std::string before = ReadAll(theirs);
    LockHolder writer(theirs.string());
    // The child holds the copy's lock for the whole first run.
    ASSERT_TRUE(writer.Held());

    ASSERT_TRUE(Start());
    // While the lock is held, the copy is not offered.
    EXPECT_TRUE(MessageBoxLog().empty());
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OpenCopy(sample.c_str()));
    doc->SetModifiedFlag();
    doc->OnAutoSave();
    // AutoSave.wtp is taken, so this run's untitled copy gets the "-2" name, and the exit removes
    // it.
    EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)), data / "AutoSave-2.wtp");
    PushMessageBoxAnswer(IDNO);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(data / "AutoSave-2.wtp"));
    EXPECT_EQ(ReadAll(theirs), before);

    // Killing the holder frees the copy for the next start.
    ASSERT_TRUE(writer.Kill());
    NewApp();
    PushMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    // The first box is the earlier exit's save question, so log[1] is the recovery question,
    // naming "untitled" and the copy's path.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].text.find("untitled"), std::string::npos) << log[1].text;
    EXPECT_NE(log[1].text.find(theirs.string()), std::string::npos) << log[1].text;
    doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_sheet.GetSize(), 7);
    EXPECT_TRUE(doc->IsModified());
    // The copy becomes this program's autosave copy, and its lock is now held here.
    EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)), theirs);
    AutoSaveLock probe;
    EXPECT_EQ(probe.Take(theirs.string()), AutoSaveLock::InUse);
    PushMessageBoxAnswer(IDNO);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(theirs));
    // After exit the copy is gone and its lock can be taken.
    EXPECT_EQ(probe.Take(theirs.string()), AutoSaveLock::Taken);
}

// A question at start takes the keyboard: the start-up picture, which takes no keys and which
// a window manager may give the keyboard instead of the question, is gone before the question
// is asked. Without a question the picture stays its time.
TEST_F(AutoSaveRecoveryTest, TheStartUpPictureGoesBeforeTheQuestionAtStart) {
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question);
        if (question) {
            Design(data / "AutoSave.wtp", 60);
            // Cancel keeps the copy, so it still exists after both rounds.
            PushMessageBoxAnswer(IDCANCEL);
        }
        NewApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(MessageBoxLog().size(), question ? 1u : 0u);
        // The splash is already gone when the question was asked, and stays when there was no
        // question.
        EXPECT_EQ(CurrentSplash() != nullptr, !question);
        if (CSplashWnd* splash = CurrentSplash()) splash->SendMessage(WM_TIMER, 1);
        Exit();
    }
    EXPECT_TRUE(std::filesystem::exists(data / "AutoSave.wtp"));
}

namespace {

// Runs `work` in a child process that is then killed (SIGKILL), as a program is killed while
// its design is open: what it wrote stays as such a run leaves it. TRUE when the work ran to
// its end (work returned TRUE) and the child ended by the signal.
bool RunThenKill(const std::function<bool()>& work) {
    // The child runs the work, sends 'y' or 'n', then raises SIGKILL, so no destructors or exit
    // handlers run and files stay as a killed program leaves them.
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const char byte = work() ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    // The parent waits up to 60 s for the result byte.
    const bool done =
        pid > 0 && ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    if (pid <= 0) return false;
    int status = 0;
    pid_t ended = 0;
    // It then polls for up to 20 s for the child to end, and if it has not, kills it and waits for
    // it.
    for (int i = 0; i < 2000 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
        ::usleep(10000);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ended = ::waitpid(pid, &status, 0);
    }
    // True only when the work reported success and the child was reaped after ending by SIGKILL.
    return done && ended == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Builds a closed square with its corner at (x, y), sides of length size, and the given colour,
// with its bounding box already refreshed.
CPathObj* Square(float x, float y, float size, COLORREF colour) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x + size, y});
    obj->m_path.LineTo({x + size, y + size});
    obj->m_path.LineTo({x, y + size});
    obj->m_path.ClosePath();
    obj->SetColor(colour);
    obj->RefreshBBox();
    return obj;
}

// Save As names the design as the file dialog would.
class SaveAsDoc : public CSignDoc {
public:
    // Answers the Save As name question with the preset path and no dialog.
    BOOL PromptSaveAsName(CString& path) override {
        path = saveAs;
        return TRUE;
    }
    CString saveAs;
};

} // namespace

// A design autosaved, saved under a new name (Save As, or Save of an untitled design), changed
// and autosaved again, then the program is killed: the next start offers the copy as that of
// the design under its new name, and Yes opens it so, with the change. The copy under the old
// name is gone.
TEST_F(AutoSaveRecoveryTest, SaveAsBetweenTwoAutosavesIsRecoveredUnderTheNewName) {
    const struct {
        const char* design; // "" untitled
        const char* oldCopy;
        int objects;
    } cases[] = {{"", "AutoSave.wtp", 3}, {"plan.wtp", "plan.autosave.wtp", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldCopy);
        const std::filesystem::path same = designs / "same.wtp";
        // The design saved in the previous round is removed first.
        std::filesystem::remove(same);
        if (*c.design) Design(designs / c.design, 600);
        ASSERT_TRUE(RunThenKill([&] {
            SaveAsDoc doc;
            doc.saveAs = same.c_str();
            if (*c.design) {
                const std::string plan = (designs / c.design).string();
                if (!doc.OnOpenDocument(plan.c_str())) return false;
                doc.SetPathName(plan.c_str(), FALSE);
            }
            doc.m_sheet.Add(Square(10, 10, 20, RGB(255, 0, 0)));
            doc.m_sheet.Add(Square(50, 10, 20, RGB(0, 0, 255)));
            doc.SetModifiedFlag();
            doc.OnAutoSave();
            // The first autosave must use the old name, or the work reports failure.
            if (std::filesystem::path(std::string(doc.m_strAutoSavePath)) != data / c.oldCopy)
                return false;
            // A named design goes through Save As; an untitled one goes through Save, which asks
            // for a name through the override.
            if (*c.design)
                doc.OnFileSaveAs();
            else
                doc.OnFileSave();
            doc.m_sheet.Add(Square(90, 10, 20, RGB(0, 128, 0)));
            doc.SetModifiedFlag();
            doc.OnAutoSave();
            return std::string(doc.GetPathName()) == same.string();
        }));
        // After the save under the new name, the old-name copy and its ".lock" file are gone.
        EXPECT_FALSE(std::filesystem::exists(data / c.oldCopy));
        EXPECT_FALSE(std::filesystem::exists(data / (std::string(c.oldCopy) + ".lock")));

        NewApp();
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDYES);
        ASSERT_TRUE(Start());
        const auto log = MessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find(same.string()), std::string::npos) << log[0].text;
        // The question names the design's new path and not an untitled design.
        EXPECT_EQ(log[0].text.find("untitled"), std::string::npos) << log[0].text;
        CSignDoc* doc = Doc();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(std::string(doc->GetPathName()), same.string());
        CString title;
        Frame()->GetWindowText(title);
        EXPECT_EQ(title, CString("same.wtp - signdesk"));
        EXPECT_EQ(doc->m_sheet.GetSize(), c.objects);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)),
                  data / "same.autosave.wtp");
        EXPECT_TRUE(AsideCopies("same").empty());
        PushMessageBoxAnswer(IDNO);
        Exit();
        EXPECT_FALSE(std::filesystem::exists(data / "same.autosave.wtp"));
    }
}

// Two designs open, "plan.wtp " (its name ends in a blank) and "plan.wtp" beside it, both
// autosaved, then the program is killed: each copy keeps a note of its own, and Yes brings
// back "plan.wtp " under its own path and title, not the other design's.
TEST_F(AutoSaveRecoveryTest, ADesignWhoseNameEndsInABlankIsRecoveredUnderItsOwnPath) {
    const std::filesystem::path blank = designs / "plan.wtp ", plain = designs / "plan.wtp";
    // Both designs are 600 s old, so the copies written in the child are newer than them.
    Design(blank, 600);
    Design(plain, 600);
    ASSERT_TRUE(RunThenKill([&] {
        CSignDoc first, second;
        const std::pair<CSignDoc*, const std::filesystem::path*> docs[] = {{&first, &blank},
                                                                           {&second, &plain}};
        for (const auto& [doc, path] : docs) {
            if (!doc->OnOpenDocument(path->c_str())) return false;
            doc->SetPathName(path->c_str(), FALSE);
        }
        first.m_sheet.Add(Square(10, 10, 20, RGB(255, 0, 0)));
        second.m_sheet.Add(Square(50, 10, 20, RGB(0, 0, 255)));
        second.m_sheet.Add(Square(90, 10, 20, RGB(0, 0, 255)));
        for (const auto& [doc, path] : docs) {
            doc->SetModifiedFlag();
            doc->OnAutoSave();
        }
        // The work succeeds only if the two designs got different copy names: the blank-ending
        // design's copy ends in '_'.
        return std::filesystem::path(std::string(first.m_strAutoSavePath)) ==
                   data / "plan.autosave.wtp_" &&
               std::filesystem::path(std::string(second.m_strAutoSavePath)) ==
                   data / "plan.autosave.wtp";
    }));
    // The other design's copy is the older one: this one is asked about first.
    std::filesystem::last_write_time(data / "plan.autosave.wtp",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::seconds(30));
    NewApp();
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    // " that" after the path shows the whole path, with its trailing blank, is in the question.
    EXPECT_NE(log[0].text.find(blank.string() + " that"), std::string::npos) << log[0].text;
    EXPECT_EQ(log[0].text.find("not recorded"), std::string::npos) << log[0].text;
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::string(doc->GetPathName()), blank.string());
    EXPECT_EQ(doc->GetTitle(), CString("plan.wtp "));
    // The sample's 7 objects plus the one square added to this design make 8.
    EXPECT_EQ(doc->m_sheet.GetSize(), 8);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(std::filesystem::path(std::string(doc->m_strAutoSavePath)),
              data / "plan.autosave.wtp_");
    // The other copy waits with its own note.
    char note[4096] = {};
    ::GetPrivateProfileStringA("Paths", "plan.autosave.wtp", "", note, sizeof note,
                               (data / "AutoSave.ini").c_str());
    EXPECT_EQ(std::string(note), plain.string());
    PushMessageBoxAnswer(IDNO);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(data / "plan.autosave.wtp_"));
    EXPECT_TRUE(std::filesystem::exists(data / "plan.autosave.wtp"));
    // The plain design itself was never written.
    EXPECT_EQ(ReadAll(plain), ReadAll(sample));
}

// A copy whose note does not name its design (one left before copies' names kept a blank at
// their end, whose key and path lost it) is offered as such and opens untitled: never as the
// design the note names, which stays as it was.
TEST_F(AutoSaveRecoveryTest, ACopyWhoseNoteNamesAnotherDesignOpensUntitled) {
    const std::filesystem::path plain = designs / "plan.wtp";
    Design(plain, 600);
    // The copy's name ends in a blank, but its note is keyed without the blank and names the plain
    // design, so the note does not match the copy.
    Design(data / "plan.autosave.wtp ", 60);
    Index("plan.autosave.wtp", plain);
    PushMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Start());
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("was not recorded"), std::string::npos) << log[0].text;
    EXPECT_NE(log[0].text.find("plan.wtp "), std::string::npos) << log[0].text;
    CSignDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    // The copy opens with no path but keeps the title "plan.wtp ".
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), CString("plan.wtp "));
    EXPECT_EQ(doc->m_sheet.GetSize(), 7);
    EXPECT_TRUE(doc->IsModified());
    PushMessageBoxAnswer(IDNO);
    Exit();
    EXPECT_EQ(ReadAll(plain), ReadAll(sample));
}

// A design stores the palette bar's colours and gives its own to the bar when it opens.
TEST_F(SignAppTest, ClosingWithAModifiedDesignAsksOnce) {
    ASSERT_TRUE(Start());
    ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    // Exactly one box, answered No, is expected from closing.
    PushMessageBoxAnswer(IDNO);
    EXPECT_EQ(Exit(), 0);
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("Save changes to Sample.wtp?"), std::string::npos) << log[0].text;
}

TEST_F(SignAppTest, DesignsCarryThePaletteBarsColours) {
    ASSERT_TRUE(Start());
    CPaletteBar& bar = Frame()->paletteBar;
    // The bar is emptied first, so the 40 colours can only come from the opened design.
    bar.SetColors({});
    ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
    ASSERT_EQ(bar.colors.size(), 40u);
    EXPECT_EQ(bar.colors[2], RGB(255, 0, 0));

    // The two colours set on the bar are saved with the design and return when it is opened again.
    bar.SetColors({RGB(1, 2, 3), RGB(250, 251, 252)});
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    const std::string saved = (DataFolder() / "saved.wtp").string();
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    bar.SetColors({});
    ASSERT_NE(app->OpenDocumentFile(saved.c_str()), nullptr);
    EXPECT_EQ(bar.colors, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(250, 251, 252)}));
    Exit();
}

TEST_F(SignAppTest, FileOpenAndSaveAsGoThroughThePreviewingDocumentDialog) {
    ASSERT_TRUE(Start());
    const std::string sample = (programDir / "Sample.wtp").string();
    // Gives the texts of the file-type combo box of the dialog.
    auto entries = [](HWND dialog) {
        std::vector<std::string> result;
        const int count = int(::SendDlgItemMessageA(dialog, cmb1, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ::SendDlgItemMessageA(dialog, cmb1, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            result.push_back(text);
        }
        return result;
    };
    // Finds the child window that contains the preview check box, or nullptr when there is none.
    auto previewBox = [](HWND dialog) {
        for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (::GetDlgItem(c, IDC_PREVIEW_CHECK)) return c;
        return HWND(nullptr);
    };
    // Open: both native forms in one entry; the preview switched off for the rest of the run.
    std::vector<std::string> offered;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        offered = entries(hwnd);
        const HWND pane = previewBox(hwnd);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(::IsDlgButtonChecked(pane, IDC_PREVIEW_CHECK), UINT(BST_CHECKED));
        // Turning the preview off here must carry over to the Save As dialog later in the run.
        sdtest::Click(pane, IDC_PREVIEW_CHECK);
        sdtest::Type(hwnd, edt1, sample);
        sdtest::Click(hwnd, IDOK);
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    PumpMessages();
    EXPECT_EQ(offered, (std::vector<std::string>{"Sign designs (*.wtp;*.wmp)", "All files (*.*)"}));
    auto* doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::string(doc->GetPathName()), sample);
    EXPECT_EQ(doc->m_sheet.GetSize(), 7);

    // Save As of a design from a compound file proposes the archive form, the switch still off.
    const std::filesystem::path wmp = DataFolder() / "plan.wmp", wtp = DataFolder() / "plan.wtp";
    // With a .wmp name, Save As offers only the .wtp form and proposes "plan.wtp".
    doc->SetPathName(wmp.c_str());
    std::string proposed;
    UINT previewChecked = BST_CHECKED;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        offered = entries(hwnd);
        proposed = sdtest::TextOf(hwnd, edt1);
        if (const HWND pane = previewBox(hwnd))
            previewChecked = ::IsDlgButtonChecked(pane, IDC_PREVIEW_CHECK);
        sdtest::Type(hwnd, edt1, wtp.string());
        sdtest::Click(hwnd, IDOK);
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    PumpMessages();
    EXPECT_EQ(proposed, "plan.wtp");
    EXPECT_EQ(offered, (std::vector<std::string>{"Sign designs (*.wtp)", "All files (*.*)"}));
    EXPECT_EQ(previewChecked, UINT(BST_UNCHECKED));
    EXPECT_EQ(std::string(doc->GetPathName()), wtp.string());
    EXPECT_TRUE(std::filesystem::exists(wtp));
    // The save writes the .wtp file and creates no .wmp file.
    EXPECT_FALSE(std::filesystem::exists(wmp));

    // Cancel opens nothing.
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    PumpMessages();
    EXPECT_EQ(Frame()->GetActiveView()->GetDocument(), doc);
    EXPECT_EQ(std::string(doc->GetPathName()), wtp.string());
    Exit();
}

TEST_F(SignAppTest, PrintSetupKeepsTheChosenPrinterWithItsNameCutInTheDeviceMode) {
    // No printer, whatever print queues the machine has: told, and nothing set up.
    SdInstallFakeSpooler();
    struct SpoolerRemoved {
        ~SpoolerRemoved() { SdRemoveFakeSpooler(); }
    } spoolerRemoved;
    ASSERT_TRUE(Start());
    PushMessageBoxAnswer(IDOK);
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "No printers are installed.");
    EXPECT_EQ(app->m_hDevNames, nullptr);

    // The name is 47 characters long, longer than the device mode's name field can hold.
    const std::string longName = "Workshop-Large-Format-Printer-Second-Floor-East";
    SdAddFakePrinter("Proof");
    SdAddFakePrinter(longName.c_str());
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        sdtest::Select(hwnd, SD_PRINT_PRINTER, longName);
        sdtest::Click(hwnd, IDOK);
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    ASSERT_NE(app->m_hDevNames, nullptr);
    // The dialog object is used only to read the application's handles.
    CPrintDialog look(TRUE);
    look.m_pd.hDevNames = app->m_hDevNames;
    look.m_pd.hDevMode = app->m_hDevMode;
    EXPECT_EQ(std::string(look.GetDeviceName()), longName);
    const DEVMODEA* mode = look.GetDevMode();
    ASSERT_NE(mode, nullptr);
    const char* device = reinterpret_cast<const char*>(mode->dmDeviceName);
    // dmDeviceName is a fixed array, so the name is cut to its first 31 characters; strnlen keeps
    // the read inside the array if no NUL ends it.
    EXPECT_EQ(std::string(device, strnlen(device, sizeof mode->dmDeviceName)),
              longName.substr(0, 31));
    ::GlobalUnlock(app->m_hDevMode);
    Exit();
}

namespace {
TEST_F(SignAppTest, TheBarsComeBackAsTheLastRunLeftThem) {
    ASSERT_TRUE(Start());
    CSignFrame* frame = Frame();
    // The options bar floats at (300, 200) and the sign toolbar is hidden, so the next run's
    // profile records both.
    frame->FloatControlBar(&frame->toolOptionsBar, CPoint(300, 200));
    frame->ShowControlBar(&frame->signToolBar, FALSE, FALSE);
    Exit();

    NewApp();
    ASSERT_TRUE(Start());
    frame = Frame();
    ASSERT_TRUE(frame->toolOptionsBar.IsFloating());
    CRect floating;
    frame->toolOptionsBar.GetParent()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(300, 200));
    EXPECT_FALSE(frame->signToolBar.IsVisible());
    EXPECT_TRUE(frame->mainToolBar.IsVisible());
    EXPECT_FALSE(frame->paletteBar.IsFloating());
    EXPECT_TRUE(frame->paletteBar.IsVisible());
    // Shown again and docked, it is saved so.
    frame->ShowControlBar(&frame->signToolBar, TRUE, FALSE);
    frame->DockControlBar(&frame->toolOptionsBar, AFX_IDW_DOCKBAR_TOP);
    Exit();
    const std::string profile = ReadProfile();
    EXPECT_EQ(profile.find("FloatX"), std::string::npos);
    EXPECT_EQ(profile.find("Visible=0"), std::string::npos);
}
} // namespace
