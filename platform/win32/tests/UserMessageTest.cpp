/*
 * Tests the emulated message layer: a sent message runs the window procedure at once, while a
 * posted one waits in the queue until it is peeked, got or pumped. Each test builds windows with
 * Make, reads what they received through events, MessagesOf and EventsOf, and answers chosen
 * messages by setting answer. A fake clock installed through InstallClock drives timers and lets
 * GetMessage wait by advancing time instead of blocking. Peek filters, the order of posted, quit,
 * paint and timer messages, update regions, key state, TranslateMessage's characters, the queue
 * limit and broadcasts are each checked against that fixture.
 */
#include <algorithm>
#include <functional>

#include "UserTestWindow.h"
#include "win32/InputRouter.h"
#include "win32/KernelTesting.h"
#include "win32/kernel.h"
#include "win32/nls.h"

namespace {

class UserMessageTest : public UserTest {
protected:
    // Starts the fake clock at the given tick count; tests that read GetTickCount or need the
    // count to wrap pass their own start.
    void InstallClock(DWORD ticks = 1000) { SdInstallFakeClock(ticks, SYSTEMTIME{}); }

    // What PeekMessage(PM_REMOVE) yields until the queue is dry, without dispatching.
    std::vector<UINT> Drain(HWND filter = nullptr) {
        std::vector<UINT> out;
        MSG msg;
        // The cap of 100 ends the loop even if some message kept coming back each time it was
        // taken, so a fault shows as a failed expectation rather than a hang.
        while (out.size() < 100 && PeekMessageA(&msg, filter, 0, 0, PM_REMOVE))
            out.push_back(msg.message);
        return out;
    }
};

TEST_F(UserMessageTest, SendIsImmediatePostWaitsForThePump) {
    HWND hwnd = Make(WS_POPUP);
    events.clear();
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 1, 10, 11));
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 2, 0, 0), 0);
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 3, 0, 0));
    // Only the sent message has reached the window so far; both posted ones are still queued.
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_USER + 2});
    // PumpMessages returns how many messages it dispatched, here the two posted ones, in the order
    // they were posted.
    EXPECT_EQ(PumpMessages(), 2);
    EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 3}));
    EXPECT_EQ(EventsOf(hwnd, WM_USER + 1)[0].lParam, 11);

    // A value returned from answer becomes the window procedure's result, so SendMessage with 21
    // yields 42.
    answer = [](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) return LRESULT(w * 2);
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 21, 0), 42);
    MSG msg{hwnd, WM_USER, 5, 0, 0, {}};
    // DispatchMessage hands back the procedure's result too: 5 doubled gives 10.
    EXPECT_EQ(DispatchMessageA(&msg), 10);
}

TEST_F(UserMessageTest, PostedMessagesOfADestroyedWindowAreDropped) {
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP);
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER, 0, 0);
    PostMessageA(nullptr, WM_USER + 5, 0, 0);
    DestroyWindow(a);
    // Destroying a removed its queued message, leaving b's and the thread message.
    EXPECT_EQ(SdPostedMessageCount(), 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr); // a thread message, which has no window to go to
    // A thread message has no window procedure to run, so dispatching it yields 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST_F(UserMessageTest, PeekFilters) {
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP);
    struct Case {
        const char* what;
        HWND filter;
        UINT min, max;
        HWND hwnd;
        UINT message;
    };
    // Every case posts the same five messages in the same order, so the filter alone decides which
    // comes first. For "range", WM_KEYFIRST..WM_KEYLAST skips a's WM_USER + 1 and b's WM_COMMAND
    // and finds WM_KEYDOWN; the filter -1 matches only the windowless WM_APP; a has no WM_COMMAND,
    // so "window and range" finds nothing. With min above max, a's WM_USER + 1, lying between
    // WM_COMMAND and WM_USER + 10, is skipped and b's WM_COMMAND, at the upper bound, is taken.
    const Case cases[] = {
        {"everything", nullptr, 0, 0, a, WM_USER + 1},
        {"window b", b, 0, 0, b, WM_COMMAND},
        {"range", nullptr, WM_KEYFIRST, WM_KEYLAST, b, WM_KEYDOWN},
        {"single message", nullptr, WM_USER + 2, WM_USER + 2, a, WM_USER + 2},
        {"thread messages", reinterpret_cast<HWND>(-1), 0, 0, nullptr, WM_APP},
        {"window and range", a, WM_COMMAND, WM_COMMAND, nullptr, 0},
        {"reversed range lies outside", nullptr, WM_USER + 10, WM_COMMAND, b, WM_COMMAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostMessageA(a, WM_USER + 1, 0, 0);
        PostMessageA(b, WM_COMMAND, 0, 0);
        PostMessageA(b, WM_KEYDOWN, 'A', 0);
        PostMessageA(a, WM_USER + 2, 0, 0);
        PostMessageA(nullptr, WM_APP, 0, 0);
        MSG msg{};
        BOOL found = PeekMessageA(&msg, c.filter, c.min, c.max, PM_NOREMOVE);
        EXPECT_EQ(found, c.message != 0);
        if (found) {
            EXPECT_EQ(msg.hwnd, c.hwnd);
            EXPECT_EQ(msg.message, c.message);
            EXPECT_EQ(SdPostedMessageCount(), 5); // PM_NOREMOVE left it
            ASSERT_TRUE(PeekMessageA(&msg, c.filter, c.min, c.max, PM_REMOVE));
            EXPECT_EQ(msg.message, c.message);
            EXPECT_EQ(SdPostedMessageCount(), 4);
        }
        // Drain empties the queue so the next case starts from the same five messages.
        Drain();
    }
    MSG msg;
    // A handle that names no window fails with ERROR_INVALID_WINDOW_HANDLE instead of matching
    // nothing.
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(0x777), 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserMessageTest, QuitComesAfterPostedMessagesAndPassesAnyFilter) {
    HWND hwnd = Make(WS_POPUP);
    // The quit is requested before WM_USER is posted, yet the posted message still comes first.
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER);
    // WM_QUIT is returned even though neither the window filter nor the WM_USER..WM_USER range
    // covers it.
    EXPECT_TRUE(PeekMessageA(&msg, hwnd, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // GetMessage reports the quit by returning 0, with the exit code 3 in wParam.
    EXPECT_EQ(GetMessageA(&msg, hwnd, WM_USER, WM_USER), 0);
    EXPECT_EQ(msg.wParam, 3u);
    // An explicit PostQuitMessage is not counted among the quits made because nothing could come.
    EXPECT_EQ(SdIdleQuitCount(), 0);
}

TEST_F(UserMessageTest, GetMessageNeverWaitsForMessagesThatCannotCome) {
    MSG msg;
    // With an empty queue and no timer pending, GetMessage returns WM_QUIT with code 0 instead of
    // blocking forever, and SdIdleQuitCount records that it did.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(SdIdleQuitCount(), 1);

    // A message loop in the usual form ends.
    HWND hwnd = Make(WS_POPUP);
    PostMessageA(hwnd, WM_USER, 0, 0);
    int loops = 0;
    // loops < 10 only guards the test; the loop dispatches the one posted message, and the next
    // GetMessage finds nothing and ends it.
    while (GetMessageA(&msg, nullptr, 0, 0) && loops < 10) {
        DispatchMessageA(&msg);
        ++loops;
    }
    EXPECT_EQ(loops, 1);

    // -1, not 0, signals a bad window handle or a null MSG, so a loop written as while
    // (GetMessage(...)) would not end on these.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x5555), 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);

    // A pending timer is waited for through Sleep, which the fake clock turns into time.
    InstallClock(5000);
    // The timer falls due 250 ms after tick 5000, so GetMessage's wait moves the fake clock to
    // exactly 5250.
    SetTimer(hwnd, 9, 250, nullptr);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_EQ(GetTickCount(), 5250u);
}

TEST_F(UserMessageTest, TimersFollowTheClockAndDoNotPileUp) {
    // 0xFFFFFF00 is 256 ticks short of the wrap: the first firing at +100 lies before it, and the
    // 1000 ms step below crosses it.
    InstallClock(0xFFFFFF00u); // the tick count wraps during the test
    HWND hwnd = Make(WS_POPUP);
    EXPECT_EQ(SetTimer(hwnd, 7, 100, nullptr), 7u);
    SdAdvanceFakeClock(99);
    EXPECT_TRUE(Drain().empty());
    SdAdvanceFakeClock(1);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    // A timer that is many periods overdue still yields a single WM_TIMER, and draining leaves no
    // further one queued.
    SdAdvanceFakeClock(1000); // ten periods late: still one message
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
    EXPECT_TRUE(Drain().empty());

    // Resetting a timer restarts its period; killing it stops it.
    SdAdvanceFakeClock(60);
    // Setting timer 7 again restarts its 100 ms period, so 60 ms after the reset is still short of
    // it.
    SetTimer(hwnd, 7, 100, nullptr);
    SdAdvanceFakeClock(60);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(KillTimer(hwnd, 7));
    // The second kill fails because the timer is already gone.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    SdAdvanceFakeClock(500);
    EXPECT_TRUE(Drain().empty());

    // Timers die with their window; a window that is gone gets none.
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    SdAdvanceFakeClock(500);
    EXPECT_TRUE(Drain().empty());
    // SetTimer on a destroyed window fails with 0 instead of creating a timer.
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);

    // Periods below the minimum are raised to it.
    HWND other = Make(WS_POPUP);
    // A period of 0 is raised to USER_TIMER_MINIMUM, so nothing comes one millisecond before it
    // and one message comes at it.
    SetTimer(other, 2, 0, nullptr);
    SdAdvanceFakeClock(USER_TIMER_MINIMUM - 1);
    EXPECT_TRUE(Drain().empty());
    SdAdvanceFakeClock(1);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_TIMER});
}

// Ids the timer procedure was called with, in call order; cleared by the test that uses it.
std::vector<UINT_PTR> timerCalls;
void CALLBACK OnTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) timerCalls.push_back(id);
}

TEST_F(UserMessageTest, TimerProceduresAreCalledOnlyWhenRegistered) {
    InstallClock();
    timerCalls.clear();
    // With no window and id 0, SetTimer picks the id itself, and a second call gets a different
    // one.
    UINT_PTR id = SetTimer(nullptr, 0, 50, &OnTimer);
    ASSERT_NE(id, 0u);
    UINT_PTR second = SetTimer(nullptr, 0, 50, &OnTimer);
    EXPECT_NE(second, id);
    SdAdvanceFakeClock(50);
    // Both 50 ms timers fall due together; dispatching their WM_TIMER calls OnTimer once each, in
    // the order they were set.
    EXPECT_EQ(PumpMessages(), 2);
    EXPECT_EQ(timerCalls, (std::vector<UINT_PTR>{id, second}));

    // A posted WM_TIMER whose lParam is not a timer's procedure is not called.
    timerCalls.clear();
    HWND hwnd = Make(WS_POPUP);
    // The lParam names OnTimer, but no timer with id 99 registered it, so DispatchMessage sends it
    // to the window procedure instead of calling it.
    MSG forged{hwnd, WM_TIMER, 99, reinterpret_cast<LPARAM>(&OnTimer), 0, {}};
    DispatchMessageA(&forged);
    EXPECT_TRUE(timerCalls.empty());
    EXPECT_EQ(EventsOf(hwnd, WM_TIMER).size(), 1u); // the window got it instead
    KillTimer(nullptr, id);
    KillTimer(nullptr, second);
}

TEST_F(UserMessageTest, RetrievalOrderPostedQuitPaintTimer) {
    InstallClock();
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
    UpdateWindow(hwnd); // paint what showing it invalidated
    // The timer falls due before the invalidation and the posts, yet it is retrieved last.
    SetTimer(hwnd, 1, 10, nullptr);
    SdAdvanceFakeClock(10);
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostQuitMessage(0);
    MSG msg;
    std::vector<UINT> order;
    // At most four are taken; WM_QUIT is not dispatched since it has no window, and the others are
    // dispatched so WM_PAINT validates the window instead of returning again.
    for (int i = 0; i < 4 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(msg.message);
        if (msg.message != WM_QUIT) DispatchMessageA(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(UserMessageTest, PaintFollowsTheUpdateRegion) {
    HWND hwnd = Make(WS_POPUP, nullptr, 0, {0, 0, 100, 80});
    InvalidateRect(hwnd, nullptr, TRUE);
    MSG msg;
    // An invalid window that is hidden yields no WM_PAINT.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)); // hidden

    ShowWindow(hwnd, SW_SHOW); // showing makes it all invalid
    ValidateRect(hwnd, nullptr);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

    // The update region is the bounding box of the invalid parts, clipped to the client.
    RECT a{10, 10, 20, 20};
    RECT b{50, 5, 200, 15};
    InvalidateRect(hwnd, &a, FALSE);
    // The union of a and b is {10, 5, 200, 20}; clipped to the 100 pixel wide client it becomes
    // {10, 5, 100, 20}.
    InvalidateRect(hwnd, &b, FALSE);
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 100);
    EXPECT_EQ(update.bottom, 20);
    RECT outside{200, 200, 300, 300};
    // A rectangle wholly outside the client adds nothing, so the right edge stays at 100.
    InvalidateRect(hwnd, &outside, FALSE);
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_EQ(update.right, 100);
    // Validating a band along an edge shrinks it; a hole in the middle keeps it whole.
    RECT top{0, 0, 100, 10};
    // Validating the full-width band from 0 to 10 moves the top from 5 to 10.
    ValidateRect(hwnd, &top);
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_EQ(update.top, 10);
    // A hole inside the box cannot be expressed by one bounding rectangle, so the box keeps its
    // left and right edges.
    RECT hole{40, 12, 45, 14};
    ValidateRect(hwnd, &hole);
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.right, 100);

    // BeginPaint hands out the update rectangle and validates it.
    PAINTSTRUCT ps{};
    answer = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    };
    events.clear();
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);
    // rcPaint is the update rectangle left by the steps above: left 10, top 10.
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.top, 10);
    EXPECT_NE(ps.hdc, nullptr); // the drawing layer hands out a context of the client area
    // BeginPaint validated the region, so no second WM_PAINT is queued.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    // Erasing: WM_ERASEBKGND comes from BeginPaint, and fErase says whether it was done.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    // events still holds the WM_PAINT dispatched above; UpdateWindow adds a second one, and
    // BeginPaint inside it sends WM_ERASEBKGND because the invalidation asked to erase.
    EXPECT_EQ(MessagesOf(hwnd), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(ps.fErase);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
}

TEST_F(UserMessageTest, AWindowThatIgnoresPaintDoesNotHangThePump) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) return 0; // neither BeginPaint nor DefWindowProc
        return std::nullopt;
    };
    // The procedure leaves the region invalid, yet PumpMessages dispatches one WM_PAINT and
    // returns instead of looping on it.
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(EventsOf(hwnd, WM_PAINT).size(), 1u);
}

// A window hidden and shown again (a property page coming back) has kept no pixels: its
// visible children and theirs paint afresh, a hidden child does not; a window that was never
// hidden leaves its painted children alone.
TEST_F(UserMessageTest, AWindowShownAgainPaintsItsVisibleChildrenAfresh) {
    HWND page = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 200, 150});
    HWND preview = Make(WS_CHILD | WS_VISIBLE, page, 1, {10, 10, 110, 90});
    HWND inner = Make(WS_CHILD | WS_VISIBLE, preview, 2, {5, 5, 45, 35});
    HWND hidden = Make(WS_CHILD, page, 3, {120, 10, 190, 90});
    // Painting everything first means each case sees only what its own action invalidates.
    PumpMessages();
    auto painted = [&] {
        std::vector<HWND> out;
        for (const UserEvent& e : events)
            if (e.msg == WM_PAINT) out.push_back(e.hwnd);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<HWND> repainted;
    };
    const Case cases[] = {
        {"hidden and shown",
         [&] {
             ShowWindow(page, SW_HIDE);
             ShowWindow(page, SW_SHOW);
         },
         {page, preview, inner}},
        {"shown while visible", [&] { ShowWindow(page, SW_SHOW); }, {}},
        {"a child hidden and shown",
         [&] {
             ShowWindow(preview, SW_HIDE);
             ShowWindow(preview, SW_SHOW);
         },
         {preview, inner}},
    };
    // The cases run in turn on the same windows, each starting from the fully painted state the
    // previous one left after its pump.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act();
        PumpMessages();
        std::vector<HWND> got = painted();
        std::sort(got.begin(), got.end());
        std::vector<HWND> want = c.repainted;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // The child that was never shown gets no WM_PAINT in any case.
        EXPECT_TRUE(EventsOf(hidden, WM_PAINT).empty());
    }
}

// A view that fits its page while it paints: its scroll bars go (or come) in the middle of
// WM_PAINT, and the client strips they give back (or the client they now cover) must be painted
// again in a second WM_PAINT, not left as they were.
TEST_F(UserMessageTest, WhatAPaintInvalidatesIsPaintedAgain) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        const char* what;
        int maxBefore, maxDuring;
        LONG clientBefore, clientAfter;
    };
    // A range of 0..999 with a page of 100 needs both bars, narrowing the client by a bar's width;
    // a range of 0..0 fits the page and needs none.
    const Case cases[] = {{"bars hidden", 999, 0, 200 - bar, 200},
                          {"bars shown", 0, 999, 200, 200 - bar}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 200, 150});
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, c.maxBefore, 100, 0, 0};
        SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
        RECT client{};
        GetClientRect(hwnd, &client);
        ASSERT_EQ(client.right, c.clientBefore);
        std::vector<RECT> painted;
        answer = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps{};
            BeginPaint(h, &ps);
            painted.push_back(ps.rcPaint);
            // Only the first paint changes the bars; otherwise each paint would keep resizing the
            // client and the second paint would not be the last.
            if (painted.size() == 1) {
                SCROLLINFO during{sizeof during, SIF_RANGE | SIF_PAGE, 0, c.maxDuring, 100, 0, 0};
                SetScrollInfo(h, SB_HORZ, &during, TRUE);
                SetScrollInfo(h, SB_VERT, &during, TRUE);
            }
            EndPaint(h, &ps);
            return 0;
        };
        InvalidateRect(hwnd, nullptr, FALSE);
        EXPECT_GE(PumpMessages(), 2);
        ASSERT_EQ(painted.size(), 2u);
        EXPECT_EQ(painted[0].right, c.clientBefore);
        EXPECT_EQ(painted[1].right, c.clientAfter) << "the whole client at its new size";
        // When the bars come back, the horizontal one takes a bar's height from the 150 pixel
        // client height.
        EXPECT_EQ(painted[1].bottom, 150 - (c.clientAfter == 200 ? 0 : bar));
        EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
        // The lambda holds references to painted and c, which end with this iteration, so it is
        // cleared before they go.
        answer = nullptr;
        DestroyWindow(hwnd);
    }
}

TEST_F(UserMessageTest, QueueHasALimit) {
    HWND hwnd = Make(WS_POPUP);
    for (int i = 0; i < SD_POSTED_MESSAGE_LIMIT; ++i)
        ASSERT_TRUE(PostMessageA(hwnd, WM_USER, WPARAM(i), 0));
    // One more fails with ERROR_NOT_ENOUGH_QUOTA instead of dropping an older message.
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    // The oldest message, wParam 0, comes out first, and taking it frees one slot for a new post.
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(UserMessageTest, KeyStateFromHooksAndFromTheQueue) {
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    SdSetKeyDown(VK_SHIFT, true);
    // A key set down has the high bit set in both readings, so each compares below zero.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    SdSetKeyToggled(VK_CAPITAL, true);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    // Codes outside 0..255 read as 0 from both calls, and setting them changes nothing.
    for (int vk : {-1, 256, 100000}) {
        EXPECT_EQ(GetKeyState(vk), 0);
        EXPECT_EQ(GetAsyncKeyState(vk), 0);
        SdSetKeyDown(vk, true); // ignored
    }
    SdResetKeyState();
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);

    // Messages taken from the queue move the thread's key state, not the physical one.
    HWND hwnd = Make(WS_POPUP);
    PostMessageA(hwnd, WM_KEYDOWN, VK_CONTROL, 0);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    MSG msg;
    // Peeking without removal leaves the thread's key state as it was; only removing the message
    // moves it.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // The physical state, read by GetAsyncKeyState, does not change with queued messages.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1); // a press toggles
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Removing the button message moves the cursor to the point in its lParam, offset by the
    // window's top-left corner: r.left + 3, r.top + 4.
    EXPECT_EQ(cursor.x, r.left + 3);
    EXPECT_EQ(cursor.y, r.top + 4);
}

TEST_F(UserMessageTest, TranslateMakesCharactersFromKeys) {
    HWND hwnd = Make(WS_POPUP);
    struct Case {
        int vk;
        bool shift, control, capsLock;
        int ch; // -1: no character
    };
    // Shift and Caps Lock cancel each other, so Shift with Caps gives 'a'; Ctrl+C gives 3; Shift+7
    // and the arrow and function keys give nothing.
    const Case cases[] = {
        {'A', false, false, false, 'a'},        {'A', true, false, false, 'A'},
        {'A', false, false, true, 'A'},         {'A', true, false, true, 'a'},
        {'C', false, true, false, 3},           {'7', false, false, false, '7'},
        {'7', true, false, false, -1},          {VK_NUMPAD0 + 4, false, false, false, '4'},
        {VK_RETURN, false, false, false, '\r'}, {VK_BACK, false, false, false, '\b'},
        {VK_F1, false, false, false, -1},       {VK_LEFT, false, false, false, -1},
    };
    // With Alt held: a mnemonic's letter, and Backspace (an edit's undo).
    const Case altCases[] = {
        {'A', false, false, false, 'a'},
        {VK_BACK, false, false, false, '\b'},
        {VK_LEFT, false, false, false, -1},
    };
    auto check = [hwnd](const Case& c, UINT keyMessage, UINT charMessage) {
        SCOPED_TRACE(c.vk);
        // Each case starts from a cleared key state so the modifiers of the case before do not
        // carry over.
        SdResetKeyState();
        SdSetKeyDown(VK_SHIFT, c.shift);
        SdSetKeyDown(VK_CONTROL, c.control);
        SdSetKeyToggled(VK_CAPITAL, c.capsLock);
        PostMessageA(hwnd, keyMessage, WPARAM(c.vk), 0x1E0001);
        // WM_USER marks what was posted after the key: a character must come before it, and with
        // no character it comes next.
        PostMessageA(hwnd, WM_USER, 0, 0);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(TranslateMessage(&msg), c.ch >= 0);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        if (c.ch >= 0) {
            EXPECT_EQ(msg.message, charMessage); // before what was posted after the key
            EXPECT_EQ(msg.wParam, WPARAM(c.ch));
            // The key message's lParam is carried unchanged into the character message.
            EXPECT_EQ(msg.lParam, 0x1E0001);
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        }
        EXPECT_EQ(msg.message, WM_USER);
    };
    for (const Case& c : cases)
        check(c, WM_KEYDOWN, WM_CHAR);
    for (const Case& c : altCases)
        check(c, WM_SYSKEYDOWN, WM_SYSCHAR);
    // A null message is not translated.
    EXPECT_FALSE(TranslateMessage(nullptr));
}

// A display hands the layout's character with every key, control characters too (Delete's
// 0x7F); only keys that make a character on Win32 make one here.
TEST_F(UserMessageTest, TranslateKeepsADisplaysCharacterOnlyWhereTheKeyMakesOne) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
    SetFocus(hwnd);
    struct Case {
        const char* name;
        UINT message;
        int vk;
        int given; // the display's character (-1: none)
        int ch;    // what comes as WM_CHAR / WM_SYSCHAR (-1: nothing)
    };
    const Case cases[] = {
        {"Delete", WM_KEYDOWN, VK_DELETE, 0x7F, -1},
        {"Alt+Delete", WM_SYSKEYDOWN, VK_DELETE, 0x7F, -1},
        {"Ctrl+[", WM_KEYDOWN, 0xDB, 0x1B, -1},
        {"Linefeed", WM_KEYDOWN, 0, 0x0A, -1},
        {"Enter giving a line feed", WM_KEYDOWN, VK_RETURN, 0x0A, -1},
        {"Insert", WM_KEYDOWN, VK_INSERT, -1, -1},
        {"Home with a letter", WM_KEYDOWN, VK_HOME, 'h', -1},
        {"F2 with a letter", WM_KEYDOWN, VK_F1 + 1, 'q', -1},
        {"F24", WM_KEYDOWN, VK_F1 + 23, 'q', -1},
        {"Clear", WM_KEYDOWN, VK_CLEAR, '5', -1},
        {"Backspace", WM_KEYDOWN, VK_BACK, 0x08, 0x08},
        {"Tab", WM_KEYDOWN, VK_TAB, 0x09, 0x09},
        {"Enter", WM_KEYDOWN, VK_RETURN, 0x0D, 0x0D},
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 0x1B, 0x1B},
        {"Ctrl+A", WM_KEYDOWN, 'A', 0x01, 0x01},
        {"Ctrl+H", WM_KEYDOWN, 'H', 0x08, 0x08},
        {"Ctrl+Z", WM_KEYDOWN, 'Z', 0x1A, 0x1A},
        {"letter", WM_KEYDOWN, 'E', 0xE9, 0xE9},
        {"space", WM_KEYDOWN, VK_SPACE, ' ', ' '},
        {"keypad point", WM_KEYDOWN, VK_DECIMAL, ',', ','},
        {"Alt+F", WM_SYSKEYDOWN, 'F', 'f', 'f'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display's key arrives with its layout character; TranslateMessage keeps that
        // character only where the case expects one.
        SdRouteDisplayKey(c.message, c.vk, 1, c.given);
        PostMessageA(hwnd, WM_USER, 0, 0);
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        ASSERT_EQ(msg.message, c.message);
        EXPECT_EQ(TranslateMessage(&msg), c.ch >= 0);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        if (c.ch >= 0) {
            EXPECT_EQ(msg.message, c.message == WM_SYSKEYDOWN ? UINT(WM_SYSCHAR) : UINT(WM_CHAR));
            EXPECT_EQ(msg.wParam, WPARAM(c.ch));
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        }
        EXPECT_EQ(msg.message, UINT(WM_USER));
        // Cleared so a key left down by one case cannot change the next.
        SdResetKeyState();
    }
}

TEST_F(UserMessageTest, BroadcastReachesTopLevelWindowsOnly) {
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_OVERLAPPED);
    HWND child = Make(WS_CHILD, b);
    events.clear();
    // The sent and posted broadcasts each reach a and b once and never the child of b.
    SendMessageA(HWND_BROADCAST, WM_USER + 7, 0, 0);
    PostMessageA(HWND_BROADCAST, WM_USER + 8, 0, 0);
    PumpMessages();
    for (HWND hwnd : {a, b}) {
        EXPECT_EQ(EventsOf(hwnd, WM_USER + 7).size(), 1u);
        EXPECT_EQ(EventsOf(hwnd, WM_USER + 8).size(), 1u);
    }
    EXPECT_TRUE(MessagesOf(child).empty());
}

} // namespace
