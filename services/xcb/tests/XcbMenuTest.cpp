// Menus worked on the display by XTEST input: popups tracked by TrackPopupMenu in their own
// loop and the menu bar, under the pointer and keyboard grab.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XcbTestSupport.h"
#include "testing/PlatformTest.h"
#include "testing/XvfbServer.h"
#include "win32/DisplayBackend.h"
#include "win32/MenuTesting.h"
#include "win32/WindowLook.h"
#include "win32/menu.h"
#include "win32/wingdi.h"

// Named, so that its helpers stay apart when test sources compile in batches.
namespace xcb_menu_test {

constexpr UINT MN_GETHMENU = 0x01E1;

// X key codes of a PC keyboard (evdev).
constexpr uint8_t kEscape = 9, kReturn = 36, kUp = 111, kDown = 116, kRight = 114, kAlt = 64,
                  kF = 41, kM = 58, kA = 38;

// What the owner of the menus heard.
struct Heard {
    std::vector<WPARAM> initPopups; // WM_INITMENUPOPUP's menus
    std::vector<WPARAM> selects;    // WM_MENUSELECT's wParam
    std::vector<WORD> commands;
    std::vector<UINT> clicks;  // button messages
    HMENU rightMenu = nullptr; // tracked on a right press
    std::function<void()> onCommand; // run as a command comes, before the loop goes on
};

Heard& heard() {
    static Heard h;
    return h;
}

LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Heard& h = heard();
    if (message == WM_INITMENUPOPUP) h.initPopups.push_back(wParam);
    if (message == WM_MENUSELECT) h.selects.push_back(wParam);
    if (message == WM_COMMAND) {
        h.commands.push_back(LOWORD(wParam));
        if (h.onCommand) h.onCommand();
    }
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) h.clicks.push_back(message);
    if (message == WM_RBUTTONDOWN && h.rightMenu) {
        // As the program's views do: the menu at the pointer, the right button choosing too.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        TrackPopupMenu(h.rightMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, int(at.x), int(at.y), 0, hwnd,
                       nullptr);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class XcbMenuTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
        heard() = Heard{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "XcbMenuOwner";
        wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 255));
        RegisterClassA(&wc);
        char reason[256] = {};
        const std::string name = XvfbServer::Shared().Name();
        ASSERT_TRUE(SdConnectDisplay(name.c_str(), reason, sizeof reason)) << reason;
        probe_ = xcb_connect(name.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(probe_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data->root;
        // The menu: Cut, Copy (greyed), a separator, More with Alpha and Beta.
        more_ = CreatePopupMenu();
        AppendMenuA(more_, MF_STRING, 21, "&Alpha");
        AppendMenuA(more_, MF_STRING, 22, "&Beta");
        menu_ = CreatePopupMenu();
        AppendMenuA(menu_, MF_STRING, 11, "Cu&t");
        AppendMenuA(menu_, MF_STRING | MF_GRAYED, 12, "&Copy");
        AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(more_), "&More");
    }
    void TearDown() override {
        SdEndMenuTracking();
        if (timer_) KillTimer(nullptr, timer_);
        active = nullptr;
        if (menu_) DestroyMenu(menu_);
        SdDisconnectDisplay();
        if (probe_) xcb_disconnect(probe_);
        PlatformTest::TearDown();
        UnregisterClassA("XcbMenuOwner", nullptr);
    }

    template <class Done>
    bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        return xcbtest::PumpUntil(done, limit);
    }

    HWND Owner(RECT r, DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND w = CreateWindowExA(0, "XcbMenuOwner", "Owner", style, int(r.left), int(r.top),
                                 int(r.right - r.left), int(r.bottom - r.top), nullptr, nullptr,
                                 nullptr, nullptr);
        UpdateWindow(w);
        return w;
    }

    std::vector<uint32_t> Screen(RECT r) { return xcbtest::ReadScreen(probe_, root_, r); }

    // PrintWindow's picture of the window.
    static std::vector<uint32_t> Printed(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PrintWindow(hwnd, dc, 0);
        std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                     static_cast<uint32_t*>(bits) + w * h);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    }

    bool Shown(HWND hwnd) {
        if (!hwnd || !IsWindow(hwnd)) return false;
        RECT r{};
        GetWindowRect(hwnd, &r);
        return Screen(r) == Printed(hwnd);
    }

    // Whether the screen shows a part of the window (window coordinates) as PrintWindow does.
    bool ShownPart(HWND hwnd, RECT part) {
        RECT w{};
        GetWindowRect(hwnd, &w);
        const std::vector<uint32_t> printed = Printed(hwnd);
        const std::vector<uint32_t> screen = Screen(
            RECT{w.left + part.left, w.top + part.top, w.left + part.right, w.top + part.bottom});
        std::vector<uint32_t> expected;
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x)
                expected.push_back(printed[size_t(y * (w.right - w.left) + x)]);
        return screen == expected;
    }

    // The open popup window of the menu, or null.
    static HWND PopupOf(HMENU menu) {
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            char name[16] = {};
            GetClassNameA(h, name, sizeof name);
            if (IsWindowVisible(h) && !std::strcmp(name, "#32768") &&
                SendMessageA(h, MN_GETHMENU, 0, 0) == reinterpret_cast<LRESULT>(menu))
                return h;
        }
        return nullptr;
    }

    // The screen point in the middle of an item of an open popup.
    static POINT ItemOf(HMENU menu, int item) {
        const RECT r = SdLookPaintersInstalled()->popupMenuItemRect(menu, item);
        RECT w{};
        GetWindowRect(PopupOf(menu), &w);
        return POINT{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }

    static POINT BarItemOf(HWND frame, int item) {
        const RECT r = SdLookPaintersInstalled()->menuBarItemRect(frame, item);
        RECT w{};
        GetWindowRect(frame, &w);
        return POINT{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }

    void Fake(uint8_t type, uint8_t detail, POINT at = POINT{0, 0}) {
        xcb_test_fake_input(probe_, type, detail, XCB_CURRENT_TIME, root_, int16_t(at.x),
                            int16_t(at.y), 0);
        xcb_flush(probe_);
    }
    // A window of another client, mapped and given the input focus.
    void TakeFocusElsewhere() {
        const xcb_window_t w = xcb_generate_id(probe_);
        xcb_create_window(probe_, XCB_COPY_FROM_PARENT, w, root_, 1200, 700, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(probe_, w);
        xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        xcb_flush(probe_);
    }
    void MoveTo(POINT at) { Fake(XCB_MOTION_NOTIFY, 0, at); }
    // No client holds the pointer grabbed: the probe's own grab is taken (and let go).
    bool PointerFree() {
        xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
            probe_,
            xcb_grab_pointer(probe_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool taken = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(grab);
        if (taken) xcb_ungrab_pointer(probe_, XCB_CURRENT_TIME);
        xcb_flush(probe_);
        return taken;
    }
    void Click(POINT at, uint8_t button = 1) {
        MoveTo(at);
        Fake(XCB_BUTTON_PRESS, button);
        Fake(XCB_BUTTON_RELEASE, button);
    }
    void Key(uint8_t code) {
        Fake(XCB_KEY_PRESS, code);
        Fake(XCB_KEY_RELEASE, code);
    }

    // The user's part while a menu's own loop runs: each step acts once its condition holds,
    // looked at every 10 ms from a timer of the loop. A run not done within 6000 looks (a
    // minute, a loaded machine's pace) ends the menus, and the test fails.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Play(std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        ticks_ = 0;
        active = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }
    bool Played() const { return next_ == steps_.size(); }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        XcbMenuTest* t = active;
        if (!t) return;
        if (++t->ticks_ > 6000) {
            ADD_FAILURE() << "still open after 6000 looks, " << t->next_ << " steps played";
            t->steps_.clear();
            t->next_ = 0;
            SdEndMenuTracking();
            return;
        }
        if (t->next_ < t->steps_.size() && t->steps_[t->next_].ready()) {
            const std::size_t i = t->next_++;
            t->steps_[i].act();
        }
    }
    static inline XcbMenuTest* active = nullptr;

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int ticks_ = 0;
    UINT_PTR timer_ = 0;
    HMENU menu_ = nullptr, more_ = nullptr;
    xcb_connection_t* probe_ = nullptr;
    xcb_window_t root_ = 0;
};

TEST_F(XcbMenuTest, ARightClickOpensThePopupItsSubmenuOpensByHoverAndAClickChooses) {
    HWND owner = Owner(RECT{100, 100, 500, 400});
    ASSERT_TRUE(PumpUntil([&] { return Shown(owner); }));
    heard().rightMenu = menu_;
    const POINT at{200, 200};
    bool pictured = false;
    Play({
        // The menu on the screen is PrintWindow's picture of it. Releasing the button that
        // opened it chooses nothing and keeps it open.
        {[&] { return Shown(PopupOf(menu_)); },
         [&] {
             pictured = true;
             Fake(XCB_BUTTON_RELEASE, 3, at);
             MoveTo(ItemOf(menu_, 3));
         }},
        {[&] { return Shown(PopupOf(more_)); }, [&] { MoveTo(ItemOf(more_, 1)); }},
        {[&] { return PopupOf(menu_) && PopupOf(more_); }, [&] { Click(ItemOf(more_, 1)); }},
    });
    MoveTo(at);
    Fake(XCB_BUTTON_PRESS, 3, at);
    EXPECT_TRUE(PumpUntil([&] { return !heard().commands.empty(); }));
    EXPECT_TRUE(Played());
    EXPECT_TRUE(pictured);
    EXPECT_EQ(heard().commands, std::vector<WORD>{22});
    // The root and the submenu were each prepared before they showed; the selections were
    // told, the last one the menus' end.
    EXPECT_EQ(heard().initPopups, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(menu_),
                                                       reinterpret_cast<WPARAM>(more_)}));
    EXPECT_NE(std::find(heard().selects.begin(), heard().selects.end(),
                        MAKEWPARAM(22, MF_HILITE | MF_MOUSESELECT)),
              heard().selects.end());
    EXPECT_EQ(heard().selects.back(), MAKEWPARAM(0, 0xFFFF));
    // The menu's clicks were its own.
    EXPECT_EQ(heard().clicks, std::vector<UINT>{WM_RBUTTONDOWN});
    EXPECT_EQ(PopupOf(menu_), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(XcbMenuTest, OutsideClicksEscapeAndKeysEndThePopupWithTheRightCommand) {
    HWND owner = Owner(RECT{100, 100, 300, 300});
    HWND beneath = Owner(RECT{600, 100, 900, 400});
    ASSERT_TRUE(PumpUntil([&] { return Shown(owner) && Shown(beneath); }));
    auto open = [&](HMENU m) { return [this, m] { return Shown(PopupOf(m)); }; };
    auto gone = [](HMENU m) { return [m] { return PopupOf(m) == nullptr; }; };
    auto always = [] { return true; };
    auto key = [this](uint8_t code) { return [this, code] { Key(code); }; };
    struct Case {
        const char* what;
        UINT flags;
        std::vector<Step> steps;
        UINT result;
        bool notified;
    };
    const Case cases[] = {
        // The release comes after the popup has gone: neither half reaches the window.
        {"a click on another window",
         TPM_RETURNCMD,
         {{open(menu_),
           [&] {
               MoveTo(POINT{700, 200});
               Fake(XCB_BUTTON_PRESS, 1);
           }},
          {gone(menu_), [&] { Fake(XCB_BUTTON_RELEASE, 1); }}},
         0,
         true},
        {"a click on no window of ours",
         TPM_RETURNCMD,
         {{open(menu_),
           [&] {
               Click(POINT{1500, 900}, 3);
           }}},
         0,
         true},
        // The keys work with the pointer away from every window of ours.
        {"Escape closes one level at a time",
         TPM_RETURNCMD,
         {{open(menu_),
           [&] {
               MoveTo(POINT{1500, 900});
               Key(kUp);
           }},
          {always, key(kRight)},
          {open(more_), key(kEscape)},
          {gone(more_), key(kEscape)}},
         0,
         true},
        {"a greyed item is refused",
         TPM_RETURNCMD,
         {{open(menu_), key(kDown)},
          {always, key(kDown)},
          {always, key(kReturn)},
          {always, key(kUp)},
          {always, key(kReturn)}},
         11,
         true},
        {"mnemonics, without notifications",
         TPM_RETURNCMD | TPM_NONOTIFY,
         {{open(menu_), key(kM)}, {open(more_), key(kA)}},
         21,
         false},
        {"another program takes the keyboard",
         TPM_RETURNCMD,
         {{open(menu_), [&] { TakeFocusElsewhere(); }}},
         0,
         true},
        {"a click without TPM_RETURNCMD posts the command",
         0,
         {{open(menu_), [&] { Click(ItemOf(menu_, 0)); }}},
         TRUE,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard() = Heard{};
        Play(c.steps);
        MoveTo(POINT{150, 150});
        EXPECT_EQ(UINT(TrackPopupMenu(menu_, c.flags, 150, 150, 0, owner, nullptr)), c.result);
        KillTimer(nullptr, timer_);
        timer_ = 0;
        EXPECT_TRUE(Played());
        EXPECT_EQ(PopupOf(menu_), nullptr);
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_TRUE(heard().clicks.empty()) << "a click went on to a window";
        EXPECT_EQ(heard().commands,
                  c.flags & TPM_RETURNCMD ? std::vector<WORD>{} : std::vector<WORD>{11});
        EXPECT_EQ(!heard().initPopups.empty(), c.notified);
        EXPECT_EQ(!heard().selects.empty(), c.notified);
    }
    // A scripted choice still answers first, with no menu shown.
    SdPushPopupMenuChoice(11);
    EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 11);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(XcbMenuTest, TheMenuBarWorksByAltMnemonicsArrowsAndByThePointer) {
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_STRING, 102, "&Save");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 201, "&Undo");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    HWND frame = Owner(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, bar);
    ASSERT_TRUE(PumpUntil([&] { return Shown(frame); }));
    SetFocus(frame);
    MoveTo(POINT{300, 300}); // the server's focus follows the pointer

    // Alt+F opens File; Down moves to Save; Enter chooses it.
    Fake(XCB_KEY_PRESS, kAlt);
    Key(kF);
    Fake(XCB_KEY_RELEASE, kAlt);
    ASSERT_TRUE(PumpUntil([&] { return Shown(PopupOf(file)); }));
    Key(kDown);
    Key(kReturn);
    EXPECT_TRUE(PumpUntil([&] { return heard().commands == std::vector<WORD>{102}; }));
    EXPECT_EQ(PopupOf(file), nullptr);

    // Alt alone highlights the bar, a second time ends it.
    Key(kAlt);
    EXPECT_TRUE(PumpUntil([&] { return SdMenuBarHighlight(frame) == 0; }));
    Key(kAlt);
    EXPECT_TRUE(PumpUntil([&] { return SdMenuBarHighlight(frame) == -1; }));

    // A click on File opens it; the pointer passing over Edit switches; the screen shows the
    // bar's highlighted item and the popup as PrintWindow does.
    Click(BarItemOf(frame, 0));
    ASSERT_TRUE(PumpUntil([&] { return Shown(PopupOf(file)); }));
    MoveTo(BarItemOf(frame, 1));
    const RECT editItem = SdLookPaintersInstalled()->menuBarItemRect(frame, 1);
    EXPECT_TRUE(PumpUntil([&] {
        return SdMenuBarHighlight(frame) == 1 && Shown(PopupOf(edit)) && ShownPart(frame, editItem);
    }));
    // A click on the frame below ends the menus and is not the frame's.
    heard().clicks.clear();
    Click(POINT{400, 350});
    EXPECT_TRUE(PumpUntil([&] { return SdMenuBarHighlight(frame) == -1 && !PopupOf(edit); }));
    EXPECT_TRUE(heard().clicks.empty());
    // And then the frame has its clicks again, once the display has let the pointer go (a
    // click sent at once can still meet the menus' grab).
    ASSERT_TRUE(PumpUntil([&] { return PointerFree(); }));
    Click(POINT{400, 350});
    EXPECT_TRUE(PumpUntil([&] { return heard().clicks.size() == 2; }));
    EXPECT_EQ(heard().commands, std::vector<WORD>{102});
}

// A command chosen from the menu bar runs once the menus have left the screen, though it may
// take long and pumps nothing: the frame shows as PrintWindow draws it (no popup over it, no
// item highlighted), the menus' grab has let the pointer go, and a cursor the command sets
// shows at once.
TEST_F(XcbMenuTest, ACommandRunsOnceTheMenusHaveLeftTheScreen) {
    if (!xcbtest::HasXFixes(probe_)) GTEST_SKIP() << "the server has no XFixes";
    auto shownCursor = [&] { return xcbtest::ShownCursor(probe_); };
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_STRING, 102, "&Save");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND frame = Owner(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(frame, bar);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_TRUE(PumpUntil([&] { return Shown(frame); }));
    MoveTo(POINT{300, 300});
    bool shown = false, pointerFree = false;
    std::vector<uint32_t> wait, back;
    heard().onCommand = [&] {
        shown = Shown(frame);
        pointerFree = PointerFree();
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        wait = shownCursor();
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        back = shownCursor();
    };
    Click(BarItemOf(frame, 0));
    ASSERT_TRUE(PumpUntil([&] { return Shown(PopupOf(file)); }));
    // The item lies over the frame's client area. The command comes as the program's loop
    // (CWinThread::Run) takes messages, by GetMessage, within a bound.
    Click(ItemOf(file, 1));
    const UINT_PTR bound = SetTimer(nullptr, 0, 20000, nullptr);
    MSG msg{};
    while (heard().commands.empty() && GetMessageA(&msg, nullptr, 0, 0) > 0 &&
           !(msg.message == WM_TIMER && msg.wParam == bound)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    KillTimer(nullptr, bound);
    heard().onCommand = nullptr;
    EXPECT_EQ(heard().commands, std::vector<WORD>{102});
    EXPECT_TRUE(shown) << "the menus were still on the screen";
    EXPECT_TRUE(pointerFree) << "the menus' grab held the pointer";
    EXPECT_NE(wait, back) << "the wait cursor did not show";
    // What the command saw last is the arrow as the loop shows it.
    EXPECT_TRUE(PumpUntil([&] { return shownCursor() == back; }));
}

} // namespace xcb_menu_test
