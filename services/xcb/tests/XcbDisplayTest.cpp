// The display backend under an Xvfb server of the test program's own: what the screen shows
// against PrintWindow, input by XTEST into the router, the loop's waits and the window
// manager's requests.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "XcbTestSupport.h"
#include "testing/BoundedProgram.h"
#include "testing/PlatformTest.h"
#include "testing/XvfbServer.h"
#include "win32/DisplayBackend.h"
#include "win32/GdiTesting.h"
#include "win32/Screen.h"
#include "win32/clipboard.h"
#include "win32/icon.h"
#include "win32/kernel.h"
#include "win32/nls.h"
#include "win32/userdraw.h"
#include "win32/resource.h"
#include "win32/wingdi.h"

namespace {

XvfbServer& server() {
    return XvfbServer::Shared();
}

LPARAM& lastPress() {
    static LPARAM at;
    return at;
}

std::vector<UINT>& seen() {
    static std::vector<UINT> messages;
    return messages;
}

// Key messages as text: "KD:41 C:61 KU:41" (SKD/SKU/SC for the system forms).
std::string& keyLog() {
    static std::string log;
    return log;
}

std::vector<LPARAM>& keyFlags() {
    static std::vector<LPARAM> flags;
    return flags;
}

// WM_ACTIVATE and WM_ACTIVATEAPP as they came: window, message, LOWORD(wParam).
struct Activation {
    HWND hwnd;
    UINT message;
    WORD state;
    bool operator==(const Activation&) const = default;
};
std::vector<Activation>& activations() {
    static std::vector<Activation> log;
    return log;
}

// WM_MOUSEWHEEL's parameters as they came.
std::vector<std::pair<WPARAM, LPARAM>>& wheels() {
    static std::vector<std::pair<WPARAM, LPARAM>> log;
    return log;
}

// WM_SIZE's kinds as they came.
std::vector<WPARAM>& sizeKinds() {
    static std::vector<WPARAM> kinds;
    return kinds;
}

// The largest size the probe's windows answer WM_GETMINMAXINFO with ({0, 0}: no answer).
POINT& largest() {
    static POINT size;
    return size;
}

// WM_MOUSEHWHEEL's, as they came.
std::vector<std::pair<WPARAM, LPARAM>>& tilts() {
    static std::vector<std::pair<WPARAM, LPARAM>> log;
    return log;
}

LRESULT CALLBACK recordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) sizeKinds().push_back(wParam);
    if (message == WM_MOUSEWHEEL) wheels().emplace_back(wParam, lParam);
    if (message == WM_MOUSEHWHEEL) tilts().emplace_back(wParam, lParam);
    if (message == WM_GETMINMAXINFO && largest().x > 0) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize = largest();
        return 0;
    }
    if (message == WM_ACTIVATE || message == WM_ACTIVATEAPP)
        activations().push_back(Activation{hwnd, message, LOWORD(wParam)});
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
        message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_CLOSE ||
        message == WM_MOUSEWHEEL || message == WM_USER)
        seen().push_back(message);
    const char* key = message == WM_KEYDOWN      ? "KD"
                      : message == WM_KEYUP      ? "KU"
                      : message == WM_SYSKEYDOWN ? "SKD"
                      : message == WM_SYSKEYUP   ? "SKU"
                      : message == WM_CHAR       ? "C"
                      : message == WM_SYSCHAR    ? "SC"
                                                 : nullptr;
    if (key) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%s:%02X", keyLog().empty() ? "" : " ", key,
                      unsigned(wParam));
        keyLog() += text;
        keyFlags().push_back(lParam);
    }
    if (message == WM_LBUTTONDOWN) lastPress() = lParam;
    if (message == WM_CLOSE) return 0; // kept open: the test looks
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// X key codes of a PC keyboard (evdev).
constexpr uint8_t kNumLock = 77, kShift = 50, kControl = 37, kAlt = 64, kAltGr = 108, kE = 26,
                  kF = 41, kG = 42, kZ = 52, kKeypad7 = 79, kAcute = 21, kSleep = 150, kA = 38,
                  kOne = 10, kDelete = 119, kKeypadDelete = 91, kBackSpace = 22, kHome = 110;

class XcbDisplayTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!server().WhyNot().empty()) GTEST_SKIP() << server().WhyNot();
        seen().clear();
        activations().clear();
        keyLog().clear();
        keyFlags().clear();
        sizeKinds().clear();
        wheels().clear();
        largest() = POINT{0, 0};
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = recordProc;
        wc.lpszClassName = "XcbProbe";
        wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 255));
        RegisterClassA(&wc);
        char reason[256] = {};
        ASSERT_TRUE(SdConnectDisplay(server().Name().c_str(), reason, sizeof reason)) << reason;
        probe_ = xcb_connect(server().Name().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(probe_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data->root;
    }
    void TearDown() override {
        if (probe_) ReleaseHeldButtons();
        SdDisconnectDisplay();
        if (probe_) xcb_disconnect(probe_);
        PlatformTest::TearDown();
        UnregisterClassA("XcbProbe", nullptr);
    }

    // Every button the server still holds down goes up before the next test: the server
    // reports no press of a button it holds down already (a wheel turn faked last may not be
    // through when the test ends).
    void ReleaseHeldButtons() {
        xcb_query_pointer_reply_t* at =
            xcb_query_pointer_reply(probe_, xcb_query_pointer(probe_, root_), nullptr);
        const uint16_t held = at ? at->mask : 0;
        free(at);
        for (uint8_t button = 1; button <= 5; ++button)
            if (held & (XCB_BUTTON_MASK_1 << (button - 1))) Fake(XCB_BUTTON_RELEASE, button);
        free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    }

    template <class Done>
    bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        return xcbtest::PumpUntil(done, limit);
    }

    HWND Probe(RECT r, DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND w = CreateWindowExA(0, "XcbProbe", "Probe", style, int(r.left), int(r.top),
                                 int(r.right - r.left), int(r.bottom - r.top), nullptr, nullptr,
                                 nullptr, nullptr);
        UpdateWindow(w);
        return w;
    }

    // The screen's pixels of the rectangle, 0xRRGGBB.
    std::vector<uint32_t> Screen(RECT r) { return xcbtest::ReadScreen(probe_, root_, r); }

    std::vector<uint32_t> Printed(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SdComposeWindow(hwnd, dc);
        std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                     static_cast<uint32_t*>(bits) + w * h);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    }

    // The screen shows the window where it is: its place is read at every try, as the window
    // manager may still move it (a window restored from an icon).
    bool ScreenShows(HWND hwnd) {
        return PumpUntil([&] {
            RECT r{};
            GetWindowRect(hwnd, &r);
            return Screen(r) == Printed(hwnd);
        });
    }

    void Fake(uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(probe_, type, detail, XCB_CURRENT_TIME, root_, int16_t(x), int16_t(y),
                            0);
        xcb_flush(probe_);
    }

    void Click(int x, int y) {
        Fake(XCB_MOTION_NOTIFY, 0, x, y);
        Fake(XCB_BUTTON_PRESS, 1);
        Fake(XCB_BUTTON_RELEASE, 1);
    }

    // The server's keyboard layout set by setxkbmap ("us", "de"); false when that fails.
    bool SetLayout(const std::string& layout) {
        return BoundedProgram::Run("setxkbmap -display " + server().Name() + " " + layout) == 0;
    }
    // The backend follows a new layout through an event: the key Z (Y on a German keyboard)
    // is typed until it gives the layout's character. Leaves the key log empty.
    bool TypesIn(const std::string& layout) {
        const std::string z = layout == "de" ? "KD:59 C:79 KU:59" : "KD:5A C:7A KU:5A";
        for (int attempt = 0; attempt < 50; ++attempt) {
            keyLog().clear();
            Fake(XCB_KEY_PRESS, kZ);
            Fake(XCB_KEY_RELEASE, kZ);
            if (!PumpUntil([] { return keyLog().find("KU:") != std::string::npos; })) break;
            if (keyLog() == z) break;
        }
        const bool typed = keyLog() == z;
        keyLog().clear();
        keyFlags().clear();
        return typed;
    }

    size_t Count(UINT message) const {
        return size_t(std::count(seen().begin(), seen().end(), message));
    }

    // While a message box's loop runs: once the box is on the screen, the user clicks the
    // button `boxClick` (0: presses Return). The owner must be disabled meanwhile.
    static void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR id, DWORD) {
        XcbDisplayTest* t = answering;
        HWND box = nullptr;
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h && !box;
             h = GetWindow(h, GW_HWNDNEXT)) {
            char name[16] = {};
            GetClassNameA(h, name, sizeof name);
            if (IsWindowVisible(h) && std::strcmp(name, "#32770") == 0) box = h;
        }
        if (!t || !box) return;
        // Never a hang: a box not answered within 6000 looks (a minute, a loaded machine's
        // pace) ends, and the answer is wrong.
        if (++t->boxTicks > 6000) {
            KillTimer(nullptr, id);
            EndDialog(box, -1);
            return;
        }
        RECT r{};
        GetWindowRect(box, &r);
        if (t->boxActed || t->Screen(r) != t->Printed(box)) return;
        t->boxActed = true;
        t->boxOwnerEnabled = IsWindowEnabled(t->boxOwner) != FALSE;
        // The text's static: its text, and what its lines need of its room.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[16] = {};
            GetClassNameA(c, name, sizeof name);
            if (strcasecmp(name, "Static") != 0 || (GetWindowLongA(c, GWL_STYLE) & 0x1F) == 3)
                continue;
            char text[2048] = {};
            GetWindowTextA(c, text, sizeof text);
            t->boxText = text;
            RECT room{};
            GetClientRect(c, &room);
            HDC dc = GetDC(c);
            HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(c, WM_GETFONT, 0, 0)));
            RECT need = room;
            DrawTextA(dc, text, -1, &need,
                      DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            t->boxTextNeed = need;
            t->boxTextRoom = room;
        }
        // The icon beside the text, as the screen shows it: its blue pixels.
        t->boxIconBlue = -1;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[16] = {};
            GetClassNameA(c, name, sizeof name);
            if (strcasecmp(name, "Static") != 0 || (GetWindowLongA(c, GWL_STYLE) & 0x1F) != 3)
                continue;
            RECT ir{};
            GetWindowRect(c, &ir);
            t->boxIconBlue = 0;
            for (uint32_t p : t->Screen(ir))
                t->boxIconBlue += p == 0x0000FFu;
        }
        if (t->boxClick != 0) {
            GetWindowRect(GetDlgItem(box, t->boxClick), &r);
            t->Click(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
        } else {
            // Keys go to the X window with the input focus, as a window manager gives it.
            auto* at = xcb_translate_coordinates_reply(
                t->probe_,
                xcb_translate_coordinates(t->probe_, t->root_, t->root_,
                                          int16_t((r.left + r.right) / 2),
                                          int16_t((r.top + r.bottom) / 2)),
                nullptr);
            if (at)
                xcb_set_input_focus(t->probe_, XCB_INPUT_FOCUS_PARENT, at->child, XCB_CURRENT_TIME);
            free(at);
            t->Fake(XCB_KEY_PRESS, 36); // Return
            t->Fake(XCB_KEY_RELEASE, 36);
        }
    }
    static inline XcbDisplayTest* answering = nullptr;
    HWND boxOwner = nullptr;
    int boxClick = 0;
    int boxTicks = 0;
    bool boxActed = false;
    bool boxOwnerEnabled = true;
    int boxIconBlue = -1; // -1: the box had no icon
    std::string boxText;  // its text's static's text
    RECT boxTextNeed{}, boxTextRoom{};

    xcb_connection_t* probe_ = nullptr;
    xcb_window_t root_ = 0;
};

void Paint(HWND hwnd, RECT r, COLORREF c) {
    HDC dc = GetDC(hwnd);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(hwnd, dc);
}

TEST_F(XcbDisplayTest, ScreenShowsWhatPrintWindowComposesAlsoAfterChangesAndMoves) {
    HWND w = Probe(RECT{40, 30, 240, 150});
    HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 40, w, nullptr,
                                 nullptr, nullptr);
    Paint(child, RECT{0, 0, 50, 40}, RGB(200, 0, 0));
    EXPECT_TRUE(ScreenShows(w));
    Paint(w, RECT{100, 60, 180, 100}, RGB(0, 160, 0));
    EXPECT_TRUE(ScreenShows(w)) << "a change after the first picture";
    SetWindowPos(w, nullptr, 300, 200, 260, 90, SWP_NOZORDER);
    Paint(w, RECT{0, 0, 260, 90}, RGB(250, 250, 0));
    EXPECT_TRUE(ScreenShows(w)) << "moved and resized";
    // A second window over the first, then gone: the first shows whole again.
    HWND cover = Probe(RECT{320, 210, 420, 260});
    Paint(cover, RECT{0, 0, 100, 50}, RGB(0, 0, 0));
    EXPECT_TRUE(ScreenShows(cover));
    DestroyWindow(cover);
    EXPECT_TRUE(ScreenShows(w)) << "uncovered";
}

TEST_F(XcbDisplayTest, ASmallChangeIsComposedAndPutAloneAndTheScreenStillShowsTheWindow) {
    HWND w = Probe(RECT{0, 0, 800, 600});
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, "Static", "", WS_CHILD | WS_VISIBLE, 300, 200,
                                 200, 100, w, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ScreenShows(w));
    SdGdiResetComposeCounts();
    // 10×10 pixels at (20, 20) of the window and at (5, 5) of the child's client area: a
    // tile of 8 pixels either side at most, no more.
    Paint(w, RECT{20, 20, 30, 30}, RGB(255, 0, 0));
    Paint(child, RECT{5, 5, 15, 15}, RGB(0, 0, 0));
    EXPECT_TRUE(ScreenShows(w));
    EXPECT_LE(SdGdiComposeCounts().pixels, 2 * 16 * 16);
    EXPECT_GE(SdGdiComposeCounts().pixels, 2 * 10 * 10);
    // Shown again unchanged: nothing composed.
    SdGdiResetComposeCounts();
    Paint(w, RECT{20, 20, 30, 30}, RGB(255, 0, 0));
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(SdGdiComposeCounts().pixels, 0);
}

TEST_F(XcbDisplayTest, UncoveringPutsTheKeptPictureAgainWithoutPainting) {
    HWND w = Probe(RECT{200, 200, 400, 300});
    Paint(w, RECT{10, 10, 190, 90}, RGB(90, 30, 200));
    ASSERT_TRUE(ScreenShows(w));
    // Another program's window over ours, then gone: only Expose can bring the pixels back.
    const xcb_window_t other = xcb_generate_id(probe_);
    const uint32_t values[] = {0x00FF00, 1};
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, other, root_, 150, 150, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(probe_, other);
    xcb_flush(probe_);
    ASSERT_TRUE(PumpUntil([&] { return Screen(RECT{200, 200, 201, 201})[0] == 0x00FF00; }));
    xcb_destroy_window(probe_, other);
    xcb_flush(probe_);
    EXPECT_TRUE(ScreenShows(w));
}

TEST_F(XcbDisplayTest, ALargeWindowShowsThroughSharedMemoryAndInStripsUnderTheRequestLimit) {
    HWND w = Probe(RECT{0, 0, 1900, 1000});
    for (int y = 0; y < 1000; y += 10)
        Paint(w, RECT{0, y, 1900, y + 5}, RGB(y % 256, 0, 255 - y % 256));
    EXPECT_TRUE(ScreenShows(w)) << "shared memory";
    SdDisconnectDisplay();
    setenv("SDXCB_NO_SHM", "1", 1);
    char reason[256] = {};
    ASSERT_TRUE(SdConnectDisplay(server().Name().c_str(), reason, sizeof reason)) << reason;
    unsetenv("SDXCB_NO_SHM");
    EXPECT_TRUE(ScreenShows(w)) << "put_image strips";
}

TEST_F(XcbDisplayTest, ClicksReachTheWindowUnderThePointerAndPairsBecomeDoubleClicks) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    // The second at once, 1 px off: the second press of a double click, by the display's times
    // of the two however late the loop reads them.
    Click(150, 150);
    Click(151, 150);
    ASSERT_TRUE(PumpUntil([&] { return Count(WM_LBUTTONUP) == 2; }));
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(Count(WM_LBUTTONDBLCLK), 1u);
    Click(190, 150); // far from the last press: a single click again
    ASSERT_TRUE(PumpUntil([&] { return Count(WM_LBUTTONUP) == 3; }));
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 2u);
    SetFocus(w);
    Fake(XCB_BUTTON_PRESS, 5);
    Fake(XCB_BUTTON_RELEASE, 5);
    EXPECT_TRUE(PumpUntil([&] { return Count(WM_MOUSEWHEEL) == 1; }));
}

TEST_F(XcbDisplayTest, TheCaptureGetsPressesOutsideItsWindow) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    Click(700, 500); // nobody's
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0u);
    SetCapture(w);
    SdDisplayPump(0); // grabs the pointer
    Click(700, 500);
    ASSERT_TRUE(PumpUntil([&] { return Count(WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(lastPress(), MAKELPARAM(600, 400)); // client coordinates, outside the client area
    ReleaseCapture();
}

struct KeyCase {
    const char* layout;
    std::vector<int> keys; // key code pressed; negative: released
    const char* messages;
};

// Another client (a window manager showing its menu) holds the keyboard for a while.
struct KeyboardGrab {
    KeyboardGrab(xcb_connection_t* c, xcb_window_t root) : c(c) {
        free(xcb_grab_keyboard_reply(c,
                                     xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                     nullptr));
    }
    ~KeyboardGrab() {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    xcb_connection_t* c;
};

constexpr uint8_t kEscape = 9, kO = 32;

TEST_F(XcbDisplayTest, KeysReleasedUnderAnotherClientsGrabAreReleasedHere) {
    if (!SetLayout("us")) GTEST_SKIP() << "setxkbmap failed";
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    SetFocus(w);
    Fake(XCB_MOTION_NOTIFY, 0, 150, 150);
    ASSERT_TRUE(TypesIn("us"));
    Fake(XCB_KEY_PRESS, kAlt);
    ASSERT_TRUE(PumpUntil([] { return keyLog() == "SKD:12"; })) << keyLog();
    {
        // Alt+Space opened the window manager's menu: Alt goes up there, Escape closes it.
        KeyboardGrab grab(probe_, root_);
        Fake(XCB_KEY_RELEASE, kAlt);
        Fake(XCB_KEY_PRESS, kEscape);
        Fake(XCB_KEY_RELEASE, kEscape);
        free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    }
    Fake(XCB_KEY_PRESS, kControl);
    Fake(XCB_KEY_PRESS, kO);
    Fake(XCB_KEY_RELEASE, kO);
    Fake(XCB_KEY_RELEASE, kControl);
    PumpUntil([] { return keyLog().find("KU:11") != std::string::npos; });
    // Alt's release is a plain one: it does not start the menu bar.
    EXPECT_EQ(keyLog(), "SKD:12 KU:12 KD:11 KD:4F C:0F KU:4F KU:11");
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
}

// When the display's focus comes back, the keys held are the server's, whatever happened
// meanwhile and whether or not a window of ours had the focus as it came: Alt let go in
// another client's window, or with its release still queued for a window of ours that went
// (a dialog closed by the window manager's Alt+F4), is up, and Ctrl+N is Ctrl+N; Alt still
// held stays held.
TEST_F(XcbDisplayTest, AfterAFocusChangeTheKeysHeldAreTheServers) {
    if (!SetLayout("us")) GTEST_SKIP() << "setxkbmap failed";
    constexpr uint8_t kN = 57;
    auto sync = [&] {
        free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    };
    auto focusTo = [&](xcb_window_t id) {
        xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
        sync();
    };
    auto serverFocus = [&] {
        auto* r = xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr);
        const xcb_window_t id = r ? r->focus : 0;
        free(r);
        return id;
    };
    auto serverHolds = [&](uint8_t code) {
        auto* r = xcb_query_keymap_reply(probe_, xcb_query_keymap(probe_), nullptr);
        const bool held = r && (r->keys[code / 8] & (1u << (code % 8)));
        free(r);
        return held;
    };
    // Without a window manager (as here) a shown window takes the X focus itself.
    HWND a = Probe(RECT{0, 0, 200, 100});
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    auto* at = xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr);
    const xcb_window_t xa = at ? at->focus : 0;
    free(at);
    // Another client's window.
    const xcb_window_t other = xcb_generate_id(probe_);
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, other, root_, 600, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(probe_, other);
    sync();
    // However the test ends, Alt is up for the tests after it and the other window goes.
    struct Finally {
        std::function<void()> run;
        ~Finally() { run(); }
    } cleanUp{[&] {
        if (serverHolds(kAlt)) Fake(XCB_KEY_RELEASE, kAlt);
        xcb_destroy_window(probe_, other);
        sync();
    }};

    // Alt goes down here and up in the other client's window.
    keyLog().clear();
    Fake(XCB_KEY_PRESS, kAlt);
    ASSERT_TRUE(PumpUntil([] { return keyLog() == "SKD:12"; })) << keyLog();
    focusTo(other);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
    Fake(XCB_KEY_RELEASE, kAlt);
    sync();
    focusTo(xa);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "let go in another client's window";
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    keyLog().clear();
    for (int k : {int(kControl), int(kN), -int(kN), -int(kControl)})
        Fake(k > 0 ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(std::abs(k)));
    PumpUntil([] { return keyLog().find("KU:11") != std::string::npos; });
    EXPECT_EQ(keyLog(), "KD:11 KD:4E C:0E KU:4E KU:11");

    // Alt goes down in an owned window and up while it is still there; the window goes before
    // its queue is read, and the focus comes back to its owner.
    HWND b = CreateWindowExA(0, "XcbProbe", "Owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 0,
                             200, 100, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == b; }));
    keyLog().clear();
    Fake(XCB_KEY_PRESS, kAlt);
    ASSERT_TRUE(PumpUntil([] { return keyLog() == "SKD:12"; })) << keyLog();
    Fake(XCB_KEY_RELEASE, kAlt);
    // The display only: the release reaches the queue and waits there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetAsyncKeyState(VK_MENU) < 0 && std::chrono::steady_clock::now() < end)
        SdDisplayPump(20);
    ASSERT_GE(GetAsyncKeyState(VK_MENU), 0);
    ASSERT_LT(GetKeyState(VK_MENU), 0);
    DestroyWindow(b);
    // The program gives the display's focus back to its owner as well: the focus is moved
    // away below once the server has it, or the program's request would take it back.
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a && serverFocus() == xa; }));
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "released for a window that went";

    // Alt still held when the focus comes back: held, and its release comes here.
    Fake(XCB_KEY_PRESS, kAlt);
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_MENU) < 0; }));
    focusTo(other);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
    focusTo(xa);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    EXPECT_TRUE(serverHolds(kAlt));
    EXPECT_LT(GetKeyState(VK_MENU), 0) << "still held";
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    keyLog().clear();
    Fake(XCB_KEY_RELEASE, kAlt);
    EXPECT_TRUE(PumpUntil([] { return keyLog() == "SKU:12"; })) << keyLog();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// A chord sent at once (Alt and F down, then Alt and F up, as xdotool, keyboard macros and
// remote desktops send it) around a change of the display's focus, such as the keyboard grab
// the menus take as Alt+F opens one: the releases the server had taken when the focus came
// back are read after it. Each key comes up once, in its place, and Alt's release after the
// combination stays a plain one (a second release of Alt would end the menu just opened).
TEST_F(XcbDisplayTest, AChordSentAtOnceAroundAFocusChangeKeepsEveryKeyInItsPlace) {
    if (!SetLayout("us")) GTEST_SKIP() << "setxkbmap failed";
    auto sync = [&] {
        free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    };
    HWND a = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    ASSERT_TRUE(ScreenShows(a));
    auto* at = xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr);
    const xcb_window_t xa = at ? at->focus : 0;
    free(at);
    Fake(XCB_MOTION_NOTIFY, 0, 150, 150);
    ASSERT_TRUE(TypesIn("us"));
    const xcb_window_t other = xcb_generate_id(probe_);
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, other, root_, 600, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(probe_, other);
    sync();

    const struct {
        const char* focusChange;
        std::function<void()> run;
    } cases[] = {
        {"a keyboard grab taken and let go", [&] { KeyboardGrab grab(probe_, root_); }},
        {"the focus in another client's window and back",
         [&] {
             xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
             xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_POINTER_ROOT, xa, XCB_CURRENT_TIME);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focusChange);
        keyLog().clear();
        // All of it taken by the server before the program reads any of it.
        Fake(XCB_KEY_PRESS, kAlt);
        Fake(XCB_KEY_PRESS, kF);
        c.run();
        Fake(XCB_KEY_RELEASE, kAlt);
        Fake(XCB_KEY_RELEASE, kF);
        sync();
        EXPECT_TRUE(PumpUntil([] { return keyLog().find("KU:46") != std::string::npos; }));
        PumpUntil([] { return false; }, std::chrono::milliseconds(200)); // and nothing more
        EXPECT_EQ(keyLog(), "SKD:12 SKD:46 SC:66 KU:12 KU:46");
        EXPECT_GE(GetKeyState(VK_MENU), 0);
        EXPECT_GE(GetKeyState('F'), 0);
    }
    xcb_destroy_window(probe_, other);
    sync();
}

TEST_F(XcbDisplayTest, TheWheelCarriesTheKeysAsTheyAreAndThePointersPlace) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    SetFocus(w);
    Fake(XCB_MOTION_NOTIFY, 0, 160, 170);
    // Buttons 4 and 5 turn the wheel, 6 and 7 tilt it left and right.
    struct Case {
        std::vector<uint8_t> held;
        uint8_t button;
        WPARAM flags;
        short delta;
    } cases[] = {
        {{}, 5, 0, -120},
        {{}, 4, 0, 120},
        {{kShift}, 5, MK_SHIFT, -120},
        {{kControl}, 4, MK_CONTROL, 120},
        {{}, 6, 0, -120},
        {{}, 7, 0, 120},
    };
    for (const Case& c : cases) {
        wheels().clear();
        tilts().clear();
        for (uint8_t k : c.held)
            Fake(XCB_KEY_PRESS, k);
        Fake(XCB_BUTTON_PRESS, c.button);
        Fake(XCB_BUTTON_RELEASE, c.button);
        for (uint8_t k : c.held)
            Fake(XCB_KEY_RELEASE, k);
        auto& log = c.button >= 6 ? tilts() : wheels();
        ASSERT_TRUE(PumpUntil([&] { return log.size() == 1; })) << (&c - cases);
        EXPECT_EQ(wheels().size() + tilts().size(), 1u) << (&c - cases);
        EXPECT_EQ(LOWORD(log[0].first), c.flags) << (&c - cases);
        EXPECT_EQ(short(HIWORD(log[0].first)), c.delta) << (&c - cases);
        EXPECT_EQ(log[0].second, MAKELPARAM(160, 170)) << "the screen point";
    }
    // Ctrl let go while another client held the keyboard: the wheel does not zoom.
    wheels().clear();
    Fake(XCB_KEY_PRESS, kControl);
    PumpUntil([] { return GetAsyncKeyState(VK_CONTROL) < 0; });
    {
        KeyboardGrab grab(probe_, root_);
        Fake(XCB_KEY_RELEASE, kControl);
        free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    }
    Fake(XCB_BUTTON_PRESS, 5);
    Fake(XCB_BUTTON_RELEASE, 5);
    ASSERT_TRUE(PumpUntil([] { return wheels().size() == 1; }));
    EXPECT_EQ(LOWORD(wheels()[0].first), 0u);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(XcbDisplayTest, KeysBecomeVirtualKeysAndCharactersOfTheLayout) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    SetFocus(w);
    Fake(XCB_MOTION_NOTIFY, 0, 150, 150); // the server's focus follows the pointer
    const KeyCase cases[] = {
        {"us", {kA, -kA}, "KD:41 C:61 KU:41"},
        {"us", {kShift, kA, -kA, -kShift}, "KD:10 KD:41 C:41 KU:41 KU:10"},
        {"us", {kControl, kZ, -kZ, -kControl}, "KD:11 KD:5A C:1A KU:5A KU:11"},
        {"us", {kAlt, kF, -kF, -kAlt}, "SKD:12 SKD:46 SC:66 SKU:46 KU:12"},
        {"us", {kKeypad7, -kKeypad7}, "KD:24 KU:24"},
        {"us",
         {kNumLock, -kNumLock, kKeypad7, -kKeypad7, kNumLock, -kNumLock},
         "KD:90 KU:90 KD:67 C:37 KU:67 KD:90 KU:90"},
        {"us", {kSleep, -kSleep}, ""},
        // Delete and the editing keys make no character; Backspace and Esc make theirs.
        {"us", {kDelete, -kDelete}, "KD:2E KU:2E"},
        {"us", {kKeypadDelete, -kKeypadDelete}, "KD:2E KU:2E"},
        {"us", {kControl, kDelete, -kDelete, -kControl}, "KD:11 KD:2E KU:2E KU:11"},
        {"us", {kHome, -kHome}, "KD:24 KU:24"},
        {"us", {kBackSpace, -kBackSpace}, "KD:08 C:08 KU:08"},
        {"us", {kEscape, -kEscape}, "KD:1B C:1B KU:1B"},
        {"de", {kZ, -kZ}, "KD:59 C:79 KU:59"},
        {"de", {kAltGr, kE, -kE, -kAltGr}, "KD:12 KD:45 C:80 KU:45 KU:12"},
        {"de", {kAcute, -kAcute, kE, -kE}, "KD:BB KU:BB KD:45 C:E9 KU:45"},
        {"de", {kAltGr, kG, -kG, -kAltGr}, "KD:12 KD:47 C:3F KU:47 KU:12"},
    };
    for (const KeyCase& c : cases) {
        if (!SetLayout(c.layout)) GTEST_SKIP() << "setxkbmap failed: " << c.layout;
        ASSERT_TRUE(TypesIn(c.layout)) << c.layout;
        for (int k : c.keys)
            Fake(k > 0 ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(std::abs(k)));
        // Then the key 1, which no case types: the case's messages are all in once its are.
        Fake(XCB_KEY_PRESS, kOne);
        Fake(XCB_KEY_RELEASE, kOne);
        const std::string one = "KD:31 C:31 KU:31";
        PumpUntil([&] { return keyLog().ends_with(one); });
        std::string log = keyLog();
        if (log.ends_with(one)) log.resize(log.size() - one.size());
        if (!log.empty() && log.back() == ' ') log.pop_back();
        EXPECT_EQ(log, c.messages) << c.layout << " case " << (&c - cases);
    }
}

TEST_F(XcbDisplayTest, AHeldKeyRepeatsAsPressesWithThePreviousStateBit) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    SetFocus(w);
    Fake(XCB_MOTION_NOTIFY, 0, 150, 150);
    // The server repeats a key held past its delay.
    Fake(XCB_KEY_PRESS, kA);
    ASSERT_TRUE(PumpUntil([&] { return keyLog().size() > std::string("KD:41 C:61").size(); }));
    Fake(XCB_KEY_RELEASE, kA);
    ASSERT_TRUE(PumpUntil([&] { return keyLog().find("KU") != std::string::npos; }));
    const std::string log = keyLog();
    EXPECT_EQ(log.rfind("KD:41 C:61 KD:41 C:61", 0), 0u) << log;
    EXPECT_EQ(log.find("KU"), log.size() - 5) << "one release, at the end: " << log;
    ASSERT_GE(keyFlags().size(), 5u);
    EXPECT_EQ(keyFlags()[0], LPARAM(0x001E0001)); // scan code 0x1E, first press
    EXPECT_EQ(keyFlags()[2], LPARAM(0x401E0001)); // previous state: down
    EXPECT_EQ(keyFlags().back(), LPARAM(0xC01E0001u));
}

TEST_F(XcbDisplayTest, CloseFromTheWindowManagerBecomesWmClose) {
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(w));
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(at && at->child);
    auto atom = [&](const char* name) {
        auto* r = xcb_intern_atom_reply(
            probe_, xcb_intern_atom(probe_, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = r->atom;
        free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = at->child;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    xcb_send_event(probe_, 0, at->child, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(probe_);
    free(at);
    EXPECT_TRUE(PumpUntil([&] { return Count(WM_CLOSE) == 1; }));
}

// The X window showing the model's window at a screen point, and its properties.
struct Shown {
    xcb_window_t id = 0;
    bool overrideRedirect = false;
    std::vector<uint32_t> type, state, transientFor;
    std::string title;
};

TEST_F(XcbDisplayTest, WindowsTellTheWindowManagerWhatKindTheyAre) {
    auto atom = [&](const char* name) {
        auto* r = xcb_intern_atom_reply(
            probe_, xcb_intern_atom(probe_, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = r->atom;
        free(r);
        return a;
    };
    auto shownAt = [&](int x, int y) {
        Shown s;
        auto* at = xcb_translate_coordinates_reply(
            probe_, xcb_translate_coordinates(probe_, root_, root_, int16_t(x), int16_t(y)),
            nullptr);
        if (!at) return s;
        s.id = at->child;
        free(at);
        auto* attributes = xcb_get_window_attributes_reply(
            probe_, xcb_get_window_attributes(probe_, s.id), nullptr);
        if (attributes) s.overrideRedirect = attributes->override_redirect;
        free(attributes);
        auto property = [&](xcb_atom_t name) {
            std::vector<uint32_t> values;
            auto* r = xcb_get_property_reply(
                probe_, xcb_get_property(probe_, 0, s.id, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                nullptr);
            if (r && r->format == 32) {
                auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                values.assign(v, v + xcb_get_property_value_length(r) / 4);
            } else if (r && r->format == 8) {
                s.title.assign(static_cast<const char*>(xcb_get_property_value(r)),
                               size_t(xcb_get_property_value_length(r)));
            }
            free(r);
            return values;
        };
        s.type = property(atom("_NET_WM_WINDOW_TYPE"));
        s.state = property(atom("_NET_WM_STATE"));
        s.transientFor = property(XCB_ATOM_WM_TRANSIENT_FOR);
        property(atom("_NET_WM_NAME"));
        return s;
    };
    HWND main = CreateWindowExA(0, "XcbProbe", "Gr\xFC\xDF", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND tool =
        CreateWindowExA(WS_EX_TOOLWINDOW, "XcbProbe", "Tools", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                        500, 0, 100, 100, main, nullptr, nullptr, nullptr);
    HWND modal =
        CreateWindowExA(WS_EX_DLGMODALFRAME, "XcbProbe", "Box", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                        700, 0, 100, 100, main, nullptr, nullptr, nullptr);
    EnableWindow(main, FALSE); // the owner waits for the box
    // A drop-down list of the layer's (its class registered here when the layer has none yet).
    WNDCLASSA listClass{};
    listClass.lpfnWndProc = DefWindowProcA;
    listClass.lpszClassName = "ComboLBox";
    RegisterClassA(&listClass);
    HWND list = CreateWindowExA(0, "ComboLBox", "", WS_POPUP | WS_VISIBLE, 900, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(list);
    SdDisplayPump(0);
    const Shown m = shownAt(10, 10), t = shownAt(510, 10), d = shownAt(710, 10),
                p = shownAt(910, 10);
    EXPECT_EQ(m.type, std::vector<uint32_t>{atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    EXPECT_EQ(m.title, "Gr\xC3\xBC\xC3\x9F"); // UTF-8 of the code page's text
    EXPECT_EQ(t.type, std::vector<uint32_t>{atom("_NET_WM_WINDOW_TYPE_UTILITY")});
    EXPECT_EQ(t.transientFor, std::vector<uint32_t>{m.id});
    EXPECT_EQ(d.type, std::vector<uint32_t>{atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(d.state, std::vector<uint32_t>{atom("_NET_WM_STATE_MODAL")});
    EXPECT_TRUE(p.overrideRedirect);
    EXPECT_FALSE(m.overrideRedirect);
    DestroyWindow(list);
    UnregisterClassA("ComboLBox", nullptr);
    (void)tool;
    (void)modal;

    // A window shown before its owner (a start-up picture over a main window not yet shown)
    // is the owner's once the owner shows, and stays above it.
    HWND later = CreateWindowExA(0, "XcbProbe", "Later", WS_OVERLAPPEDWINDOW, 0, 400, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND early = CreateWindowExA(0, "XcbProbe", "", WS_POPUP | WS_VISIBLE, 100, 500, 100, 50, later,
                                 nullptr, nullptr, nullptr);
    SdDisplayPump(0);
    const Shown before = shownAt(110, 510);
    EXPECT_TRUE(before.transientFor.empty());
    ShowWindow(later, SW_SHOW);
    SdDisplayPump(0);
    const Shown after = shownAt(110, 510);
    EXPECT_EQ(after.id, before.id) << "the owned window stays above its owner";
    EXPECT_EQ(after.transientFor, std::vector<uint32_t>{shownAt(10, 410).id});
    DestroyWindow(early);
    DestroyWindow(later);
}

// The title in UTF-8 for the window manager, and for older clients as X toolkits write it:
// Latin-1 typed STRING where every letter is Latin-1's, else compound text; the icon's name
// the same.
TEST_F(XcbDisplayTest, TheTitleReachesOlderClientsAsLatin1OrCompoundText) {
    auto atom = [&](const char* name) {
        auto* r = xcb_intern_atom_reply(
            probe_, xcb_intern_atom(probe_, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = r->atom;
        free(r);
        return a;
    };
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::string bytes;
        bool operator==(const Property&) const = default;
    };
    auto property = [&](xcb_window_t id, xcb_atom_t name) {
        Property p;
        auto* r = xcb_get_property_reply(
            probe_, xcb_get_property(probe_, 0, id, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (r && r->format == 8) {
            p.type = r->type;
            p.bytes.assign(static_cast<const char*>(xcb_get_property_value(r)),
                           size_t(xcb_get_property_value_length(r)));
        }
        free(r);
        return p;
    };
    HWND w = Probe(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(PumpUntil([&] { return ScreenShows(w); }));
    auto* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 10, 10), nullptr);
    ASSERT_TRUE(at && at->child);
    const xcb_window_t id = at->child;
    free(at);
    const xcb_atom_t utf8 = atom("UTF8_STRING"), compound = atom("COMPOUND_TEXT");
    const struct {
        const char* what;
        std::string text; // the window's text
        std::string utf8;
        Property legacy;
    } cases[] = {
        {"Latin-1 in the code page",
         "Caf\xE9.wtp",
         "Caf\xC3\xA9.wtp",
         {XCB_ATOM_STRING, "Caf\xE9.wtp"}},
        {"a file name in UTF-8 of Latin-1's letters",
         "Caf\xC3\xA9.wtp - signdesk",
         "Caf\xC3\xA9.wtp - signdesk",
         {XCB_ATOM_STRING, "Caf\xE9.wtp - signdesk"}},
        {"a file name in UTF-8 beyond Latin-1",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA.wtp - signdesk",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA.wtp - signdesk",
         {compound,
          "\x1B%G\xC5\x81\x1B%@\x1B-A\xF3\x1B(Bd\x1B%G\xC5\xBA\x1B%@\x1B(B.wtp - signdesk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowTextA(w, c.text.c_str());
        EXPECT_TRUE(PumpUntil([&] { return property(id, XCB_ATOM_WM_NAME) == c.legacy; }))
            << property(id, XCB_ATOM_WM_NAME).bytes;
        EXPECT_EQ(property(id, XCB_ATOM_WM_ICON_NAME), c.legacy);
        for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
            EXPECT_EQ(property(id, atom(name)), (Property{utf8, c.utf8})) << name;
    }
}

TEST_F(XcbDisplayTest, TheUsersMovesAndResizesReachTheModel) {
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(w));
    auto* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(at && at->child);
    const xcb_window_t id = at->child;
    free(at);
    // A resize, as a window manager does it.
    const uint32_t size[] = {320, 140};
    xcb_configure_window(probe_, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(probe_);
    RECT r{};
    ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(w, &r) && r.right - r.left == 320; }));
    EXPECT_EQ(r.bottom - r.top, 140);
    EXPECT_EQ(r.left, 100);
    // A move reported by the window manager (a sent ConfigureNotify in root coordinates).
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = id;
    e.window = id;
    e.x = 400;
    e.y = 250;
    e.width = 320;
    e.height = 140;
    xcb_send_event(probe_, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(probe_);
    ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(w, &r) && r.left == 400; }));
    EXPECT_EQ(r.top, 250);
    // The X window stays where it is (no window manager moved it): read it, not the root.
    auto windowPixels = [&] {
        std::vector<uint32_t> pixels;
        auto* reply = xcb_get_image_reply(
            probe_, xcb_get_image(probe_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, 320, 140, ~0u),
            nullptr);
        if (!reply) return pixels;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
        for (int i = 0; i < 320 * 140; ++i)
            pixels.push_back(data[i] & 0xFFFFFF);
        free(reply);
        return pixels;
    };
    EXPECT_TRUE(PumpUntil([&] { return windowPixels() == Printed(w); }))
        << "the new size painted and shown";
}

TEST_F(XcbDisplayTest, AStormOfInvalidationsAndMovesEndsInTheRightPictureAndQuickPosts) {
    HWND w = Probe(RECT{0, 0, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    for (int i = 0; i < 10000; ++i) {
        RECT r{i % 300, i % 200, i % 300 + 5, i % 200 + 5};
        InvalidateRect(w, &r, TRUE);
    }
    for (int i = 0; i < 1000; ++i)
        SetWindowPos(w, nullptr, i % 500, i % 300, 300, 200, SWP_NOZORDER);
    Paint(w, RECT{50, 50, 100, 100}, RGB(255, 0, 255));
    SdGdiResetComposeCounts();
    PostMessageA(w, WM_USER, 0, 0);
    // The post is handled in the first round of the loop, whatever the storm left to show.
    int rounds = 0;
    ASSERT_TRUE(PumpUntil([&] { return ++rounds, Count(WM_USER) == 1; }));
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(ScreenShows(w));
    // The storm came to one picture of the window where it ended.
    EXPECT_LE(SdGdiComposeCounts().frames, 2);
}

// Pointer moves faster than frames while the loop is busy: each move invalidates ten
// rectangles, and the window is shown at most once a frame, in the end as it stands.
TEST_F(XcbDisplayTest, AStormOfMovesFromTheDisplayIsShownOnceAFrameAtMost) {
    static int moves = 0;
    static bool userSeen = false;
    moves = 0;
    userSeen = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER) userSeen = true;
        if (message == WM_MOUSEMOVE) {
            ++moves;
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            for (int i = 0; i < 10; ++i) {
                RECT r{x + i, y, x + i + 2, y + 2};
                InvalidateRect(hwnd, &r, FALSE);
            }
            // Work at each move, as a view drawing its cross-hair: the loop stays busy.
            Paint(hwnd, RECT{0, 0, 400, 300}, RGB(0, moves % 256, 0));
        }
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH b = CreateSolidBrush(RGB(moves % 256, 0, 0));
            FillRect(dc, &ps.rcPaint, b);
            DeleteObject(b);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = "XcbStorm";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "XcbStorm", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(ScreenShows(w));
    for (int i = 0; i < 1000; ++i)
        xcb_test_fake_input(probe_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            int16_t(10 + i % 380), int16_t(10 + (i * 7) % 280), 0);
    xcb_flush(probe_);
    free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    SdGdiResetComposeCounts();
    const auto start = std::chrono::steady_clock::now();
    MSG msg;
    // The loop as a busy program runs it: it only peeks while there is work. The frames are
    // counted against the time the moves took, however busy the machine is.
    while (moves < 1000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        else
            SdDisplayPump(0);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(moves, 1000);
    const long long frames = SdGdiComposeCounts().frames;
    EXPECT_LE(frames, std::chrono::duration_cast<std::chrono::milliseconds>(took).count() / 16 + 2);
    PostMessageA(w, WM_USER, 0, 0);
    int rounds = 0;
    ASSERT_TRUE(PumpUntil([&] { return ++rounds, userSeen; }));
    EXPECT_EQ(rounds, 1) << "the post waited for the display";
    EXPECT_TRUE(ScreenShows(w));
    DestroyWindow(w);
    UnregisterClassA("XcbStorm", nullptr);
}

TEST_F(XcbDisplayTest, TheCursorTheLayerSetsIsShown) {
    if (!xcbtest::HasXFixes(probe_)) GTEST_SKIP() << "the server has no XFixes";
    HWND w = Probe(RECT{100, 100, 300, 200});
    ASSERT_TRUE(ScreenShows(w));
    Fake(XCB_MOTION_NOTIFY, 0, 150, 150);
    auto shownCursor = [&] { return xcbtest::ShownCursor(probe_); };
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
    SdDisplayPump(0);
    std::vector<uint32_t> arrow;
    ASSERT_TRUE(PumpUntil([&] { return !(arrow = shownCursor()).empty(); }));
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32515)));
    EXPECT_TRUE(PumpUntil([&] { return shownCursor() != arrow; })) << "the cross";
}

// What UpdateWindow paints is on the screen when it returns, as a text a program shows before a
// long task that pumps nothing.
TEST_F(XcbDisplayTest, WhatUpdateWindowPaintsIsOnTheScreenAtOnce) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    HWND text = CreateWindowExA(0, "Static", "Ready", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, w,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(ScreenShows(w));
    SetWindowTextA(text, "Looking for scanners...");
    UpdateWindow(text);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_TRUE(Screen(r) == Printed(w)) << "the text waited for the next pump";
    DestroyWindow(text);
}

// What shows at once is what the program painted: a window still waiting for its paint waits
// for the loop, as on Windows (painted in the middle of a command, it would show a state half
// made and not be painted again).
TEST_F(XcbDisplayTest, ShowingAtOncePaintsNoWindowThatWaitsForTheLoop) {
    HWND w = Probe(RECT{100, 100, 300, 200});
    HWND text = CreateWindowExA(0, "Static", "Ready", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, w,
                                nullptr, nullptr, nullptr);
    HWND other = CreateWindowExA(0, "Static", "Other", WS_CHILD | WS_VISIBLE, 10, 40, 150, 20, w,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(ScreenShows(w));
    SetWindowTextA(other, "Later");
    ASSERT_TRUE(GetUpdateRect(other, nullptr, FALSE));
    SetWindowTextA(text, "Now");
    UpdateWindow(text);
    EXPECT_TRUE(GetUpdateRect(other, nullptr, FALSE)) << "painted outside the loop";
    EXPECT_TRUE(ScreenShows(w));
    EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE));
    DestroyWindow(other);
    DestroyWindow(text);
}

// Without a window manager (as here) a new window takes the X focus itself and its owner gets
// it back when it goes; the X focus activates, and the activation gives the focus back to the
// child that had it.
TEST_F(XcbDisplayTest, TheDisplaysFocusActivatesWindowsAndTheFocusReturnsToTheLastChild) {
    auto xFocus = [&] {
        auto* reply = xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr);
        const xcb_window_t id = reply ? reply->focus : 0;
        free(reply);
        return id;
    };
    auto xWindowAt = [&](int x, int y) {
        auto* at = xcb_translate_coordinates_reply(
            probe_, xcb_translate_coordinates(probe_, root_, root_, int16_t(x), int16_t(y)),
            nullptr);
        xcb_window_t id = at ? at->child : 0;
        free(at);
        return id;
    };
    auto focusTo = [&](xcb_window_t id) {
        xcb_set_input_focus(probe_, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
        xcb_flush(probe_);
    };
    HWND a = Probe(RECT{0, 0, 200, 100});
    HWND field = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, a, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    const xcb_window_t xa = xWindowAt(150, 50);
    EXPECT_EQ(xFocus(), xa);
    EXPECT_EQ(activations(),
              (std::vector<Activation>{{a, WM_ACTIVATEAPP, 1}, {a, WM_ACTIVATE, WA_ACTIVE}}));
    EXPECT_EQ(GetFocus(), a);
    SetFocus(field);

    // An owned window shown: it takes the X focus and is active; no WM_ACTIVATEAPP.
    activations().clear();
    HWND b = CreateWindowExA(0, "XcbProbe", "Owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 0,
                             200, 100, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == b; }));
    EXPECT_EQ(xFocus(), xWindowAt(350, 50));
    EXPECT_EQ(activations(), (std::vector<Activation>{{a, WM_ACTIVATE, WA_INACTIVE},
                                                      {b, WM_ACTIVATE, WA_ACTIVE}}));
    EXPECT_EQ(GetFocus(), b);
    // It goes: the owner is active with the focus on its field, and has the X focus again.
    DestroyWindow(b);
    ASSERT_TRUE(PumpUntil([&] { return xFocus() == xa; }));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), field);

    // Another program takes the X focus: inactive, no focus; back again, the field has it.
    activations().clear();
    focusTo(root_);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(activations(),
              (std::vector<Activation>{{a, WM_ACTIVATE, WA_INACTIVE}, {a, WM_ACTIVATEAPP, 0}}));
    focusTo(xa);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
    EXPECT_EQ(GetFocus(), field);

    // A window disabled under an owned one passes the X focus on to it.
    HWND c = CreateWindowExA(0, "XcbProbe", "Modal", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 0,
                             200, 100, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == c; }));
    EnableWindow(a, FALSE);
    focusTo(xa);
    EXPECT_TRUE(PumpUntil([&] { return xFocus() == xWindowAt(350, 50); }));
    EXPECT_EQ(GetActiveWindow(), c);
    EnableWindow(a, TRUE);
}

TEST_F(XcbDisplayTest, AWindowAskedLargerThanTheScreenIsHeldToItAndShownWhole) {
    HWND w = Probe(RECT{0, 0, 5000, 4000});
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right, 1920);
    EXPECT_EQ(r.bottom, 1080);
    Paint(w, RECT{1000, 500, 1100, 600}, RGB(10, 200, 30));
    Paint(w, RECT{1900, 1070, 1920, 1080}, RGB(200, 10, 30)); // the last corner
    ASSERT_TRUE(ScreenShows(w));
    EXPECT_EQ(Screen(RECT{1919, 1079, 1920, 1080})[0], 0xC80A1Eu);
    // Resized past the screen by the program: held again.
    SetWindowPos(w, nullptr, 0, 0, 6000, 500, SWP_NOZORDER);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right, 1920);
    EXPECT_TRUE(ScreenShows(w));
}

TEST_F(XcbDisplayTest, MinimisingAsksTheWindowManagerAndItsRestoreReachesTheModel) {
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(w));
    auto* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(at && at->child);
    const xcb_window_t id = at->child;
    free(at);
    // The probe plays the window manager from here.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    ASSERT_FALSE(xcb_request_check(
        probe_, xcb_change_window_attributes_checked(probe_, root_, XCB_CW_EVENT_MASK, &redirect)));
    ShowWindow(w, SW_MINIMIZE);
    auto* r =
        xcb_intern_atom_reply(probe_, xcb_intern_atom(probe_, 0, 15, "WM_CHANGE_STATE"), nullptr);
    const xcb_atom_t changeState = r->atom;
    free(r);
    bool asked = false;
    PumpUntil([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(probe_)) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == changeState &&
                m->window == id && m->data.data32[0] == 3)
                asked = true;
            free(e);
        }
        return asked;
    });
    EXPECT_TRUE(asked) << "WM_CHANGE_STATE, iconic";
    // No window manager keeps an icon (none names itself): the window leaves the screen.
    EXPECT_TRUE(PumpUntil([&] {
        auto* a =
            xcb_get_window_attributes_reply(probe_, xcb_get_window_attributes(probe_, id), nullptr);
        const bool unmapped = a && a->map_state == XCB_MAP_STATE_UNMAPPED;
        free(a);
        return unmapped;
    }));
    xcb_unmap_window(probe_, id);
    xcb_map_window(probe_, id); // the user restores it from its icon
    xcb_flush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(w); }));
}

TEST_F(XcbDisplayTest, AMessageBoxWaitsForTheUsersAnswer) {
    boxOwner = Probe(RECT{100, 100, 600, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(boxOwner));
    struct Case {
        UINT type;
        int click; // 0: Return, the default button
        int answer;
        bool blueIcon; // the question's and the information's icons show a blue mark
    };
    const Case cases[] = {
        {MB_YESNO, IDNO, IDNO, false},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES, IDYES, true},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION, 0, IDCANCEL, true},
        {MB_OK, 0, IDOK, false},
    };
    AllowUnscriptedMessageBoxes();
    AllowUnscriptedDialogs(); // the box is a dialog the user works
    answering = this;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        boxClick = c.click;
        boxTicks = 0;
        boxActed = false;
        boxOwnerEnabled = true;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, AnswerTheBox);
        const std::string text =
            "A question that wants an answer from the user, long enough to "
            "be wrapped onto a second line of the box.\nAnd a line of its own.";
        EXPECT_EQ(MessageBoxA(boxOwner, text.c_str(), "Question", c.type), c.answer);
        KillTimer(nullptr, timer);
        if (c.blueIcon)
            EXPECT_GT(boxIconBlue, 20);
        else
            EXPECT_EQ(boxIconBlue, -1);
        EXPECT_FALSE(boxOwnerEnabled);
        EXPECT_TRUE(IsWindowEnabled(boxOwner));
    }
    answering = nullptr;
    ASSERT_EQ(MessageBoxLog().size(), std::size(cases));
    EXPECT_FALSE(MessageBoxLog()[0].scripted);
    EXPECT_EQ(MessageBoxLog()[0].answer, IDNO);
    // Long file names, of ASCII letters and of letters that take three bytes each: the box
    // shows them in their letters, broken between characters, every line inside it and no
    // line's room to spare.
    const std::string japanese = [] {
        std::string name;
        for (int i = 0; i < 80; ++i) name += "\xE3\x82\xAB";
        return name;
    }();
    for (const std::string& name : {"/home/sign/" + std::string(246, 'w') + ".wtp",
                                    "/home/sign/" + japanese + ".wtp"}) {
        answering = this;
        boxClick = IDOK;
        boxTicks = 0;
        boxActed = false;
        boxText.clear();
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, AnswerTheBox);
        const std::string text = name + " cannot be saved.\nThe disk is full.";
        EXPECT_EQ(MessageBoxA(boxOwner, text.c_str(), "Save", MB_OK | MB_ICONEXCLAMATION), IDOK);
        KillTimer(nullptr, timer);
        answering = nullptr;
        EXPECT_EQ(boxText, text);
        EXPECT_LE(boxTextNeed.right, boxTextRoom.right);
        EXPECT_LE(boxTextNeed.bottom, boxTextRoom.bottom);
        EXPECT_GE(boxTextNeed.bottom, 13 * 4); // broken over lines
        EXPECT_LT(boxTextRoom.bottom - boxTextNeed.bottom, 13 * 2);
    }
    // A scripted answer still comes first.
    PushMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(MessageBoxA(boxOwner, "Again?", "Question", MB_RETRYCANCEL), IDRETRY);
}

TEST_F(XcbDisplayTest, AMessagePostedFromAnotherThreadEndsTheWaitAtOnce) {
    HWND w = Probe(RECT{0, 0, 10, 10});
    std::atomic<bool> got{false}, nudged{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(w, WM_USER, 0, 0);
        // Never a hang: a wait the post did not end is ended by an event of the display (a
        // property of the root window changed, which the backend follows).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!got && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (got) return;
        nudged = true;
        xcb_change_property(probe_, XCB_PROP_MODE_REPLACE, root_, XCB_ATOM_CUT_BUFFER0,
                            XCB_ATOM_STRING, 8, 1, "x");
        xcb_flush(probe_);
    });
    MSG msg{};
    // With a display GetMessage does not end for idleness: it waits for the post.
    const BOOL result = GetMessageA(&msg, nullptr, WM_USER, WM_USER);
    got = true;
    poster.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(msg.message, UINT(WM_USER));
    EXPECT_FALSE(nudged) << "the post did not end the wait";
}

// Runs a command (under its bound) while the test pumps the display, until it has ended;
// its standard output.
std::string RunWhilePumping(const std::string& command, const std::function<void()>& pump) {
    BoundedProgram program(command);
    while (!program.Ended())
        pump();
    return program.Output();
}

TEST_F(XcbDisplayTest, ClipboardTextGoesBothWaysInTheCodePageWithCrLf) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xclip is not installed";
    HWND w = Probe(RECT{0, 0, 20, 20});
    // Ours to another program: UTF-8 with LF.
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    const char ours[] = "a\r\nb\xE9\x80";
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof ours);
    std::memcpy(GlobalLock(mem), ours, sizeof ours);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
    const std::string xclip = "xclip -display " + server().Name() + " -selection clipboard";
    EXPECT_EQ(RunWhilePumping(xclip + " -o -t UTF8_STRING", [] { SdDisplayPump(20); }),
              "a\nb\xC3\xA9\xE2\x82\xAC");
    // Another program's to ours: the code page ('?' for what it lacks), CR LF.
    const std::string give =
        "printf 'x\\ny\\303\\274\\305\\213' | " + xclip + " -i -quiet -loops 1 -t UTF8_STRING";
    // In the foreground (no daemon left behind), served once, ended if it is never asked.
    BoundedProgram giver(give);
    std::string pasted;
    PumpUntil([&] {
        if (!OpenClipboard(w)) return false;
        if (GetClipboardOwner() == nullptr)
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                pasted = static_cast<const char*>(GlobalLock(h));
                GlobalUnlock(h);
            }
        CloseClipboard();
        return !pasted.empty() || giver.Ended();
    });
    PumpUntil([&] { return giver.Ended(); });
    EXPECT_EQ(pasted, "x\r\ny\xFC?");
}

TEST_F(XcbDisplayTest, PrivateFormatsGoByteForByteUnderTheNamesAtom) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xclip is not installed";
    HWND w = Probe(RECT{0, 0, 20, 20});
    const UINT format = RegisterClipboardFormatA("SignDesk Test Objects");
    const std::string ours("\x01\x00\x02\xFFzz", 6);
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, ours.size());
    std::memcpy(GlobalLock(mem), ours.data(), ours.size());
    GlobalUnlock(mem);
    SetClipboardData(format, mem);
    CloseClipboard();
    const std::string xclip = "xclip -display " + server().Name() + " -selection clipboard";
    EXPECT_EQ(RunWhilePumping(xclip + " -o -t 'SignDesk Test Objects'", [] { SdDisplayPump(20); }),
              ours);
    // Another process's: the same format by name, its bytes as they come.
    const std::string file = (DataFolder() / "objects.bin").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    const std::string theirs("\x00\x03\x04", 3);
    std::fwrite(theirs.data(), 1, theirs.size(), f);
    std::fclose(f);
    BoundedProgram giver(xclip + " -i -quiet -t 'SignDesk Test Objects' " + file);
    std::string pasted;
    PumpUntil([&] {
        if (!OpenClipboard(w)) return false;
        if (GetClipboardOwner() == nullptr)
            if (HANDLE h = GetClipboardData(format)) {
                pasted.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
                GlobalUnlock(h);
            }
        CloseClipboard();
        return !pasted.empty() || giver.Ended();
    });
    // Taking the clipboard back ends the other program.
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    CloseClipboard();
    PumpUntil([&] { return giver.Ended(); });
    EXPECT_EQ(pasted, theirs);
}

// Reads the X window's properties and place through the probe's own connection.
class XcbWindowState {
public:
    XcbWindowState(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}
    xcb_atom_t Atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    std::vector<uint32_t> Property(xcb_window_t w, xcb_atom_t name) {
        std::vector<uint32_t> values;
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
        if (r && r->format == 32) {
            auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            values.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return values;
    }
    bool Has(xcb_window_t w, const char* state) {
        const std::vector<uint32_t> all = Property(w, Atom("_NET_WM_STATE"));
        return std::find(all.begin(), all.end(), Atom(state)) != all.end();
    }
    // The window's place on the screen (inside any frame of a window manager).
    RECT Place(xcb_window_t w) {
        RECT r{};
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto* at = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        if (g && at) r = RECT{at->dst_x, at->dst_y, at->dst_x + g->width, at->dst_y + g->height};
        free(g);
        free(at);
        return r;
    }
    // A request to the window manager as a pager or task bar sends it.
    void Ask(xcb_window_t w, const char* type, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = Atom(type);
        e.data.data32[0] = a;
        e.data.data32[1] = b;
        e.data.data32[2] = c;
        e.data.data32[3] = 2; // from the user
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

RECT ModelRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

// The bytes of a window's property of 8-bit format.
std::string TextProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string text;
    if (r && r->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    size_t(xcb_get_property_value_length(r)));
    free(r);
    return text;
}

TEST_F(XcbDisplayTest, TopWindowsNameTheProgramAndLeaveDefaultPlacesToTheWindowManager) {
    setenv("RESOURCE_NAME", "signdesk", 1);
    HWND placed = Probe(RECT{1000, 500, 1400, 800}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND roaming =
        CreateWindowExA(0, "XcbProbe", "Free", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(icon, nullptr);
    SendMessageA(placed, WM_SETICON, ICON_BIG, LPARAM(icon));
    const bool shown = ScreenShows(placed) && ScreenShows(roaming);
    unsetenv("RESOURCE_NAME");
    ASSERT_TRUE(shown);
    XcbWindowState x(probe_, root_);
    auto idAt = [&](const RECT& r) {
        auto* at = xcb_translate_coordinates_reply(
            probe_,
            xcb_translate_coordinates(probe_, root_, root_, int16_t((r.left + r.right) / 2),
                                      int16_t((r.top + r.bottom) / 2)),
            nullptr);
        const xcb_window_t id = at ? at->child : 0;
        free(at);
        return id;
    };
    const xcb_window_t placedId = idAt(RECT{1000, 500, 1400, 800}),
                       roamingId = idAt(ModelRect(roaming));
    ASSERT_NE(placedId, 0u);
    ASSERT_NE(roamingId, 0u);
    ASSERT_NE(placedId, roamingId);
    // WM_NORMAL_HINTS: flags first, the gravity last.
    enum : uint32_t { usPosition = 1, usSize = 2, pPosition = 4, pSize = 8 };
    const std::vector<uint32_t> placedHints = x.Property(placedId, XCB_ATOM_WM_NORMAL_HINTS);
    const std::vector<uint32_t> roamingHints = x.Property(roamingId, XCB_ATOM_WM_NORMAL_HINTS);
    ASSERT_EQ(placedHints.size(), 18u);
    ASSERT_EQ(roamingHints.size(), 18u);
    EXPECT_EQ(placedHints[0] & (usPosition | usSize | pPosition | pSize), pPosition | pSize);
    EXPECT_EQ(roamingHints[0] & (usPosition | usSize | pPosition | pSize), pSize)
        << "the window manager places a window made at the default place";
    for (xcb_window_t id : {placedId, roamingId}) {
        EXPECT_EQ(TextProperty(probe_, id, XCB_ATOM_WM_CLASS),
                  std::string("signdesk\0Signdesk\0", 18));
        EXPECT_EQ(x.Property(id, x.Atom("_NET_WM_PID")), std::vector<uint32_t>{uint32_t(getpid())});
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        EXPECT_EQ(TextProperty(probe_, id, XCB_ATOM_WM_CLIENT_MACHINE), std::string(host));
    }
    // The window's icon at 16, 32 and 48 pixels, each its size then its ARGB pixels.
    const std::vector<uint32_t> shownIcon = x.Property(placedId, x.Atom("_NET_WM_ICON"));
    size_t at = 0;
    for (uint32_t size : {16u, 32u, 48u}) {
        ASSERT_GE(shownIcon.size(), at + 2 + size * size) << size;
        EXPECT_EQ(shownIcon[at], size);
        EXPECT_EQ(shownIcon[at + 1], size);
        const auto begin = shownIcon.begin() + long(at + 2), end = begin + long(size * size);
        EXPECT_TRUE(std::any_of(begin, end, [](uint32_t p) { return (p >> 24) == 0xFF; }))
            << "opaque pixels at " << size;
        at += 2 + size * size;
    }
    EXPECT_EQ(at, shownIcon.size());
    EXPECT_TRUE(x.Property(roamingId, x.Atom("_NET_WM_ICON")).empty()) << "no icon, none shown";
    DestroyWindow(roaming);
    DestroyWindow(placed);
}

TEST_F(XcbDisplayTest, TheScreenRecordIsTheDisplaysWithTheWorkAreaItNames) {
    const SdScreen screen = SdGetScreen();
    EXPECT_EQ(screen.width, 1920);
    EXPECT_EQ(screen.height, 1080);
    EXPECT_EQ(screen.bitsPerPixel, 24);
    // A panel of 30 pixels at the top, as a desktop names it.
    XcbWindowState x(probe_, root_);
    const uint32_t area[] = {0, 30, 1920, 1050};
    xcb_change_property(probe_, XCB_PROP_MODE_REPLACE, root_, x.Atom("_NET_WORKAREA"),
                        XCB_ATOM_CARDINAL, 32, 4, area);
    xcb_flush(probe_);
    ASSERT_TRUE(PumpUntil([] { return SdGetScreen().workArea.top == 30; }));
    EXPECT_EQ(SdGetScreen().workArea.bottom, 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 1050 - 19);
    // Maximised without a window manager: the work area, on the screen too.
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(Same(ModelRect(w), RECT{0, 30, 1920, 1080}));
    EXPECT_TRUE(ScreenShows(w));
    xcb_delete_property(probe_, root_, x.Atom("_NET_WORKAREA"));
    xcb_flush(probe_);
    ASSERT_TRUE(PumpUntil([] { return SdGetScreen().workArea.top == 0; }));
    SdDisconnectDisplay();
    EXPECT_EQ(SdGetScreen().height, SD_SCREEN_HEIGHT) << "headless again";
}

TEST_F(XcbDisplayTest, AWindowManagerGoneWithoutCleaningUpIsNotTakenForOne) {
    // The root still names the check window of a manager that ended.
    XcbWindowState x(probe_, root_);
    const xcb_window_t gone = xcb_generate_id(probe_);
    xcb_create_window(probe_, XCB_COPY_FROM_PARENT, gone, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(probe_, XCB_PROP_MODE_REPLACE, root_, check, XCB_ATOM_WINDOW, 32, 1, &gone);
    xcb_destroy_window(probe_, gone);
    xcb_flush(probe_);
    SdDisplayPump(0);
    // Minimised as without a window manager: the window leaves the screen.
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(w));
    auto* under = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(under);
    const xcb_window_t id = under->child;
    free(under);
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] {
        auto* a =
            xcb_get_window_attributes_reply(probe_, xcb_get_window_attributes(probe_, id), nullptr);
        const bool unmapped = a && a->map_state == XCB_MAP_STATE_UNMAPPED;
        free(a);
        return unmapped;
    }));
    xcb_delete_property(probe_, root_, check);
    xcb_flush(probe_);
}

TEST_F(XcbDisplayTest, AWindowIsHeldToItsLargestSizeWhenTheDisplayResizesIt) {
    largest() = POINT{640, 480};
    HWND w = Probe(RECT{100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(ScreenShows(w));
    auto* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(at && at->child);
    const xcb_window_t id = at->child;
    free(at);
    XcbWindowState x(probe_, root_);
    // The least and largest sizes for the window manager (flags PMinSize | PMaxSize).
    std::vector<uint32_t> hints = x.Property(id, XCB_ATOM_WM_NORMAL_HINTS);
    ASSERT_EQ(hints.size(), 18u);
    EXPECT_EQ(hints[0] & 48u, 48u);
    EXPECT_EQ(std::vector<uint32_t>(hints.begin() + 5, hints.begin() + 9),
              (std::vector<uint32_t>{112, 27, 640, 480}));
    // Resized past it (as by a window manager ignoring the hints): the model holds it and
    // the X window follows.
    const uint32_t size[] = {900, 700};
    xcb_configure_window(probe_, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(probe_);
    ASSERT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id);
        return r.right - r.left == 640 && r.bottom - r.top == 480;
    }));
    EXPECT_EQ(ModelRect(w).right - ModelRect(w).left, 640);
    EXPECT_TRUE(ScreenShows(w));
    // A new answer reaches the hints with the next change of size.
    largest() = POINT{500, 400};
    SetWindowPos(w, nullptr, 0, 0, 450, 350, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(PumpUntil([&] {
        hints = x.Property(id, XCB_ATOM_WM_NORMAL_HINTS);
        return hints.size() == 18 && hints[7] == 500 && hints[8] == 400;
    }));
}

// The same under openbox, the window manager of a desktop user.
class XcbManagedTest : public XcbDisplayTest {
protected:
    static void SetUpTestSuite() {
        if (!server().WhyNot().empty()) return;
        if (std::system("command -v openbox >/dev/null 2>&1") != 0) {
            whyNot() = "openbox is not installed";
            return;
        }
        xcb_connection_t* c = xcb_connect(server().Name().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        wm() = fork();
        if (wm() == 0) {
            setenv("DISPLAY", server().Name().c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it takes a window into its frame.
        const xcb_window_t trial = xcb_generate_id(c);
        const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, trial, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &structure);
        // A loaded machine may take many seconds to start it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool framed = false;
        while (!framed && std::chrono::steady_clock::now() < end) {
            xcb_map_window(c, trial); // again: a request before it ran went unanswered
            xcb_flush(c);
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, 100);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                framed = framed || (e->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
                free(e);
            }
        }
        if (!framed) whyNot() = "openbox did not start";
        xcb_destroy_window(c, trial);
        xcb_disconnect(c);
    }
    static void TearDownTestSuite() {
        if (wm() <= 0) return;
        kill(wm(), SIGTERM); // it takes its name off the root window as it goes
        waitpid(wm(), nullptr, 0);
        wm() = -1;
    }
    void SetUp() override {
        if (!whyNot().empty()) GTEST_SKIP() << whyNot();
        XcbDisplayTest::SetUp();
    }
    static pid_t& wm() {
        static pid_t pid = -1;
        return pid;
    }
    static std::string& whyNot() {
        static std::string why;
        return why;
    }

    // The window's X window once the window manager has it on the screen.
    xcb_window_t Managed(HWND hwnd) {
        xcb_window_t id = 0;
        XcbWindowState x(probe_, root_);
        PumpUntil([&] {
            RECT r = ModelRect(hwnd);
            auto* at = xcb_translate_coordinates_reply(
                probe_,
                xcb_translate_coordinates(probe_, root_, root_, int16_t((r.left + r.right) / 2),
                                          int16_t((r.top + r.bottom) / 2)),
                nullptr);
            // Under the point: the frame, then the window inside it.
            xcb_window_t under = at ? at->child : 0;
            free(at);
            while (under) {
                if (x.Property(under, x.Atom("WM_STATE")).size() >= 1) {
                    id = under;
                    return true;
                }
                auto* in = xcb_translate_coordinates_reply(
                    probe_,
                    xcb_translate_coordinates(probe_, root_, under, int16_t((r.left + r.right) / 2),
                                              int16_t((r.top + r.bottom) / 2)),
                    nullptr);
                under = in ? in->child : 0;
                free(in);
            }
            return false;
        });
        return id;
    }
};

TEST_F(XcbManagedTest, TheProgramsMaximiseAndMinimiseReachTheWindowManager) {
    HWND w = Probe(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const xcb_window_t id = Managed(w);
    ASSERT_NE(id, 0u);
    XcbWindowState x(probe_, root_);
    const RECT normal{100, 100, 500, 400};
    EXPECT_TRUE(PumpUntil([&] { return Same(x.Place(id), normal) && Same(ModelRect(w), normal); }))
        << "framed around the model's place";
    SendMessageA(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(w));
    // The window manager maximises it inside its frame, and the model takes that place.
    ASSERT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return x.Has(id, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               x.Has(id, "_NET_WM_STATE_MAXIMIZED_HORZ") && r.right - r.left > 1800 &&
               EqualRect(&r, &m);
    }));
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(sizeKinds().back(), SIZE_MAXIMIZED);
    EXPECT_TRUE(ScreenShows(w));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    // The window manager's events reach the model after the server has the place: the
    // model is waited for too, or the minimise below keeps a passing place to restore to.
    ASSERT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id);
        return !x.Has(id, "_NET_WM_STATE_MAXIMIZED_VERT") && EqualRect(&r, &normal) &&
               Same(ModelRect(w), normal);
    }));
    EXPECT_FALSE(IsZoomed(w));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<uint32_t> state = x.Property(id, x.Atom("WM_STATE"));
        return !state.empty() && state[0] == 3; // IconicState
    }));
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<uint32_t> state = x.Property(id, x.Atom("WM_STATE"));
        return !state.empty() && state[0] == 1; // NormalState
    }));
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(ScreenShows(w));
}

TEST_F(XcbManagedTest, AWindowShownMaximisedIsMappedMaximised) {
    HWND w = Probe(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(w));
    const xcb_window_t id = Managed(w);
    ASSERT_NE(id, 0u);
    XcbWindowState x(probe_, root_);
    EXPECT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return x.Has(id, "_NET_WM_STATE_MAXIMIZED_HORZ") && Same(r, m);
    }));
    EXPECT_TRUE(IsZoomed(w));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0); // to the place it was made at
    EXPECT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return !x.Has(id, "_NET_WM_STATE_MAXIMIZED_HORZ") && Same(r, RECT{100, 100, 500, 400}) &&
               Same(r, m);
    })) << "the window manager's frame goes around the model's rectangle";
}

// A window that comes back maximised from a saved placement: the window manager's restore
// takes it to its normal place.
TEST_F(XcbManagedTest, AWindowShownMaximisedIsRestoredByTheWindowManagerToItsNormalPlace) {
    HWND w = CreateWindowExA(0, "XcbProbe", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.ptMinPosition = wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = RECT{300, 200, 700, 500};
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    ASSERT_TRUE(IsZoomed(w));
    const xcb_window_t id = Managed(w);
    ASSERT_NE(id, 0u);
    XcbWindowState x(probe_, root_);
    ASSERT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return x.Has(id, "_NET_WM_STATE_MAXIMIZED_HORZ") && r.right - r.left > 1800 && Same(r, m);
    }));
    x.Ask(id, "_NET_WM_STATE", 0, x.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
          x.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return !IsZoomed(w) && Same(r, RECT{300, 200, 700, 500}) && Same(m, r);
    })) << "at "
        << ModelRect(w).left << "," << ModelRect(w).top << " "
        << ModelRect(w).right - ModelRect(w).left << "x" << ModelRect(w).bottom - ModelRect(w).top;
    DestroyWindow(w);
}

TEST_F(XcbManagedTest, TheUsersMaximiseMinimiseRestoreAndCloseReachTheModel) {
    HWND w = Probe(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const xcb_window_t id = Managed(w);
    ASSERT_NE(id, 0u);
    XcbWindowState x(probe_, root_);
    const RECT normal{100, 100, 500, 400};
    ASSERT_TRUE(PumpUntil([&] { return Same(x.Place(id), normal) && Same(ModelRect(w), normal); }));
    x.Ask(id, "_NET_WM_STATE", 1, x.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
          x.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_TRUE(PumpUntil([&] {
        const RECT r = x.Place(id), m = ModelRect(w);
        return IsZoomed(w) && r.right - r.left > 1800 && EqualRect(&r, &m);
    }));
    EXPECT_EQ(sizeKinds().back(), SIZE_MAXIMIZED);
    x.Ask(id, "_NET_WM_STATE", 0, x.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
          x.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_TRUE(PumpUntil([&] {
        const RECT m = ModelRect(w);
        return !IsZoomed(w) && EqualRect(&m, &normal);
    }));
    EXPECT_EQ(sizeKinds().back(), SIZE_RESTORED);
    x.Ask(id, "WM_CHANGE_STATE", 3); // iconic, as a task bar asks
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(w) != FALSE; }));
    EXPECT_EQ(sizeKinds().back(), SIZE_MINIMIZED);
    x.Ask(id, "_NET_ACTIVE_WINDOW", 2); // the task bar's button again
    ASSERT_TRUE(PumpUntil([&] {
        const RECT m = ModelRect(w);
        return !IsIconic(w) && EqualRect(&m, &normal);
    }));
    EXPECT_TRUE(ScreenShows(w));
    x.Ask(id, "_NET_CLOSE_WINDOW", 0);
    EXPECT_TRUE(PumpUntil([&] { return Count(WM_CLOSE) == 1; }));
}

TEST(XcbDisplaySwitchTest, NoServerGivesAReasonNamingTheDisplay) {
    char reason[256] = {};
    EXPECT_FALSE(SdConnectDisplay(":9999", reason, sizeof reason));
    EXPECT_NE(std::string(reason).find("DISPLAY=:9999"), std::string::npos) << reason;
    EXPECT_FALSE(SdDisplayActive());
}

} // namespace

namespace {

std::string& lostMarker() {
    static std::string path;
    return path;
}

// Stands for the application's autosave: the command leaves a file.
LRESULT CALLBACK autosaveProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 32931)
        if (FILE* f = std::fopen(lostMarker().c_str(), "w")) std::fclose(f);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The process that loses its display: its own server, killed under a waiting loop.
void loseTheDisplay() {
    XvfbServer own;
    if (!own.WhyNot().empty()) std::_Exit(5);
    WNDCLASSA wc{};
    wc.lpfnWndProc = autosaveProc;
    wc.lpszClassName = "XcbAutosave";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "XcbAutosave", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                             200, 100, nullptr, nullptr, nullptr, nullptr);
    char reason[256] = {};
    if (!SdConnectDisplay(own.Name().c_str(), reason, sizeof reason)) std::_Exit(6);
    SdSetDisplayLostCommand(w, 32931);
    SdDisplayPump(0);
    own.Kill();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    std::_Exit(7); // the loop must not end by itself
}

TEST(XcbLostDisplayTest, ALostConnectionRunsTheAutosaveCommandAndExitsWith4) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    lostMarker() =
        (std::filesystem::temp_directory_path() / ("sdxcb-lost-" + std::to_string(getpid())))
            .string();
    std::filesystem::remove(lostMarker());
    EXPECT_EXIT(loseTheDisplay(), ::testing::ExitedWithCode(4),
                "connection to display :[0-9]+ was lost");
    EXPECT_TRUE(std::filesystem::exists(lostMarker()));
    std::filesystem::remove(lostMarker());
}

} // namespace

TEST_F(XcbManagedTest, ADialogPlacedAndSizedAfterItShowsIsShownWholeAtOnce) {
    // As a sheet does: shown small where it was made, then sized and centred at once.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    HWND w = CreateWindowExA(WS_EX_DLGMODALFRAME, "XcbProbe", "Options", style, 0, 0, 200, 150,
                             nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(w);
    SdDisplayPump(0);
    SetWindowPos(w, nullptr, 300, 200, 420, 330, SWP_NOZORDER);
    UpdateWindow(w);
    const xcb_window_t id = Managed(w);
    ASSERT_NE(id, 0u);
    XcbWindowState x(probe_, root_);
    // The model follows the server's events, which may bring the window manager's earlier
    // places before the last one: both end where the program put the window.
    EXPECT_TRUE(PumpUntil([&] {
        return Same(x.Place(id), RECT{300, 200, 720, 530}) &&
               Same(ModelRect(w), RECT{300, 200, 720, 530});
    })) << "at "
        << ModelRect(w).left << "," << ModelRect(w).top << " "
        << ModelRect(w).right - ModelRect(w).left << "x" << ModelRect(w).bottom - ModelRect(w).top;
    EXPECT_TRUE(ScreenShows(w));
    // Without a sizing frame or a maximise box the window manager offers neither.
    std::vector<uint32_t> allowed;
    EXPECT_TRUE(PumpUntil([&] {
        allowed = x.Property(id, x.Atom("_NET_WM_ALLOWED_ACTIONS"));
        return !allowed.empty();
    }));
    auto offers = [&](const char* action) {
        return std::find(allowed.begin(), allowed.end(), x.Atom(action)) != allowed.end();
    };
    EXPECT_TRUE(offers("_NET_WM_ACTION_MOVE"));
    EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE"));
    EXPECT_FALSE(offers("_NET_WM_ACTION_RESIZE"));
    EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
}

TEST_F(XcbDisplayTest, PartsExposedWhileAStaleSizeWasReportedAreShownAgain) {
    HWND w = Probe(RECT{100, 100, 400, 300});
    Paint(w, RECT{0, 0, 300, 200}, RGB(0, 160, 0));
    ASSERT_TRUE(ScreenShows(w));
    auto* at = xcb_translate_coordinates_reply(
        probe_, xcb_translate_coordinates(probe_, root_, root_, 150, 150), nullptr);
    ASSERT_TRUE(at);
    const xcb_window_t id = at->child;
    free(at);
    // As a window manager may: a size already gone, the server clearing the window, then
    // the size that holds, all in one round.
    auto configure = [&](int width, int height) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = e.window = id;
        e.x = 100;
        e.y = 100;
        e.width = uint16_t(width);
        e.height = uint16_t(height);
        xcb_send_event(probe_, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    };
    configure(200, 150);
    xcb_clear_area(probe_, 1, id, 0, 0, 0, 0);
    configure(300, 200);
    xcb_flush(probe_);
    EXPECT_TRUE(ScreenShows(w));
    EXPECT_TRUE(Same(ModelRect(w), RECT{100, 100, 400, 300}));
}

TEST_F(XcbDisplayTest, TheFramesButtonsFollowTheWindowsStyle) {
    XcbWindowState x(probe_, root_);
    auto hintsAt = [&](int px, int py) {
        auto* at = xcb_translate_coordinates_reply(
            probe_, xcb_translate_coordinates(probe_, root_, root_, int16_t(px), int16_t(py)),
            nullptr);
        const xcb_window_t id = at ? at->child : 0;
        free(at);
        return x.Property(id, x.Atom("_MOTIF_WM_HINTS"));
    };
    struct Case {
        DWORD style;
        std::vector<uint32_t> hints; // flags, functions, decorations, input, status
    } cases[] = {
        // move, resize, minimise, maximise, close; border, resize handles, title, menu, buttons
        {WS_OVERLAPPEDWINDOW, {3, 2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 16 | 32 | 64, 0, 0}},
        // a modal dialog: moved and closed, nothing more
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {3, 4 | 32, 2 | 8 | 16, 0, 0}},
        // sized, no system menu
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, {3, 2 | 4, 2 | 4 | 8, 0, 0}},
        {WS_POPUP | WS_BORDER, {2, 0, 0, 0, 0}},
    };
    int left = 0;
    for (const Case& c : cases) {
        HWND w = Probe(RECT{left, 0, left + 150, 100}, c.style | WS_VISIBLE);
        SdDisplayPump(0);
        EXPECT_EQ(hintsAt(left + 75, 50), c.hints) << std::hex << c.style;
        DestroyWindow(w);
        left += 200;
    }
}
