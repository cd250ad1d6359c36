#pragma once
// The window objects of the process: the permanent and temporary handle maps, the message
// being handled, and the object that CreateEx is making.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "win32/user.h"

class CException;
class CWnd;

namespace sdwnd {

struct WndState {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
    int tempLocks = 0;
    CWnd* creating = nullptr;       // by CreateEx: attached at its first message
    CWnd* creatingDialog = nullptr; // by CDialog: attached by the dialog procedure
    MSG current{};
    // Messages that come again by themselves (paints, timers, pointer moves, idle updates)
    // whose handler failed, by window and message: told once, until one succeeds again.
    std::unordered_set<std::uint64_t> failedRepeats;
};

WndState& state();
// A temporary object for the window: of the control class that wraps its window class
// (CEdit for an edit...), so that the usual casts of GetDlgItem's result hold; else CWnd.
std::unique_ptr<CWnd> makeTemporary(HWND hWnd);
// The thread's default for an exception a handler let out (CWinThread::ProcessWndProcException).
LRESULT reportWndProcException(CException* e, const MSG* pMsg);
// Hands an exception let out while msg was handled to the current thread object (its
// default without one) and returns the result that stands for the handler's. A window being
// painted counts as painted first; a message that comes again by itself and failed before
// without succeeding since is handed over as told already (a CUserException).
LRESULT handOverException(CException* e, const MSG& msg);
// The message was handled without an exception.
void noteHandled(HWND hWnd, UINT message);
// The window is gone.
void forgetFailures(HWND hWnd);
// Deletes the temporary objects unless the maps are locked.
void deleteTemporaries();

} // namespace sdwnd
