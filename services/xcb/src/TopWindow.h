#pragma once
// One visible top-level window of the model and what the X server shows of it.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/user.h"
#include "win32/wingdi.h"

namespace sdxcb {

struct TopWindow {
    xcb_window_t id = 0;
    RECT rect{}; // the model's window rectangle the X window stands for
    // The picture last composed and put, rows top-down, 0x00RRGGBB: a DIB section the
    // composer keeps up to date.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    const uint32_t* shown = nullptr;
    int shownW = 0, shownH = 0;
    bool mapped = false;
    bool putWhole = false;  // parts went unshown (exposed at another size): next present puts all
    std::string title;      // as last given to the window manager
    bool iconic = false;    // minimised in the model, asked of the window manager
    HWND owner = nullptr;   // gets the X focus back when this window goes (no window manager)
    bool managed = false;   // the window manager's (not override-redirect)
    bool modal = false;     // said to be modal in _NET_WM_STATE
    bool maximized = false; // as last asked of the window manager or told by it
    POINT minSize{}, maxSize{}; // the size hints last given
    HICON icon = nullptr;       // the icon last given to the window manager
    // The picture shared with the server (MIT-SHM), when it allows.
    xcb_shm_seg_t segment = 0;
    uint8_t* shared = nullptr;
    size_t sharedSize = 0;
};

} // namespace sdxcb
