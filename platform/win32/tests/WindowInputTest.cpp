// Where input goes (the router, hit tests, double clicks, cursors), a window's own scroll
// bars, scrolling contents, accelerators, scripted popup menus and clipboard format names.

#include <algorithm>
#include <vector>

#include "UserTestWindow.h"
#include "data/test-ids.h"
#include "win32/InputRouter.h"
#include "win32/KernelTesting.h"
#include "win32/MenuTesting.h"
#include "win32/accelerator.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/module.h"
#include "win32/nls.h"

namespace {

// Adds a fake clock, so press times and pauses are under the test's control. Also registers a
// CS_DBLCLKS class whose procedure logs every message it receives into `received`.
class WindowInputTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // TearDown undoes this in reverse order: the base teardown first, then the clock.
        SdInstallFakeClock(100000, SYSTEMTIME{});
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        // A window procedure is a plain callback with no object pointer, which is why both the
        // procedure and its log are static.
        wc.lpfnWndProc = &WindowInputTest::DoubleClickProc;
        wc.lpszClassName = "SdDoubleClickWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        UserTest::TearDown();
        SdRemoveFakeClock();
    }
    static LRESULT CALLBACK DoubleClickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        received.push_back(m);
        return DefWindowProcA(h, m, w, l);
    }
    // Shared by all windows of the class and by all tests; tests clear it before each sequence
    // they measure.
    static inline std::vector<UINT> received;

    // The posted messages, handled; returns the events they caused (painting left out).
    std::vector<UserEvent> Pump() {
        // Dispatches queued messages until the queue is empty, then returns the recorded events
        // without WM_PAINT and WM_ERASEBKGND, so visible windows' painting does not change the
        // counts.
        events.clear();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::vector<UserEvent> input;
        for (const UserEvent& e : events)
            if (e.msg != WM_PAINT && e.msg != WM_ERASEBKGND) input.push_back(e);
        return input;
    }
};

TEST_F(WindowInputTest, TheDeepestVisibleEnabledWindowUnderThePointGetsTheInput) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 400, 300});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1, RECT{10, 10, 110, 110});
    HWND grandchild = Make(WS_CHILD | WS_VISIBLE, child, 2, RECT{20, 20, 60, 60});
    HWND hidden = Make(WS_CHILD, top, 3, RECT{150, 10, 250, 110});
    HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, top, 4, RECT{150, 120, 250, 190});
    (void)hidden;
    (void)disabled;
    // Each case is a screen point and the window expected to receive input there.
    struct Case {
        POINT screen;
        HWND expected;
    } cases[] = {{{105, 105}, top},   {{115, 115}, child},   {{135, 135}, grandchild},
                 {{170, 170}, child}, {{260, 120}, top},     {{260, 230}, top},
                 {{399, 299}, top},   {{400, 300}, nullptr}, {{50, 50}, nullptr}};
    // top's client starts at screen 100,100, so child spans 110..210 and grandchild 130..170; the
    // hidden child covers 250..350 by 110..210 and the disabled one 250..350 by 220..290.
    // (170,170) is just past grandchild's right edge and falls to child. Points over the hidden or
    // disabled child fall to top. (400,300) is past top's exclusive edges.
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.screen), c.expected) << c.screen.x;
    // Takes client coordinates of top. Unlike WindowFromPoint, it returns hidden children, returns
    // top for a point in no child, and returns null for a point outside top.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 15}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{200, 50}), hidden); // hidden ones count here
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), nullptr);
}

TEST_F(WindowInputTest, AClickInsideAGroupBoxReachesTheCheckBoxItFrames) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 400, 300});
    // The group box comes first, over the check box in the order of the children.
    HWND group = CreateWindowExA(0, "BUTTON", "Formats", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10,
                                 10, 200, 100, top, HMENU(7), nullptr, nullptr);
    HWND check = CreateWindowExA(0, "BUTTON", "Bitmap", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20,
                                 30, 150, 20, top, HMENU(8), nullptr, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(check, nullptr);
    // Screen 140,140 is client 40,40 of top, inside both the group box (10..210 by 10..110) and
    // the check box (20..170 by 30..50); the hit test passes over the group box to the check box.
    EXPECT_EQ(WindowFromPoint(POINT{140, 140}), check);
    // The group box never takes a point itself: client 200,100 lies in the group box only and
    // still goes to top.
    EXPECT_EQ(WindowFromPoint(POINT{300, 200}), top) << "the group box's own area";
    // A press and release at the point, then pumped, toggle the auto check box that the hit test
    // chose.
    SdRouteMouse(WM_LBUTTONDOWN, POINT{140, 140});
    SdRouteMouse(WM_LBUTTONUP, POINT{140, 140});
    Pump();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(WindowInputTest, MouseInputAsksForTheCursorFirstAndCarriesClientPointAndKeys) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 400, 300});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1, RECT{10, 10, 110, 110});
    // Shift is held during the press, so MK_SHIFT appears in the press's wParam.
    SdSetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(SdRouteMouse(WM_LBUTTONDOWN, POINT{130, 140}), child);
    SdSetKeyDown(VK_SHIFT, false);
    // The cursor question is sent at once, the press is posted; the child's parent is asked
    // first by the default handling.
    ASSERT_GE(events.size(), 2u);
    // Records the WM_SETCURSOR receivers in order, as 1 for child and 2 for any other window;
    // child's entry comes first because its default handling passes the question to the parent
    // afterwards.
    std::vector<UINT> asked;
    for (const UserEvent& e : events)
        if (e.msg == WM_SETCURSOR)
            asked.push_back(UINT(
                reinterpret_cast<UINT_PTR>(e.hwnd) == reinterpret_cast<UINT_PTR>(child) ? 1 : 2));
    EXPECT_EQ(asked, (std::vector<UINT>{1, 2}));
    const UserEvent setCursor = EventsOf(child, WM_SETCURSOR).front();
    // The cursor question carries the hit-test code in the low word and the mouse message that
    // caused it in the high word.
    EXPECT_EQ(LOWORD(DWORD(setCursor.lParam)), HTCLIENT);
    EXPECT_EQ(HIWORD(DWORD(setCursor.lParam)), WM_LBUTTONDOWN);
    // Only the press was posted, so after pumping it is the single non-paint event.
    auto handled = Pump();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].msg, UINT(WM_LBUTTONDOWN));
    // Screen 130,140 minus child's screen origin 110,110 gives client 20,30.
    EXPECT_EQ(GET_X_LPARAM(handled[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(handled[0].lParam), 30);
    EXPECT_EQ(handled[0].wParam, MK_LBUTTON | MK_SHIFT);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 130);
    // Once the press is taken from the queue, the left button reads as down.
    EXPECT_EQ(GetKeyState(VK_LBUTTON) < 0, true);

    // Under capture the captured window gets the input wherever it is, unasked.
    SetCapture(child);
    events.clear();
    // 350,250 is outside child, yet under capture child gets it, at client x 240 (350-110), and no
    // WM_SETCURSOR is sent.
    EXPECT_EQ(SdRouteMouse(WM_MOUSEMOVE, POINT{350, 250}), child);
    EXPECT_TRUE(EventsOf(child, WM_SETCURSOR).empty());
    handled = Pump();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(handled[0].lParam), 240);
    // The left button is still down from the earlier press, but Shift was released, so only
    // MK_LBUTTON is set.
    EXPECT_EQ(handled[0].wParam, MK_LBUTTON);
    SdRouteMouse(WM_LBUTTONUP, POINT{350, 250});
    handled = Pump();
    // After the release no button or key flag remains.
    EXPECT_EQ(handled.back().wParam, 0u);
    ReleaseCapture();
    // 5,5 lies outside every window made here.
    EXPECT_EQ(SdRouteMouse(WM_MOUSEMOVE, POINT{5, 5}), nullptr); // over the bare desktop
}

TEST_F(WindowInputTest, ASecondPressSoonAndNearIsADoubleClickOnlyForClassesThatWantOne) {
    HWND wants = CreateWindowExA(0, "SdDoubleClickWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                 100, nullptr, nullptr, nullptr, nullptr);
    HWND plain = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{200, 0, 300, 100});
    // Routes a press and release, a pause on the fake clock, a second press and release, then a
    // third press, and returns the button messages the double-click class got. SdResetDoubleClick
    // clears any pending pairing, so each call starts fresh.
    auto clicks = [&](POINT first, POINT second, DWORD pause) {
        received.clear();
        SdResetDoubleClick();
        SdRouteMouse(WM_LBUTTONDOWN, first);
        SdRouteMouse(WM_LBUTTONUP, first);
        SdAdvanceFakeClock(pause);
        SdRouteMouse(WM_LBUTTONDOWN, second);
        SdRouteMouse(WM_LBUTTONUP, second);
        SdRouteMouse(WM_LBUTTONDOWN, second); // a third press starts afresh
        Pump();
        std::vector<UINT> buttons;
        for (UINT m : received)
            if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) buttons.push_back(m);
        return buttons;
    };
    const std::vector<UINT> doubled{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                    WM_LBUTTONDOWN};
    // The second press did not pair with the first, so the third pairs with it.
    const std::vector<UINT> single{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                   WM_LBUTTONDBLCLK};
    // A pause of 500 pairs and 501 does not. A move of 1 across and 2 down pairs, while 3 across
    // does not.
    EXPECT_EQ(clicks({10, 10}, {11, 12}, 500), doubled);
    EXPECT_EQ(clicks({10, 10}, {10, 10}, 501), single); // too late
    EXPECT_EQ(clicks({10, 10}, {13, 10}, 100), single); // too far
    (void)wants;
    // `plain` has no CS_DBLCLKS, so two quick presses at the same place stay two plain presses.
    events.clear();
    SdResetDoubleClick();
    // 250,50 lies in `plain`, which spans 200..300 across.
    SdRouteMouse(WM_LBUTTONDOWN, {250, 50});
    SdRouteMouse(WM_LBUTTONDOWN, {250, 50});
    std::vector<UINT> plainButtons;
    for (const UserEvent& e : Pump())
        if (e.hwnd == plain) plainButtons.push_back(e.msg);
    EXPECT_EQ(plainButtons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

// A display's presses pair by the display's own time: a program that reads the second press
// late (a busy machine) still gets the user's double click, and one read at once that the
// user made late is none. The display's clock and the program's are never compared.
TEST_F(WindowInputTest, ADisplaysPressesPairByTheTimeTheDisplayGivesThem) {
    CreateWindowExA(0, "SdDoubleClickWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                    nullptr, nullptr, nullptr);
    // A press and its release; time 0: routed without the display's time.
    auto click = [](DWORD time) {
        // A time of 0 means the click goes through the ordinary router with no display time at
        // all.
        if (time == 0) {
            SdRouteMouse(WM_LBUTTONDOWN, {10, 10});
            SdRouteMouse(WM_LBUTTONUP, {10, 10});
        } else {
            SdRouteDisplayMouse(WM_LBUTTONDOWN, {10, 10}, time);
            SdRouteDisplayMouse(WM_LBUTTONUP, {10, 10}, time);
        }
    };
    // Each case gives the display times of the two clicks, how far the program's fake clock moves
    // between routing them, and whether a double click must result.
    struct Case {
        const char* what;
        DWORD first, second; // the display's times (0: none)
        DWORD readLate;      // what passes on the program's clock between them
        bool doubled;
    } cases[] = {
        {"made 400 ms apart, read 5 s apart", 7000, 7400, 5000, true},
        {"made 600 ms apart, read at once", 7000, 7600, 0, false},
        {"the display's clock wraps between them", 0xFFFFFF00u, 0x10u, 0, true},
        {"the first without the display's time", 0, 100000, 0, false},
        {"the second without the display's time", 100000, 0, 0, false},
    };
    // In the wrap case the times differ by 0x10 - 0xFFFFFF00 = 0x110, or 272 ms modulo 2^32, which
    // is within the limit. A press without a display time never pairs with one that has it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdResetDoubleClick();
        received.clear();
        click(c.first);
        // Advancing the program's clock between the clicks leaves the display times alone, so a 5
        // s delay in reading still leaves a 400 ms pair.
        SdAdvanceFakeClock(c.readLate);
        click(c.second);
        Pump();
        // Counts WM_LBUTTONDBLCLK in the class log; each case has only two presses, so at most one
        // can occur.
        const size_t doubles =
            size_t(std::count(received.begin(), received.end(), UINT(WM_LBUTTONDBLCLK)));
        EXPECT_EQ(doubles, c.doubled ? 1u : 0u);
    }
}

TEST_F(WindowInputTest, KeysGoToTheFocusAndTheirStateFollowsTheQueue) {
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    // With no focus window the key goes nowhere; the pump after it empties the queue before the
    // focus is set.
    EXPECT_EQ(SdRouteKey(WM_KEYDOWN, 'A'), nullptr); // no focus: nowhere
    Pump();
    SetFocus(top);
    EXPECT_EQ(SdRouteKey(WM_KEYDOWN, VK_CONTROL), top);
    // GetAsyncKeyState follows the key at once, while GetKeyState changes only when the message is
    // taken from the queue.
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0); // not yet taken from the queue
    auto handled = Pump();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    SdRouteKey(WM_KEYUP, VK_CONTROL);
    handled = Pump();
    ASSERT_EQ(handled.size(), 1u);
    // Key-up lParam: repeat count 1 in the low word, with previous-state bit 30 and transition bit
    // 31 set.
    EXPECT_EQ(DWORD(handled[0].lParam), 0xC0000001u);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

// A key waits in the queue for the window that has the focus when it is read, with the
// display's character. A loop that looks for keys by message (an abort check peeking for
// Escape, then taking it from the window it found) sees it there.
TEST_F(WindowInputTest, AQueuedKeyGoesToTheFocusOfWhenItIsRead) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    SetFocus(a);
    // The display's character travels with the key: 0x1B for Escape and 0xE9 for 'E'.
    EXPECT_EQ(SdRouteDisplayKey(WM_KEYDOWN, VK_ESCAPE, 1, 0x1B), a);
    EXPECT_EQ(SdRouteDisplayKey(WM_KEYDOWN, 'E', 1, 0xE9), a);
    // The focus moves after queuing, so both keys now belong to b.
    SetFocus(b);
    MSG msg{};
    // Filtering on a finds nothing, because the queued key now reports b as its window.
    EXPECT_FALSE(PeekMessageA(&msg, a, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0); // only looked at
    // Removing the key, not peeking at it, is what updates GetKeyState.
    ASSERT_TRUE(PeekMessageA(&msg, msg.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(VK_ESCAPE));
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_EQ(msg.wParam, WPARAM('E'));
    // TranslateMessage queues a WM_CHAR with the display's character 0xE9, not one derived from
    // 'E'.
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_EQ(msg.message, UINT(WM_CHAR));
    EXPECT_EQ(msg.wParam, WPARAM(0xE9)); // the display's, not a guess from the key
}

// A display's key read while no window has the focus (none as it came, or its window went
// before it was read) still moves the thread's key state: Alt let go then is not held
// afterwards.
TEST_F(WindowInputTest, ADisplaysKeyStateFollowsAlsoWhenNoWindowReadsTheKey) {
    // Key-up lParam for Alt: scan code 0x38, repeat count 1, previous-state and transition bits
    // set; the key-down below also sets bit 29, the Alt context bit.
    constexpr LPARAM release = LPARAM(0xC0380001u);
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    const struct {
        const char* name;
        bool destroy; // the release is queued for a window that then goes; else no focus
    } cases[] = {{"no focus", false}, {"its window goes", true}};
    // Each case presses Alt with w focused, then queues the release either with no focus or for w
    // just before w goes. Both ways the release is read, so GetKeyState must come back up.
    for (const auto& c : cases) {
        HWND w = Make(WS_POPUP | WS_VISIBLE);
        SetFocus(w);
        SdRouteDisplayKey(WM_SYSKEYDOWN, VK_MENU, 0x20380001, -1);
        Pump();
        ASSERT_LT(GetKeyState(VK_MENU), 0) << c.name;
        if (!c.destroy) SetFocus(nullptr);
        // The release is routed to w while w still has the focus, and to no window otherwise.
        EXPECT_EQ(SdRouteDisplayKey(WM_KEYUP, VK_MENU, release, -1), c.destroy ? w : nullptr);
        if (c.destroy) DestroyWindow(w);
        // The async state changes as the key is routed; the queued state changes only after the
        // pump.
        EXPECT_GE(GetAsyncKeyState(VK_MENU), 0) << c.name;
        EXPECT_LT(GetKeyState(VK_MENU), 0) << c.name << ": not read yet";
        Pump();
        EXPECT_GE(GetKeyState(VK_MENU), 0) << c.name;
        if (!c.destroy) DestroyWindow(w);
        // Puts the focus on a surviving window and empties the queue before the next case.
        SetFocus(top);
        Pump();
    }
}

TEST_F(WindowInputTest, ADisplaysDoubleByteCharacterIsQueuedWholeBeforeItsLeadIsHandled) {
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    SetFocus(top);
    Pump();
    // 0x82A0 is a double-byte character: lead byte 0x82, trail byte 0xA0.
    SdRouteDisplayKey(WM_KEYDOWN, 'A', 1, 0x82A0);
    SdRouteDisplayKey(WM_KEYDOWN, 'B', 1, 'b');
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, UINT(WM_KEYDOWN));
    // Translating the first key-down queues both bytes as two WM_CHARs ahead of the 'B' key-down
    // that was already waiting.
    TranslateMessage(&msg);
    // Both bytes wait ahead of the next key, the lead byte first.
    std::vector<std::pair<UINT, WPARAM>> queued;
    // Reads up to the next key-down, so the collected order shows where the bytes were placed.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        queued.emplace_back(msg.message, msg.wParam);
        if (msg.message == WM_KEYDOWN) break;
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_CHAR, 0x82}, {WM_CHAR, 0xA0}, {WM_KEYDOWN, 'B'}};
    EXPECT_EQ(queued, expected);
    // The 'B' key then translates to its own single-byte character.
    TranslateMessage(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_CHAR));
    EXPECT_EQ(msg.wParam, WPARAM('b'));
}

TEST_F(WindowInputTest, CursorsComeFromTheSystemAndFromResourceModules) {
    struct {
        LPCSTR id;
        UINT value;
    } system[] = {
        {IDC_ARROW, 32512}, {IDC_SIZEWE, 32644}, {IDC_SIZENS, 32645}, {IDC_SIZEALL, 32646}};
    // Each stock cursor id, loaded with no module, must report the same numeric id.
    for (auto& c : system) {
        HCURSOR cursor = LoadCursorA(nullptr, c.id);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(SdCursorId(cursor), c.value);
    }
    HMODULE module = LoadLibraryA("test-res.dll");
    ASSERT_NE(module, nullptr);
    HCURSOR zoom = LoadCursorA(module, MAKEINTRESOURCEA(IDC_TEST_CURSOR));
    ASSERT_NE(zoom, nullptr);
    // Loading the same cursor from the module twice gives the same handle.
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(IDC_TEST_CURSOR)), zoom);
    EXPECT_EQ(SdCursorId(zoom), UINT(IDC_TEST_CURSOR));
    // A string resource id is not a cursor, so the load fails.
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(IDS_GREETING)), nullptr);
    SetCursor(zoom);
    EXPECT_EQ(SdShownCursorId(), UINT(IDC_TEST_CURSOR));
    // A handle LoadCursorA never returned has id 0.
    EXPECT_EQ(SdCursorId(reinterpret_cast<HCURSOR>(0x1234)), 0u);
    FreeLibrary(module);
}

TEST_F(WindowInputTest, TheDefaultCursorIsTheClassCursorUnlessTheParentSetsOne) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    wc.lpszClassName = "SdCrossWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 300, 300});
    HWND child = CreateWindowExA(0, "SdCrossWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top,
                                 nullptr, nullptr, nullptr);
    SdRouteMouse(WM_MOUSEMOVE, POINT{20, 20});
    // The class cursor IDC_CROSS, id 32515, is shown when no window answers WM_SETCURSOR itself.
    EXPECT_EQ(SdShownCursorId(), 32515u);
    // top sets IDC_SIZEALL (32646) and returns TRUE; the child's default handling asks the parent,
    // so top's answer wins over the class cursor.
    answer = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == top && m == WM_SETCURSOR) {
            SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
            return TRUE;
        }
        return std::nullopt;
    };
    SdRouteMouse(WM_MOUSEMOVE, POINT{21, 20});
    EXPECT_EQ(SdShownCursorId(), 32646u);
    (void)child;
    // Drains the posted moves before the hook is cleared.
    Pump();
    answer = nullptr;
}

TEST_F(WindowInputTest, OwnScrollBarsShowWhenTheRangeExceedsThePageAndShrinkTheClientArea) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 100});
    RECT client{};
    auto clientSize = [&] {
        GetClientRect(w, &client);
        return std::pair<LONG, LONG>(client.right, client.bottom);
    };
    EXPECT_EQ(clientSize(), (std::pair<LONG, LONG>(200, 100)));
    // Range 0..399, page 200, position 500: the position is clamped to 399 - 200 + 1 = 200.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 399, 200, 500, 0};
    events.clear();
    EXPECT_EQ(SetScrollInfo(w, SB_HORZ, &info, TRUE), 200); // 399 - 200 + 1
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
    // Showing the horizontal bar takes SM_CYHSCROLL off the client height; the single WM_SIZE
    // reports 84, so the bar is 16 high.
    EXPECT_EQ(clientSize(), (std::pair<LONG, LONG>(200, 100 - GetSystemMetrics(SM_CYHSCROLL))));
    auto sizes = EventsOf(w, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(HIWORD(DWORD(sizes[0].lParam)), 84);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 200);

    // The window reaches its own strip through the hit test; a press on the right arrow
    // scrolls a line.
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(195, 95)), HTHSCROLL);
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(100, 50)), HTCLIENT);
    EXPECT_EQ(SdRouteMouse(WM_LBUTTONDOWN, POINT{195, 95}), w);
    auto handled = Pump();
    std::vector<WORD> codes;
    for (const UserEvent& e : handled)
        if (e.msg == WM_HSCROLL) codes.push_back(LOWORD(DWORD(e.wParam)));
    EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));

    // A maximum of 150 under a 200 page needs no scrolling: the bar hides, the client gets its 100
    // back, and the position resets to 0.
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = 150;
    SetScrollInfo(w, SB_HORZ, &info, TRUE);
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(clientSize(), (std::pair<LONG, LONG>(200, 100)));
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
    // SIF_DISABLENOSCROLL keeps the vertical bar shown although it is not needed, which takes 16
    // off the width and leaves 184.
    info.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(clientSize(), (std::pair<LONG, LONG>(184, 100)));
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    EXPECT_EQ(clientSize(), (std::pair<LONG, LONG>(200, 100)));
    // 9 is not a valid bar code, so the call fails.
    EXPECT_FALSE(ShowScrollBar(w, 9, TRUE));
}

TEST_F(WindowInputTest, ScrollingMovesThePendingUpdateAndInvalidatesTheUncoveredStrip) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 100});
    ValidateRect(w, nullptr);
    RECT strip{};
    // dx -30 uncovers the right 30 pixels (170..200), +30 the left 30, dy +20 the top 20, and dy
    // -20 the bottom strip 80..100.
    struct Case {
        int dx, dy;
        RECT expected;
    } cases[] = {{-30, 0, {170, 0, 200, 100}},
                 {30, 0, {0, 0, 30, 100}},
                 {0, 20, {0, 0, 200, 20}},
                 {0, -20, {0, 80, 200, 100}},
                 {-30, -20, {0, 80, 200, 100}}};
    for (const Case& c : cases) {
        ValidateRect(w, nullptr);
        // 2 is SIMPLEREGION, a single rectangle; the combined case reports it too.
        EXPECT_EQ(ScrollWindowEx(w, c.dx, c.dy, nullptr, nullptr, nullptr, &strip, SW_INVALIDATE),
                  2);
        RECT update{};
        GetUpdateRect(w, &update, FALSE);
        // With both dx and dy, the L-shaped uncovered area is reported as its bounding rectangle:
        // the right strip and the bottom strip together span the whole 200x100 client.
        if (c.dx && c.dy) {
            // Both strips: their bounding rectangle.
            EXPECT_EQ(update.left, 0);
            EXPECT_EQ(update.top, 0);
            EXPECT_EQ(update.right, 200);
            EXPECT_EQ(update.bottom, 100);
        } else {
            EXPECT_TRUE(EqualRect(&strip, &c.expected)) << c.dx << "," << c.dy;
            EXPECT_TRUE(EqualRect(&update, &c.expected)) << c.dx << "," << c.dy;
        }
    }
    // A pending area moves with the pixels.
    ValidateRect(w, nullptr);
    RECT pending{50, 10, 60, 20};
    // The pending area 50,10..60,20 moved 30 down becomes 50,40..60,50.
    InvalidateRect(w, &pending, FALSE);
    ScrollWindowEx(w, 0, 30, nullptr, nullptr, nullptr, nullptr, 0);
    RECT update{};
    GetUpdateRect(w, &update, FALSE);
    RECT moved{50, 40, 60, 50};
    EXPECT_TRUE(EqualRect(&update, &moved));
    // No movement uncovers nothing, so the result is NULLREGION, 1; a handle that names no window
    // gives ERROR, 0.
    EXPECT_EQ(ScrollWindowEx(w, 0, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE), 1);
    EXPECT_EQ(
        ScrollWindowEx(reinterpret_cast<HWND>(0x42), 1, 0, nullptr, nullptr, nullptr, nullptr, 0),
        0);
}

TEST_F(WindowInputTest, AcceleratorsSendTheirCommandWhenKeyAndModifiersMatch) {
    HWND w = Make(WS_POPUP | WS_VISIBLE);
    HMODULE module = LoadLibraryA("test-res.dll");
    ASSERT_NE(module, nullptr);
    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_TEST_ACCEL));
    ASSERT_NE(table, nullptr);
    // Copying with a null buffer returns the number of entries, 2.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 2);
    EXPECT_EQ(LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDS_GREETING)), nullptr);
    struct Case {
        int key;
        bool control, shift;
        int command; // 0: none
    } cases[] = {{'Z', true, false, 10000},
                 {'Z', false, false, 0},
                 {'Z', true, true, 0},
                 {VK_F2, false, true, 10001},
                 {VK_F2, false, false, 0}};
    // Ctrl+Z must give 10000 and Shift+F2 must give 10001; a missing or an extra modifier fails
    // the match.
    for (const Case& c : cases) {
        // The modifiers are set in the fake key state, which TranslateAcceleratorA reads.
        SdSetKeyDown(VK_CONTROL, c.control);
        SdSetKeyDown(VK_SHIFT, c.shift);
        events.clear();
        MSG msg{w, WM_KEYDOWN, WPARAM(c.key), 0, 0, {0, 0}};
        EXPECT_EQ(TranslateAcceleratorA(w, table, &msg), c.command ? 1 : 0) << c.key;
        auto commands = EventsOf(w, WM_COMMAND);
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u);
            // The command has 1 in the high word of wParam, which marks it as coming from an
            // accelerator.
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(WORD(c.command), 1));
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    // Clears the fake modifiers, so later code starts with no keys down.
    SdResetKeyState();
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // A destroyed table handle is no longer valid.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    FreeLibrary(module);
}

TEST_F(WindowInputTest, PopupMenusChooseWhatTheScriptSaysAfterTheOwnerSetTheItems) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 100, "First");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 101, "Grey");
    // The owner checks item 100 in its WM_INITMENUPOPUP answer, before any choice is made; the log
    // records that state.
    answer = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (h == owner && m == WM_INITMENUPOPUP)
            CheckMenuItem(reinterpret_cast<HMENU>(w), 100, MF_CHECKED);
        return std::nullopt;
    };
    // Nothing scripted: nothing chosen.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 5, 6, 0, owner, nullptr));
    // Choices are used in push order: 100 for the next call, then 101 and 100 for the two
    // TPM_RETURNCMD calls.
    SdPushPopupMenuChoice(100);
    SdPushPopupMenuChoice(101);
    SdPushPopupMenuChoice(100);
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 7, 8, 0, owner, nullptr));
    // Item 101 is greyed, so choosing it returns 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0); // greyed
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 100);
    auto handled = Pump();
    auto commands = EventsOf(owner, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u); // only the choice without TPM_RETURNCMD is posted
    EXPECT_EQ(commands[0].wParam, 100u);
    auto log = SdPopupMenuLog();
    // One entry per TrackPopupMenu call. The first was unscripted and chose nothing. The second
    // shows the anchor 7,8, the check set by the owner, the separator's id 0 and the greyed item's
    // text.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].scripted);
    EXPECT_EQ(log[0].chosen, 0u);
    EXPECT_EQ(log[1].at.x, 7);
    EXPECT_EQ(log[1].chosen, 100u);
    ASSERT_EQ(log[1].items.size(), 3u);
    EXPECT_EQ(log[1].items[0].state, MF_CHECKED);
    EXPECT_EQ(log[1].items[1].id, 0u);
    EXPECT_EQ(log[1].items[2].text, "Grey");
    // All three scripted choices were used up.
    EXPECT_EQ(SdPendingPopupMenuChoices(), 0);
    DestroyMenu(menu);
    answer = nullptr;
}

TEST_F(WindowInputTest, ClipboardFormatsAreRegisteredOncePerNameWithoutCase) {
    const UINT a = RegisterClipboardFormatA("Tarvel MERIDO data");
    const UINT b = RegisterClipboardFormatA("WPF");
    // Registered formats take ids from 0xC000 upward.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    // The same name in another case returns the same id; an empty name is refused with 0.
    EXPECT_EQ(RegisterClipboardFormatA("tarvel merido DATA"), a);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    char name[8];
    // An 8-byte buffer gets the first 7 characters, the terminator and a count of 7.
    EXPECT_EQ(GetClipboardFormatNameA(a, name, sizeof name), 7);
    EXPECT_STREQ(name, "Tarvel ");
    // A predefined format such as CF_TEXT has no registered name.
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
}

TEST_F(WindowInputTest, TheSystemIsOfTheNtFamilyWithTheClassicMetrics) {
    // The high bit of GetVersion is clear for the NT family, and the low byte holds the major
    // version, 5.
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
    EXPECT_EQ(GetVersion() & 0xFF, 5u);
    EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), RGB(128, 128, 128));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), SD_SCREEN_WIDTH);
    EXPECT_FALSE(SdDisplayActive());
}

} // namespace
