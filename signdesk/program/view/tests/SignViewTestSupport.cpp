/*
 * Runs a headless sign-view program for tests and gives them helpers to drive it. SetUp fixes the
 * sheet's look and switches MFC resources to the program's resource library. StartApp then builds
 * the application, a single-document template and a new document, and finds the frame, view and
 * document. The square, picture, coordinate, logging-mode and stored-bytes helpers all use that
 * view and document, so they need StartApp first. TearDown undoes SetUp and StartPrinters in
 * reverse.
 */
#include "SignViewTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <mfc/CDC.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CException.h>
#include <mfc/CWaitCursor.h>
#include <sheet/SheetSettings.h>
#include <support/ProfileSettings.h>
#include <testing/InputDriver.h>
#include <win32/SpoolerTesting.h>
#include <win32/module.h>

// The call is logged before any throw, so a failing activation still shows in the log. With
// throwOnActivate at 2, the first two activations throw and the third goes through.
void LoggingMode::Activate() {
    log_.push_back("Activate");
    if (throwOnActivate > 0) {
        --throwOnActivate;
        AfxThrowMemoryException();
    }
}

// Each content paint adds its clip box and the wait cursor count of that moment, then draws as the
// base mode does, so the entries stay in paint order.
void LoggingMode::OnDrawContent(CDC* dc, const floatTMatrix* matrix) {
    CRect clip;
    dc->GetClipBox(&clip);
    bands.push_back(clip);
    waitCursors.push_back(SdWaitCursorCount());
    COleOperatingMode::OnDrawContent(dc, matrix);
}

// Grid off and a white background give every test the same sheet look. The old resource handle is
// kept so TearDown can put it back.
void SignViewTest::SetUp() {
    PlatformTest::SetUp();
    Settings().Sheet.Grid = FALSE;
    Settings().Sheet.BGColor = RGB(255, 255, 255);
    Settings().Sheet.GridColor = RGB(192, 192, 192);
    Settings().Sheet.MouseSens = 3;
    CSignView::SmoothBitmapPaint = FALSE;
    resources = ::LoadLibraryA(SIGNDESK_RES);
    ASSERT_NE(resources, nullptr);
    previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
}

// The resource handle is restored before the library is freed, so MFC never keeps a handle into an
// unloaded module. The fake spooler is removed only when StartPrinters installed it.
void SignViewTest::TearDown() {
    PlatformTest::TearDown(); // destroys the frame; the view and the document go with it
    app.reset();
    if (printers) SdRemoveFakeSpooler();
    SdResetKeyState();
    AfxSetResourceHandle(previousResources);
    if (resources != nullptr) ::FreeLibrary(resources);
}

void SignViewTest::StartApp(float pageWidth, float pageHeight) {
    app = std::make_unique<ViewTestApp>();
    // The page size goes into settings before the template receives them and before OnFileNew
    // creates the document.
    app->m_pszProfileName = strdup((DataFolder() / "Application.ini").c_str());
    settings.Sheet.DocWidth = pageWidth;
    settings.Sheet.DocHeight = pageHeight;
    app->AddDocTemplate(new CSignDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSignDoc),
                                             RUNTIME_CLASS(CSignFrame), RUNTIME_CLASS(CSignView),
                                             settings, options, &services));
    app->OnFileNew();
    frame = DYNAMIC_DOWNCAST(CSignFrame, app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = DYNAMIC_DOWNCAST(CSignView, frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    doc = view->GetSignDoc();
    ASSERT_NE(doc, nullptr);
    frame->ShowWindow(SW_SHOW);
    SizeView(800, 600);
}

void SignViewTest::SizeView(int width, int height) {
    frame->MoveWindow(0, 0, 1200, 900);
    CRect client;
    view->GetClientRect(&client);
    // The frame is first set to 1200 x 900 to measure its border, then grown by the difference.
    // Example: with a client of 1180 x 820, asking for 800 x 600 gives a frame of 820 x 680.
    frame->MoveWindow(0, 0, 1200 + width - client.Width(), 900 + height - client.Height());
    // Pending input and size messages are handled and the view painted before the caller goes on.
    sdtest::PumpInput();
    view->UpdateWindow();
}

// The outline runs back to its start and is closed, and the bounding box is refreshed before the
// object joins the document.
CPathObj* SignViewTest::AddSquare(float x, float y, float side, COLORREF colour, int layer) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x + side, y});
    obj->m_path.LineTo({x + side, y + side});
    obj->m_path.LineTo({x, y + side});
    obj->m_path.LineTo({x, y});
    obj->m_path.ClosePath();
    obj->SetColor(colour);
    obj->SetLayer(char(layer), 1);
    obj->RefreshBBox();
    doc->AddObject(obj, FALSE, -1);
    return obj;
}

SdGdiImage SignViewTest::Picture() {
    // Invalidating with erase and then UpdateWindow paints the whole client area at once, before
    // the window is read.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    return SdGdiReadWindow(view->m_hWnd);
}

CPoint SignViewTest::Client(float x, float y) const {
    CPoint p;
    view->WorldToClient(x, y, p);
    return p;
}

LoggingMode* SignViewTest::InstallLoggingMode() {
    auto* mode = new LoggingMode(modeLog);
    view->InstallMode(mode);
    // The log is emptied after the install, so the entries made by installing the mode are
    // dropped.
    modeLog.clear();
    return mode;
}

std::vector<BYTE> SignViewTest::StoredBytes() {
    const std::filesystem::path file = DataFolder() / "stored.wtp";
    // A failed save only fails the expectation, and the bytes still on disk (or none) are
    // returned.
    EXPECT_TRUE(doc->OnSaveDocument(file.c_str()));
    std::ifstream in(file, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void SignViewTest::StartPrinters() {
    SdInstallFakeSpooler();
    SdAddFakePrinter("Raster");
    SdGdiDescribePrinter("Raster", SdPrinterKind::Raster);
    SdAddFakePrinter("PS");
    SdGdiDescribePrinter("PS", SdPrinterKind::PostScript);
    SdGdiClearPrintedPages();
    // The flag tells TearDown to remove the fake spooler.
    printers = true;
}
