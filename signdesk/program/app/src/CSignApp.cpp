#include "app/CSignApp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <doc/AutoSaveCopies.h>
#include <doc/CSignDoc.h>
#include <doc/CWMPDocMan.h>
#include <doc/HtmlHelpCall.h>
#include <doc/SignDocSettings.h>
#include <filters/CPluginDirDlg.h>
#include <filters/FilterPlugins.h>
#include <mfc/CCmdUI.h>
#include <mfc/CCommandLineInfo.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CView.h>
#include <mfc/FrameworkIds.h>
#include <output/CPrintAndCutPage.h>
#include <output/PrintOptions.h>
#include <pathkit/Path.h>
#include <rasterkit/CDibDC.h>
#include <settings/CIniFile.h>
#include <settings/ProgramFolders.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <support/CCurveDlg.h>
#include <support/CPathLibraryException.h>
#include <support/ColorProfile.h>
#include <support/HalftonePalette.h>
#include <support/SectionLineReader.h>
#include <text/FontCache.h>
#include <win32/DisplayBackend.h>
#include <win32/help.h>
#include <win32/module.h>

#include "app/AppIds.h"
#include "app/AppSettings.h"
#include "app/CSignDocTemplate.h"
#include "app/CSignFrame.h"
#include "app/CSplashWnd.h"
#include "app/OptionPageIds.h"
#include "app/OptionPages.h"
#include "text/FontRegistry.h"

BEGIN_MESSAGE_MAP(CSignApp, CWinApp)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_DO_NOTHING, DoNothing)
ON_COMMAND(ID_DISABLED_COMMAND, DoNothing)
ON_UPDATE_COMMAND_UI(ID_DISABLED_COMMAND, OnUpdateDisabled)
ON_COMMAND(ID_COLOR_CORRECTION, OnColorCorrection)
ON_COMMAND(ID_PLUGIN_DIRECTORIES, OnPluginDirectories)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
ON_COMMAND(ID_DEFAULT_HELP, OnHelpFinder)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_OPTIONS, OnOptions)
ON_COMMAND(ID_FILE_PRINT_SETUP, PrintSetup)
END_MESSAGE_MAP()

namespace {
// One "name=value" line of section "Templates"; a line without '=' is skipped.
class TemplateLineReader : public SectionLineReader {
public:
    TemplateLineReader(std::string file, CSignApp& app)
        : SectionLineReader(std::move(file)), app(app) {}
    int OnLine(const char* line) override {
        const char* eq = std::strchr(line, '=');
        if (eq == nullptr) return 1;
        app.m_templateNames.Add(CString(std::string(line, size_t(eq - line)).c_str()));
        app.m_templateValues.Add(CString(eq + 1));
        return 1;
    }

private:
    CSignApp& app;
};

// The file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file as it was read (or none, as there was none), replaced at once through a
// temporary file when it differs.
void RestoreWholeFile(const char* path, const std::optional<std::string>& bytes) {
    if (ReadWholeFile(path) == bytes) return;
    if (!bytes) {
        std::remove(path);
        return;
    }
    const std::string temporary = std::string(path) + ".restore";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *bytes;
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), path) != 0) std::remove(temporary.c_str());
}

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}
} // namespace

CSignApp::CSignApp() : CWinApp("signdesk") {
    m_settings.InstalledFonts = &m_fonts;
    m_previousTranslator = SdSetExceptionTranslator(&TranslatePathLibraryError);
}

CSignApp::~CSignApp() {
    SdSetExceptionTranslator(m_previousTranslator);
}

FontFolders CSignApp::GetFontFolders() const {
    const AppSettings& s = Settings();
    return {s.FontDirectory, s.KerningDirectory, s.InstalledFonts};
}

CFontCache* CSignApp::GetFontCache() {
    const FontFolders folders = GetFontFolders();
    const unsigned generation = folders.registry != nullptr ? folders.registry->Generation() : 0;
    if (!m_fontCache || m_fontCache->m_folders.fontFolder != folders.fontFolder ||
        m_fontCache->m_folders.kerningFolder != folders.kerningFolder ||
        m_fontCache->m_folders.registry != folders.registry || m_fontListGeneration != generation) {
        m_fontCache = std::make_unique<CFontCache>(folders);
        m_fontListGeneration = generation;
    }
    return m_fontCache.get();
}

BOOL CSignApp::InitInstance() {
    // 1. The profile in the data folder.
    const CString profile = GetDataFilePath("Application.ini");
    std::free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = strdup(profile);

    // 2. The resource library: the program's name plus ".so", beside it.
    const CString exe = m_pszExeName != nullptr ? CString(m_pszExeName) : GetProgramFileName();
    const CString library = exe + ".so";
    m_hResources = ::LoadLibraryA(GetProgramDir() + library);
    if (m_hResources == nullptr) {
        CString text;
        text.Format("Unable to find %s.", LPCSTR(library));
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    AfxSetResourceHandle(m_hResources);

    // 3. The display: the shared half-tone palette.
    if (!AcquireHalftonePalette()) {
        AfxMessageBox("This program requires at least 256 colour display", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    m_bPaletteAcquired = TRUE;

    // 4.-5. OLE, the control container, 3-D controls: nothing to do here, all succeed.
    if (!AfxOleInit()) {
        AfxMessageBox(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    AfxEnableControlContainer();
    Path::DefAccuracy = 0.01f;
    Enable3dControls();
    LoadStdProfileSettings(4);

    // 6.-9. The settings.
    AppSettings& s = Settings();
    s.ReadFirstSettings();
    s.FontDirectory = AppSettings::WithoutTrailingSeparator(
        s.FontDirectory.IsEmpty() ? EnsureDefaultFolder(LoadText(IDS_FONT_FOLDER))
                                  : s.FontDirectory);
    s.KerningDirectory = AppSettings::WithoutTrailingSeparator(
        s.KerningDirectory.IsEmpty() ? EnsureDefaultFolder("Kerning") : s.KerningDirectory);
    MakeDirectories(s.KerningDirectory);
    m_fonts.Load(s.FontDirectory);
    s.ReadLastSettings(LoadText(IDS_DIMENSION_FONT), GetProgramDir() + "WCLProfiles");
    // A profile that cannot be read is dropped; one that is only read-only stays in use.
    if (!s.Print.wclProfile.IsEmpty() && ::access(s.Print.wclProfile, R_OK) != 0)
        s.Print.wclProfile.Empty();
    // The tables printed pictures and the palette chart pass through.
    PrintCorrection& tables = s.Print.correction;
    LoadColorCorrection(s.Print.enableWCL ? LPCSTR(s.Print.wclProfile) : "", tables.C, tables.M,
                        tables.Y, tables.K);

    // 10. The document manager with the previewing file dialogs, and the document template.
    if (m_pDocManager == nullptr) m_pDocManager = new CWMPDocMan;
    if (auto* manager = dynamic_cast<CWMPDocMan*>(m_pDocManager))
        manager->showPreview = &m_settings.Doc.ShowFilePreview;
    m_pSignTemplate = new CSignDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CSignDoc), RUNTIME_CLASS(CSignFrame),
        m_services && m_services->viewClass ? m_services->viewClass : RUNTIME_CLASS(COleSheetView),
        m_settings, m_toolOptions, m_services.get());
    AddDocTemplate(m_pSignTemplate);
    // 11. Shell registration.
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    // 12. The command line.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    SetSplashEnabled(cmdInfo.m_bShowSplash);
    // A frame made for a design that then fails saves its placement, bars and view settings
    // as it is destroyed: the profile as it stood is put back.
    const std::optional<std::string> before = ReadWholeFile(m_pszProfileName);
    const BOOL processed = ProcessShellCommand(cmdInfo);
    SetSplashEnabled(FALSE);
    if (!processed) {
        RestoreWholeFile(m_pszProfileName, before);
        // Nothing more of this run reaches the profile.
        std::free(const_cast<char*>(m_pszProfileName));
        m_pszProfileName = nullptr;
        return FALSE;
    }
    // 13. Dropped files.
    if (m_pMainWnd != nullptr) m_pMainWnd->DragAcceptFiles(TRUE);
    // A lost display saves the design as the autosave timer does before the program ends.
    if (m_pMainWnd != nullptr) ::SdSetDisplayLostCommand(m_pMainWnd->m_hWnd, ID_AUTOSAVE);
    // 14. The tracing templates.
    LoadTemplates();
    // 16. The palette bar loads the default palette.
    if (m_pMainWnd != nullptr) m_pMainWnd->PostMessage(WM_COMMAND, ID_LOAD_DEFAULT_PALETTE);
    m_bStarted = TRUE;
    // What a run that ended without closing its design saved of it.
    OfferAutoSaveCopies();
    return TRUE;
}

void CSignApp::OfferAutoSaveCopies() {
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    auto* doc = view != nullptr ? dynamic_cast<CSignDoc*>(view->GetDocument()) : nullptr;
    if (doc == nullptr) return;
    // Only copies no running program writes; each stays locked until it is dealt with.
    std::vector<AutoSaveCopy> copies = AutoSaveCopies::Find();
    for (const AutoSaveCopy& copy : copies)
        if (!copy.newer) AutoSaveCopies::MoveAside(copy.path);
    for (AutoSaveCopy& copy : copies) {
        if (!copy.newer) continue;
        char when[64] = {};
        std::tm local{};
        localtime_r(&copy.written, &local);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
        const CString design = !copy.design.IsEmpty()       ? copy.design
                               : !copy.designName.IsEmpty() ? copy.designName
                                                            : LoadText(IDS_AUTOSAVE_UNTITLED);
        // A copy whose design's path is not known is told so: it opens untitled.
        CString text;
        text.Format(LoadText(copy.unrecorded ? IDS_AUTOSAVE_FOUND_UNRECORDED : IDS_AUTOSAVE_FOUND),
                    LPCSTR(design), when, LPCSTR(copy.path));
        const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer == IDNO) {
            AutoSaveCopies::MoveAside(copy.path);
            continue;
        }
        if (answer != IDYES || !doc->SaveModified()) continue;
        if (!doc->OpenCopy(copy.path)) {
            // The open said why; the copy stays for the user to look at.
            AutoSaveCopies::MoveAside(copy.path);
            continue;
        }
        if (!copy.design.IsEmpty()) {
            // Listed among the recent designs under its own path, never the copy's.
            doc->SetPathName(copy.design);
        } else {
            doc->SetPathName("", FALSE);
            CString title = copy.designName;
            if (title.IsEmpty() && doc->GetDocTemplate() != nullptr)
                doc->GetDocTemplate()->GetDocString(title, CDocTemplate::docName);
            doc->SetTitle(title.IsEmpty() ? "Untitled" : LPCSTR(title));
        }
        doc->SetModifiedFlag(TRUE);
        // The copy goes on as this design's autosave copy.
        doc->AdoptAutoSaveCopy(copy.path, std::move(copy.lock));
        doc->UpdateAllViews(nullptr);
        break;
    }
}

int CSignApp::ExitInstance() {
    if (m_bStarted) {
        Settings().Write();
        SaveTemplates();
    }
    if (m_bPaletteAcquired) {
        ReleaseHalftonePalette();
        m_bPaletteAcquired = FALSE;
    }
    ShutDownFilterHost();
    m_fontCache.reset(); // its fonts hold drawing-layer objects
    return CWinApp::ExitInstance();
}

void CSignApp::LoadTemplates() {
    m_templateNames.RemoveAll();
    m_templateValues.RemoveAll();
    if (!GetProfileString("Templates", "Default setting", "").IsEmpty()) {
        TemplateLineReader reader(std::string(LPCSTR(m_pszProfileName)), *this);
        ReadSectionLines(reader, "Templates");
        return;
    }
    static const struct {
        UINT name;
        const char* value;
    } builtIn[] = {
        {IDS_TEMPLATE_1, "2,3,10,0.5,5,5,1,1,1,1,1,0,1,"},
        {IDS_TEMPLATE_2, "3,3,10,0.5,5,5,0,0,0,0,0,0,0,"},
        {IDS_TEMPLATE_3, "1,4,0,0,5,5,0,0,0,0,0,0,0,"},
        {IDS_TEMPLATE_4, "0,0,0,0,5,5,0,0,0,0,0,0,0,"},
        {IDS_TEMPLATE_5, "1,3,1,0.2,5,5,1,1,1,1,1,0,1,"},
        {IDS_TEMPLATE_6, "1,3,2,0.3,5,5,1,1,1,1,1,0,1,"},
    };
    for (const auto& t : builtIn) {
        m_templateNames.Add(LoadText(t.name));
        m_templateValues.Add(t.value);
    }
}

void CSignApp::SaveTemplates() {
    for (int i = 0; i < m_templateNames.GetSize() && i < m_templateValues.GetSize(); ++i)
        WriteProfileString("Templates", m_templateNames[i], m_templateValues[i]);
    for (int i = 0; i < m_removedTemplateNames.GetSize(); ++i)
        WriteProfileString("Templates", m_removedTemplateNames[i], nullptr);
}

void CSignApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    const CString exe = m_pszExeName != nullptr ? CString(m_pszExeName) : GetProgramFileName();
    const CString file = GetProgramDir() + exe + ".chm";
    if (::access(file, R_OK) != 0) {
        // Asked for by the user: said, naming the file looked for.
        if (nCmd == HELP_CONTEXT || nCmd == HELP_FINDER) {
            CString text;
            text.Format(LoadText(IDS_HELP_MISSING), LPCSTR(file));
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        CWinApp::WinHelp(dwData, nCmd);
        return;
    }
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    if (nCmd == HELP_CONTEXT)
        HtmlHelpCall(owner, file, HH_HELP_CONTEXT, dwData);
    else if (nCmd == HELP_FINDER)
        HtmlHelpCall(owner, file, HH_DISPLAY_TOPIC, 0);
}

void CSignApp::OnFileOpen() {
    if (!m_settings.Doc.WMPPath.IsEmpty()) (void)::chdir(m_settings.Doc.WMPPath);
    CWinApp::OnFileOpen();
}

void CSignApp::OnPluginDirectories() {
    CPluginDirDlg dialog(m_pMainWnd);
    dialog.lastFolder = m_lastPluginFolder;
    dialog.DoModal();
    m_lastPluginFolder = dialog.lastFolder;
}

namespace {
// The design's objects drawn on white, the larger side of their box 200 pixels.
std::unique_ptr<CDibDC> RenderPreview(CSignDoc* doc) {
    if (doc == nullptr || doc->m_sheet.GetSize() == 0) return nullptr;
    CSign& sheet = doc->m_sheet;
    sheet.RefreshBounds(1);
    const floatBBox& box = sheet.m_bbExtent;
    const double bw = double(box.right) - box.left, bh = double(box.top) - box.bottom;
    if (!(bw > 0) || !(bh > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return nullptr;
    const double scale = 200 / std::max(bw, bh);
    const int w = std::max(1, int(std::lround(bw * scale)));
    const int h = std::max(1, int(std::lround(bh * scale)));
    auto dc = std::make_unique<CDibDC>(w, h);
    if (!dc->IsValid()) return nullptr;
    dc->m_DIB.Fill(255, 255, 255, w, h, 0, 0);
    // The box's corner of least x and greatest y at the origin, y growing downwards.
    const floatTMatrix m(float(scale), 0, 0, float(-scale), float(-box.left * scale),
                         float(box.top * scale));
    sheet.Draw(dc.get(), m, 0);
    ::GdiFlush();
    return dc;
}
} // namespace

void CSignApp::OnColorCorrection() {
    PrintOptions& print = Settings().Print;
    // Over the window in use: the output sheet when its button asked.
    CWnd* owner = m_pMainWnd;
    if (HWND active = ::GetActiveWindow(); active != nullptr && m_pMainWnd != nullptr &&
                                           ::GetWindow(active, GW_OWNER) == m_pMainWnd->m_hWnd)
        owner = CWnd::FromHandle(active);
    CCurveDlg dialog(owner);
    dialog.fileName = print.wclProfile;
    dialog.profileFolder = &print.wclPath;
    dialog.switches = &Settings().Curves;
    if (auto* frame = dynamic_cast<COleSheetFrame*>(m_pMainWnd)) dialog.font = frame->GetBarFont();
    CSignDoc* doc = nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        doc = dynamic_cast<CSignDoc*>(frame->GetActiveDocument());
    const std::unique_ptr<CDibDC> preview = RenderPreview(doc);
    if (preview) dialog.preview = &preview->m_DIB;
    if (dialog.DoModal() != IDOK) return;
    if (dialog.fileName != print.wclProfile) {
        CString question;
        if (!question.LoadString(IDS_CURVE_FILE_CHANGED))
            question = "Print with the profile of the curves from now on?";
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            print.wclProfile = dialog.fileName;
    }
    PrintCorrection& tables = print.correction;
    LoadColorCorrection(print.enableWCL ? LPCSTR(print.wclProfile) : "", tables.C, tables.M,
                        tables.Y, tables.K);
}

void CSignApp::PrintSetup() {
    CPrintDialog dialog(
        TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE,
        m_pMainWnd);
    DoPrintDialog(&dialog);
    // The device mode names the printer chosen, cut to its 31 characters.
    const CString device = dialog.GetDeviceName();
    if (DEVMODEA* mode = dialog.GetDevMode()) {
        char* name = reinterpret_cast<char*>(mode->dmDeviceName);
        const int n = std::min(device.GetLength(), 31);
        std::memcpy(name, LPCSTR(device), size_t(n));
        name[n] = '\0';
        ::GlobalUnlock(dialog.m_pd.hDevMode);
    }
}

void CSignApp::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

namespace {
// The print-and-cut defaults: the application's print options, and the marks and detail of
// the profile's "General" section, which the print engine and the output sheet read.
// The page shows detail 0 or 1 (1 stands for every finer level); a finer stored level stays
// unless the page's choice changed.
void LoadPrintAndCutPage(CPrintAndCutPage& page, const PrintOptions& print) {
    page.markColor = print.markColor;
    page.choice = print.printAndCutChoice;
    page.colourCalibration = print.enableWCL;
    page.profilePath = print.wclProfile;
    const CString file = GetProfileFileName();
    if (file.IsEmpty()) return;
    CIniFile ini(file);
    page.cropMarks = ini.GetInt("General", "CropMarks", 0) != 0;
    page.syncMarks = std::clamp(int(ini.GetInt("General", "SyncMarks", 0)), 0, 2);
    page.detail = std::clamp(int(ini.GetInt("General", "Detail", 1)), 0, 3);
}

void SavePrintAndCutPage(const CPrintAndCutPage& page, PrintOptions& print) {
    print.markColor = page.markColor;
    print.printAndCutChoice = page.choice;
    print.enableWCL = page.colourCalibration;
    print.wclProfile = page.profilePath;
    const CString file = GetProfileFileName();
    if (file.IsEmpty()) return;
    CIniFile ini(file);
    ini.WriteInt("General", "CropMarks", page.cropMarks);
    ini.WriteInt("General", "SyncMarks", page.syncMarks);
    const int stored = std::clamp(int(ini.GetInt("General", "Detail", 1)), 0, 3);
    if (std::min(stored, 1) != page.detail) ini.WriteInt("General", "Detail", page.detail);
    ini.Flush();
}
} // namespace

void CSignApp::OnOptions() {
    AppSettings& settings = Settings();
    CPropertySheet sheet(IDS_OPTIONS_TITLE, m_pMainWnd);
    CClipboardPage clipboard;
    CMiscPage misc;
    CMemPage memory;
    CTextPage text;
    CPrintAndCutPage printAndCut(settings.Print);
    bool taken = false;
    sheet.AddPage(&clipboard);
    sheet.AddPage(&misc);
    sheet.AddPage(&memory);
    sheet.AddPage(&text);
    sheet.AddPage(&printAndCut);
    LoadPrintAndCutPage(printAndCut, settings.Print);

    clipboard.enableWPF = settings.Doc.EnableWPF;
    clipboard.enableWMF = settings.Doc.EnableWMF;
    clipboard.enableDIB = settings.Doc.EnableDIB;
    clipboard.colourDepth = settings.Doc.ColourDepth;
    clipboard.dpi = settings.Doc.DPI;
    clipboard.enableEMF = settings.Doc.EnableEMF;
    misc.dupDx = settings.DupDx;
    misc.dupDy = settings.DupDy;
    misc.mouseSens = UINT(settings.Sheet.MouseSens);
    misc.nudgeSmall = settings.NudgeSmall;
    misc.nudgeLarge = settings.NudgeLarge;
    misc.defaultLayer = settings.DefaultLayer;
    misc.autoSave = UINT(settings.Doc.AutoSave);
    misc.snapProximity = UINT(settings.Sheet.SnapProximity);
    memory.minUndoSteps = UINT(settings.MinUndoSteps);
    memory.maxUndoMem = UINT(settings.MaxUndoMem);
    memory.workMemSize = UINT(settings.WorkMemSize);
    text.fontFolder = settings.FontDirectory;
    text.kerningFolder = settings.KerningDirectory;
    text.charSize = settings.CharSize;
    text.lineSpacing = settings.LineSpacing;
    text.charSpacing = settings.CharSpacing * 100.0f;
    text.wordSpacing = settings.WordSpacing;

    // Each page's values go into use when the sheet applies it: on OK, and on Apply while
    // the sheet stays open.
    clipboard.onApply = [&] {
        taken = true;
        settings.Doc.EnableWPF = clipboard.enableWPF;
        settings.Doc.EnableWMF = clipboard.enableWMF;
        settings.Doc.EnableDIB = clipboard.enableDIB;
        settings.Doc.ColourDepth = clipboard.colourDepth;
        settings.Doc.DPI = clipboard.dpi;
        settings.Doc.EnableEMF = clipboard.enableEMF;
    };
    misc.onApply = [&] {
        taken = true;
        settings.DupDx = misc.dupDx;
        settings.DupDy = misc.dupDy;
        settings.Sheet.MouseSens = int(misc.mouseSens);
        settings.NudgeSmall = misc.nudgeSmall;
        settings.NudgeLarge = misc.nudgeLarge;
        settings.DefaultLayer = misc.defaultLayer;
        settings.Sheet.SnapProximity = int(misc.snapProximity);
        if (auto* frame = dynamic_cast<CSignFrame*>(m_pMainWnd))
            frame->SetAutoSaveTimer(int(misc.autoSave));
        else
            settings.Doc.AutoSave = int(misc.autoSave);
    };
    memory.onApply = [&] {
        taken = true;
        settings.MinUndoSteps = int(memory.minUndoSteps);
        settings.MaxUndoMem = int(memory.maxUndoMem);
        settings.WorkMemSize = int(memory.workMemSize);
        if (m_pSignTemplate != nullptr) m_pSignTemplate->ApplyUndoLimits();
    };
    text.onApply = [&] {
        taken = true;
        settings.FontDirectory = text.fontFolder;
        settings.KerningDirectory = text.kerningFolder;
        settings.CharSize = text.charSize;
        settings.LineSpacing = text.lineSpacing;
        settings.CharSpacing = text.charSpacing * 0.01f;
        settings.WordSpacing = text.wordSpacing;
    };
    printAndCut.onApply = [&] {
        taken = true;
        SavePrintAndCutPage(printAndCut, settings.Print);
    };
    sheet.DoModal();
    // Taken with OK or Apply: written now, so that a crash or a kill does not lose them.
    if (taken) settings.Write();
}

BOOL CSignApp::PreTranslateMessage(MSG* pMsg) {
    if (PreTranslateSplashMessage(pMsg)) return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
}

int CSignApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
    CloseSplash();
    return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
}
