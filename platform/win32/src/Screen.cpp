/*
 * Keeps the process's screen description behind a mutex and derives window size limits from it.
 * SdSetScreen cleans up the given description, or resets to the defaults on null, then stores it
 * and resizes the desktop window under the user lock. SdGetScreen returns a copy.
 * SdQueryMinMaxInfo builds MINMAXINFO from the work area and screen size, lets qualifying windows
 * adjust it, then forces the values into a consistent order.
 */
#include "win32/Screen.h"

#include <algorithm>
#include <mutex>

#include "WindowTable.h"
#include "win32/nls.h"

namespace {

std::mutex screenLock;

SdScreen& current() {
    static SdScreen screen;
    return screen;
}

// Non-positive sizes keep SdScreen's default size, and depths other than 4, 8 or 32 become 24. A
// work area is clipped to the screen, or becomes the whole screen when it misses it; for example
// {-10,0,50,40} on 800×600 becomes {0,0,50,40}.
SdScreen checked(const SdScreen& s) {
    SdScreen out;
    if (s.width > 0 && s.height > 0) {
        out.width = s.width;
        out.height = s.height;
    }
    out.bitsPerPixel =
        s.bitsPerPixel == 4 || s.bitsPerPixel == 8 || s.bitsPerPixel == 32 ? s.bitsPerPixel : 24;
    RECT area{};
    const RECT whole{0, 0, out.width, out.height};
    if (!IntersectRect(&area, &s.workArea, &whole)) area = whole;
    out.workArea = area;
    return out;
}

} // namespace

void SdQueryMinMaxInfo(HWND hwnd, MINMAXINFO* info) {
    if (!info) return;
    const SdScreen screen = SdGetScreen();
    MINMAXINFO m{};
    m.ptMaxSize = POINT{screen.workArea.right - screen.workArea.left,
                        screen.workArea.bottom - screen.workArea.top};
    m.ptMaxPosition = POINT{screen.workArea.left, screen.workArea.top};
    m.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    m.ptMaxTrackSize = POINT{screen.width, screen.height};
    // Asked of windows the user can size and of overlapped ones; others keep the defaults.
    const DWORD style = hwnd ? DWORD(GetWindowLongA(hwnd, GWL_STYLE)) : 0;
    if (hwnd && ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))))
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
    // A window procedure's numbers are not trusted to be sound.
    auto atLeast = [](POINT& p, LONG least) {
        p.x = std::max(p.x, least);
        p.y = std::max(p.y, least);
    };
    atLeast(m.ptMinTrackSize, 0);
    // The order matters: the minimum is at least 0, the maximum is at least 1 and not below the
    // minimum, and the maximized size is at least 1 but capped by the maximum track size.
    atLeast(m.ptMaxTrackSize, 1);
    m.ptMaxTrackSize.x = std::max(m.ptMaxTrackSize.x, m.ptMinTrackSize.x);
    m.ptMaxTrackSize.y = std::max(m.ptMaxTrackSize.y, m.ptMinTrackSize.y);
    atLeast(m.ptMaxSize, 1);
    m.ptMaxSize.x = std::min(m.ptMaxSize.x, m.ptMaxTrackSize.x);
    m.ptMaxSize.y = std::min(m.ptMaxSize.y, m.ptMaxTrackSize.y);
    *info = m;
}

SdScreen SdGetScreen() {
    std::lock_guard<std::mutex> guard(screenLock);
    return current();
}

void SdSetScreen(const SdScreen* screen) {
    const SdScreen now = screen ? checked(*screen) : SdScreen{};
    {
        std::lock_guard<std::mutex> guard(screenLock);
        // The store finishes before the user lock is taken, so this function never holds both
        // locks at once.
        current() = now;
    }
    sduser::UserLock lock = sduser::lockUser();
    sduser::Window* desktop = sduser::desktopWindow();
    desktop->rect = desktop->normalRect = RECT{0, 0, now.width, now.height};
    sduser::windowsChanged();
}
