// The one screen record and the sizes a top-level window may take.

#include "win32/Screen.h"
#include "UserTestWindow.h"
#include "win32/DisplayBackend.h"

namespace {

using ScreenTest = UserTest;

// Zero-initialised, so a window that GetWindowRect rejects reads as an empty rectangle.
RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// Returns an assertion result so that a mismatch prints the actual rectangle.
testing::AssertionResult RectIs(const RECT& r, RECT want) {
    if (EqualRect(&r, &want)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "rect is {" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

TEST_F(ScreenTest, OneRecordServesMetricsTheDesktopAndPlacement) {
    struct Case {
        const char* what;
        SdScreen screen;
        RECT defaultPlace; // an overlapped window at CW_USEDEFAULT
    };
    // Both default places follow one pattern: three quarters of the work area each way, set in by
    // a quarter of the space left over, rounded down. Headless, 1920×1080 gives 1440×810 at 120,
    // 67. The display's 2560×1370 work area gives 1920×1027 at 160, 30 + 85.
    const Case cases[] = {
        {"headless", SdScreen{}, RECT{120, 67, 120 + 1440, 67 + 810}},
        // A panel of 30 pixels at the top and 40 at the bottom.
        {"a display's", SdScreen{2560, 1440, 32, RECT{0, 30, 2560, 1400}},
         RECT{160, 30 + 85, 160 + 1920, 30 + 85 + 1027}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record installed here is what system metrics, the desktop window's rectangle and the
        // default window placement all read.
        SdSetScreen(&c.screen);
        const SdScreen& s = c.screen;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), s.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), s.height);
        EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), s.workArea.right - s.workArea.left);
        EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), s.workArea.bottom - s.workArea.top - 19);
        EXPECT_TRUE(RectIs(WindowRect(GetDesktopWindow()), RECT{0, 0, s.width, s.height}));
        HWND w = CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                 CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(RectIs(WindowRect(w), c.defaultPlace));
        ShowWindow(w, SW_MAXIMIZE); // fills the work area
        EXPECT_TRUE(RectIs(WindowRect(w), s.workArea));
        DestroyWindow(w);
    }
    // A null record returns to the built-in screen: SD_SCREEN_WIDTH wide, and 1920×1080 for the
    // desktop.
    SdSetScreen(nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), SD_SCREEN_WIDTH);
    EXPECT_TRUE(RectIs(WindowRect(GetDesktopWindow()), RECT{0, 0, 1920, 1080}));
}

TEST_F(ScreenTest, ABackendsUnsoundRecordIsMadeSound) {
    struct Case {
        const char* what;
        SdScreen given;
        SdScreen kept;
    };
    // A size of zero or less falls back to the default record, and 16 bits per pixel becomes 24. A
    // work area reaching past the screen is clipped to it, so -10..900 becomes 0..800. A work area
    // lying wholly off the screen becomes the whole screen.
    const Case cases[] = {
        {"no size", SdScreen{0, -5, 24, RECT{0, 0, 0, 0}}, SdScreen{}},
        {"16 bits", SdScreen{800, 600, 16, RECT{0, 0, 800, 600}},
         SdScreen{800, 600, 24, RECT{0, 0, 800, 600}}},
        {"work area past the screen", SdScreen{800, 600, 24, RECT{-10, 20, 900, 580}},
         SdScreen{800, 600, 24, RECT{0, 20, 800, 580}}},
        {"work area off the screen", SdScreen{800, 600, 24, RECT{900, 0, 1000, 600}},
         SdScreen{800, 600, 24, RECT{0, 0, 800, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdSetScreen(&c.given);
        // SdGetScreen returns the record as it was kept, not as it was given.
        const SdScreen s = SdGetScreen();
        EXPECT_EQ(s.width, c.kept.width);
        EXPECT_EQ(s.height, c.kept.height);
        EXPECT_EQ(s.bitsPerPixel, c.kept.bitsPerPixel);
        EXPECT_TRUE(RectIs(s.workArea, c.kept.workArea));
    }
}

TEST_F(ScreenTest, ATopLevelWindowIsHeldToItsLargestSizeAndMaximisedWhereItSays) {
    // Answering only WM_GETMINMAXINFO, this caps tracking at 800×600 and puts a maximised window
    // at 10, 20 with size 700×500.
    answer = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_GETMINMAXINFO) return std::nullopt;
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxTrackSize = POINT{800, 600};
        info->ptMaxSize = POINT{700, 500};
        info->ptMaxPosition = POINT{10, 20};
        return 0;
    };
    HWND w = Make(WS_OVERLAPPEDWINDOW, nullptr, 0, RECT{0, 0, 5000, 4000});
    ASSERT_TRUE(w);
    EXPECT_TRUE(RectIs(WindowRect(w), RECT{0, 0, 800, 600})) << "made no larger";
    // The width of 900 is cut to the 800 limit while the height of 400 is kept, giving 5, 5 to
    // 805, 405.
    SetWindowPos(w, nullptr, 5, 5, 900, 400, SWP_NOZORDER);
    EXPECT_TRUE(RectIs(WindowRect(w), RECT{5, 5, 805, 405}));
    MoveWindow(w, 5, 5, 300, 300, TRUE);
    events.clear();
    // Maximising uses ptMaxPosition and ptMaxSize and sends one WM_SIZE. Restoring returns to the
    // 300×300 rectangle that MoveWindow set before it.
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(RectIs(WindowRect(w), RECT{10, 20, 710, 520}));
    ASSERT_EQ(EventsOf(w, WM_SIZE).size(), 1u);
    EXPECT_EQ(EventsOf(w, WM_SIZE)[0].wParam, SIZE_MAXIMIZED);
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(RectIs(WindowRect(w), RECT{5, 5, 305, 305}));

    // Children are not held; a window procedure's nonsense is made sound.
    HWND child = Make(WS_CHILD, w, 1, RECT{0, 0, 3000, 3000});
    // The child sits at 0, 0 in its parent at 5, 5 and keeps its full 3000×3000 size, measured in
    // screen coordinates.
    EXPECT_TRUE(RectIs(WindowRect(child), RECT{5, 5, 3005, 3005}));
    answer = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_GETMINMAXINFO) return std::nullopt;
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxTrackSize = POINT{-5, 0};
        info->ptMinTrackSize = POINT{-1, 50};
        return 0;
    };
    // SdQueryMinMaxInfo asks the window and corrects the reply. The negative minimum width becomes
    // 0 and the maximum tracking width at least 1. The maximum height is raised from 0 to the
    // minimum of 50, and ptMaxSize.y follows it to 50.
    MINMAXINFO info{};
    SdQueryMinMaxInfo(w, &info);
    EXPECT_EQ(info.ptMinTrackSize.x, 0);
    EXPECT_EQ(info.ptMaxTrackSize.x, 1);
    EXPECT_EQ(info.ptMaxTrackSize.y, 50);
    EXPECT_EQ(info.ptMaxSize.y, 50);
}

TEST_F(ScreenTest, WithoutAnAnswerEveryTopLevelWindowIsHeldToTheScreen) {
    struct Case {
        const char* what;
        DWORD style;
        bool asked;
    };
    const Case cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, true},
        {"sizable popup", WS_POPUP | WS_THICKFRAME, true},
        {"popup", WS_POPUP, false},
    };
    // Only windows with a sizing frame are sent WM_GETMINMAXINFO, yet all three are cut from
    // 5000×4000 to the 1920×1080 screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        HWND w = Make(c.style, nullptr, 0, RECT{0, 0, 5000, 4000});
        EXPECT_TRUE(RectIs(WindowRect(w), RECT{0, 0, 1920, 1080}));
        EXPECT_EQ(!EventsOf(w, WM_GETMINMAXINFO).empty(), c.asked);
        DestroyWindow(w);
    }
}

TEST_F(ScreenTest, TheDisplaysStateChangesReachTheModelAtTheDisplaysPlace) {
    HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, RECT{100, 100, 400, 300});
    events.clear();
    const RECT maximised{0, 25, 1920, 1050}; // the window manager's, inside its frame
    // SdDisplayShowState reports a change of state from the display's side. The model takes the
    // given rectangle and state and sends WM_SIZE, but no WM_SYSCOMMAND.
    SdDisplayShowState(w, SW_MAXIMIZE, &maximised);
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_TRUE(RectIs(WindowRect(w), maximised));
    ASSERT_EQ(EventsOf(w, WM_SIZE).size(), 1u);
    EXPECT_EQ(EventsOf(w, WM_SIZE)[0].wParam, SIZE_MAXIMIZED);
    EXPECT_TRUE(EventsOf(w, WM_SYSCOMMAND).empty());
    SdDisplayShowState(w, SW_MINIMIZE, &maximised);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(EventsOf(w, WM_SIZE).back().wParam, SIZE_MINIMIZED);
    ShowWindow(w, SW_RESTORE); // back to maximised, where the window manager had it
    EXPECT_TRUE(IsZoomed(w));
    const RECT normal{120, 110, 420, 310};
    // A normal state from the display also becomes the placement's normal rectangle.
    SdDisplayShowState(w, SW_SHOWNORMAL, &normal);
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_TRUE(RectIs(WindowRect(w), normal));
    EXPECT_EQ(EventsOf(w, WM_SIZE).back().wParam, SIZE_RESTORED);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(w, &placement);
    EXPECT_TRUE(RectIs(placement.rcNormalPosition, normal));
}

} // namespace
