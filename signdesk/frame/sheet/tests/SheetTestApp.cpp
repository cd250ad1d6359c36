/*
 * Implements the test fixture and its helper classes: RecordingMode appends each hook it receives
 * to the shared g_modeLog, GuideDoc stores every guide line it is given, and SheetTestFrame builds
 * tool bar, status bar and rulers on creation. SetUp sets millimetres and swaps in the program's
 * resource library before StartApp writes the sheet size to the profile, reads the settings and
 * opens the first document through the template. TearDown restores the previous resource handle
 * only after the application is gone. The view helpers use frame and view, so StartApp must run
 * first.
 */
#include "SheetTestApp.h"

#include <cstdlib>
#include <cstring>

#include <settings/CUnit.h>
#include <sheet/CSheetDocTemplate.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/ProfileSettings.h>
#include <testing/InputDriver.h>
#include <win32/GdiTesting.h>
#include <win32/ProfileTransaction.h>

// Cleared in SetUp and again after a mode is installed, so tests compare only the entries that
// follow.
std::vector<std::string> g_modeLog;

IMPLEMENT_DYNCREATE(RecordingMode, COleOperatingMode)
BEGIN_MESSAGE_MAP(RecordingMode, COleOperatingMode)
ON_COMMAND(ID_GRID, OnGrid)
END_MESSAGE_MAP()

RecordingMode::~RecordingMode() {
    g_modeLog.push_back("deleted");
}

void RecordingMode::Activate() {
    g_modeLog.push_back("Activate");
}

void RecordingMode::Deactivate(COleOperatingMode*) {
    g_modeLog.push_back("Deactivate");
}

void RecordingMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    g_modeLog.push_back(fresh ? "SetView TRUE" : "SetView FALSE");
}

BOOL RecordingMode::OnRButtonDown(UINT, int, int) {
    g_modeLog.push_back("RButtonDown");
    // Tests set rightClickTaken to choose this return value; it is FALSE unless changed.
    return rightClickTaken;
}

void RecordingMode::OnTimer(UINT id) {
    g_modeLog.push_back("timer " + std::to_string(id));
}

void RecordingMode::OnDocumentChanged() {
    g_modeLog.push_back("document changed");
}

void RecordingMode::OnTrackRect(UINT flags, const CRect* rect) {
    COleOperatingMode::OnTrackRect(flags, rect);
    g_modeLog.push_back("track " + std::to_string(rect->left) + "," + std::to_string(rect->top) +
                        "," + std::to_string(rect->right) + "," + std::to_string(rect->bottom));
}

void RecordingMode::OnDrawContent(CDC* dc, const floatTMatrix* matrix) {
    ++contentPaints;
    COleOperatingMode::OnDrawContent(dc, matrix);
}

void RecordingMode::OnGrid() {
    g_modeLog.push_back("grid command");
}

IMPLEMENT_DYNCREATE(GuideDoc, COleSheetDoc)

BOOL GuideDoc::AddGuideLine(const floatPoint* p, double angle) {
    guides.push_back({*p, angle});
    return TRUE;
}

IMPLEMENT_DYNCREATE(SheetTestFrame, COleSheetFrame)
BEGIN_MESSAGE_MAP(SheetTestFrame, COleSheetFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

int SheetTestFrame::OnCreate(CREATESTRUCT* cs) {
    // Each failed step returns -1, which makes the frame's creation fail as a whole.
    if (COleSheetFrame::OnCreate(cs) == -1) return -1;
    if (!toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_VIEW_SHEET_TOOLBAR) ||
        !CreateFrameToolBar())
        return -1;
    if (!statusBar.Create(this)) return -1;
    SetupStatusBar();
    if (!CreateRulers()) return -1;
    return 0;
}

void SheetTest::SetUp() {
    PlatformTest::SetUp();
    g_modeLog.clear();
    AppUnit.unit = CUnit::MM;
    resources = ::LoadLibraryA(SIGNDESK_RES);
    // ASSERT_NE returns from SetUp on failure, so the resource handle is then left unchanged.
    ASSERT_NE(resources, nullptr);
    previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
}

void SheetTest::StartApp(float docWidth, float docHeight, CRuntimeClass* docClass) {
    app = std::make_unique<SheetTestApp>();
    // A heap copy is needed because the temporary path string ends with this statement.
    app->m_pszProfileName = strdup((DataFolder() / "Application.ini").c_str());
    // Written before the settings are read and the first document is made, so the new sheet takes
    // this size.
    WriteProfileFloat("Settings", "DocWidth", docWidth);
    WriteProfileFloat("Settings", "DocHeight", docHeight);
    app->sheet.Read();
    app->AddDocTemplate(new CSheetDocTemplate(IDR_SHEET_MENU, docClass,
                                              RUNTIME_CLASS(SheetTestFrame),
                                              RUNTIME_CLASS(COleSheetView), app->sheet));
    app->OnFileNew();
    // OnFileNew made the template's frame the main window; the downcast checks its class.
    frame = DYNAMIC_DOWNCAST(SheetTestFrame, app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = DYNAMIC_DOWNCAST(COleSheetView, frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    doc = view->GetSheetDoc();
    ASSERT_NE(doc, nullptr);
    SizeView(800, 600);
}

void SheetTest::TearDown() {
    PlatformTest::TearDown(); // destroys the frame; the view and the document go with it
    app.reset();
    AfxSetResourceHandle(previousResources);
    if (resources != nullptr) ::FreeLibrary(resources);
}

void SheetTest::SaveSheetSettings() {
    ProfileTransaction t(app->m_pszProfileName);
    app->sheet.Write(t);
    ASSERT_TRUE(t.Commit());
}

void SheetTest::SizeView(int width, int height) {
    // Borders and bars keep their size, so the frame is grown by what the client lacks: a 980 x
    // 740 client at 1000 x 800 gives a frame of 820 x 660 and a client of 800 x 600.
    frame->MoveWindow(0, 0, 1000, 800);
    CRect client;
    view->GetClientRect(&client);
    frame->MoveWindow(0, 0, 1000 + width - client.Width(), 800 + height - client.Height());
    // Handles the resize messages before the view repaints.
    sdtest::PumpInput();
    view->UpdateWindow();
}

void SheetTest::Command(UINT id) {
    // SendMessage runs the handler at once; pumping then handles what it posted.
    frame->SendMessage(WM_COMMAND, id, 0);
    sdtest::PumpInput();
}

SdGdiImage SheetTest::ViewPicture() {
    // Flushes any pending paint so the pixels read are current.
    view->UpdateWindow();
    return SdGdiReadWindow(view->m_hWnd);
}

RecordingMode* SheetTest::InstallRecordingMode() {
    auto* mode = new RecordingMode;
    view->InstallMode(mode);
    // Drops the entries that installing produced.
    g_modeLog.clear();
    return mode;
}
