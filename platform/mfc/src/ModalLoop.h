#pragma once
// The framework's modal loop: the dialog's script first, then messages (PreTranslateMessage
// of the thread, then the dialog's keyboard interface) until the dialog ends.

#include <functional>

#include "win32/user.h"

class CWnd;

namespace sdmodal {

// Attaches the window that a dialog procedure sees first to the object being made.
CWnd* attachPending(HWND hWnd);

// Returns the result, IDCANCEL when the dialog had to be cancelled (no script, or nothing
// left that could end it).
int run(HWND dialog, int templateId, const char* className, const std::function<bool()>& ended,
        const std::function<void(int)>& end, const std::function<int()>& result);

// F1 alone on a dialog or sheet: its help page (context HID_BASE_RESOURCE + helpId) opens
// through the application's help, and the key is taken. False for any other message.
bool openHelpOnF1(const MSG* msg, UINT helpId);

// After a top-level dialog's or sheet's WM_INITDIALOG: left where it was made (`made`, its
// window rectangle before), it stands in the middle of its owner's window (the work area
// without one), unless its template placed it (DS_ABSALIGN); either way it ends wholly on
// the screen's work area.
void placeAfterInit(HWND dialog, const RECT& made);

// The innermost modal dialog or sheet this thread runs now; null when none runs.
HWND innermost();

} // namespace sdmodal
