#pragma once
// Window management of the top-level X windows: each is made and typed by its window's style,
// titled (in UTF-8, and for older clients as LegacyText.h says), placed and sized as the model
// says, minimised through the window manager; the window manager's moves, resizes, restores and
// close requests go back into the model.

#include <xcb/xcb.h>

#include <map>
#include <vector>

#include "TopWindow.h"
#include "win32/user.h"

namespace sdxcb {

class XdndTarget;

class XcbTopWindows {
public:
    // tops: the backend's visible top-level windows, shared with its picture and input code.
    XcbTopWindows(xcb_connection_t* conn, xcb_screen_t* screen, std::map<HWND, TopWindow>& tops,
                  XdndTarget& xdnd);
    XcbTopWindows(const XcbTopWindows&) = delete;
    XcbTopWindows& operator=(const XcbTopWindows&) = delete;

    // The X window for a newly visible top-level window at the model's rectangle r.
    TopWindow create(HWND hwnd, const RECT& r);
    // Brings the X window in line with the model's window (state, place, size, title);
    // false while it is minimised (nothing to show).
    bool sync(HWND hwnd, TopWindow& top);
    // Whether a window manager runs (it names itself on the root window).
    bool windowManaged() const { return windowManager_; }
    // Takes the window manager's events for our windows and the root's changes of size and
    // work area; false for other events.
    bool handle(const xcb_generic_event_t* event);
    // The screen record from the root window: size, depth, the work area the window manager
    // names for the current desktop (else the whole screen).
    void readScreen();

private:
    xcb_atom_t atom(const char* name);
    void setTitle(HWND hwnd, TopWindow& top);
    bool askWindowManaged();
    // WM_CLASS, _NET_WM_PID and WM_CLIENT_MACHINE of the program.
    void writeIdentity(xcb_window_t id);
    // _NET_WM_ICON from the window's icon (WM_GETICON, else its class's) at 16, 32 and 48
    // pixels; written again when the icon changes.
    void writeIcon(HWND hwnd, TopWindow& top);
    // WM_NORMAL_HINTS: the place and size given, the least and largest sizes of
    // WM_GETMINMAXINFO; written again only when those change.
    void writeSizeHints(HWND hwnd, TopWindow& top, bool always);
    // The same with the place and size r.
    void writeSizeHints(HWND hwnd, TopWindow& top, bool always, const RECT& r);
    // _MOTIF_WM_HINTS: the frame's buttons and what the user may do (move, resize,
    // minimise, maximise, close) as the window's style has them; no frame for a captionless
    // pop-up.
    void writeMotifHints(const TopWindow& top, DWORD style);
    // _NET_WM_STATE before the window is mapped; a request to the window manager after.
    void writeState(const TopWindow& top);
    void askMaximized(const TopWindow& top, bool maximized);
    // The model follows the window manager's WM_STATE and _NET_WM_STATE of the window; at:
    // the X window's place.
    void followState(HWND hwnd, TopWindow& top, const RECT& at);
    std::vector<xcb_atom_t> atoms(xcb_window_t window, xcb_atom_t property);
    HWND windowOf(xcb_window_t id) const;

    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
    std::map<HWND, TopWindow>& tops_;
    XdndTarget& xdnd_;
    bool windowManager_ = false;
    xcb_atom_t workArea_, currentDesktop_, wmState_, maxVert_, maxHorz_, hidden_, netPid_, netIcon_;
    xcb_atom_t netIconName_, compoundText_;
    xcb_atom_t wmProtocols_, wmDelete_, wmTransientFor_, netName_, utf8_, netType_, typeNormal_,
        typeDialog_, typeUtility_, netState_, stateModal_, motifHints_, wmChangeState_, wmCheck_;
};

} // namespace sdxcb
