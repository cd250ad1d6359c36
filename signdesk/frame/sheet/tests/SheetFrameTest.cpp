// The sheet frame: units and their rulers, the position display, drag routing, the
// out-of-memory question, busy prompts, the rulers' graduations and the frame's picture.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <guardalloc/Guardalloc.h>
#include <mfc/CClientDC.h>
#include <settings/CUnit.h>
#include <sheet/SheetIds.h>
#include <support/BusyIndicator.h>
#include <support/PrivateMessages.h>
#include <testing/DibCanvas.h>
#include <testing/InputDriver.h>
#include <testing/ScopedLocale.h>
#include <win32/GdiTesting.h>
#include <win32/UserTesting.h>

#include "SheetTestApp.h"

namespace {

// A window that logs the drag messages and unit changes it gets.
class Recorder : public CWnd {
public:
    BOOL Make(CWnd* parent, const CRect& r) {
        return CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, r, parent, 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_CTRLDROP && message <= WM_CTRLDRAGENTER) {
            static const char* names[] = {"drop", "over", "leave", "enter"};
            log.push_back(names[message - WM_CTRLDROP]);
            sources.push_back(HWND(lParam));
        }
        if (message == WM_COMMAND && LOWORD(wParam) == ID_UNIT_CHANGED) log.push_back("unit");
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> log;
    std::vector<HWND> sources;
};

class SheetFrameTest : public SheetTest {
protected:
    // The drag message from a source at a screen point of the frame's client area.
    void DragAt(UINT message, int x, int y, HWND source) {
        CPoint p(x, y);
        frame->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        frame->SendMessage(message, MK_LBUTTON, LPARAM(source));
    }
};

} // namespace

TEST_F(SheetFrameTest, UnitsSetTheRulersScaleThePaneAndTellEveryWindow) {
    StartApp();
    Recorder panel, control;
    ASSERT_TRUE(panel.Make(frame, CRect(0, 0, 10, 10)));
    ASSERT_TRUE(control.Make(&panel, CRect(0, 0, 5, 5)));
    struct {
        UINT command;
        int decade;
        float step;
        const char* name;
    } cases[] = {{ID_UNIT_INCH, 100, 0.254f, "inch"},
                 {ID_UNIT_CM, 100, 0.1f, "cm"},
                 {ID_UNIT_PIXELS, 1, 0.16933334f, "pixels"},
                 {ID_UNIT_MM, 10, 0.1f, "mm"}};
    for (const auto& c : cases) {
        Command(c.command);
        for (COleRuler* ruler : {&frame->horizontalRuler, &frame->verticalRuler}) {
            EXPECT_EQ(ruler->rulerDivisor, c.decade) << c.name;
            EXPECT_FLOAT_EQ(ruler->rulerStep, c.step) << c.name;
        }
        EXPECT_EQ(frame->statusBar.GetPaneText(2), CString(c.name));
    }
    EXPECT_EQ(std::count(control.log.begin(), control.log.end(), "unit"), 4);
    // The unit menu: the built-in units, the current one checked.
    Command(ID_UNIT_INCH);
    CMenu menu;
    ASSERT_TRUE(frame->BuildUnitsMenu(&menu));
    CMenu* units = menu.GetSubMenu(0);
    ASSERT_EQ(units->GetMenuItemCount(), 4);
    EXPECT_EQ(units->GetMenuState(ID_UNIT_INCH, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(units->GetMenuState(ID_UNIT_MM, MF_BYCOMMAND) & MF_CHECKED, 0u);
    menu.DestroyMenu();
}

TEST_F(SheetFrameTest, TableUnitsFillTheMenuAndATinyUnitKeepsDecadeOne) {
    StartApp();
    AddUnitToTable("foot", 304.8f);
    AddUnitToTable("tenth", 0.05f);
    Command(ID_UNIT_TABLE_FIRST + 1);
    EXPECT_EQ(frame->horizontalRuler.rulerDivisor, 1);
    EXPECT_FLOAT_EQ(frame->horizontalRuler.rulerStep, 0.05f);
    Command(ID_UNIT_TABLE_FIRST);
    EXPECT_EQ(frame->horizontalRuler.rulerDivisor, 1000);
    CMenu menu;
    ASSERT_TRUE(frame->BuildUnitsMenu(&menu));
    CMenu* units = menu.GetSubMenu(0);
    ASSERT_EQ(units->GetMenuItemCount(), 2);
    EXPECT_EQ(units->GetMenuItemID(1), UINT(ID_UNIT_TABLE_FIRST + 1));
    EXPECT_EQ(units->GetMenuState(ID_UNIT_TABLE_FIRST, MF_BYCOMMAND) & MF_CHECKED,
              UINT(MF_CHECKED));
    menu.DestroyMenu();
    LoadUnitTable((DataFolder() / "none.cfg").c_str());
    AppUnit.unit = CUnit::MM;
}

TEST_F(SheetFrameTest, ThePositionShowsMoreDecimalsForLargerUnits) {
    StartApp();
    struct {
        int unit;
        const char* text;
    } cases[] = {{CUnit::MM, " 12.35 , 6.70  "},
                 {CUnit::CM, " 1.23  , 0.67  "},
                 {CUnit::PIXELS, " 72.9  , 39.6  "}};
    for (const auto& c : cases) {
        AppUnit.unit = std::uint32_t(c.unit);
        frame->ShowPosition(12.345f, 6.7f);
        EXPECT_EQ(frame->statusBar.GetPaneText(1), CString(c.text)) << c.unit;
    }
    AppUnit.unit = CUnit::MM;
    // The four-pane bar shows no position.
    frame->extendedStatusBar = FALSE;
    frame->SetupStatusBar();
    EXPECT_EQ(frame->statusBar.GetCount(), 4);
    frame->ShowPosition(1, 2);
}

// The position pane is as wide as the widest position over the design in the unit before the
// pointer gets there (it keeps its width over the design) and shows every position whole, as
// the unit pane shows the unit's name.
TEST_F(SheetFrameTest, ThePositionAndUnitPanesShowTheirTextsWhole) {
    StartApp(1300, 600);
    // The ink of a text as the bar draws it, unclipped; and what a pane shows.
    const auto inkWidth = [](const SdGdiImage& img, const CRect& r) {
        int left = r.right, right = r.left;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (img.at(x, y) == ::GetSysColor(COLOR_BTNTEXT)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        return std::max(0, right - left);
    };
    const auto whole = [&](const CString& text) {
        DibCanvas canvas(600, 30);
        canvas.Clear(::GetSysColor(COLOR_3DFACE));
        const HGDIOBJ old = ::SelectObject(canvas.dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(canvas.dc.m_hDC, TRANSPARENT);
        ::SetTextColor(canvas.dc.m_hDC, ::GetSysColor(COLOR_BTNTEXT));
        ::TextOutA(canvas.dc.m_hDC, 10, 5, text, text.GetLength());
        ::SelectObject(canvas.dc.m_hDC, old);
        return inkWidth(canvas.Read(), CRect(0, 0, 600, 30));
    };
    const auto shown = [&](int pane) {
        frame->statusBar.Invalidate();
        frame->statusBar.UpdateWindow();
        CRect r;
        frame->statusBar.GetItemRect(pane, &r);
        return inkWidth(SdGdiReadWindow(frame->statusBar.m_hWnd), r);
    };
    const float places[][2] = {{1297.69f, -81.23f}, {-20, 599}, {1300, 600}, {0, 0}};
    for (const char* name : {"C", "ru_RU.UTF-8", "el_GR.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        for (const int unit : {CUnit::MM, CUnit::CM, CUnit::INCH, CUnit::PIXELS}) {
            SCOPED_TRACE(unit);
            frame->SetUnit(unit);
            CRect before;
            frame->statusBar.GetItemRect(1, &before);
            for (const auto& p : places) {
                frame->ShowPosition(p[0], p[1]);
                EXPECT_EQ(shown(1), whole(frame->statusBar.GetPaneText(1)))
                    << frame->statusBar.GetPaneText(1);
                EXPECT_EQ(shown(2), whole(AppUnit.GetName()));
                CRect now;
                frame->statusBar.GetItemRect(1, &now);
                EXPECT_EQ(now.Width(), before.Width())
                    << "over the design the pane keeps its width";
            }
        }
        frame->SetUnit(CUnit::MM);
    }
    // Far outside the design the pane grows to show the position.
    frame->ShowPosition(-123456.78f, 98765.43f);
    EXPECT_EQ(shown(1), whole(frame->statusBar.GetPaneText(1)));
}

TEST_F(SheetFrameTest, DragsGoToTheTargetUnderTheCursorAndADropOnlyToIt) {
    StartApp();
    Recorder a, b, source;
    ASSERT_TRUE(a.Make(frame, CRect(100, 100, 300, 300)));
    ASSERT_TRUE(b.Make(frame, CRect(200, 200, 400, 400)));
    ASSERT_TRUE(source.Make(frame, CRect(0, 0, 5, 5)));
    frame->AddDropTarget(&a);
    frame->AddDropTarget(&b); // later: wins where they overlap
    DragAt(WM_CTRLDRAGOVER, 150, 150, source.m_hWnd);
    DragAt(WM_CTRLDRAGOVER, 160, 150, source.m_hWnd);
    DragAt(WM_CTRLDRAGOVER, 250, 250, source.m_hWnd);
    DragAt(WM_CTRLDROP, 250, 250, source.m_hWnd);
    EXPECT_EQ(a.log, (std::vector<std::string>{"enter", "over", "leave"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"enter", "drop"}));
    for (HWND h : b.sources)
        EXPECT_EQ(h, source.m_hWnd);
    EXPECT_EQ(frame->currentTarget, nullptr);
    // A drop over the earlier window alone, without a drag over it first.
    DragAt(WM_CTRLDROP, 150, 150, source.m_hWnd);
    EXPECT_EQ(a.log.back(), "drop");
    EXPECT_EQ(b.log.size(), 2u);
    frame->RemoveDropTarget(&a);
    frame->RemoveDropTarget(&b);
}

TEST_F(SheetFrameTest, AFailedAllocationAsksAndRetryTakesTheNextTry) {
    StartApp();
    EXPECT_EQ(hErrorHandlerWnd, frame->m_hWnd);
    FailHeapRequests(1);
    PushMessageBoxAnswer(IDRETRY);
    char* block = SafeAlloc(64);
    EXPECT_NE(block, nullptr);
    SafeFree(block);
    FailHeapRequests(1);
    PushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(SafeAlloc(64), nullptr);
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    CString question;
    question.LoadString(IDS_OUT_OF_MEMORY);
    EXPECT_EQ(log[0].text, std::string(question));
    EXPECT_EQ(log[0].caption, "");
    EXPECT_EQ(log[0].style, UINT(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(SheetFrameTest, BusyPromptsGrowAndStartAfreshEverySixtySteps) {
    StartApp();
    CString busy, done;
    busy.LoadString(40022);
    done.LoadString(40023);
    StartBusyIndicator();
    EXPECT_EQ(frame->statusBar.GetPaneText(0), busy);
    for (int i = 0; i < 60; ++i)
        StepBusyIndicator();
    EXPECT_EQ(frame->statusBar.GetPaneText(0), busy + CString(std::string(59, '=').c_str()));
    StepBusyIndicator(); // the 61st: afresh
    EXPECT_EQ(frame->statusBar.GetPaneText(0), busy);
    EndBusyIndicator();
    EXPECT_EQ(frame->statusBar.GetPaneText(0), done);
}

TEST_F(SheetFrameTest, RulerGraduationsFollowTheScale) {
    struct {
        double pixels;
        int major, minor, perMajor;
    } cases[] = {{0.4, 100, 10, 10},
                 {31, 1, 1, 1},
                 {7, 5, 1, 5},                   // the table's steps, then ever wider decades:
                 {0.004, 10000, 1000, 10},       // 40 px
                 {0.001, 50000, 10000, 5},       // 50 px
                 {0.00001, 5000000, 1000000, 5}, // 50 px: 500 m of 0.1 mm units
                 {1e-12, 100000000, 10000000, 10}};
    // Down to 10 km across the window, labels stand at least 30 px apart.
    for (double p = 100; p > 4e-7; p /= 1.7) {
        const COleRuler::TickSteps s = COleRuler::TickStepsFor(p);
        EXPECT_GT(s.major * p, 30) << p;
        EXPECT_EQ(s.major, s.minor * s.perMajor) << p;
    }
    for (const auto& c : cases) {
        const COleRuler::TickSteps s = COleRuler::TickStepsFor(c.pixels);
        EXPECT_EQ(s.major, c.major) << c.pixels;
        EXPECT_EQ(s.minor, c.minor) << c.pixels;
        EXPECT_EQ(s.perMajor, c.perMajor) << c.pixels;
    }
    // 4 px per mm in mm: labels 0, 10, 20 ... every 40 px from the page's left edge.
    StartApp();
    view->zoomKind = ZOOM_FREE;
    view->worldToDevice = floatTMatrix(4, 0, 0, -4, 0, 4 * 297);
    view->UpdateScrollSizes();
    sdtest::PumpInput();
    COleRuler& ruler = frame->horizontalRuler;
    const COleRuler::TickSteps s = ruler.ComputeTickSteps();
    EXPECT_EQ(s.major, 100);
    EXPECT_EQ(s.minor, 10);
    CClientDC dc(&ruler);
    SdGdiSetLogging(dc.m_hDC, true);
    ruler.DoPaint(&dc);
    std::vector<std::pair<int, std::string>> labels;
    for (const std::string& line : SdGdiCallLog(dc.m_hDC)) {
        if (line.rfind("ExtTextOutA(", 0) != 0) continue;
        const int x = std::stoi(line.substr(12));
        const auto open = line.find('"'), close = line.find('"', open + 1);
        labels.push_back({x, line.substr(open + 1, close - open - 1)});
    }
    ASSERT_GE(labels.size(), 3u);
    CPoint origin;
    ruler.WorldToRuler(0, 0, reinterpret_cast<POINT&>(origin));
    EXPECT_EQ(labels[0], std::make_pair(origin.x + 2, std::string("0")));
    EXPECT_EQ(labels[1], std::make_pair(origin.x + 42, std::string("10")));
    EXPECT_EQ(labels[2], std::make_pair(origin.x + 82, std::string("20")));
}

// The rulers' figures: one size whatever the locale's code page, and each whole, also the
// vertical ruler's topmost (it stands above its tick) and four-figure ones beside its ticks.
TEST_F(SheetFrameTest, RulerFiguresHaveOneSizeInEveryLocaleAndShowWhole) {
    StartApp(210, 1500);
    view->zoomKind = ZOOM_FREE;
    // The black of the figures: their ink's box in a ruler's picture, rows from `top` on.
    const auto ink = [](const SdGdiImage& img, int top, int bottom) {
        CRect box(img.width, img.height, 0, 0);
        for (int y = std::max(0, top); y < std::min(bottom, img.height); ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) == RGB(0, 0, 0)) {
                    box.left = std::min(box.left, LONG(x));
                    box.top = std::min(box.top, LONG(y));
                    box.right = std::max(box.right, LONG(x + 1));
                    box.bottom = std::max(box.bottom, LONG(y + 1));
                }
        return box;
    };
    const auto picture = [](COleRuler& ruler) {
        ruler.Invalidate(TRUE);
        ruler.UpdateWindow();
        return SdGdiReadWindow(ruler.m_hWnd);
    };
    int figureHeight = 0;
    for (const char* name : {"C", "ru_RU.UTF-8", "el_GR.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        frame->barFont.DeleteObject(); // made again as under this locale
        // Half a pixel a millimetre: figures every 100 mm, "1500" at the top of the sheet.
        CRect client;
        frame->verticalRuler.GetClientRect(&client);
        for (int below = 0; below <= 14; ++below) {
            SCOPED_TRACE("the top figure's tick " + std::to_string(below) + " px down");
            view->worldToDevice = floatTMatrix(0.5f, 0, 0, -0.5f, 0, 750);
            view->UpdateScrollSizes();
            CPoint at;
            frame->verticalRuler.WorldToRuler(0, 1500, reinterpret_cast<POINT&>(at));
            view->worldToDevice = floatTMatrix(0.5f, 0, 0, -0.5f, 0, float(750 + below - at.y));
            view->UpdateScrollSizes();
            sdtest::PumpInput();
            const SdGdiImage vertical = picture(frame->verticalRuler);
            const SdGdiImage horizontal = picture(frame->horizontalRuler);
            // All figures of the horizontal ruler stand on one line: their ink is one figure high.
            const CRect across = ink(horizontal, 0, horizontal.height);
            ASSERT_FALSE(across.IsRectEmpty());
            if (figureHeight == 0) figureHeight = across.Height();
            EXPECT_EQ(across.Height(), figureHeight);
            // "1500", shown whole within the ruler's top 20 rows, and nothing leaves the ruler.
            const CRect top = ink(vertical, 0, 20);
            ASSERT_FALSE(top.IsRectEmpty());
            EXPECT_EQ(top.Height(), figureHeight);
            EXPECT_GE(top.top, 1);
            const CRect all = ink(vertical, 0, vertical.height);
            EXPECT_LE(all.right, client.right - 1);
        }
    }
    EXPECT_GE(figureHeight, 6);
}

// Figures wider than the vertical ruler ("-1000" in millimetres, "-10000" zoomed out) close
// up, and if need be shrink, to show whole, a blank column still between their characters;
// one that closes up keeps the size of the others.
TEST_F(SheetFrameTest, LongFiguresOnTheVerticalRulerShowWhole) {
    StartApp(210, 297);
    view->zoomKind = ZOOM_FREE;
    COleRuler& ruler = frame->verticalRuler;
    CRect client;
    ruler.GetClientRect(&client);
    struct Figure {
        CRect box;    // its black pixels' box
        int runs = 0; // runs of columns holding ink: one a character when they stand apart
    };
    // The figure at world y, with the view scaled `scale` pixels a millimetre and y in the
    // ruler's middle: its ink stands in the 12 rows above its tick.
    const auto figure = [&](float scale, float y) {
        view->worldToDevice = floatTMatrix(scale, 0, 0, -scale, 0, 0);
        view->UpdateScrollSizes();
        CPoint at;
        ruler.WorldToRuler(0, y, reinterpret_cast<POINT&>(at));
        view->worldToDevice =
            floatTMatrix(scale, 0, 0, -scale, 0, float(client.Height() / 2 - at.y));
        view->UpdateScrollSizes();
        sdtest::PumpInput();
        ruler.WorldToRuler(0, y, reinterpret_cast<POINT&>(at));
        ruler.Invalidate(TRUE);
        ruler.UpdateWindow();
        const SdGdiImage img = SdGdiReadWindow(ruler.m_hWnd);
        Figure f;
        f.box = CRect(img.width, img.height, 0, 0);
        bool inRun = false;
        for (int x = 0; x < img.width; ++x) {
            bool inked = false;
            for (int row = std::max(0, int(at.y) - 12); row < std::min(int(at.y), img.height); ++row)
                if (img.at(x, row) == RGB(0, 0, 0)) {
                    inked = true;
                    f.box.left = std::min(f.box.left, LONG(x));
                    f.box.top = std::min(f.box.top, LONG(row));
                    f.box.right = std::max(f.box.right, LONG(x + 1));
                    f.box.bottom = std::max(f.box.bottom, LONG(row + 1));
                }
            if (inked && !inRun) ++f.runs;
            inRun = inked;
        }
        return f;
    };
    const Figure short_ = figure(0.5f, -900); // "-900" fits as it stands
    ASSERT_FALSE(short_.box.IsRectEmpty());
    EXPECT_EQ(short_.runs, 4);
    const struct {
        float scale, y;
        const char* shown;
        bool keepsSize;
    } cases[] = {
        {0.5f, -1000, "-1000", true},
        {0.5f, -1500, "-1500", true},
        {0.05f, -8000, "-8000", true},
        {0.05f, 10000, "10000", false},
        {0.05f, -10000, "-10000", false},
        {0.05f, -18000, "-18000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const Figure f = figure(c.scale, c.y);
        ASSERT_FALSE(f.box.IsRectEmpty());
        // Whole: the ink ends a pixel inside the ruler's right side, where the clip would cut it.
        EXPECT_LE(f.box.right, client.right - 1);
        EXPECT_GE(f.box.left, short_.box.left - 1);
        EXPECT_EQ(f.runs, int(std::strlen(c.shown)));
        EXPECT_GE(f.box.Height(), 5);
        if (c.keepsSize) {
            EXPECT_EQ(f.box.Height(), short_.box.Height());
        }
    }
}

TEST_F(SheetFrameTest, ThePictureOfTheFrameShowsEachBarAndTheViewInItsPlace) {
    StartApp();
    sdtest::IdlePass();
    frame->UpdateWindow();
    CRect window;
    frame->GetWindowRect(&window);
    DibCanvas canvas(window.Width(), window.Height());
    ASSERT_TRUE(::PrintWindow(frame->m_hWnd, canvas.dc.m_hDC, 0));
    const SdGdiImage picture = canvas.Read();
    CWnd* parts[] = {&frame->toolBar, &frame->statusBar, &frame->horizontalRuler,
                     &frame->verticalRuler, view};
    for (CWnd* part : parts) {
        part->UpdateWindow();
        const SdGdiImage own = SdGdiReadWindow(part->m_hWnd);
        CPoint at(0, 0);
        part->ClientToScreen(&at);
        at.Offset(-window.left, -window.top);
        CRect client;
        part->GetClientRect(&client);
        ASSERT_GT(client.Width(), 0);
        int mismatches = 0;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                mismatches += own.at(x, y) != picture.at(at.x + x, at.y + y);
        EXPECT_EQ(mismatches, 0) << part->GetDlgCtrlID();
    }
}

TEST_F(SheetFrameTest, PreviewHidesTheRulersAndShowsThemAgainAsTheyWere) {
    StartApp();
    Command(ID_VIEW_VRULER); // the vertical ruler hidden by the user
    EXPECT_FALSE(frame->verticalRuler.IsVisible());
    CPrintPreviewState state;
    frame->OnSetPreviewMode(TRUE, &state);
    EXPECT_FALSE(frame->horizontalRuler.IsVisible());
    frame->OnSetPreviewMode(FALSE, &state);
    EXPECT_TRUE(frame->horizontalRuler.IsVisible());
    EXPECT_FALSE(frame->verticalRuler.IsVisible());
}

TEST_F(SheetFrameTest, TheFrameworkToolBarHasTheZoomButtons) {
    StartApp();
    ASSERT_EQ(frame->toolBar.GetCount(), 5);
    const UINT ids[] = {ID_ZOOM_TOOL, ID_ZOOM_BACK, ID_FIT_PAGE, ID_SMALLER_PAGE, ID_REAL_SIZE};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame->toolBar.GetItemID(i), ids[i]);
    // The bar state and placement are saved when the frame closes.
    frame->DestroyWindow();
    const std::string ini = (DataFolder() / "Application.ini").string();
    EXPECT_GT(::GetPrivateProfileIntA("General-Summary", "Bars", 0, ini.c_str()), 0);
    char placement[64];
    EXPECT_GT(::GetPrivateProfileStringA("MainFrame", "WindowPos", "", placement, 64, ini.c_str()),
              0u);
}

// A part of a ruler painted again (where a window over it went away) shows what the whole
// ruler shows there, also the labels whose ticks lie left of it.
TEST_F(SheetFrameTest, APartOfARulerPaintsWhatTheWholeRulerShowsThere) {
    StartApp();
    frame->UpdateWindow();
    COleRuler& ruler = frame->horizontalRuler;
    ruler.Invalidate(TRUE);
    ruler.UpdateWindow();
    const SdGdiImage whole = SdGdiReadWindow(ruler.m_hWnd);
    CRect client;
    ruler.GetClientRect(&client);
    int parts = 0, labelled = 0;
    for (int x = 0; x + 6 <= std::min(300, int(client.right)); x += 5, ++parts) {
        const CRect part(x, client.top, x + 6, client.bottom);
        {
            CClientDC dc(&ruler);
            dc.FillSolidRect(&client, RGB(255, 255, 255));
        }
        ruler.InvalidateRect(&part, TRUE);
        ruler.UpdateWindow();
        const SdGdiImage got = SdGdiReadWindow(ruler.m_hWnd);
        int differing = 0, text = 0;
        for (int y = part.top; y < part.bottom; ++y)
            for (int i = part.left; i < part.right; ++i) {
                differing += got.at(i, y) != whole.at(i, y);
                text += whole.at(i, y) == RGB(0, 0, 0);
            }
        labelled += text > 0;
        EXPECT_EQ(differing, 0) << "the part from x = " << x;
    }
    EXPECT_GT(labelled, 2); // parts through labels were among them
}

TEST_F(SheetFrameTest, RulersScrollWithTheViewAndMatchAFreshRepaint) {
    StartApp();
    const CPoint centre(400, 300);
    view->ZoomAt(4, &centre);
    sdtest::PumpInput();
    frame->UpdateWindow();
    sdtest::MouseMove(view->m_hWnd, 350, 250); // markers drawn
    COleRuler* rulers[] = {&frame->horizontalRuler, &frame->verticalRuler};
    auto matchesRepaint = [&](const char* step) {
        for (COleRuler* ruler : rulers) {
            ruler->UpdateWindow();
            const SdGdiImage scrolled = SdGdiReadWindow(ruler->m_hWnd);
            ruler->Invalidate(TRUE);
            ruler->UpdateWindow();
            const SdGdiImage fresh = SdGdiReadWindow(ruler->m_hWnd);
            int mismatches = 0;
            for (std::size_t i = 0; i < fresh.pixels.size(); ++i)
                mismatches += fresh.pixels[i] != scrolled.pixels[i];
            EXPECT_EQ(mismatches, 0) << step << " " << ruler->GetDlgCtrlID();
        }
    };
    view->SendMessage(WM_HSCROLL, SB_LINEDOWN);
    view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    sdtest::PumpInput();
    matchesRepaint("scroll bars");
    Command(ID_PAN_TOOL);
    sdtest::Drag(view->m_hWnd, {400, 300}, {330, 250});
    matchesRepaint("pan");
    // A mode bringing a place into view, and one past the ends of the scroll range: the rulers
    // move by what the view really scrolled.
    const CPoint at = view->GetScrollPosition();
    view->ScrollWithRulers(CPoint(at.x - 120, at.y + 80));
    EXPECT_NE(at, view->GetScrollPosition());
    matchesRepaint("a place brought into view");
    view->ScrollWithRulers(CPoint(1 << 24, -(1 << 24)));
    matchesRepaint("past the ends of the range");
}

TEST_F(SheetFrameTest, ARightClickOnARulerOffersTheUnitsAndTheChoiceReachesTheFrame) {
    StartApp();
    sdtest::ChooseFromPopupMenus({ID_UNIT_CM});
    sdtest::Click(frame->verticalRuler.m_hWnd, 10, 100, true);
    const SdPopupMenuRecord menu = sdtest::LastPopupMenu();
    EXPECT_EQ(menu.owner, frame->m_hWnd);
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].state & MF_CHECKED, UINT(MF_CHECKED)); // mm, current
    sdtest::PumpInput();
    EXPECT_EQ(AppUnit.unit, std::uint32_t(CUnit::CM));
    EXPECT_EQ(frame->verticalRuler.rulerDivisor, 100);
    AppUnit.unit = CUnit::MM;
}

// Maximised and back: the placement is in the profile at once, so the start after a crash, a
// kill or a lost display opens the window as it was.
TEST_F(SheetFrameTest, MaximisingAndRestoringWriteThePlacementAtOnce) {
    StartApp();
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    CString stored = AfxGetApp()->GetProfileString("MainFrame", "WindowPos", "");
    EXPECT_EQ(stored.Left(2), CString("2,")) << LPCSTR(stored); // WPF_RESTORETOMAXIMIZED
    frame->ShowWindow(SW_RESTORE);
    stored = AfxGetApp()->GetProfileString("MainFrame", "WindowPos", "");
    EXPECT_EQ(stored.Left(2), CString("0,")) << LPCSTR(stored);
}
