// Working menus with keys and mouse: a window's menu bar, and a popup menu tracked on its own
// (TrackPopupMenu on a display).
//
// F10, Alt alone, Alt with an item's mnemonic or a click on the bar starts the bar: its item
// is highlighted and, when opened, its popup is a window of the menu class ("#32768") below
// it. A popup tracked on its own opens at the point it was given. While a menu runs, a hidden
// window of that class (the tracker) holds the mouse capture, and the deepest popup (else
// the tracker) holds the focus and takes the keys: arrows move along the bar and the popups,
// Enter or a mnemonic opens a submenu or chooses a command, Escape closes one level, F10 or
// Alt alone ends it. The pointer opens submenus by hovering and switches the bar's popups by
// passing over its items; a release over a command chooses it; a press outside every menu
// ends the menus, and goes no further when it closed an open popup (with only the bar
// highlighted it goes on to the window under it). The owner hears WM_INITMENU when the bar
// starts, WM_INITMENUPOPUP before each popup opens and WM_MENUSELECT as items are selected
// (none of them with TPM_NONOTIFY). The bar needs no loop of its own: each key and click is handled
// as it comes; TrackPopupMenu runs the queue itself until the menu is chosen from or
// dismissed.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ControlSupport.h"
#include "WindowTable.h"
#include "win32/DisplayBackend.h"
#include "win32/NonClient.h"
#include "win32/UserTesting.h"
#include "win32/WindowLook.h"
#include "win32/menu.h"
#include "win32/nls.h"

namespace {

constexpr UINT MN_GETHMENU = 0x01E1;

struct Level {
    HMENU menu = nullptr;
    int item = -1;
    HWND window = nullptr;
};

struct Tracking {
    HWND owner = nullptr;
    HMENU bar = nullptr; // null for a popup tracked on its own: popups[0] is its root
    int barItem = -1;
    HWND tracker = nullptr; // holds the capture, and the keys while no popup is open
    HWND savedFocus = nullptr;
    std::vector<Level> popups;
    UINT flags = 0;     // TrackPopupMenu's TPM_ flags
    bool notify = true; // WM_INITMENUPOPUP and WM_MENUSELECT go to the owner
    // A release may choose: a press came, or the pointer picked an item, since the start. The
    // release of the press that opened a popup at the pointer chooses nothing.
    bool armed = false;
    // A press outside closed the menus; its release, when it comes, ends them, so that
    // neither half of the click reaches a window.
    bool dismissing = false;
    unsigned serial = 0; // tells one run from the next
};

Tracking& tracking() {
    static Tracking t;
    return t;
}

unsigned& serials() {
    static unsigned n = 0;
    return n;
}

// What a popup tracked on its own ended with: the command chosen, 0 for none.
UINT& popupChoice() {
    static UINT chosen = 0;
    return chosen;
}

bool active() {
    return tracking().owner != nullptr;
}

UINT menuState(HMENU menu, int i) {
    return GetMenuState(menu, UINT(i), MF_BYPOSITION);
}

bool selectable(HMENU menu, int i) {
    const UINT s = menuState(menu, i);
    return s != UINT(-1) && ((s & MF_POPUP) || !(s & MF_SEPARATOR));
}

// The item whose text has "&" before the character, or -1.
int mnemonicItem(HMENU menu, char ch) {
    const int count = std::max(0, GetMenuItemCount(menu));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        for (const char* p = text; *p; ++p) {
            if (*p != '&') continue;
            if (p[1] == '&') {
                ++p;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(p[1])) ==
                std::tolower(static_cast<unsigned char>(ch)))
                return i;
            break;
        }
    }
    return -1;
}

// The next selectable item from `from` in the direction, wrapping; -1 when there is none.
int step(HMENU menu, int from, int direction) {
    const int count = std::max(0, GetMenuItemCount(menu));
    for (int k = 1; k <= count; ++k) {
        const int i = ((from + direction * k) % count + count) % count;
        if (selectable(menu, i)) return i;
    }
    return -1;
}

// WM_MENUSELECT for the item now selected: its command (a popup: its position), its state
// and MF_HILITE, and the menu.
void menuSelect(HMENU menu, int item, bool byMouse) {
    const Tracking& t = tracking();
    if (!t.notify || !t.owner || item < 0) return;
    const UINT state = menuState(menu, item);
    if (state == UINT(-1)) return;
    const WORD id = (state & MF_POPUP) ? WORD(item) : WORD(GetMenuItemID(menu, item));
    const UINT flags = (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP)) | MF_HILITE |
                       (byMouse ? MF_MOUSESELECT : 0);
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(id, WORD(flags)),
                 reinterpret_cast<LPARAM>(menu));
}

void redrawBar() {
    Tracking& t = tracking();
    if (t.bar && t.owner && IsWindow(t.owner)) InvalidateRect(t.owner, nullptr, FALSE);
}

// Puts the focus on the window that takes the keys: the deepest popup, else the tracker.
void focusKeys() {
    Tracking& t = tracking();
    HWND target = t.popups.empty() ? t.tracker : t.popups.back().window;
    if (target && GetFocus() != target) sduser::setFocusTo(target);
}

void closeFrom(std::size_t level) {
    Tracking& t = tracking();
    while (t.popups.size() > level) {
        HWND w = t.popups.back().window;
        t.popups.pop_back();
        if (w && IsWindow(w)) DestroyWindow(w);
    }
}

void end() {
    Tracking& t = tracking();
    if (!active()) return;
    closeFrom(0);
    const Tracking was = t;
    t = Tracking{};
    if (GetCapture() == was.tracker) ReleaseCapture();
    if (was.notify && IsWindow(was.owner))
        SendMessageA(was.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (was.savedFocus && IsWindow(was.savedFocus))
        sduser::setFocusTo(was.savedFocus);
    else if (was.owner && IsWindow(was.owner))
        sduser::setFocusTo(was.owner);
    if (was.tracker && IsWindow(was.tracker)) DestroyWindow(was.tracker);
    if (was.bar && was.owner && IsWindow(was.owner)) InvalidateRect(was.owner, nullptr, FALSE);
    // The menus leave the screen at once, the bar shows no item chosen and the pointer and
    // keys are free again, before a command chosen runs (which may take long).
    SdDisplayPresent();
}

// Moves a popup of the size whose corner would be at `at` so that it stays on the screen:
// past the right or bottom edge it opens to the other side of `flipX` / `flipY`.
POINT onScreen(POINT at, SIZE size, LONG flipX, LONG flipY) {
    const LONG w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (at.x + size.cx > w) at.x = std::max<LONG>(0, flipX - size.cx);
    if (at.y + size.cy > h) at.y = std::max<LONG>(0, flipY - size.cy);
    return at;
}

// Makes the window of a popup at a screen point and puts it on the levels.
void show(HMENU menu, POINT at, SIZE size, bool selectFirst) {
    Tracking& t = tracking();
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_VISIBLE,
                             int(at.x), int(at.y), int(size.cx), int(size.cy),
                             GetAncestor(t.owner, GA_ROOT), nullptr, nullptr, menu);
    if (!w) return;
    Level l;
    l.menu = menu;
    l.item = selectFirst ? step(menu, -1, 1) : -1;
    l.window = w;
    t.popups.push_back(l);
    redrawBar();
    focusKeys();
    if (l.item >= 0) menuSelect(menu, l.item, false);
}

SIZE popupSize(HMENU menu) {
    const SdLookPainters* look = SdLookPaintersInstalled();
    return look && look->popupMenuSize ? look->popupMenuSize(menu) : SIZE{0, 0};
}

// Opens the popup of `item` of the menu at `level - 1` (the bar for level 0).
void open(std::size_t level, int item, bool selectFirst) {
    Tracking& t = tracking();
    if (level == 0 && !t.bar) return;
    closeFrom(level);
    HMENU parent = level == 0 ? t.bar : t.popups[level - 1].menu;
    if (level == 0) {
        t.barItem = item;
        redrawBar();
    }
    HMENU menu = GetSubMenu(parent, item);
    if (!menu) return;
    if (t.notify)
        SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(WORD(item), 0));
    if (!active() || t.popups.size() != level) return;
    // Where it opens: below the bar item, or right of the item that holds it.
    const SdLookPainters* look = SdLookPaintersInstalled();
    const SIZE size = popupSize(menu);
    POINT at{0, 0};
    if (level == 0) {
        RECT r =
            look && look->menuBarItemRect ? look->menuBarItemRect(t.owner, item) : RECT{0, 0, 0, 0};
        RECT window{};
        GetWindowRect(t.owner, &window);
        at = onScreen(POINT{window.left + r.left, window.top + r.bottom}, size,
                      window.left + r.right, window.top + r.top);
    } else {
        const Level& up = t.popups[level - 1];
        RECT r = look && look->popupMenuItemRect ? look->popupMenuItemRect(up.menu, item)
                                                 : RECT{0, 0, 0, 0};
        RECT window{};
        GetWindowRect(up.window, &window);
        at = onScreen(POINT{window.left + r.right, window.top + r.top}, size, window.left,
                      window.top + r.bottom);
    }
    show(menu, at, size, selectFirst);
}

// The tracker: hidden, at the screen's origin, so that its client points are screen points.
bool begin(HWND owner, HMENU bar, UINT flags) {
    if (active()) end();
    Tracking& t = tracking();
    t.owner = owner;
    t.bar = bar;
    t.flags = flags;
    t.notify = !(flags & TPM_NONOTIFY);
    t.savedFocus = GetFocus();
    t.serial = ++serials();
    if (bar) SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (!active()) return false;
    t.tracker = CreateWindowExA(WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, 0, 0, 0, 0,
                                GetAncestor(owner, GA_ROOT), nullptr, nullptr, nullptr);
    if (t.tracker) SetCapture(t.tracker);
    // Under the capture no window sets the cursor: menus are worked with the arrow.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return true;
}

void start(HWND owner, int barItem, bool openIt, bool byMouse) {
    HMENU bar = GetMenu(owner);
    if (!bar || GetMenuItemCount(bar) <= 0) return;
    if (!begin(owner, bar, 0)) return;
    Tracking& t = tracking();
    t.armed = byMouse;
    t.barItem = barItem >= 0 ? barItem : step(bar, -1, 1);
    redrawBar();
    focusKeys();
    menuSelect(bar, t.barItem, byMouse);
    if (active() && openIt && (menuState(bar, t.barItem) & MF_POPUP)) open(0, t.barItem, !byMouse);
}

void choose(HMENU menu, int item) {
    const UINT s = menuState(menu, item);
    if (s == UINT(-1) || (s & (MF_GRAYED | MF_DISABLED)) || !selectable(menu, item)) return;
    Tracking& t = tracking();
    if (s & MF_POPUP) {
        std::size_t level = 0;
        while (level < t.popups.size() && t.popups[level].menu != menu)
            ++level;
        if (menu == t.bar)
            open(0, item, true);
        else if (level < t.popups.size())
            open(level + 1, item, true);
        return;
    }
    const UINT id = GetMenuItemID(menu, item);
    HWND owner = t.owner;
    const bool alone = !t.bar;
    end();
    if (alone)
        popupChoice() = id; // TrackPopupMenu hands it on
    else if (owner && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

void key(int vk) {
    Tracking& t = tracking();
    const bool inPopup = !t.popups.empty();
    Level* top = inPopup ? &t.popups.back() : nullptr;
    switch (vk) {
    case VK_ESCAPE:
        if (!inPopup || (!t.bar && t.popups.size() == 1)) {
            end();
        } else {
            closeFrom(t.popups.size() - 1);
            focusKeys();
            redrawBar();
        }
        return;
    case VK_F10:
        end();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        // Right on an item holding a submenu opens it; left closes a submenu.
        if (inPopup && vk == VK_RIGHT && top->item >= 0 &&
            (menuState(top->menu, top->item) & MF_POPUP)) {
            open(t.popups.size(), top->item, true);
            return;
        }
        if (t.popups.size() > 1 && vk == VK_LEFT) {
            closeFrom(t.popups.size() - 1);
            focusKeys();
            return;
        }
        if (!t.bar) return;
        const int next = step(t.bar, t.barItem, vk == VK_RIGHT ? 1 : -1);
        if (next < 0) return;
        t.barItem = next;
        if (inPopup)
            open(0, next, true);
        else
            menuSelect(t.bar, next, false);
        redrawBar();
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (!inPopup) {
            if (t.bar) open(0, t.barItem, true);
            return;
        }
        top->item =
            step(top->menu, top->item < 0 && vk == VK_UP ? 0 : top->item, vk == VK_DOWN ? 1 : -1);
        InvalidateRect(top->window, nullptr, FALSE);
        menuSelect(top->menu, top->item, false);
        return;
    case VK_RETURN:
        if (!inPopup) {
            if (!t.bar) return;
            if (menuState(t.bar, t.barItem) & MF_POPUP)
                open(0, t.barItem, true);
            else
                choose(t.bar, t.barItem);
        } else if (top->item >= 0) {
            choose(top->menu, top->item);
        }
        return;
    default:
        return;
    }
}

void character(char ch) {
    Tracking& t = tracking();
    HMENU menu = t.popups.empty() ? t.bar : t.popups.back().menu;
    const int item = menu ? mnemonicItem(menu, ch) : -1;
    if (item >= 0) choose(menu, item);
}

bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The item of a popup under a client point, or -1.
int popupItemAt(HMENU menu, POINT p) {
    const SdLookPainters* look = SdLookPaintersInstalled();
    if (!look || !look->popupMenuItemRect) return -1;
    const int count = std::max(0, GetMenuItemCount(menu));
    for (int i = 0; i < count; ++i)
        if (contains(look->popupMenuItemRect(menu, i), p)) return i;
    return -1;
}

// Where a screen point lies among the menus being worked.
struct Hit {
    int level = -1; // a popup's level, with its item (-1: its border or nothing)
    int item = -1;
    int barItem = -1; // else an item of the bar
    bool inside() const { return level >= 0 || barItem >= 0; }
};

Hit hitTest(POINT screen) {
    Tracking& t = tracking();
    for (std::size_t i = t.popups.size(); i-- > 0;) {
        RECT r{};
        GetWindowRect(t.popups[i].window, &r);
        if (!contains(r, screen)) continue;
        POINT client = screen;
        ScreenToClient(t.popups[i].window, &client);
        return Hit{int(i), popupItemAt(t.popups[i].menu, client), -1};
    }
    const SdLookPainters* look = SdLookPaintersInstalled();
    if (!t.bar || !look || !look->menuBarItemRect) return {};
    RECT window{};
    GetWindowRect(t.owner, &window);
    const POINT p{screen.x - window.left, screen.y - window.top};
    const int count = std::max(0, GetMenuItemCount(t.bar));
    for (int i = 0; i < count; ++i)
        if (contains(look->menuBarItemRect(t.owner, i), p)) return Hit{-1, -1, i};
    return {};
}

// The pointer over a popup's item: it is selected, and its submenu opens.
void hover(std::size_t level, int item) {
    Tracking& t = tracking();
    Level& l = t.popups[level];
    if (item < 0 || !selectable(l.menu, item)) {
        // Between items (a separator, the border) only the deepest popup lets go.
        if (t.popups.size() == level + 1 && l.item >= 0) {
            l.item = -1;
            InvalidateRect(l.window, nullptr, FALSE);
        }
        return;
    }
    t.armed = true;
    if (item != l.item) {
        closeFrom(level + 1);
        l.item = item;
        InvalidateRect(l.window, nullptr, FALSE);
        focusKeys();
        menuSelect(l.menu, item, true);
    } else if (t.popups.size() > level + 2) {
        closeFrom(level + 2); // back on the item whose submenu is open
        focusKeys();
    }
    if (!active() || t.popups.size() != level + 1) return;
    if (menuState(l.menu, item) & MF_POPUP) open(level + 1, item, false);
}

void mouse(UINT message, POINT screen) {
    Tracking& t = tracking();
    if (t.dismissing) {
        if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) end();
        return;
    }
    const Hit h = hitTest(screen);
    switch (message) {
    case WM_MOUSEMOVE:
        if (h.level >= 0) {
            hover(std::size_t(h.level), h.item);
        } else if (h.barItem >= 0 && h.barItem != t.barItem) {
            // Passing over the bar switches its popups once one is open, or while pressed.
            if (!t.popups.empty() || GetAsyncKeyState(VK_LBUTTON) < 0) {
                open(0, h.barItem, false);
                menuSelect(t.bar, h.barItem, true);
            }
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        t.armed = true;
        if (!h.inside()) {
            closeFrom(0);
            t.barItem = -1;
            t.dismissing = true;
            redrawBar();
            focusKeys();
            return;
        }
        if (h.barItem >= 0) {
            if (h.barItem == t.barItem && !t.popups.empty()) {
                end();
                return;
            }
            open(0, h.barItem, false);
            menuSelect(t.bar, h.barItem, true);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The right button chooses only where the caller allows it.
        if (message == WM_RBUTTONUP && !(t.flags & TPM_RIGHTBUTTON)) return;
        if (!t.armed) return;
        if (h.level >= 0 && h.item >= 0) {
            choose(t.popups[std::size_t(h.level)].menu, h.item);
        } else if (h.barItem >= 0 && h.barItem == t.barItem &&
                   !(menuState(t.bar, h.barItem) & MF_POPUP)) {
            choose(t.bar, h.barItem);
        }
        return;
    default:
        return;
    }
}

POINT screenOf(HWND hwnd, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    return p;
}

} // namespace

namespace sdctl {

LRESULT CALLBACK menuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tracking& t = tracking();
    Level* level = nullptr;
    for (Level& l : t.popups)
        if (l.window == hwnd) level = &l;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, 0, cs ? reinterpret_cast<LONG_PTR>(cs->lpCreateParams) : 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case MN_GETHMENU:
        return GetWindowLongPtrA(hwnd, 0);
    case WM_PAINT: {
        SdLookState look;
        look.pressed = level ? level->item + 1 : 0;
        SdPaintControl(hwnd, look);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (active() && !t.dismissing) key(int(wParam));
        return 0;
    case WM_SYSKEYUP:
        // Alt pressed and released alone ends the menus.
        if (active() && wParam == WPARAM(VK_MENU)) end();
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (active() && !t.dismissing) character(char(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (active() && (level || hwnd == t.tracker)) mouse(msg, screenOf(hwnd, lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the menus end.
        if (active() && hwnd == t.tracker && reinterpret_cast<HWND>(lParam) != hwnd) end();
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void endBarOnPressOutside(POINT screen) {
    const Tracking& t = tracking();
    if (!active() || !t.bar || !t.popups.empty() || t.dismissing) return;
    if (!hitTest(screen).inside()) end();
}

// The default handling of the keys and clicks that start working the menu bar.
bool menuBarInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top || !GetMenu(top)) return false;
    switch (msg) {
    case WM_SYSKEYDOWN:
        if (wParam != WPARAM(VK_F10)) return false;
        if (active())
            end();
        else
            start(top, -1, false, false);
        return true;
    case WM_SYSKEYUP:
        // Alt released with nothing between its press and its release.
        if (wParam != WPARAM(VK_MENU)) return false;
        if (active())
            end();
        else
            start(top, -1, false, false);
        return true;
    case WM_SYSCHAR: {
        const int item = mnemonicItem(GetMenu(top), char(wParam));
        if (item < 0) return false;
        start(top, item, true, false);
        if (active() && !(menuState(GetMenu(top), item) & MF_POPUP)) choose(GetMenu(top), item);
        return true;
    }
    case WM_NCLBUTTONDOWN: {
        if (wParam != WPARAM(HTMENU) || hwnd != top) return false;
        const SdLookPainters* look = SdLookPaintersInstalled();
        if (!look || !look->menuBarItemRect) return true;
        RECT window{};
        GetWindowRect(top, &window);
        const POINT p{GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top};
        const int count = std::max(0, GetMenuItemCount(GetMenu(top)));
        for (int i = 0; i < count; ++i) {
            if (!contains(look->menuBarItemRect(top, i), p)) continue;
            if (active() && tracking().barItem == i && !tracking().popups.empty())
                end();
            else
                start(top, i, true, true);
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

UINT trackPopupMenu(HMENU menu, UINT flags, POINT at, HWND owner) {
    popupChoice() = 0;
    if (!owner || !IsWindow(owner) || !begin(owner, nullptr, flags)) return 0;
    Tracking& t = tracking();
    const unsigned serial = t.serial;
    // The caller has sent WM_INITMENUPOPUP for the root already.
    const SIZE size = popupSize(menu);
    show(menu, onScreen(at, size, at.x, at.y), size, false);
    while (active() && tracking().serial == serial) {
        if (!SdDisplayActive() || !IsWindow(owner) || (t.popups.empty() && !t.dismissing)) {
            end();
            break;
        }
        const int idleBefore = SdIdleQuitCount();
        MSG msg{};
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit ends the menu and goes on to the loop outside.
            if (got == 0 && SdIdleQuitCount() == idleBefore) PostQuitMessage(int(msg.wParam));
            end();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    const UINT chosen = popupChoice();
    popupChoice() = 0;
    return chosen;
}

} // namespace sdctl

int SdMenuBarHighlight(HWND hwnd) {
    const Tracking& t = tracking();
    return t.owner == hwnd && t.bar ? t.barItem : -1;
}

void SdEndMenuTracking() {
    end();
}

HWND SdMenuTrackingOwner() {
    return tracking().owner;
}
