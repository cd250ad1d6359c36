// The font-editing tool in the program's view: letters typed into the cells, the cells read
// back from the document, and the fonts the tool writes read again through the font lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <fontedit/FontEditIds.h>
#include <fontedit/FontEditMode.h>
#include <fontedit/FontEditTools.h>
#include <mfc/CCmdUI.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <pathkit/SubPath.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <testing/ScopedCodePage.h>
#include <text/FontFileWriter.h>
#include <text/FontFolders.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <text/TrueTypeFont.h>
#include <texttool/TextToolIds.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <view/ToolTable.h>
#include <win32/GdiTesting.h>
#include <win32/UserTesting.h>

namespace fs = std::filesystem;

namespace {

// A closed square from (x0, y0) to (x1, y1), em units.
Path Square(float x0, float y0, float x1, float y1) {
    Path p;
    p.MoveTo(floatPoint(x0, y0));
    p.LineTo(floatPoint(x1, y0));
    p.LineTo(floatPoint(x1, y1));
    p.LineTo(floatPoint(x0, y1));
    p.Close();
    p.ClosePath();
    p.Prepare();
    return p;
}

floatBBox BoxOf(Path& p) {
    p.Prepare();
    p.RefreshBBoxes();
    return p.ctrlBox;
}

class FontEditModeTest : public ToolViewTest {
protected:
    void SetUp() override {
        unsnapped = false;
        fakeClock = false;
        appName = "Font Edit Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        fonts = DataFolder() / "fonts";
        fs::create_directories(fonts);
        Settings().FontDirectory = fonts.string().c_str();
        Settings().InstalledFonts = &installed;
        Settings().Sheet.Grid = FALSE;
        Settings().Sheet.MouseSens = 3;
        RegisterFontEditTools(registrar);
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        view->SetFocus();
        Command(SignViewIds::FontEditTool);
        ASSERT_NE(Tool(), nullptr);
        ASSERT_EQ(1u, doc->m_bFontEditing);
    }

    FontEditMode* Tool() const { return dynamic_cast<FontEditMode*>(view->mode); }
    int Cell() const { return int(doc->m_nFontEditValue); }
    CPathObj* Outline(int cell) const {
        for (int i = 0; i < int(doc->m_sheet.GetSize()); ++i)
            if (doc->m_sheet.GetObj(i)->m_nSerial == doc->m_glyphObjB[cell] &&
                doc->m_glyphObjB[cell] != 0)
                return dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(i));
        return nullptr;
    }
    bool HasDejaVu() {
        if (installed.TrueTypeFaceNames.GetSize() == 0) EnumTrueTypeFonts(installed);
        return FindFontName(installed.TrueTypeFaceNames, "DejaVu Sans Bold") >= 0;
    }
    void ChooseFont(const char* name) {
        doc->m_strFontName = name;
        Tool()->LoadFont(name);
        ASSERT_NE(Tool()->Font(), nullptr) << name;
    }
    // A family "Squares" (squares0.isf) with full-width A (0x8260) as a square and hiragana a
    // (0x82A0) as a bar; the lists read again.
    void MakeSquareFamily() {
        const std::string path = (fonts / "squares0.isf").string();
        FontFileWriter writer;
        ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Squares"));
        ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
        ASSERT_EQ(1, writer.FontFileWriteGlyph(0x8260, Square(0.1f, 0.0f, 0.9f, 0.8f)));
        ASSERT_EQ(1, writer.FontFileWriteGlyph(0x82A0, Square(0.2f, 0.1f, 0.4f, 0.9f)));
        ASSERT_EQ(1, writer.FontFileClose());
        installed.Load(fonts.string().c_str());
        ASSERT_GE(FindFontName(installed.IsfFontNames, "Squares"), 0);
    }
    void ExpectBox(const floatBBox& expected, const floatBBox& got, float tolerance) {
        EXPECT_NEAR(expected.left, got.left, tolerance);
        EXPECT_NEAR(expected.right, got.right, tolerance);
        EXPECT_NEAR(expected.bottom, got.bottom, tolerance);
        EXPECT_NEAR(expected.top, got.top, tolerance);
    }

    fs::path fonts;
    // The test's installed-font lists, handed to the tool through the settings.
    FontRegistry installed;
};

TEST_F(FontEditModeTest, SixLettersFillTheCellsAndBackspaceClearsTheLast) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    const std::string letters = "SIGNDE";
    sdtest::TypeText(letters);
    ASSERT_EQ(6, Cell());
    EXPECT_EQ("Add letter", LastStep());
    EXPECT_EQ(12, int(doc->m_sheet.GetSize())); // a reference and an editable outline each
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(unsigned(letters[i]), doc->m_glyphCodes[i]);
        CPathObj* outline = Outline(i);
        ASSERT_NE(outline, nullptr);
        EXPECT_FALSE(outline->m_bLocked);
        Path glyph;
        ASSERT_TRUE(Tool()->Font()->GetCharPath(std::uint16_t(letters[i]), glyph));
        glyph.Transform(Tool()->Font()->glyphMatrix); // in em units
        floatBBox expected = BoxOf(glyph);
        expected.left = expected.left * 100 + 10 + 100.0f * float(i);
        expected.right = expected.right * 100 + 10 + 100.0f * float(i);
        expected.bottom = expected.bottom * 100 + 100;
        expected.top = expected.top * 100 + 100;
        ExpectBox(expected, BoxOf(outline->m_path), 1e-3f);
    }
    // The last cell's outline is the selection.
    EXPECT_EQ(Tool()->SelectedOutline(), Outline(5));
    // No seventh cell.
    const int beeps = SdBeepCount();
    sdtest::TypeText("X");
    EXPECT_EQ(beeps + 1, SdBeepCount());
    EXPECT_EQ(12, int(doc->m_sheet.GetSize()));

    sdtest::TypeText("\b");
    EXPECT_EQ(5, Cell());
    EXPECT_EQ(0u, doc->m_glyphCodes[5]);
    EXPECT_EQ(0u, doc->m_glyphObjB[5]);
    EXPECT_EQ(10, int(doc->m_sheet.GetSize()));
    EXPECT_EQ("Selection Change", LastStep());
    // Undo brings the cleared cell back.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(6, Cell());
    EXPECT_EQ(unsigned('E'), doc->m_glyphCodes[5]);
    EXPECT_NE(Outline(5), nullptr);
}

TEST_F(FontEditModeTest, TheCodeFieldAddsTheLetterOfItsHexadecimalCode) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    ASSERT_NE(Tool()->codeField.m_hWnd, nullptr);
    Tool()->codeField.SetWindowText("41");
    Command(IDC_FONTEDIT_CODE);
    EXPECT_EQ(unsigned('A'), doc->m_glyphCodes[0]);
    EXPECT_EQ(1, Cell());
    // A code the font lacks, beyond 16 bits, or of nothing beeps and adds nothing.
    for (const char* text : {"FFFF", "FFFFF", "", "0"}) {
        const int beeps = SdBeepCount();
        Tool()->codeField.SetWindowText(text);
        Command(IDC_FONTEDIT_CODE);
        EXPECT_EQ(1, Cell()) << text;
        EXPECT_EQ(beeps + 1, SdBeepCount()) << text;
    }
    EXPECT_EQ(2, int(doc->m_sheet.GetSize()));
    // Home makes the first cell current and shows its code.
    sdtest::PressKey(VK_HOME);
    sdtest::PumpInput();
    EXPECT_EQ(0, Cell());
    CString shown;
    Tool()->codeField.GetWindowText(shown);
    EXPECT_STREQ("0041", LPCSTR(shown));
    EXPECT_EQ("Selection Change", LastStep());
}

TEST_F(FontEditModeTest, KeysMoveBetweenTheCellsAndBeepAtTheEnds) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    sdtest::TypeText("AB");
    struct Step {
        int key; // a virtual key, or a character when negative
        int cell;
        int beeps;
    };
    const Step steps[] = {
        {VK_HOME, 0, 0}, {VK_LEFT, 0, 1}, {VK_END, 5, 0}, {VK_RIGHT, 6, 0}, {VK_RIGHT, 6, 1},
        {VK_LEFT, 5, 0}, {VK_HOME, 0, 0}, {-' ', 1, 0},   {-'\t', 1, 1},
    };
    for (const Step& step : steps) {
        const int beeps = SdBeepCount();
        if (step.key > 0) {
            sdtest::PressKey(step.key);
        } else {
            sdtest::TypeText(std::string(1, char(-step.key)));
        }
        sdtest::PumpInput();
        EXPECT_EQ(step.cell, Cell()) << step.key;
        EXPECT_EQ(beeps + step.beeps, SdBeepCount()) << step.key;
    }
    // Space cleared cell 0 on its way; cell 1 kept its letter.
    EXPECT_EQ(0u, doc->m_glyphCodes[0]);
    EXPECT_EQ(unsigned('B'), doc->m_glyphCodes[1]);
    EXPECT_EQ(2, int(doc->m_sheet.GetSize()));
}

// A key that takes the current cell out of a zoomed view scrolls the view to it, and the
// rulers with it: they show what a full repaint shows.
TEST_F(FontEditModeTest, KeysThatBringACellIntoViewScrollTheRulersWithTheView) {
    // Zoomed in about the first cell's origin (10, 100 mm), the last cell is out of view.
    CPoint at = At(10, 100);
    view->ZoomAt(8.0f, &at);
    sdtest::PumpInput();
    const struct {
        int key;
        int direction; // of the horizontal scroll
    } steps[] = {{VK_END, 1}, {VK_HOME, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        const int before = view->GetScrollPosition().x;
        sdtest::PressKey(step.key);
        sdtest::PumpInput();
        const int moved = view->GetScrollPosition().x - before;
        ASSERT_EQ(step.direction, (moved > 0) - (moved < 0));
        EXPECT_EQ(0, PixelsChangedByRepaint(view)) << "view";
        EXPECT_EQ(0, PixelsChangedByRepaint(view->GetRuler(true))) << "horizontal ruler";
        EXPECT_EQ(0, PixelsChangedByRepaint(view->GetRuler(false))) << "vertical ruler";
    }
}

TEST_F(FontEditModeTest, KeysWithoutAFontBeepAndAddNothing) {
    const int beeps = SdBeepCount();
    sdtest::TypeText("A");
    EXPECT_EQ(beeps + 1, SdBeepCount());
    EXPECT_EQ(0, int(doc->m_sheet.GetSize()));
    EXPECT_EQ(0, Cell());
}

TEST_F(FontEditModeTest, ADoubleBytePairMakesOneCell) {
    MakeSquareFamily();
    ChooseFont("Squares");
    ScopedCodePage japanese(932);
    sdtest::TypeText("\x82\x60");
    EXPECT_EQ(1, Cell());
    EXPECT_EQ(0x8260u, doc->m_glyphCodes[0]);
    ASSERT_NE(Outline(0), nullptr);
    ExpectBox(floatBBox{20, 180, 100, 100}, BoxOf(Outline(0)->m_path), 0.01f);
}

TEST_F(FontEditModeTest, DeleteRunsWhileAnOutlineIsSelected) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    CTestCmdUI before;
    before.m_nID = ID_FONTEDIT_DELETE;
    view->OnCmdMsg(ID_FONTEDIT_DELETE, CN_UPDATE_COMMAND_UI, &before, nullptr);
    EXPECT_FALSE(before.m_bEnabled);
    sdtest::TypeText("A");
    CTestCmdUI ui;
    ui.m_nID = ID_FONTEDIT_DELETE;
    view->OnCmdMsg(ID_FONTEDIT_DELETE, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.m_bEnabled);
    Command(ID_FONTEDIT_DELETE);
    EXPECT_EQ(1, int(doc->m_sheet.GetSize())); // the locked reference stays
    EXPECT_EQ("Delete", LastStep());
}

TEST_F(FontEditModeTest, ANewNativeFontHoldsTheCellsGlyphsInCodeOrder) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    // "B" twice: the later cell (moved up by 5 mm) is the one written.
    sdtest::TypeText("ZBAB");
    CPathObj* later = Outline(3);
    ASSERT_NE(later, nullptr);
    later->Transform(floatTMatrix(1, 0, 0, 1, 0, 5));
    SdSetDialogScript(IDD_NEW_FONT, [&](HWND dialog) {
        sdtest::Type(dialog, IDC_NEW_FONT_NAME, "mine");
        sdtest::Type(dialog, IDC_NEW_FONT_PATH, "mine.wft");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_FONTEDIT_NEW_FONT);
    SdClearDialogScripts();
    ASSERT_TRUE(fs::exists(fonts / "mine.wft"));
    // Listed again, and now the chosen font.
    ASSERT_GE(FindFontName(installed.NativeFontNames, "mine"), 0);
    EXPECT_STREQ("mine", LPCSTR(doc->m_strFontName));
    std::unique_ptr<GeneralFont> font(CreateFontByName("mine", FontFolders{{}, {}, &installed}));
    ASSERT_NE(font, nullptr);
    struct Expect {
        char code;
        int cell;
    };
    for (const Expect& e : {Expect{'A', 2}, Expect{'B', 3}, Expect{'Z', 0}}) {
        SCOPED_TRACE(e.code);
        Path read;
        ASSERT_TRUE(font->GetCharPath(std::uint16_t(e.code), read));
        read.Transform(font->glyphMatrix);
        Path cell(Outline(e.cell)->m_path);
        cell.Transform(FontEditMode::CellMatrix(e.cell).Inv());
        const floatBBox want = BoxOf(cell), got = BoxOf(read);
        // The font's own units round the outline; the size reference may rescale it.
        const float scale = (got.top - got.bottom) / (want.top - want.bottom);
        EXPECT_NEAR(1.0f, scale, 0.2f);
        EXPECT_NEAR(want.left * scale, got.left, 0.02f);
        EXPECT_NEAR(want.bottom * scale, got.bottom, 0.02f);
    }
    // Typed from the new font, a letter fills its cell as it did from the installed face
    // (the native font's units are a thousandth of the em).
    const floatBBox before = BoxOf(Outline(2)->m_path);
    sdtest::PressKey(VK_HOME);
    sdtest::TypeText("A");
    const floatBBox typed = BoxOf(Outline(0)->m_path);
    EXPECT_NEAR(before.top - before.bottom, typed.top - typed.bottom, 20.0f);
    EXPECT_NEAR(100.0f, typed.bottom, 2.0f);
}

TEST_F(FontEditModeTest, ANewFontFilledFromAnotherTakesItsGlyphsUnderTheCells) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    sdtest::TypeText("A");
    // The cell's A moved up by a tenth of the em: the written A is the cell's.
    Outline(0)->Transform(floatTMatrix(1, 0, 0, 1, 0, 10));
    SdSetDialogScript(IDD_NEW_FONT, [&](HWND dialog) {
        sdtest::Type(dialog, IDC_NEW_FONT_NAME, "filled");
        sdtest::Type(dialog, IDC_NEW_FONT_PATH, "filled.wft");
        sdtest::Click(dialog, IDC_NEW_FONT_FILL);
        sdtest::Select(dialog, IDC_NEW_FONT_SOURCE, "DejaVu Sans Bold");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_FONTEDIT_NEW_FONT);
    SdClearDialogScripts();
    ASSERT_TRUE(fs::exists(fonts / "filled.wft"));
    std::unique_ptr<GeneralFont> made(CreateFontByName("filled", FontFolders{{}, {}, &installed}));
    std::unique_ptr<GeneralFont> source(
        CreateFontByName("DejaVu Sans Bold", FontFolders{{}, {}, &installed}));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(source, nullptr);
    auto box = [](GeneralFont& font, std::uint16_t code) {
        Path p;
        if (!font.GetCharPath(code, p)) return floatBBox{0, 0, 0, 0};
        p.Transform(font.glyphMatrix);
        return BoxOf(p);
    };
    // Q and z come from the source, with its height (the size reference may rescale).
    const floatBBox q = box(*made, 'Q'), sourceQ = box(*source, 'Q');
    const float scale = (q.top - q.bottom) / (sourceQ.top - sourceQ.bottom);
    EXPECT_NEAR(1.0f, scale, 0.2f);
    EXPECT_GT(box(*made, 'z').right, 0.1f);
    // The A stands a tenth of the em higher than the source's.
    EXPECT_NEAR(box(*source, 'A').bottom * scale + 0.1f * scale, box(*made, 'A').bottom, 0.02f);
}

TEST_F(FontEditModeTest, ANewFamilyIsNamedWithAZeroAndReloadsWithTheCellsGlyphs) {
    EXPECT_STREQ("/f/abc0.isf", LPCSTR(FontEditMode::FamilyFileName("/f/abc.isf")));
    // Digits in the name stay; another extension is kept.
    EXPECT_STREQ("/f/a120.isf", LPCSTR(FontEditMode::FamilyFileName("/f/a12.isf")));
    EXPECT_STREQ("/f/abc.wft", LPCSTR(FontEditMode::FamilyFileName("/f/abc.wft")));
    MakeSquareFamily();
    ChooseFont("Squares");
    ScopedCodePage japanese(932);
    sdtest::TypeText("\x82\xA0\x82\x60");
    ASSERT_EQ(2, Cell());
    SdSetDialogScript(IDD_NEW_FONT, [&](HWND dialog) {
        sdtest::Type(dialog, IDC_NEW_FONT_NAME, "copy");
        sdtest::Type(dialog, IDC_NEW_FONT_PATH, "copy.isf");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_FONTEDIT_NEW_FONT);
    SdClearDialogScripts();
    for (const char* member : {"copy1.isf", "copy2.isf", "copy9.isf"})
        EXPECT_TRUE(fs::exists(fonts / member)) << member;
    const int listed = FindFontName(installed.IsfFontNames, "copy");
    ASSERT_GE(listed, 0);
    std::unique_ptr<GeneralFont> font(CreateFontByName("copy", FontFolders{{}, {}, &installed}));
    ASSERT_NE(font, nullptr);
    Path a, bar;
    ASSERT_TRUE(font->GetCharPath(0x8260, a));
    ASSERT_TRUE(font->GetCharPath(0x82A0, bar));
    ExpectBox(floatBBox{0.1f, 0.8f, 0.9f, 0.0f}, BoxOf(a), 1e-3f);
    ExpectBox(floatBBox{0.2f, 0.9f, 0.4f, 0.1f}, BoxOf(bar), 1e-3f);
}

TEST_F(FontEditModeTest, StoreGlyphWritesTheSelectedOutlineIntoTheFamily) {
    MakeSquareFamily();
    ChooseFont("Squares");
    ScopedCodePage japanese(932);
    CTestCmdUI none;
    none.m_nID = ID_FONTEDIT_STORE_GLYPH;
    view->OnCmdMsg(ID_FONTEDIT_STORE_GLYPH, CN_UPDATE_COMMAND_UI, &none, nullptr);
    EXPECT_FALSE(none.m_bEnabled);
    sdtest::TypeText("\x82\x60");
    // The outline moved right by a tenth of the em, stored as hiragana a.
    Outline(0)->Transform(floatTMatrix(1, 0, 0, 1, 10, 0));
    sdtest::PressKey(VK_HOME);
    sdtest::PumpInput();
    ASSERT_NE(Tool()->SelectedOutline(), nullptr);
    std::string offered;
    SdSetDialogScript(IDD_CHAR_CODE, [&](HWND dialog) {
        offered = sdtest::TextOf(dialog, IDC_CHAR_CODE_HEX);
        sdtest::Type(dialog, IDC_CHAR_CODE_HEX, "82A0");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_FONTEDIT_STORE_GLYPH);
    SdClearDialogScripts();
    EXPECT_EQ("8260", offered);
    ASSERT_NE(Tool()->Font(), nullptr);
    Path stored;
    ASSERT_TRUE(Tool()->Font()->GetCharPath(0x82A0, stored));
    ExpectBox(floatBBox{0.2f, 0.8f, 1.0f, 0.0f}, BoxOf(stored), 1e-3f);
}

TEST_F(FontEditModeTest, StoreGlyphIntoAnotherKindOfFontIsRefused) {
    if (!HasDejaVu()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    ChooseFont("DejaVu Sans Bold");
    sdtest::TypeText("A");
    SdClearMessageBoxes();
    SdPushMessageBoxAnswer(IDOK);
    Command(ID_FONTEDIT_STORE_GLYPH);
    const std::vector<SdMessageBoxRecord> shown = SdMessageBoxLog();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].text.find(".isf")) << shown[0].text;
}

} // namespace
