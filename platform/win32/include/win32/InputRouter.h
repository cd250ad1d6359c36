#pragma once
// The input router: where mouse and keyboard input goes, as the display (or a test) delivers
// it. Mouse input comes at a screen point: the window holding the capture gets it, else the
// window under the point (WindowFromPoint), which is first asked to set the cursor
// (WM_SETCURSOR, hit test and mouse message in lParam). A second press of a button on a
// window of a CS_DBLCLKS class soon enough and near enough becomes a double click. Points
// on a window's non-client parts (frame, caption, menu bar, its own scroll bars) become the
// non-client messages (WM_NCLBUTTONDOWN ..., the hit test code, screen point). Keys wait in the
// queue, in order with the mouse input, for the window that has the focus when they are read:
// a key typed after a Tab or a click that moves the focus goes where the focus went. A key
// read while no window has the focus goes nowhere, and the thread's key state follows it.
// Everything is posted, with the key flags of the moment (MK_ bits), so message loops see it as
// input.

#include "win32/user.h"

// message: WM_MOUSEMOVE, WM_{L,R,M}BUTTONDOWN or WM_{L,R,M}BUTTONUP. Moves the cursor there.
// Returns the window the message went to (NULL: nowhere).
WIN32_API HWND SdRouteMouse(UINT message, POINT screen);
// The same as a display delivers it, with the display's time of the input (milliseconds of
// its own clock): a press pairs into a double click by when the two were made, not by when
// the program came to read them. A press with the display's time never pairs with one
// without.
WIN32_API HWND SdRouteDisplayMouse(UINT message, POINT screen, DWORD time);
// message: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP. The physical key state
// follows. Returns the window that has the focus as the key comes (NULL: none).
WIN32_API HWND SdRouteKey(UINT message, int virtualKey);
// A key as a display delivers it: the lParam bits (scan code, extended, context, previous
// state, transition) as they come, and the character the layout gives (an ANSI byte, or a
// double-byte character as lead byte x 256 + trail byte; -1 none), which TranslateMessage
// posts as WM_CHAR (WM_SYSCHAR for a system key) in place of its own guess, where the key
// makes one (Delete, the editing keys and most control characters make none): a double-byte
// character as two messages, both queued before the first is handled. When the queue is full
// the key goes nowhere and the thread's key state (GetKeyState) follows it at once.
WIN32_API HWND SdRouteDisplayKey(UINT message, int virtualKey, LPARAM flags, int character);
// The same with the layout's character as a Unicode code point (0: none): TranslateMessage
// posts it in the ANSI code page as above; one the code page has no character for goes as
// WM_UNICHAR to a window that takes it (one that answers TRUE to WM_UNICHAR with
// UNICODE_NOCHAR: an edit control holding a file name), to any other as '?'.
WIN32_API HWND SdRouteDisplayKeyCharacter(UINT message, int virtualKey, LPARAM flags,
                                          char32_t character);
// Forgets the last press, so that the next one is not taken as the second of a double
// click.
WIN32_API void SdResetDoubleClick();
