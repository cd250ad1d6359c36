/*
 * Keeps the process-wide user state: the window table (with a desktop created on first lookup),
 * the class registry, and the geometry of each window derived from its style or its own
 * WM_NCCALCSIZE insets. nonClientInsets feeds clientRect and clientOffset, and those in turn feed
 * scrollBarStrip and the screen-origin functions. Invalidations merge into one update box per
 * window and, like every other visible change, bump a relaxed counter that SdWindowChangeSerial
 * reports. Lookups need the lock; callProc releases it before calling the procedure.
 */
#include "WindowTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>

#include "win32/Screen.h"
#include "win32/controls.h"
#include "win32/kernel.h"
#include "win32/nls.h"

namespace sduser {

UserState& userState() {
    static auto* state = new UserState; // outlives static destructors of other modules
    return *state;
}

UserLock lockUser() {
    return UserLock(userState().mutex);
}

// The desktop is made on first use with the next handle value, and handles step by 4. It is sized
// to the screen and uses DefWindowProcA.
Window* desktopWindow() {
    UserState& state = userState();
    if (!state.desktop) {
        auto desktop = std::make_unique<Window>();
        desktop->handle = reinterpret_cast<HWND>(state.nextHandle);
        state.nextHandle += 4;
        desktop->proc = DefWindowProcA;
        desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        const SdScreen screen = SdGetScreen();
        desktop->rect = {0, 0, screen.width, screen.height};
        desktop->normalRect = desktop->rect;
        state.desktop = desktop->handle;
        state.windows.emplace(reinterpret_cast<UINT_PTR>(desktop->handle), std::move(desktop));
    }
    return state.windows.at(reinterpret_cast<UINT_PTR>(state.desktop)).get();
}

Window* findWindow(HWND hwnd) {
    UserState& state = userState();
    if (!hwnd) return nullptr;
    // Any lookup first makes the desktop exist, so it is in the table whatever handle the caller
    // asks for.
    if (!state.desktop) desktopWindow();
    auto it = state.windows.find(reinterpret_cast<UINT_PTR>(hwnd));
    return it == state.windows.end() ? nullptr : it->second.get();
}

bool isAtom(LPCSTR name) {
    // Pointer values below 0x10000 are integer atoms, not strings.
    return reinterpret_cast<UINT_PTR>(name) < 0x10000;
}

WindowClass* findClass(LPCSTR name) {
    UserState& state = userState();
    if (!name) return nullptr;
    if (isAtom(name)) {
        auto it = state.classes.find(ATOM(reinterpret_cast<UINT_PTR>(name)));
        // An atom or name not registered yet is handed to registerSystemClass.
        return it == state.classes.end() ? registerSystemClass(name) : it->second.get();
    }
    for (auto& [atom, windowClass] : state.classes)
        if (strcasecmp(windowClass->name.c_str(), name) == 0) return windowClass.get();
    return registerSystemClass(name);
}

bool isDescendant(const Window* ancestor, HWND hwnd) {
    // The walk ends past the desktop, whose parent is null, and it includes the window itself.
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent))
        if (w == ancestor) return true;
    return false;
}

// The traversal uses an explicit stack. Children are pushed in reverse so the first (topmost)
// child pops next, giving pre-order in z-order: root R with children A, B, where A has child C,
// yields R, A, C, B. Handles that no longer exist are skipped.
std::vector<HWND> subtree(HWND root) {
    std::vector<HWND> order;
    std::vector<HWND> pending{root};
    while (!pending.empty()) {
        HWND hwnd = pending.back();
        pending.pop_back();
        Window* w = findWindow(hwnd);
        if (!w) continue;
        order.push_back(hwnd);
        pending.insert(pending.end(), w->children.rbegin(), w->children.rend());
    }
    return order;
}

// Every window from this one up through the desktop needs WS_VISIBLE. A null window gives false.
bool visibleChain(const Window* window) {
    for (const Window* w = window; w; w = findWindow(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return window != nullptr;
}

// Frame and caption count only for WS_CHILD windows here; other windows get only the menu bar and
// the edges. One frame kind applies: thick over dialog over border. Each frame metric is added to
// all four sides.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool menuBar) {
    RECT in{0, 0, 0, 0};
    auto add = [&in](LONG by) {
        in.left += by;
        in.top += by;
        in.right += by;
        in.bottom += by;
    };
    if (style & WS_CHILD) {
        if (style & WS_THICKFRAME)
            add(systemMetric(SM_CXFRAME));
        else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
            add(systemMetric(SM_CXDLGFRAME));
        else if (style & WS_BORDER)
            add(systemMetric(SM_CXBORDER));
        // Both bits of WS_CAPTION are required, so WS_BORDER alone adds no caption.
        if ((style & WS_CAPTION) == WS_CAPTION)
            in.top += systemMetric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    } else if (menuBar) {
        in.top += systemMetric(SM_CYMENU);
    }
    // Client and static edges add on top of any frame.
    if (exStyle & WS_EX_CLIENTEDGE) add(systemMetric(SM_CXEDGE));
    if (exStyle & WS_EX_STATICEDGE) add(systemMetric(SM_CXBORDER));
    return in;
}

RECT nonClientInsets(const Window* window) {
    if (window->style & WS_MINIMIZE) return RECT{0, 0, 0, 0};
    // A menu bar counts only for windows without WS_CHILD.
    return nonClientInsets(window->style, window->exStyle,
                           window->menuBar && !(window->style & WS_CHILD));
}

// Insets kept from the procedure's WM_NCCALCSIZE replace the whole style model, scroll bar strips
// included. Each dimension stops at 0. For example, a 200x100 frameless window with WS_VSCROLL and
// a bar width of 16 gives {0,0,184,100}.
RECT clientRect(const Window* window) {
    if (window->style & WS_MINIMIZE) return RECT{0, 0, 0, 0};
    if (window->ownClient) {
        const RECT& in = window->ownInsets;
        return RECT{0, 0,
                    std::max<LONG>(0, window->rect.right - window->rect.left - in.left - in.right),
                    std::max<LONG>(0, window->rect.bottom - window->rect.top - in.top - in.bottom)};
    }
    const RECT in = nonClientInsets(window);
    LONG width = std::max<LONG>(0, window->rect.right - window->rect.left - in.left - in.right);
    LONG height = std::max<LONG>(0, window->rect.bottom - window->rect.top - in.top - in.bottom);
    if (window->style & WS_VSCROLL) width = std::max<LONG>(0, width - systemMetric(SM_CXVSCROLL));
    if (window->style & WS_HSCROLL) height = std::max<LONG>(0, height - systemMetric(SM_CYHSCROLL));
    return RECT{0, 0, width, height};
}

POINT clientOffset(const Window* window) {
    // A minimised window with its own insets falls through to nonClientInsets, which gives zero
    // insets when minimised, so the offset is 0,0.
    if (window->ownClient && !(window->style & WS_MINIMIZE))
        return POINT{window->ownInsets.left, window->ownInsets.top};
    const RECT in = nonClientInsets(window);
    return POINT{in.left, in.top};
}

// Each strip sits just past the client area's bottom or right edge and spans only the client's
// width or height. With both bars shown, the corner square belongs to neither strip.
RECT scrollBarStrip(const Window* window, int bar) {
    const DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    if ((window->style & WS_MINIMIZE) || !(window->style & bit)) return RECT{0, 0, 0, 0};
    const RECT client = clientRect(window);
    const POINT at = clientOffset(window);
    if (bar == SB_HORZ)
        return RECT{at.x, at.y + client.bottom, at.x + client.right,
                    at.y + client.bottom + systemMetric(SM_CYHSCROLL)};
    return RECT{at.x + client.right, at.y, at.x + client.right + systemMetric(SM_CXVSCROLL),
                at.y + client.bottom};
}

POINT windowOriginOnScreen(const Window* window) {
    // The sum is built in 64 bits across the whole parent chain and clamped to the LONG range only
    // at the end.
    std::int64_t x = window->rect.left;
    std::int64_t y = window->rect.top;
    // Each ancestor adds its position and the offset of its client area.
    for (const Window* w = findWindow(window->parent); w; w = findWindow(w->parent)) {
        const POINT offset = clientOffset(w);
        x += std::int64_t(w->rect.left) + offset.x;
        y += std::int64_t(w->rect.top) + offset.y;
    }
    auto clamp = [](std::int64_t v) {
        return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return POINT{clamp(x), clamp(y)};
}

POINT clientOriginOnScreen(const Window* window) {
    const POINT origin = windowOriginOnScreen(window);
    const POINT offset = clientOffset(window);
    auto clamp = [](std::int64_t v) {
        return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return POINT{clamp(std::int64_t(origin.x) + offset.x),
                 clamp(std::int64_t(origin.y) + offset.y)};
}

namespace {
// Relaxed ordering is enough: the value only counts changes and orders no other memory.
std::atomic<std::uint64_t> changeSerial{0};
} // namespace

void windowsChanged() {
    changeSerial.fetch_add(1, std::memory_order_relaxed);
}

void invalidateWhole(Window* window, bool erase) {
    RECT client = clientRect(window);
    // An empty client area (a zero size, or minimised) leaves the update and the serials
    // untouched.
    if (client.right <= client.left || client.bottom <= client.top) return;
    window->update = client;
    window->updateParts.clear();
    window->hasUpdate = true;
    ++window->updateSerial;
    windowsChanged();
    // The erase request sticks until something else clears it.
    window->erasePending = window->erasePending || erase;
}

// The update becomes the bounding box; for example, {0,0,10,10} plus {20,5,30,15} gives
// {0,0,30,15}. An empty rectangle changes nothing.
void addToUpdate(Window* window, const RECT& r, bool erase) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    window->updateParts.clear();
    window->update = window->hasUpdate ? RECT{std::min(window->update.left, r.left),
                                              std::min(window->update.top, r.top),
                                              std::max(window->update.right, r.right),
                                              std::max(window->update.bottom, r.bottom)}
                                       : r;
    window->hasUpdate = true;
    ++window->updateSerial;
    windowsChanged();
    window->erasePending = window->erasePending || erase;
}

// The procedure pointer is copied under the lock and called after the lock is released. An unknown
// handle returns 0 with ERROR_INVALID_WINDOW_HANDLE. A null procedure falls back to
// DefWindowProcA.
LRESULT callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc ? w->proc : DefWindowProcA;
    }
    return proc(hwnd, msg, wParam, lParam);
}

} // namespace sduser

// Readers compare two readings to learn whether anything shown changed in between.
unsigned long long SdWindowChangeSerial() {
    return sduser::changeSerial.load(std::memory_order_relaxed);
}
