// Position, size, z-order, show state and placement of windows.

#include <algorithm>
#include <cstdint>

#include "ControlSupport.h"
#include "WindowTable.h"
#include "win32/DisplayBackend.h"
#include "win32/Screen.h"
#include "win32/kernel.h"

using namespace sduser;

namespace {

// Coordinates from callers and stored placements are held well inside LONG so that sums of
// nested offsets cannot overflow.
constexpr LONG coordinateLimit = 1 << 27;
// Size given to every minimised window by minimizedRect.
constexpr LONG minimizedWidth = 160;
constexpr LONG minimizedHeight = 24;

// Positions stay within ±2^27 so later offsets add safely; extents below also can't go negative.
LONG clampCoordinate(std::int64_t v) {
    return LONG(std::clamp<std::int64_t>(v, -coordinateLimit, coordinateLimit));
}
LONG clampExtent(std::int64_t v) {
    return LONG(std::clamp<std::int64_t>(v, 0, coordinateLimit));
}
// Screen results may sum several offsets, so they are clamped only to the 32-bit range.
LONG clampLong(std::int64_t v) {
    return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Clamps the origin and keeps width and height non-negative: {10, 20, 5, 50} becomes {10, 20, 10,
// 50}, a zero-width rect at the same place.
RECT normalized(const RECT& r) {
    LONG left = clampCoordinate(r.left);
    LONG top = clampCoordinate(r.top);
    return RECT{left, top, left + clampExtent(std::int64_t(r.right) - r.left),
                top + clampExtent(std::int64_t(r.bottom) - r.top)};
}

Window* lookup(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The front of a parent's children list is the top of the z-order; the window is taken out and put
// back right after insertAfter.
void placeInZOrder(Window* w, HWND insertAfter) {
    Window* parent = findWindow(w->parent);
    if (!parent) return;
    std::vector<HWND>& siblings = parent->children;
    // Placing a window after itself leaves the order as it is.
    if (insertAfter == w->handle) return;
    std::erase(siblings, w->handle);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(w->handle);
        return;
    }
    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (after == siblings.end()) // HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST or not a sibling
        siblings.insert(siblings.begin(), w->handle);
    else
        siblings.insert(after + 1, w->handle);
}

RECT maximizedRect(const Window* w) {
    // A window under the desktop fills the screen; a child fills its parent's client area.
    Window* parent = findWindow(w->parent);
    if (!parent || parent->handle == userState().desktop)
        return RECT{0, 0, SD_SCREEN_WIDTH, SD_SCREEN_HEIGHT};
    return clientRect(parent);
}

RECT minimizedRect(const Window* w) {
    POINT at = w->minPosition;
    // (-1, -1) means no stored minimised position. A child then sits at the bottom left of its
    // parent's client area: with a client bottom of 300 it goes to y 276, and to 0 if the client
    // is shorter than the bar.
    if (at.x == -1 && at.y == -1) {
        Window* parent = findWindow(w->parent);
        if (!parent || parent->handle == userState().desktop)
            at = POINT{-32000, -32000}; // off screen, as minimised top-level windows are
        else
            at = POINT{0, std::max<LONG>(0, clientRect(parent).bottom - minimizedHeight)};
    }
    return RECT{at.x, at.y, at.x + minimizedWidth, at.y + minimizedHeight};
}

// Takes the focus away when the hidden window holds it or contains it; the check runs in its own
// lock scope and setFocusTo runs after it ends.
void hideFocusIn(HWND hwnd) {
    bool lose;
    {
        UserLock lock = lockUser();
        UserState& state = userState();
        Window* w = findWindow(hwnd);
        lose = w && state.focus && isDescendant(w, state.focus);
    }
    if (lose) setFocusTo(nullptr);
}

ShowState showStateOf(const Window* window) {
    if (window->style & WS_MINIMIZE) return ShowState::Minimized;
    if (window->style & WS_MAXIMIZE) return ShowState::Maximized;
    return ShowState::Normal;
}

// Runs in two locked phases around WM_WINDOWPOSCHANGING. The first fills in the current place for
// SWP_NOMOVE and SWP_NOSIZE so the handler sees whole values. The second looks the window up
// again, since the handler may have destroyed it, and applies whatever the handler left in pos.
// stateChanged marks a change of show state, which forces the size to be reported and the client
// area to be asked again.
BOOL setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                  bool stateChanged) {
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        if (!w) return FALSE;
        if (hwnd == userState().desktop) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (flags & SWP_NOMOVE) {
            pos.x = int(w->rect.left);
            pos.y = int(w->rect.top);
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = int(w->rect.right - w->rect.left);
            pos.cy = int(w->rect.bottom - w->rect.top);
        }
    }
    if (!(flags & SWP_NOSENDCHANGING))
        callProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));

    WINDOWPOS changed{};
    RECT oldRect{}, oldClient{};
    bool askClient = false;
    {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        if (!w) return FALSE;
        // The flags as the handler left them, not as passed in.
        UINT f = pos.flags;
        RECT old = w->rect;
        RECT now = old;
        oldRect = old;
        {
            // The old client area in the parent's coordinates, handed to askClientArea below.
            const RECT c = clientRect(w);
            const POINT at = clientOffset(w);
            oldClient = RECT{old.left + at.x, old.top + at.y, old.left + at.x + c.right,
                             old.top + at.y + c.bottom};
        }
        // A move keeps the old width and height unless a size is also given.
        if (!(f & SWP_NOMOVE)) {
            LONG width = old.right - old.left;
            LONG height = old.bottom - old.top;
            now.left = clampCoordinate(pos.x);
            now.top = clampCoordinate(pos.y);
            now.right = now.left + width;
            now.bottom = now.top + height;
        }
        if (!(f & SWP_NOSIZE)) {
            now.right = now.left + clampExtent(pos.cx);
            now.bottom = now.top + clampExtent(pos.cy);
        }
        bool moved = now.left != old.left || now.top != old.top;
        bool sized = (now.right - now.left) != (old.right - old.left) ||
                     (now.bottom - now.top) != (old.bottom - old.top);
        w->rect = now;
        windowsChanged();
        askClient = sized || stateChanged || (f & SWP_FRAMECHANGED);
        // normalRect follows the window only while it is neither minimised nor maximised, so
        // restoring can return there.
        if (showStateOf(w) == ShowState::Normal) w->normalRect = now;
        if (!(f & SWP_NOZORDER)) placeInZOrder(w, pos.hwndInsertAfter);

        bool wasVisible = w->style & WS_VISIBLE;
        if (f & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (f & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        bool shown = !wasVisible && (w->style & WS_VISIBLE);
        if (!(f & SWP_NOREDRAW) && (sized || shown || stateChanged || (f & SWP_FRAMECHANGED)))
            invalidateWhole(w, true);
        // A hidden window keeps no pixels: shown again, its visible children paint afresh too,
        // so none shows what it painted before it was hidden (a property page's preview).
        if (!(f & SWP_NOREDRAW) && shown)
            for (HWND inner : subtree(hwnd))
                if (Window* child = findWindow(inner); child && child != w && visibleChain(child))
                    invalidateWhole(child, true);
        // A hidden window drops any pending paint and erase.
        if (!(w->style & WS_VISIBLE)) {
            w->hasUpdate = false;
            w->erasePending = false;
        }

        changed = WINDOWPOS{hwnd,
                            pos.hwndInsertAfter,
                            int(now.left),
                            int(now.top),
                            int(now.right - now.left),
                            int(now.bottom - now.top),
                            f};
        // The reported flags follow what really changed: moving to the same point reports
        // SWP_NOMOVE even when it was not asked, and a show-state change always reports a size.
        if (!moved) changed.flags |= SWP_NOMOVE;
        if (!sized && !stateChanged) changed.flags |= SWP_NOSIZE;
        if (sized || stateChanged) changed.flags &= ~SWP_NOSIZE;
        if (moved) changed.flags &= ~SWP_NOMOVE;
    }
    // The window procedure's own non-client area, which may differ at the new size.
    if (askClient && askClientArea(hwnd, oldRect, oldClient, &pos) && !(flags & SWP_NOREDRAW)) {
        UserLock lock = lockUser();
        if (Window* w = lookup(hwnd); w && (w->style & WS_VISIBLE)) invalidateWhole(w, true);
    }
    // The focus leaves a hidden window only after the lock scope has ended.
    if (flags & SWP_HIDEWINDOW) hideFocusIn(hwnd);
    // Called only when the position really changed.
    if (!(changed.flags & SWP_NOMOVE)) sdctl::closeDropListOnMove(hwnd);
    callProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
    return TRUE;
}

} // namespace

namespace sduser {

// True for a window whose parent is the desktop, never for the desktop itself.
bool isTopLevel(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    return w && hwnd != userState().desktop && w->parent == userState().desktop;
}

// Switches a window between normal, minimised and maximised, saving and using normalRect, then
// moves it through setWindowPos with stateChanged set.
void setShowState(HWND hwnd, ShowState target, UINT extraFlags, const RECT* at) {
    RECT r{};
    // A top-level window is maximised where its WM_GETMINMAXINFO says.
    MINMAXINFO info{};
    const bool topLevel = isTopLevel(hwnd);
    // Queried outside the lock, and only when the rectangle is computed here rather than given.
    if (target == ShowState::Maximized && topLevel && !at) SdQueryMinMaxInfo(hwnd, &info);
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w || hwnd == userState().desktop) return;
        ShowState current = showStateOf(w);
        // Already in that state: only the extra flags, such as SWP_SHOWWINDOW from ShowWindow, are
        // applied, with no move or size.
        if (current == target) {
            lock.unlock();
            if (extraFlags)
                setWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                             extraFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                             false);
            return;
        }
        // The normal place is saved before leaving it, so a later restore comes back to it.
        if (current == ShowState::Normal) w->normalRect = w->rect;
        // Minimising from maximised remembers that SW_RESTORE should maximise again.
        if (target == ShowState::Minimized) w->restoreToMaximized = current == ShowState::Maximized;
        switch (target) {
        case ShowState::Normal:
            r = w->normalRect;
            break;
        case ShowState::Maximized:
            r = maximizedRect(w);
            // For a top-level window the min/max info replaces the screen rectangle; when `at` is
            // given, info is still zero, but `at` overrides the rect below.
            if (topLevel)
                r = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y,
                         info.ptMaxPosition.x + info.ptMaxSize.x,
                         info.ptMaxPosition.y + info.ptMaxSize.y};
            break;
        case ShowState::Minimized:
            r = minimizedRect(w);
            break;
        }
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (target == ShowState::Minimized) w->style |= WS_MINIMIZE;
        if (target == ShowState::Maximized) w->style |= WS_MAXIMIZE;
        windowsChanged();
        // A given rectangle is clamped as normalized does and wins over the computed one.
        if (at) r = normalized(*at);
    }
    setWindowPos(hwnd, nullptr, int(r.left), int(r.top), int(r.right - r.left),
                 int(r.bottom - r.top), extraFlags | SWP_NOZORDER | SWP_NOACTIVATE, true);
}

} // namespace sduser

void SdDisplayShowState(HWND hwnd, int cmdShow, const RECT* rect) {
    // Any command other than these two means normal.
    const ShowState target = cmdShow == SW_MAXIMIZE   ? ShowState::Maximized
                             : cmdShow == SW_MINIMIZE ? ShowState::Minimized
                                                      : ShowState::Normal;
    // Acts only on windows directly under the desktop.
    if (!isTopLevel(hwnd)) return;
    if (target == ShowState::Minimized) rect = nullptr; // off the screen, as ever
    setShowState(hwnd, target, 0, rect);
    // Already in that state: only the place changes.
    if (rect && !IsIconic(hwnd)) {
        RECT now{};
        GetWindowRect(hwnd, &now);
        if (!EqualRect(&now, rect))
            SetWindowPos(hwnd, nullptr, int(rect->left), int(rect->top),
                         int(rect->right - rect->left), int(rect->bottom - rect->top),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

namespace {

// Marks the window as placed by the program, which SdWindowPlacedByDefault then reports.
void placedByProgram(HWND hwnd) {
    UserLock lock = lockUser();
    if (Window* w = findWindow(hwnd)) w->defaultPlace = false;
}

} // namespace

BOOL SdWindowPlacedByDefault(HWND hwnd) {
    UserLock lock = lockUser();
    const Window* w = findWindow(hwnd);
    return w && w->defaultPlace;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // Only a move counts as placing the window; a size or z-order change alone keeps the default
    // place.
    if (!(flags & SWP_NOMOVE)) placedByProgram(hwnd);
    return setWindowPos(hwnd, insertAfter, x, y, cx, cy, flags, false);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    placedByProgram(hwnd);
    // repaint FALSE becomes SWP_NOREDRAW.
    return setWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW), false);
}

// Window rectangles are kept relative to the parent's client area; adding its screen origin gives
// screen coordinates, clamped to the LONG range.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Window* parent = findWindow(w->parent);
    // A window without a parent is taken as already on screen.
    POINT origin = parent ? clientOriginOnScreen(parent) : POINT{0, 0};
    *rect = RECT{clampLong(std::int64_t(w->rect.left) + origin.x),
                 clampLong(std::int64_t(w->rect.top) + origin.y),
                 clampLong(std::int64_t(w->rect.right) + origin.x),
                 clampLong(std::int64_t(w->rect.bottom) + origin.y)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = clientRect(w);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w || !point) return FALSE;
    // The client origin on the screen is added here and subtracted in ScreenToClient, each result
    // clamped to 32 bits.
    POINT origin = clientOriginOnScreen(w);
    point->x = clampLong(std::int64_t(point->x) + origin.x);
    point->y = clampLong(std::int64_t(point->y) + origin.y);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w || !point) return FALSE;
    POINT origin = clientOriginOnScreen(w);
    point->x = clampLong(std::int64_t(point->x) - origin.x);
    point->y = clampLong(std::int64_t(point->y) - origin.y);
    return TRUE;
}

// Returns whether the window was visible before the call; the command picks a show state and
// setShowState applies it.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    bool wasVisible;
    ShowState current;
    bool restoreToMaximized;
    {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        if (!w) return FALSE;
        // Commands outside SW_HIDE..SW_FORCEMINIMIZE are refused before anything changes.
        if (cmdShow < SW_HIDE || cmdShow > SW_FORCEMINIMIZE) {
            SetLastError(ERROR_INVALID_SHOWWIN_COMMAND);
            return FALSE;
        }
        // The desktop accepts every command and stays as it is.
        if (hwnd == userState().desktop) return TRUE;
        wasVisible = w->style & WS_VISIBLE;
        current = showStateOf(w);
        restoreToMaximized = w->restoreToMaximized;
    }
    // Hiding sends WM_SHOWWINDOW and then hides without moving; a window already hidden gets no
    // messages.
    if (cmdShow == SW_HIDE) {
        if (wasVisible) {
            SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
            setWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                         false);
            // activeWindowGoing runs only after the window is hidden.
            activeWindowGoing(hwnd);
        }
        return wasVisible;
    }
    ShowState target = current;
    switch (cmdShow) {
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWDEFAULT:
        target = ShowState::Normal;
        break;
    case SW_RESTORE:
        // SW_RESTORE from minimised goes back to maximised when the window was maximised before
        // minimising; from any other state it goes to normal.
        target = current == ShowState::Minimized && restoreToMaximized ? ShowState::Maximized
                                                                       : ShowState::Normal;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        target = ShowState::Minimized;
        break;
    case SW_SHOWMAXIMIZED:
        target = ShowState::Maximized;
        break;
    default: // SW_SHOW, SW_SHOWNA
        break;
    }
    // WM_SHOWWINDOW and SWP_SHOWWINDOW go only to a window that was hidden; a visible one just
    // changes state.
    if (!wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    setShowState(hwnd, target, wasVisible ? 0 : SWP_SHOWWINDOW);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    UserLock lock = lockUser();
    return visibleChain(findWindow(hwnd));
}

BOOL IsIconic(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// Reports the rects in the window's own stored coordinates, relative to its parent's client area.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return FALSE;
    if (!placement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ShowState state = showStateOf(w);
    placement->length = sizeof(WINDOWPLACEMENT);
    // Restore-to-maximised is reported only while minimised.
    placement->flags =
        state == ShowState::Minimized && w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = state == ShowState::Minimized   ? SW_SHOWMINIMIZED
                         : state == ShowState::Maximized ? SW_SHOWMAXIMIZED
                                                         : SW_SHOWNORMAL;
    // While minimised, the current top-left is the min position; otherwise the stored one is
    // reported.
    placement->ptMinPosition =
        state == ShowState::Minimized ? POINT{w->rect.left, w->rect.top} : w->minPosition;
    placement->ptMaxPosition = w->maxPosition;
    // The live rect while normal, the saved normal rect otherwise.
    placement->rcNormalPosition = state == ShowState::Normal ? w->rect : w->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    // Placements come back from settings files: check everything before changing anything.
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) ||
        placement->showCmd > UINT(SW_FORCEMINIMIZE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Clamped before the lock, so no out-of-range stored rectangle reaches the window.
    RECT normal = normalized(placement->rcNormalPosition);
    bool normalNow;
    {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        if (!w) return FALSE;
        if (hwnd == userState().desktop) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // The min position changes only with WPF_SETMINPOSITION; the max position is always taken.
        if (placement->flags & WPF_SETMINPOSITION)
            w->minPosition = POINT{clampCoordinate(placement->ptMinPosition.x),
                                   clampCoordinate(placement->ptMinPosition.y)};
        w->maxPosition = POINT{clampCoordinate(placement->ptMaxPosition.x),
                               clampCoordinate(placement->ptMaxPosition.y)};
        w->normalRect = normal;
        // A placement applied here counts as placed by the program.
        w->defaultPlace = false;
        normalNow = showStateOf(w) == ShowState::Normal;
    }
    // A window in normal state moves now; otherwise the rect waits in normalRect for the next
    // restore.
    if (normalNow)
        setWindowPos(hwnd, nullptr, int(normal.left), int(normal.top),
                     int(normal.right - normal.left), int(normal.bottom - normal.top),
                     SWP_NOZORDER | SWP_NOACTIVATE, false);
    int cmd = int(placement->showCmd);
    // showCmd 0 is SW_HIDE, which hides the window.
    ShowWindow(hwnd, cmd);
    bool minimizing = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE ||
                      cmd == SW_FORCEMINIMIZE;
    // Set after ShowWindow, since minimising through setShowState overwrites restoreToMaximized
    // from the state at that moment.
    if (minimizing && (placement->flags & WPF_RESTORETOMAXIMIZED)) {
        UserLock lock = lockUser();
        if (Window* w = findWindow(hwnd)) w->restoreToMaximized = true;
    }
    return TRUE;
}
