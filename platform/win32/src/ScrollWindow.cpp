// Scrolling a window's contents: the pixels move on its surface (the drawing layer does
// that), the pending update area moves with them, and the strip left uncovered is
// invalidated.

#include <algorithm>
#include <atomic>

#include "WindowTable.h"
#include "win32/WindowDc.h"
#include "win32/kernel.h"

using namespace sduser;

namespace {

// The drawing layer's hook, atomic because it may be set while another thread scrolls; while it is
// null, pixels are not moved.
std::atomic<SdWindowSurfaceScroll> surfaceScroll{nullptr};

// The user library's rectangle rules, as values.
bool emptyRect(const RECT& r) {
    return IsRectEmpty(&r);
}

RECT intersection(const RECT& a, const RECT& b) {
    RECT r;
    IntersectRect(&r, &a, &b);
    return r;
}

RECT bounds(const RECT& a, const RECT& b) {
    RECT r;
    UnionRect(&r, &a, &b);
    return r;
}

RECT offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// The bounding rectangle of the part of `area` (inside `clip`) that the moved pixels do not
// cover.
RECT uncovered(const RECT& area, const RECT& clip, int dx, int dy) {
    // Example: area and clip {0,0,100,100} with dx = 10 and dy = 0 give {0,0,10,100}. With both dx
    // and dy nonzero the two strips merge into their bounding box, which can be larger than the
    // exposed L shape.
    const RECT target = intersection(area, clip);
    if (emptyRect(target)) return RECT{0, 0, 0, 0};
    RECT strip{0, 0, 0, 0};
    if (dx > 0)
        strip = bounds(strip, RECT{target.left, target.top, std::min(target.right, area.left + dx),
                                   target.bottom});
    if (dx < 0)
        strip = bounds(strip, RECT{std::max(target.left, area.right + dx), target.top, target.right,
                                   target.bottom});
    if (dy > 0)
        strip = bounds(strip, RECT{target.left, target.top, target.right,
                                   std::min(target.bottom, area.top + dy)});
    if (dy < 0)
        strip = bounds(strip, RECT{target.left, std::max(target.top, area.bottom + dy),
                                   target.right, target.bottom});
    // The final intersection keeps the strip inside the target even when a shift is larger than
    // the area.
    return intersection(strip, target);
}

} // namespace

void SdSetWindowSurfaceScroll(SdWindowSurfaceScroll scroll) {
    surfaceScroll = scroll;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HANDLE,
                   LPRECT updateRect, UINT flags) {
    RECT area{};
    RECT clip{};
    RECT strip{};
    std::vector<HWND> children;
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        const RECT client = clientRect(w);
        // The scrolled area never extends past the client rectangle, and the clip never extends
        // past the area.
        area = scrollRect ? intersection(*scrollRect, client) : client;
        clip = clipRect ? intersection(*clipRect, area) : area;
        strip = uncovered(area, clip, dx, dy);
        // What waited to be painted in the area now waits where its pixels went.
        if (w->hasUpdate) w->updateParts.clear();
        // The pending parts are dropped above, so the update becomes one rectangle: the part
        // inside the area is shifted and clipped, the old rectangle survives only if it reaches
        // outside the area, and their bounding box becomes the new update.
        if (w->hasUpdate && !emptyRect(intersection(w->update, area))) {
            RECT moved = intersection(offset(w->update, dx, dy), clip);
            RECT outside = w->update;
            if (outside.left >= area.left && outside.right <= area.right &&
                outside.top >= area.top && outside.bottom <= area.bottom)
                outside = RECT{0, 0, 0, 0};
            w->update = bounds(moved, outside);
            w->hasUpdate = !emptyRect(w->update);
        }
        // The exposed strip is invalidated under the same lock, before the pixels move.
        if (flags & SW_INVALIDATE) addToUpdate(w, strip, flags & SW_ERASE);
        // The child list is copied so the children can be moved after the user lock is released.
        if (flags & SW_SCROLLCHILDREN) children = w->children;
    }
    // The surface is asked to move only when there is an actual shift, and outside the user lock.
    if (SdWindowSurfaceScroll scroll = surfaceScroll.load(); scroll && (dx || dy))
        scroll(hwnd, dx, dy, area, clip);
    for (HWND child : children) {
        RECT r{};
        if (!GetWindowRect(child, &r)) continue;
        POINT origin{r.left, r.top};
        // SetWindowPos places child windows in parent client coordinates, so the screen origin is
        // converted first.
        ScreenToClient(hwnd, &origin);
        SetWindowPos(child, nullptr, origin.x + dx, origin.y + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (updateRect) *updateRect = strip;
    // The returned region type depends on the uncovered strip alone.
    return emptyRect(strip) ? 1 /* NULLREGION */ : 2 /* SIMPLEREGION */;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
    // ScrollWindow always invalidates and erases, and it moves children only when the whole client
    // area scrolls.
    const UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != 0;
}
