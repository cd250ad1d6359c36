/*
 * Feeds mouse and keyboard input from tests through the platform's input router (SdRouteMouse,
 * SdRouteKey, SdRouteDisplayKey) instead of posting to one window, and pumps the queue with
 * PumpDialog after each event so handlers have run before the next. Positions are given in a
 * window's client coordinates and turned into screen points. It also runs MFC idle passes and
 * scripts and reads popup-menu choices through the platform's queue and log.
 */
#include "testing/InputDriver.h"

#include <gtest/gtest.h>

#include "mfc/CWinThread.h"
#include "testing/DialogDriver.h"
#include "win32/InputRouter.h"
#include "win32/nls.h"

namespace sdtest {

POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

int PumpInput(int limit) {
    return PumpDialog(limit); // input is pumped as a dialog is
}

void MouseEvent(HWND hwnd, UINT message, int x, int y) {
    SdRouteMouse(message, ScreenPoint(hwnd, x, y));
    PumpInput();
}

void MouseMove(HWND hwnd, int x, int y) {
    MouseEvent(hwnd, WM_MOUSEMOVE, x, y);
}

void Click(HWND hwnd, int x, int y, bool right) {
    const POINT at = ScreenPoint(hwnd, x, y);
    SdRouteMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, at);
    PumpInput();
    SdRouteMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, at);
    PumpInput();
}

void DoubleClick(HWND hwnd, int x, int y) {
    // SdResetDoubleClick runs first, then two full clicks at the same point.
    SdResetDoubleClick();
    Click(hwnd, x, y);
    Click(hwnd, x, y);
}

void Drag(HWND hwnd, POINT from, POINT to, int steps) {
    // Reckoned from the window's position at the start: the window may scroll meanwhile.
    const POINT start = ScreenPoint(hwnd, int(from.x), int(from.y));
    const POINT end = ScreenPoint(hwnd, int(to.x), int(to.y));
    SdRouteMouse(WM_LBUTTONDOWN, start);
    PumpInput();
    // Fewer than one step becomes one, so the last move always lands on end: from (0, 0) to (10,
    // 0) in 3 steps moves to (3, 0), (6, 0) and (10, 0) by integer division.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        const POINT p{start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps};
        SdRouteMouse(WM_MOUSEMOVE, p);
        PumpInput();
    }
    SdRouteMouse(WM_LBUTTONUP, end);
    PumpInput();
}

// All points are turned into screen points before the press; the first point gets only the press
// and the last gets a move and the release, so one point gives a press and release there.
void DragAlong(HWND hwnd, const std::vector<POINT>& points) {
    if (points.empty()) return;
    std::vector<POINT> screen;
    for (const POINT& p : points) screen.push_back(ScreenPoint(hwnd, int(p.x), int(p.y)));
    SdRouteMouse(WM_LBUTTONDOWN, screen.front());
    PumpInput();
    for (std::size_t i = 1; i < screen.size(); ++i) {
        SdRouteMouse(WM_MOUSEMOVE, screen[i]);
        PumpInput();
    }
    SdRouteMouse(WM_LBUTTONUP, screen.back());
    PumpInput();
}

void KeyDown(int virtualKey) {
    SdRouteKey(WM_KEYDOWN, virtualKey);
    PumpInput();
}

void KeyUp(int virtualKey) {
    SdRouteKey(WM_KEYUP, virtualKey);
    PumpInput();
}

void PressKey(int virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

// The character goes with the key-down; the key-up carries -1.
void PressDisplayKey(int virtualKey, int character) {
    SdRouteDisplayKey(WM_KEYDOWN, virtualKey, 1, character);
    PumpInput();
    SdRouteDisplayKey(WM_KEYUP, virtualKey, LPARAM(0xC0000001u), -1);
    PumpInput();
}

// Each byte goes as WM_CHAR to the window focused at that moment and typing stops when nothing has
// focus. On double-byte systems a lead byte and the byte after it are sent together; a lead byte
// at the end goes alone.
void TypeText(const std::string& ansi) {
    const bool dbcs = GetSystemMetrics(SM_DBCSENABLED) != 0;
    for (size_t i = 0; i < ansi.size(); ++i) {
        HWND target = GetFocus();
        if (!target) return;
        const BYTE first = BYTE(ansi[i]);
        PostMessageA(target, WM_CHAR, WPARAM(first), 1);
        // Both bytes of a double-byte character are queued before either is handled.
        if (dbcs && IsDBCSLeadByte(first) && i + 1 < ansi.size())
            PostMessageA(target, WM_CHAR, WPARAM(BYTE(ansi[++i])), 1);
        PumpInput();
    }
}

// OnIdle runs with counts 0 and 1 only when there is a current MFC thread; the queue is pumped
// either way.
void IdlePass() {
    if (CWinThread* thread = AfxGetThread()) {
        thread->OnIdle(0);
        thread->OnIdle(1);
    }
    PumpInput();
}

void ChooseFromPopupMenus(const std::vector<UINT>& commands) {
    for (UINT command : commands) SdPushPopupMenuChoice(command);
}

// When no popup menu was tracked, adds a failure and returns a default-built record.
SdPopupMenuRecord LastPopupMenu() {
    const std::vector<SdPopupMenuRecord> log = SdPopupMenuLog();
    if (log.empty()) {
        ADD_FAILURE() << "no popup menu was tracked";
        return SdPopupMenuRecord{};
    }
    return log.back();
}

} // namespace sdtest
