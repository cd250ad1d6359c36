#pragma once
// The one screen the layer knows, read by GetSystemMetrics, GetDeviceCaps of screen contexts,
// the desktop window and the placement of windows. Headless it is SD_SCREEN_WIDTH x
// SD_SCREEN_HEIGHT at 24 bits per pixel, all of it work area; on a display it is the
// display's screen, its work area the window manager's (the screen less its panels).
// Logical inches stay 96 pixels whatever the screen.

#include "win32/user.h"

struct SdScreen {
    int width = SD_SCREEN_WIDTH;
    int height = SD_SCREEN_HEIGHT;
    int bitsPerPixel = 24; // 4 or 8 (poor or palette devices, for tests), 24 or 32
    RECT workArea{0, 0, SD_SCREEN_WIDTH, SD_SCREEN_HEIGHT};
};

WIN32_API SdScreen SdGetScreen();
// Replaces the screen (null: the headless one). Sizes below 1 keep the headless ones, a depth
// other than 8 or 32 counts as 24, and a work area is cut to the screen (an empty one becomes
// the whole screen). The desktop window takes the new size.
WIN32_API void SdSetScreen(const SdScreen* screen);

// The sizes a top-level window may take: the defaults from this screen, then the window's
// answer to WM_GETMINMAXINFO (asked of overlapped windows and of those with WS_THICKFRAME;
// null: the defaults), made sound (no negative sizes, the largest no less than the
// least, the maximised size within the largest).
WIN32_API void SdQueryMinMaxInfo(HWND hwnd, MINMAXINFO* info);
