// The sheet view in a headless program: mapping and zoom history, the temporary tools over
// a recording mode, the cross-hair and guide lines dragged from the rulers, repaint and
// settings.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/SheetSizeDlgIds.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <win32/GdiTesting.h>
#include <win32/SpoolerTesting.h>
#include <win32/UserTesting.h>
#include <win32/nls.h>

#include "SheetTestApp.h"

namespace {

class SheetViewTest : public SheetTest {};

CPoint Client(COleSheetView* v, float x, float y) {
    CPoint p;
    v->WorldToClient(x, y, p);
    return p;
}

} // namespace

TEST_F(SheetViewTest, FitPageCentresTheSheetWithItsMargin) {
    StartApp();
    Command(ID_FIT_PAGE);
    view->UpdateWindow();
    EXPECT_EQ(view->zoomKind, ZOOM_FIT_PAGE);
    // margin 600 / 64 = 9 px; height 582 px; width 210 * 582 / 297 = 411.5 px, centred.
    const CPoint topLeft = Client(view, 0, 297);
    const CPoint bottomRight = Client(view, 210, 0);
    EXPECT_EQ(topLeft.x, 194);
    EXPECT_EQ(topLeft.y, 9);
    EXPECT_EQ(bottomRight.x, 605);
    EXPECT_EQ(bottomRight.y, 591);
    floatPoint w;
    view->ClientToWorld(400, 300, w);
    EXPECT_NEAR(w.x, 105, 0.6);
    EXPECT_NEAR(w.y, 148.5, 0.6);
}

// Back at fit page from a zoom with scroll bars, the bars go before the view paints: one paint
// of the page fitted to the whole window, nothing left to paint.
TEST_F(SheetViewTest, BackToFitPageIsOnePaintOfTheWholeWindow) {
    StartApp();
    Command(ID_FIT_PAGE);
    view->UpdateWindow();
    const CPoint fittedTopLeft = Client(view, 0, 297), fittedBottomRight = Client(view, 210, 0);
    RecordingMode* mode = InstallRecordingMode();
    for (UINT back : {UINT(ID_ZOOM_BACK), UINT(ID_FIT_PAGE)}) {
        SCOPED_TRACE(back == ID_ZOOM_BACK ? "zoom back" : "fit page");
        const CPoint centre(400, 300);
        view->ZoomAt(3, &centre);
        view->UpdateWindow();
        ASSERT_TRUE(view->GetStyle() & WS_VSCROLL);
        mode->contentPaints = 0;
        Command(back);
        EXPECT_EQ(mode->contentPaints, 1);
        EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
        EXPECT_FALSE(::GetUpdateRect(view->m_hWnd, nullptr, FALSE));
        EXPECT_EQ(Client(view, 0, 297), fittedTopLeft);
        EXPECT_EQ(Client(view, 210, 0), fittedBottomRight);
    }
}

TEST_F(SheetViewTest, ZoomAtKeepsThePointUnderTheMouse) {
    StartApp();
    for (const CPoint at : {CPoint(400, 300), CPoint(250, 120), CPoint(520, 480)}) {
        floatPoint before, after;
        view->ClientToWorld(at.x, at.y, before);
        view->ZoomAt(3, &at);
        view->ClientToWorld(at.x, at.y, after);
        // Within one pixel (the scroll position is truncated).
        const float pixel = 1.01f / std::fabs(view->worldToDevice.m11);
        EXPECT_NEAR(after.x, before.x, pixel) << at.x;
        EXPECT_NEAR(after.y, before.y, pixel) << at.y;
        EXPECT_EQ(view->zoomKind, ZOOM_FREE);
    }
}

TEST_F(SheetViewTest, TheHistoryKeepsTheLast24StatesAndRestoresThemInReverse) {
    StartApp();
    const CPoint centre(400, 300);
    std::vector<floatTMatrix> after;
    for (int i = 0; i < 25; ++i) {
        view->ZoomAt(1.1f, &centre);
        after.push_back(view->worldToDevice);
    }
    EXPECT_EQ(view->zoomTop, ZOOM_HISTORY_DEPTH - 1);
    // Zoom back i gives the state before zoom 25 - i + 1, i.e. after zoom 24 - i.
    for (int i = 1; i <= 24; ++i) {
        Command(ID_ZOOM_BACK);
        EXPECT_TRUE(view->worldToDevice == after[std::size_t(24 - i)]) << i;
    }
    EXPECT_EQ(view->zoomTop, -1);
    const floatTMatrix last = view->worldToDevice;
    // The command is disabled now, and does nothing when sent anyway.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_ZOOM_BACK, "Back");
    popup.TrackPopupMenu(0, 0, 0, frame);
    EXPECT_EQ(sdtest::LastPopupMenu().items[0].state & MF_GRAYED, UINT(MF_GRAYED));
    Command(ID_ZOOM_BACK);
    EXPECT_TRUE(view->worldToDevice == last);
}

TEST_F(SheetViewTest, AZoomPastTheLimitBeepsAndKeepsEverything) {
    StartApp();
    const CPoint centre(400, 300);
    // From fit page: the kind stays fit page.
    const floatTMatrix fit = view->worldToDevice;
    view->ZoomAt(1e6f, &centre);
    EXPECT_EQ(SdBeepCount(), 1);
    EXPECT_EQ(view->zoomKind, ZOOM_FIT_PAGE);
    EXPECT_EQ(view->zoomTop, -1);
    EXPECT_TRUE(view->worldToDevice == fit);
    // From free zoom, and to an empty rectangle.
    view->ZoomAt(2, &centre);
    const floatTMatrix free = view->worldToDevice;
    const CRect empty(100, 100, 100, 300);
    view->ZoomToRect(&empty);
    view->ZoomAt(1e7f, &centre);
    EXPECT_EQ(SdBeepCount(), 3);
    EXPECT_EQ(view->zoomKind, ZOOM_FREE);
    EXPECT_EQ(view->zoomTop, 0);
    EXPECT_TRUE(view->worldToDevice == free);
}

TEST_F(SheetViewTest, ZoomToRectPutsTheRectanglesCentreAtTheWindowsCentre) {
    StartApp();
    floatPoint centre;
    view->ClientToWorld(350, 250, centre);
    const CRect band(300, 200, 400, 300);
    view->ZoomToRect(&band);
    EXPECT_EQ(view->zoomKind, ZOOM_FREE);
    // 100 px fitted into 600 less the vertical scroll bar the zoom brings, less 10.
    EXPECT_NEAR(view->worldToDevice.m11 / view->zoomHistory[0].matrix.m11,
                (600 - ::GetSystemMetrics(SM_CXVSCROLL) - 10) / 100.0, 0.01);
    CRect client;
    view->GetClientRect(&client);
    const CPoint at = Client(view, centre.x, centre.y);
    EXPECT_LE(std::abs(at.x - client.Width() / 2), 1);
    EXPECT_LE(std::abs(at.y - client.Height() / 2), 1);
    // One push for a zoom to a world box as well.
    view->ZoomToBox(floatBBox(50, 50, 100, 100));
    EXPECT_EQ(view->zoomTop, 1);
}

// A box zoomed to is shown whole, clear of the scroll bars the zoom brings, and centred in
// what they leave of the window: wide (a 70 x 19 mm path) and tall alike.
TEST_F(SheetViewTest, ZoomToABoxShowsItWholeBesideTheScrollBars) {
    const floatBBox boxes[] = {floatBBox(60, 100, 130, 119), floatBBox(60, 100, 79, 170)};
    for (const floatBBox& box : boxes) {
        SCOPED_TRACE(box.right - box.left);
        StartApp();
        view->ZoomToBox(box);
        sdtest::PumpInput();
        CRect client, window;
        view->GetClientRect(&client);
        view->GetWindowRect(&window);
        CPoint origin(0, 0);
        view->ClientToScreen(&origin);
        // Where the bars stand: the visible part of the client area, in screen points.
        const DWORD style = view->GetStyle();
        const int right = (style & WS_VSCROLL)
                              ? std::min(origin.x + client.Width(),
                                         int(window.right) - ::GetSystemMetrics(SM_CXVSCROLL))
                              : origin.x + client.Width();
        const int bottom = (style & WS_HSCROLL)
                               ? std::min(origin.y + client.Height(),
                                          int(window.bottom) - ::GetSystemMetrics(SM_CYHSCROLL))
                               : origin.y + client.Height();
        const CPoint topLeft = Client(view, box.left, box.top);
        const CPoint bottomRight = Client(view, box.right, box.bottom);
        const int l = origin.x + std::min(topLeft.x, bottomRight.x),
                  r = origin.x + std::max(topLeft.x, bottomRight.x),
                  t = origin.y + std::min(topLeft.y, bottomRight.y),
                  b = origin.y + std::max(topLeft.y, bottomRight.y);
        EXPECT_GE(l, origin.x);
        EXPECT_LE(r, right);
        EXPECT_GE(t, origin.y);
        EXPECT_LE(b, bottom);
        // Centred in what is visible, within the window's edge and a pixel or two.
        EXPECT_NEAR(l - origin.x, right - r, 5);
        EXPECT_NEAR(t - origin.y, bottom - b, 5);
    }
}

TEST_F(SheetViewTest, PageMarginGrowsBySixteenthsUpToItsLimit) {
    StartApp();
    std::vector<float> margins;
    for (int i = 0; i < 9; ++i) {
        Command(ID_SMALLER_PAGE);
        margins.push_back(view->pageMargin);
    }
    EXPECT_FLOAT_EQ(margins[0], 5.0f / 64);
    EXPECT_FLOAT_EQ(margins[1], 9.0f / 64);
    EXPECT_FLOAT_EQ(margins[7], 0.46875f);
    EXPECT_FLOAT_EQ(margins[8], 0.46875f);
}

// Real size is offered whenever the page at real size stays within a zoom's pixel limit, and
// then shows a millimetre as the screen's millimetre (96 pixels an inch) across and down,
// whatever the size of the view.
TEST_F(SheetViewTest, RealSizeWheneverThePageFitsTheZoomLimit) {
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX),
              dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpiX, 96);
    ASSERT_EQ(dpiY, 96);
    const double px = dpiX / 25.4;
    for (float side : {499.0f, 700.0f, 5.0e6f}) {
        for (const CSize viewSize : {CSize(0, 0), CSize(300, 200)}) {
            SCOPED_TRACE(testing::Message() << side << " mm in a view of " << viewSize.cx);
            StartApp(side, 400);
            if (viewSize.cx > 0) SizeView(viewSize.cx, viewSize.cy);
            CMenu popup;
            popup.CreatePopupMenu();
            popup.AppendMenu(MF_STRING, ID_REAL_SIZE, "Real");
            popup.TrackPopupMenu(0, 0, 0, frame);
            const bool offered = side < 1.0e6f;
            EXPECT_EQ(sdtest::LastPopupMenu().items[0].state & MF_GRAYED,
                      offered ? 0u : UINT(MF_GRAYED));
            if (offered) {
                Command(ID_REAL_SIZE);
                view->UpdateWindow();
                EXPECT_EQ(view->zoomKind, ZOOM_REAL_SIZE);
                EXPECT_NEAR(Client(view, side, 0).x - Client(view, 0, 0).x, side * px, 1.0);
                EXPECT_NEAR(Client(view, 0, 0).y - Client(view, 0, 400).y, 400 * px, 1.0);
            }
            frame->DestroyWindow();
            app.reset();
        }
    }
}

// The wheel scrolls, with Shift sideways, and with Ctrl zooms about the pointer.
TEST_F(SheetViewTest, TheWheelScrollsAndWithCtrlZoomsAboutThePointer) {
    StartApp();
    auto wheel = [&](UINT keys, short delta, CPoint client) {
        CPoint screen = client;
        view->ClientToScreen(&screen);
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, WORD(delta)),
                          MAKELPARAM(screen.x, screen.y));
    };
    // In far enough for both scroll bars.
    const CPoint centre(400, 300);
    view->ZoomAt(3, &centre);
    const CPoint at(250, 120);
    floatPoint before, after;
    view->ClientToWorld(at.x, at.y, before);
    const float scale = view->worldToDevice.m11;
    wheel(MK_CONTROL, 120, at);
    wheel(MK_CONTROL, 120, at);
    EXPECT_EQ(view->zoomKind, ZOOM_FREE);
    EXPECT_NEAR(view->worldToDevice.m11 / scale, 1.5625, 0.001);
    view->ClientToWorld(at.x, at.y, after);
    // Within a pixel a notch (each scroll position is truncated).
    const float pixels = 2.02f / std::fabs(view->worldToDevice.m11);
    EXPECT_NEAR(after.x, before.x, pixels);
    EXPECT_NEAR(after.y, before.y, pixels);
    // Back out: a notch the other way divides by 1.25.
    wheel(MK_CONTROL, -120, at);
    EXPECT_NEAR(view->worldToDevice.m11 / scale, 1.25, 0.001);

    // Three lines of 10 pixels a notch; half notches add up.
    view->ScrollToPosition(CPoint(100, 100));
    const CPoint start = view->GetScrollPosition();
    wheel(0, -120, at);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(start.x, start.y + 30));
    wheel(0, 60, at);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(start.x, start.y + 30));
    wheel(0, 60, at);
    EXPECT_EQ(view->GetScrollPosition(), start);
    wheel(MK_SHIFT, -120, at);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(start.x + 30, start.y));
    wheel(MK_SHIFT, 120, at);
    EXPECT_EQ(view->GetScrollPosition(), start);

    // The wheel's tilt, sent to a child of the view as the display sends it to the focus:
    // right scrolls right, left back, half notches add up.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), view, 1));
    auto tilt = [&](short delta) {
        child.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(400, 300));
    };
    tilt(120);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(start.x + 30, start.y));
    tilt(-60);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(start.x + 30, start.y));
    tilt(-60);
    EXPECT_EQ(view->GetScrollPosition(), start);
    child.DestroyWindow();
}

TEST_F(SheetViewTest, AFreshProfileGivesAWhitePageWithShadowAndNoGrid) {
    StartApp();
    EXPECT_FALSE(Sheet().Grid);
    EXPECT_FALSE(Sheet().LineGrid);
    EXPECT_FALSE(Sheet().SnapToGrid);
    EXPECT_TRUE(view->guideLinesShown);
    EXPECT_FLOAT_EQ(Sheet().GridDens.x, 25);
    EXPECT_FLOAT_EQ(Sheet().GridDens.y, 25);
    EXPECT_EQ(Sheet().MouseSens, 3);
    EXPECT_EQ(Sheet().SnapProximity, 8);
    EXPECT_EQ(Sheet().BGColor, RGB(255, 255, 255));
    EXPECT_EQ(Sheet().GridColor, RGB(192, 192, 192));
    const SdGdiImage picture = ViewPicture();
    const CPoint topLeft = Client(view, 0, 297), bottomRight = Client(view, 210, 0);
    EXPECT_EQ(picture.at(400, 300), RGB(255, 255, 255));
    EXPECT_EQ(picture.at(5, 5), ::GetSysColor(COLOR_APPWORKSPACE));
    // The shadow: two pixels right of the page and below it.
    EXPECT_EQ(picture.at(bottomRight.x + 2, 300), RGB(0, 0, 0));
    EXPECT_EQ(picture.at(300, bottomRight.y + 2), RGB(0, 0, 0));
    EXPECT_EQ(picture.at(bottomRight.x + 5, 300), ::GetSysColor(COLOR_APPWORKSPACE));
    EXPECT_NE(picture.at(topLeft.x - 2, 300), RGB(0, 0, 0));
}

TEST_F(SheetViewTest, GridDotsKeepFourPickDistancesAndStartAtTheOrigin) {
    StartApp();
    Sheet().Grid = TRUE;
    Sheet().GridDens = floatPoint(1, 1);
    Sheet().GridOffs = floatPoint(10, 20);
    Sheet().MouseSens = 3;
    // 2 px per mm, the page's top-left corner at the window's.
    view->zoomKind = ZOOM_FREE;
    view->worldToDevice = floatTMatrix(2, 0, 0, -2, 0, 594);
    view->UpdateScrollSizes();
    view->Invalidate(TRUE);
    const SdGdiImage picture = ViewPicture();
    std::set<int> columns, rows;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) == Sheet().GridColor) {
                columns.insert(x);
                rows.insert(y);
            }
    ASSERT_FALSE(columns.empty());
    // Every 6 mm = 12 px from x = 10 mm (20 px); rows every 12 px up from y = 20 mm.
    EXPECT_EQ(*columns.begin(), 20);
    for (int x : columns)
        EXPECT_EQ((x - 20) % 12, 0) << x;
    EXPECT_EQ(*rows.rbegin(), 594 - 40);
    for (int y : rows)
        EXPECT_EQ((594 - 40 - y) % 12, 0) << y;
    EXPECT_LT(*columns.rbegin(), 420);
}

TEST_F(SheetViewTest, ZeroSpacingAndPickDistanceStayUsable) {
    StartApp();
    Sheet().Grid = TRUE;
    Sheet().GridDens = floatPoint(0, -1);
    Sheet().MouseSens = 0;
    view->Invalidate(TRUE);
    const SdGdiImage picture = ViewPicture(); // must end
    int dots = 0;
    for (COLORREF c : picture.pixels)
        dots += c == Sheet().GridColor;
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, 800 * 600 / 16);
}

TEST_F(SheetViewTest, ViewsReadTheProgramsSettingsNotTheProfile) {
    StartApp();
    const std::string ini = (DataFolder() / "Application.ini").string();
    ::WritePrivateProfileStringA("SheetSettings", "MouseSens", "7", ini.c_str());
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(COleSheetView);
    context.m_pCurrentDoc = doc;
    auto* second =
        DYNAMIC_DOWNCAST(COleSheetView, frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
    ASSERT_NE(second, nullptr);
    second->OnInitialUpdate();
    // Both views see the one record, which a later change of the file does not reach.
    EXPECT_EQ(&second->Sheet(), &Sheet());
    EXPECT_EQ(&view->Sheet(), &Sheet());
    EXPECT_EQ(second->Sheet().MouseSens, 3);
    // A change reaches every view at once, and the file only when the program writes it.
    Sheet().MouseSens = 5;
    EXPECT_EQ(view->Sheet().UsableMouseSens(), 5);
    second->DestroyWindow();
    frame->DestroyWindow();
    EXPECT_EQ(::GetPrivateProfileIntA("SheetSettings", "MouseSens", 0, ini.c_str()), 7);
    SaveSheetSettings();
    EXPECT_EQ(::GetPrivateProfileIntA("SheetSettings", "MouseSens", 0, ini.c_str()), 5);
}

TEST_F(SheetViewTest, TheSheetDialogStoresItsValuesOnOkOnly) {
    StartApp();
    SetDialogScript(IDD_SHEET_SIZE, [](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_STD_SHEETS), "A4");
        sdtest::Select(hwnd, IDC_STD_SHEETS, "A3");
        sdtest::Type(hwnd, IDC_GRID_DENSITY_X, "10");
        sdtest::Click(hwnd, IDOK);
    });
    Command(ID_SHEET_SETTINGS);
    EXPECT_FLOAT_EQ(doc->m_fDocWidth, 297);
    EXPECT_FLOAT_EQ(doc->m_fDocHeight, 420);
    EXPECT_FLOAT_EQ(Sheet().GridDens.x, 10);
    SetDialogScript(IDD_SHEET_SIZE, [](HWND hwnd) {
        sdtest::Select(hwnd, IDC_STD_SHEETS, "A5");
        sdtest::Click(hwnd, IDCANCEL);
    });
    Command(ID_SHEET_SETTINGS);
    EXPECT_FLOAT_EQ(doc->m_fDocWidth, 297);
}

TEST_F(SheetViewTest, TheMouseMovesTheRulerMarkersAndShowsItsPosition) {
    StartApp();
    sdtest::MouseMove(view->m_hWnd, 300, 200);
    EXPECT_EQ(frame->horizontalRuler.markerPos, 300);
    EXPECT_EQ(frame->verticalRuler.markerPos, 200);
    EXPECT_TRUE(frame->horizontalRuler.markerDrawn);
    floatPoint w;
    view->ClientToWorld(300, 200, w);
    char expected[64];
    std::snprintf(expected, sizeof expected, " %-6.2f, %-6.2f", double(w.x), double(w.y));
    EXPECT_EQ(frame->statusBar.GetPaneText(1), CString(expected));
    // The view's cursor shows over it.
    view->cursor = ::LoadCursorA(nullptr, IDC_SIZEALL);
    sdtest::MouseMove(view->m_hWnd, 310, 200);
    EXPECT_EQ(SdShownCursorId(), 32646u); // IDC_SIZEALL
}

TEST_F(SheetViewTest, AWorldBoxInvalidatesItsPixelsWithThePickDistance) {
    StartApp();
    view->UpdateWindow();
    const floatBBox box(100, 100, 110, 120);
    view->InvalidateWorldRect(&box, FALSE, 2);
    RECT update;
    ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &update, FALSE));
    const CPoint a = Client(view, 100, 120), b = Client(view, 110, 100);
    EXPECT_EQ(update.left, a.x - 5);
    EXPECT_EQ(update.top, a.y - 5);
    EXPECT_EQ(update.right, b.x + 5);
    EXPECT_EQ(update.bottom, b.y + 5);
}

// Fitted, a millimetre prints as long across as down; at real size, as a millimetre: also on a
// page of 210.5 x 298.5 mm, whose HORZSIZE (210) and VERTSIZE (299) round the printable area.
TEST_F(SheetViewTest, PrintingFitsThePageToThePaperOrPrintsItAtRealSize) {
    StartApp(210, 297);
    SdInstallFakeSpooler();
    SdAddFakePrinter("Proof");
    SdGdiDescribePrinter("Proof", SdPrinterKind::Raster, SdPrinterPage{});
    SdAddFakePrinter("Odd");
    SdGdiDescribePrinter("Odd", SdPrinterKind::Raster, SdPrinterPage{2105, 2985, 300, false});
    const double pxPerMm = 300 / 25.4;
    for (const char* name : {"Proof", "Odd"}) {
        SCOPED_TRACE(name);
        CDC printer;
        ASSERT_TRUE(printer.CreateDC("WINSPOOL", name, nullptr, nullptr));
        printer.m_bPrinting = TRUE;
        CPrintInfo info;
        const int width = printer.GetDeviceCaps(HORZRES), height = printer.GetDeviceCaps(VERTRES);
        view->printFitToPage = TRUE;
        view->OnPrepareDC(&printer, &info);
        float x0 = 0, y0 = 297, x1 = 210, y1 = 0;
        view->printMatrix.Transform(x0, y0);
        view->printMatrix.Transform(x1, y1);
        // Top-left corner up, y pointing down, the page filling the paper's smaller fit and
        // centred on it.
        EXPECT_LT(x0, x1);
        EXPECT_LT(y0, y1);
        EXPECT_NEAR((x0 + x1) / 2, (width - 1) / 2.0, 1);
        EXPECT_NEAR((y0 + y1) / 2, (height - 1) / 2.0, 1);
        EXPECT_TRUE(std::fabs(x1 - x0 - (width - 1)) < 1.5 ||
                    std::fabs(y1 - y0 - (height - 1)) < 1.5);
        EXPECT_NEAR((y1 - y0) / 297, (x1 - x0) / 210, 0.5 / 297);
        view->printFitToPage = FALSE;
        view->OnPrepareDC(&printer, &info);
        float x2 = 210, y2 = 0;
        view->printMatrix.Transform(x2, y2);
        EXPECT_NEAR(x2, 210 * pxPerMm, 1);
        EXPECT_NEAR(y2, 297 * pxPerMm, 1);
    }
    SdRemoveFakeSpooler();
}

TEST_F(SheetViewTest, APickDistanceStoredOnlyInTheProgramsSettingsIsRead) {
    const std::string ini = (DataFolder() / "Application.ini").string();
    ::WritePrivateProfileStringA("Settings", "MouseSens", "6", ini.c_str());
    StartApp();
    EXPECT_EQ(Sheet().MouseSens, 6);
    frame->DestroyWindow();
    SaveSheetSettings();
    EXPECT_EQ(::GetPrivateProfileIntA("SheetSettings", "MouseSens", 0, ini.c_str()), 6);
}

TEST_F(SheetViewTest, JunkSheetSettingsGiveUsableValues) {
    const std::string ini = (DataFolder() / "Application.ini").string();
    ::WritePrivateProfileStringA("SheetSettings", "GridDens.x", "abc", ini.c_str());
    ::WritePrivateProfileStringA("SheetSettings", "GridDens.y", "-3", ini.c_str());
    ::WritePrivateProfileStringA("SheetSettings", "GridOffs.x", "1e999", ini.c_str());
    ::WritePrivateProfileStringA("SheetSettings", "MouseSens", "junk", ini.c_str());
    ::WritePrivateProfileStringA("SheetSettings", "Grid", "1", ini.c_str());
    StartApp();
    EXPECT_FLOAT_EQ(Sheet().GridDens.x, 25);
    EXPECT_FLOAT_EQ(Sheet().GridDens.y, 25);
    EXPECT_FLOAT_EQ(Sheet().GridOffs.x, 0);
    EXPECT_EQ(Sheet().UsableMouseSens(), 1);
    const SdGdiImage picture = ViewPicture(); // the grid is drawn, and the repaint ends
    EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), Sheet().GridColor), 0);
}
