// A window as it stands: the window and its visible descendants repainted, then composed
// from their surfaces in z-order, each with its non-client parts.

#include <algorithm>
#include <strings.h>
#include <vector>

#include "GdiSettings.h"
#include "NonClientLook.h"
#include "WindowCompose.h"
#include "win32/controls.h"
#include "win32/nls.h"
#include "win32/user.h"
#include "win32/wingdi.h"

namespace sdgdi {

// The class name is read into 16 bytes and compared ignoring case; the style under BS_TYPEMASK
// must equal BS_GROUPBOX.
bool isGroupBox(HWND hwnd) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return strcasecmp(name, "Button") == 0 && (GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Paints what is pending in the window and its visible descendants, parents first, as the
// pictures show the windows' present state.
void paintTree(HWND hwnd, bool all) {
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE)) return;
    // With all set, each window is invalidated with erase before UpdateWindow, so everything
    // repaints, not only what was pending.
    if (all) InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        paintTree(child, all);
}

// Copies the client pixels from the window's own dc, paints its non-client parts at windowAt, then
// recurses into visible children, all within clip.
void compose(HWND hwnd, HDC dc, POINT windowAt, const RECT& clip) {
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT windowRect{};
    GetWindowRect(hwnd, &windowRect);
    POINT clientOrigin{0, 0};
    ClientToScreen(hwnd, &clientOrigin);
    // Client origin relative to the window's top left, moved to windowAt: a window at screen x 100
    // with its client at 104 and windowAt.x 0 gives clientAt.x 4.
    const POINT clientAt{windowAt.x + clientOrigin.x - windowRect.left,
                         windowAt.y + clientOrigin.y - windowRect.top};

    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    HDC source = GetDC(hwnd);
    if (source) {
        if (isGroupBox(hwnd)) {
            // A group box paints its frame and caption only: what lies inside shows through.
            const LONG top = std::min<LONG>(client.bottom, 16), edge = 2;
            // A top band up to 16 pixels tall, 2-pixel side strips below it and a bottom strip
            // between them: for a 100×50 client the bottom strip spans x 2 to 98, y 48 to 50.
            const RECT parts[] = {{0, 0, client.right, top},
                                  {0, top, edge, client.bottom},
                                  {client.right - edge, top, client.right, client.bottom},
                                  {edge, client.bottom - edge, client.right - edge, client.bottom}};
            for (const RECT& p : parts)
                if (p.right > p.left && p.bottom > p.top)
                    BitBlt(dc, clientAt.x + p.left, clientAt.y + p.top, p.right - p.left, p.bottom - p.top,
                           source, p.left, p.top, SRCCOPY);
        } else {
            BitBlt(dc, clientAt.x, clientAt.y, client.right, client.bottom, source, 0, 0, SRCCOPY);
        }
        ReleaseDC(hwnd, source);
    }
    sdlook::paintNonClient(hwnd, dc, windowAt);
    // The dc's clip is restored before the children, which each set their own narrower clip.
    RestoreDC(dc, saved);

    forVisibleChildren(hwnd, clientAt, clip, [&](HWND child, POINT at, const RECT& childClip) {
        compose(child, dc, at, childClip);
    });
}

void forVisibleChildren(HWND hwnd, POINT clientAt, const RECT& clip,
                        const std::function<void(HWND, POINT, const RECT&)>& visit) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT clientOrigin{0, 0};
    ClientToScreen(hwnd, &clientOrigin);
    const RECT clientClip{std::max(clip.left, clientAt.x), std::max(clip.top, clientAt.y),
                          std::min(clip.right, clientAt.x + client.right),
                          std::min(clip.bottom, clientAt.y + client.bottom)};
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // GW_CHILD starts at the top of the z-order, so the list is walked backwards: the bottom child
    // draws first and higher siblings cover it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(GetWindowLongA(*it, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r{};
        GetWindowRect(*it, &r);
        const POINT at{clientAt.x + r.left - clientOrigin.x, clientAt.y + r.top - clientOrigin.y};
        // A child's clip is its window rectangle cut to the parent's client area and the incoming
        // clip; children wholly outside are skipped.
        const RECT childClip{std::max(clientClip.left, at.x), std::max(clientClip.top, at.y),
                             std::min(clientClip.right, at.x + (r.right - r.left)),
                             std::min(clientClip.bottom, at.y + (r.bottom - r.top))};
        if (childClip.right > childClip.left && childClip.bottom > childClip.top)
            visit(*it, at, childClip);
    }
}

} // namespace sdgdi

namespace {

// Fails for a dead window or a dc that is not a GDI object; the window is composed at the dc's
// origin, clipped to its own size.
BOOL printTree(HWND hwnd, HDC dc, bool repaintAll) {
    if (!IsWindow(hwnd) || GetObjectType(dc) == 0) return FALSE;
    sdgdi::paintTree(hwnd, repaintAll);
    RECT r{};
    GetWindowRect(hwnd, &r);
    sdgdi::compose(hwnd, dc, POINT{0, 0}, RECT{0, 0, r.right - r.left, r.bottom - r.top});
    return TRUE;
}

} // namespace

BOOL PrintWindow(HWND hwnd, HDC dc, UINT) {
    // PrintWindow repaints everything first and ignores its flags; SdComposeWindow paints only
    // what is pending before composing.
    return printTree(hwnd, dc, true);
}

BOOL SdComposeWindow(HWND hwnd, HDC dc) {
    return printTree(hwnd, dc, false);
}
