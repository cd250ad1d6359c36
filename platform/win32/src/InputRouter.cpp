// Where mouse and keyboard input goes: capture, the window under the point, the focus.

#include <cstdlib>
#include <deque>
#include <strings.h>

#include "ControlSupport.h"
#include "KeyCharacters.h"
#include "WindowTable.h"
#include "win32/InputRouter.h"
#include "win32/UserTesting.h"
#include "win32/controls.h"
#include "win32/kernel.h"
#include "win32/nls.h"

using namespace sduser;

namespace {

struct LastPress {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT screen{0, 0};
    bool valid = false;
    bool displayTime = false; // time is the display's clock, not GetTickCount
};

LastPress& lastPress() {
    static LastPress press;
    return press;
}

bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT screenRectOf(const Window* w) {
    const Window* parent = findWindow(w->parent);
    POINT origin = parent ? clientOriginOnScreen(parent) : POINT{0, 0};
    return RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x,
                w->rect.bottom + origin.y};
}

// A group box only frames the controls it holds: the mouse goes through it to them.
bool transparentToMouse(const Window* w) {
    return w->windowClass != nullptr && strcasecmp(w->windowClass->name.c_str(), "Button") == 0 &&
           (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The deepest visible, enabled descendant of w under the screen point (w itself when none
// of its children is). The lock is held.
HWND deepest(Window* w, POINT screen) {
    const RECT client = clientRect(w);
    const POINT origin = clientOriginOnScreen(w);
    const POINT local{screen.x - origin.x, screen.y - origin.y};
    if (!contains(client, local)) return w->handle;
    for (HWND childHandle : w->children) {
        Window* child = findWindow(childHandle);
        if (!child || !(child->style & WS_VISIBLE) || (child->style & WS_DISABLED)) continue;
        if (transparentToMouse(child)) continue;
        if (contains(screenRectOf(child), screen)) return deepest(child, screen);
    }
    return w->handle;
}

bool isDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

int buttonKey(UINT m) {
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// The physical state; the thread's state follows when the message leaves the queue.
void setPhysicalKey(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    UserLock lock = lockUser();
    userState().asyncKeyDown[vk] = down;
}

WPARAM keyFlags() {
    WPARAM flags = 0;
    if (GetAsyncKeyState(VK_LBUTTON) < 0) flags |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_RBUTTON) < 0) flags |= MK_RBUTTON;
    if (GetAsyncKeyState(VK_MBUTTON) < 0) flags |= MK_MBUTTON;
    if (GetAsyncKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
    return flags;
}

bool doubleClicks(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    return w && w->windowClass && (w->windowClass->style & CS_DBLCLKS);
}

// The press becomes a double click when it repeats the last one. Times of the display's clock
// (displayTime) and of GetTickCount are never compared.
UINT pressMessage(HWND hwnd, UINT message, POINT screen, const DWORD* displayTime) {
    LastPress& last = lastPress();
    const DWORD now = displayTime ? *displayTime : GetTickCount();
    const bool repeat =
        last.valid && last.hwnd == hwnd && last.message == message &&
        last.displayTime == (displayTime != nullptr) &&
        DWORD(now - last.time) <= GetDoubleClickTime() &&
        std::abs(screen.x - last.screen.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(screen.y - last.screen.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (repeat && doubleClicks(hwnd)) {
        last.valid = false; // a third press starts afresh
        return message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    }
    last = LastPress{hwnd, message, now, screen, true, displayTime != nullptr};
    return message;
}

struct KeyCharacter {
    MSG key;
    int character;
    char32_t codePoint = 0;
};

// Bounded: keys a loop never translates fall out.
std::deque<KeyCharacter>& keyCharacters() {
    static std::deque<KeyCharacter> pending;
    return pending;
}

} // namespace

int sduser::takeKeyCharacter(const MSG& key, char32_t* codePoint) {
    UserLock lock = lockUser();
    auto& pending = keyCharacters();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->key.hwnd == key.hwnd && it->key.message == key.message &&
            it->key.wParam == key.wParam && it->key.lParam == key.lParam &&
            it->key.time == key.time) {
            const int character = it->character;
            if (codePoint) *codePoint = it->codePoint;
            pending.erase(it);
            return character < 0 ? -2 : character;
        }
    return -1;
}

void sduser::keyRead(const MSG& queued, HWND target) {
    auto& pending = keyCharacters();
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->key.hwnd == queued.hwnd && it->key.message == queued.message &&
            it->key.wParam == queued.wParam && it->key.lParam == queued.lParam &&
            it->key.time == queued.time) {
            if (target)
                it->key.hwnd = target;
            else
                pending.erase(it);
            return;
        }
}

HWND WindowFromPoint(POINT point) {
    UserLock lock = lockUser();
    for (HWND top : desktopWindow()->children) {
        Window* w = findWindow(top);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        if (contains(screenRectOf(w), point)) return deepest(w, point);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    UserLock lock = lockUser();
    Window* w = findWindow(parent);
    if (!w) return nullptr;
    if (!contains(clientRect(w), point)) return nullptr;
    for (HWND childHandle : w->children) {
        Window* child = findWindow(childHandle);
        if (child && contains(child->rect, point)) return childHandle;
    }
    return parent;
}

UINT GetDoubleClickTime() {
    return 500;
}

void SdResetDoubleClick() {
    lastPress().valid = false;
}

namespace {

HWND routeMouse(UINT message, POINT screen, const DWORD* displayTime) {
    SetCursorPos(screen.x, screen.y);
    if (int vk = buttonKey(message)) setPhysicalKey(vk, isDown(message));
    if (isDown(message)) sdctl::endBarOnPressOutside(screen);
    HWND capture = GetCapture();
    HWND target = capture ? capture : WindowFromPoint(screen);
    if (!target) return nullptr;
    // A window's own scroll bar dragged by its thumb keeps the mouse as non-client input.
    const int dragged = capture ? draggedScrollBar(capture) : -1;
    const LRESULT hit = dragged >= 0 ? (dragged == SB_HORZ ? HTHSCROLL : HTVSCROLL)
                        : capture    ? HTCLIENT
                                     : SendMessageA(target, WM_NCHITTEST, 0,
                                                    MAKELPARAM(WORD(screen.x), WORD(screen.y)));
    if (!capture)
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(WORD(hit), WORD(message)));
    if (!IsWindow(target)) return nullptr;
    if (isDown(message)) {
        sdctl::closeDropListOnPress(target);
        if (!IsWindow(target)) return nullptr;
        message = pressMessage(target, message, screen, displayTime);
    }
    if (hit != HTCLIENT && hit > HTNOWHERE) {
        // The non-client messages carry the hit test and the screen point.
        PostMessageA(target, message + (WM_NCMOUSEMOVE - WM_MOUSEMOVE), WPARAM(hit),
                     MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        return target;
    }
    POINT client = screen;
    ScreenToClient(target, &client);
    PostMessageA(target, message, keyFlags(), MAKELPARAM(WORD(client.x), WORD(client.y)));
    return target;
}

} // namespace

HWND SdRouteMouse(UINT message, POINT screen) {
    return routeMouse(message, screen, nullptr);
}

HWND SdRouteDisplayMouse(UINT message, POINT screen, DWORD time) {
    return routeMouse(message, screen, &time);
}

namespace {

// The key waits in the queue for whichever window has the focus when it is read, so that keys
// typed ahead follow the focus that the input before them moves. The display's character
// (withCharacter) goes with a press. Returns the focus window of now.
HWND queueKey(UINT message, int virtualKey, LPARAM flags, bool withCharacter, int character,
              char32_t codePoint = 0) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    setPhysicalKey(virtualKey, down);
    UserLock lock = lockUser();
    MSG queued{};
    if (!postForFocus(message, WPARAM(virtualKey), flags, &queued)) {
        // No message will carry the key: the thread's state follows it now, or a release
        // would leave the key held for good.
        noteInputMessage(MSG{nullptr, message, WPARAM(virtualKey), flags, 0, {}});
        return nullptr;
    }
    if (down && withCharacter) {
        auto& pending = keyCharacters();
        if (pending.size() >= 64) pending.pop_front();
        pending.push_back(KeyCharacter{queued, character, codePoint});
    }
    return userState().focus;
}

} // namespace

HWND SdRouteKey(UINT message, int virtualKey) {
    // F10 and keys pressed with Alt held are the system's keys.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) &&
        (virtualKey == VK_F10 || (virtualKey != VK_MENU && GetAsyncKeyState(VK_MENU) < 0)))
        message = message == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Repeat count 1; a release has the previous-state and transition bits.
    const LPARAM flags = down ? 1 : LPARAM(0xC0000001u);
    return queueKey(message, virtualKey, flags, false, -1);
}

HWND SdRouteDisplayKey(UINT message, int virtualKey, LPARAM flags, int character) {
    return queueKey(message, virtualKey, flags, true, character);
}

HWND SdRouteDisplayKeyCharacter(UINT message, int virtualKey, LPARAM flags, char32_t character) {
    // The ANSI code page's byte, or a double-byte character as lead x 256 + trail; '?' where
    // it has none.
    int ansi = character == 0 ? -1 : '?';
    if (character > 0 && character < 0x80) {
        ansi = int(character);
    } else if (character >= 0x80 && character <= 0xFFFF) {
        const WCHAR wide = WCHAR(character);
        char out[4] = {};
        BOOL defaulted = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, &wide, 1, out, sizeof out, "?", &defaulted);
        if (!defaulted && n == 1) ansi = int(BYTE(out[0]));
        if (!defaulted && n == 2) ansi = int(BYTE(out[0])) << 8 | int(BYTE(out[1]));
    }
    return queueKey(message, virtualKey, flags, true, ansi, character);
}
