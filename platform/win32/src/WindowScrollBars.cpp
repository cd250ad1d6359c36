// A window's own scroll bars: the strips along its bottom and right edges, outside the client
// area. A bar is shown while the window's style has its WS_ bit; the range decides.

#include <algorithm>

#include "WindowTable.h"
#include "win32/kernel.h"

using namespace sduser;

namespace {

// Any bar value other than SB_HORZ, SB_BOTH included, gives WS_VSCROLL.
DWORD styleBit(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// The largest position: nMax - nPage + 1 with a page.
int lastPos(const WindowScrollBar& s) {
    if (s.page == 0) return s.maxPos;
    // The result is clamped at minPos so a page wider than the range cannot put the end before the
    // start; for example, range 0..99 with page 10 gives 90, and with no page the largest position
    // is maxPos itself.
    return std::max(s.minPos, s.maxPos - int(s.page) + 1);
}

// A bar is needed when the range holds more positions than one page shows; with no page, whenever
// the range has more than one position.
bool needed(const WindowScrollBar& s) {
    if (s.page == 0) return s.maxPos > s.minPos;
    // The count is taken in 64 bits so maxPos - minPos + 1 cannot overflow int; for example, range
    // 0..99 is 100 positions, so page 100 makes the bar unneeded and page 99 makes it needed.
    return std::int64_t(s.maxPos) - s.minPos + 1 > std::int64_t(s.page);
}

// Shows or hides bars; the window is told its new client size. A window procedure that
// answers WM_SIZE by setting its bars again comes back here: the style is already right
// then, and nothing more is sent.
void setVisible(HWND hwnd, DWORD bits, bool show) {
    RECT client{};
    bool ask = false;
    RECT window{}, before{};
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) return;
        const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
        if (style == w->style) return;
        const RECT c = clientRect(w);
        const POINT at = clientOffset(w);
        window = w->rect;
        // The old client rectangle is in the parent's coordinates: window origin plus client
        // offset plus client size. It is taken before the style changes so askClientArea can
        // compare old and new.
        before = RECT{window.left + at.x, window.top + at.y, window.left + at.x + c.right,
                      window.top + at.y + c.bottom};
        // The style is stored first so that clientRect now takes the bar strips away or gives them
        // back.
        w->style = style;
        windowsChanged();
        client = clientRect(w);
        // The flag is read under the lock; the procedure is asked only after the lock is released.
        ask = w->ownClient;
        invalidateWhole(w, true);
    }
    // A procedure with its own non-client area is asked again, its frame having changed.
    if (ask) {
        // The rectangle is the unchanged one; only SWP_FRAMECHANGED tells the procedure why it is
        // asked.
        WINDOWPOS pos{hwnd,
                      nullptr,
                      int(window.left),
                      int(window.top),
                      int(window.right - window.left),
                      int(window.bottom - window.top),
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED};
        askClientArea(hwnd, window, before, &pos);
        // The lock is taken again and the window looked up again because the procedure may have
        // destroyed it. The client size is read again because askClientArea may have stored new
        // insets.
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) return;
        client = clientRect(w);
        invalidateWhole(w, true);
    }
    // This is sent outside the lock with the final client size, so a procedure that sets its bars
    // here re-enters without deadlock.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
}

} // namespace

namespace sduser {

// The bar is updated under the lock and the clamped position is returned. Visibility changes only
// afterwards, through setVisible, once the lock is dropped.
int setWindowScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, BOOL) {
    int show = -1; // -1 leave, 0 hide, 1 show
    int pos;
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        WindowScrollBar& s = w->scrollBars[bar];
        if (info.fMask & SIF_RANGE) {
            s.minPos = info.nMin;
            // The maximum is kept at least the minimum; for example, nMin 10 with nMax 5 stores
            // the range 10..10.
            s.maxPos = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE)
            s.page =
                UINT(std::min<std::int64_t>(info.nPage, std::int64_t(s.maxPos) - s.minPos + 1));
        if (info.fMask & SIF_POS) s.pos = info.nPos;
        // The position is clamped on every call, with or without SIF_POS, because a new range or
        // page may leave the old position outside; for example, range 0..99, page 10, position 95
        // becomes 90.
        s.pos = std::clamp(s.pos, s.minPos, std::max(s.minPos, lastPos(s)));
        pos = s.pos;
        windowsChanged();
        // Only a change of range or page shows or hides the bar; SIF_POS alone never does.
        if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
            if (needed(s)) {
                show = 1;
                s.disabledArrows = ESB_ENABLE_BOTH;
            } else if (info.fMask & SIF_DISABLENOSCROLL) {
                show = 1;
                s.disabledArrows = ESB_DISABLE_BOTH;
            } else {
                show = 0;
            }
        }
    }
    if (show >= 0) setVisible(hwnd, styleBit(bar), show == 1);
    return pos;
}

BOOL getWindowScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const WindowScrollBar& s = w->scrollBars[bar];
    if (info.fMask & SIF_RANGE) {
        info.nMin = s.minPos;
        info.nMax = s.maxPos;
    }
    if (info.fMask & SIF_PAGE) info.nPage = s.page;
    if (info.fMask & SIF_POS) info.nPos = s.pos;
    // While the thumb is not held, the track position reports the plain position.
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = s.dragging ? s.trackPos : s.pos;
    return TRUE;
}

// The horizontal bar is checked first, so it wins if both are marked dragging.
int draggedScrollBar(HWND hwnd) {
    UserLock lock = lockUser();
    const Window* w = findWindow(hwnd);
    if (!w) return -1;
    for (int bar : {SB_HORZ, SB_VERT})
        if (w->scrollBars[bar].dragging) return bar;
    return -1;
}

} // namespace sduser

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    DWORD bits = 0;
    if (bar == SB_HORZ)
        bits = WS_HSCROLL;
    else if (bar == SB_VERT)
        bits = WS_VSCROLL;
    else if (bar == SB_BOTH)
        bits = WS_HSCROLL | WS_VSCROLL;
    // A bad handle takes precedence over a bad bar value when choosing the error. setVisible looks
    // the window up again and returns quietly if it went away in between.
    if (!IsWindow(hwnd) || bits == 0) {
        SetLastError(IsWindow(hwnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    setVisible(hwnd, bits, show);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    if (!w || (bar != UINT(SB_HORZ) && bar != UINT(SB_VERT) && bar != UINT(SB_BOTH))) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == UINT(SB_BOTH) || bar == UINT(b)) w->scrollBars[b].disabledArrows = arrows;
    windowsChanged();
    return TRUE;
}
