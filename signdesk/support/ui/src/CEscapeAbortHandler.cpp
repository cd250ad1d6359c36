/*
 * Installs itself as the default abort handler for its lifetime, restoring the previous one and
 * ending the busy indicator when destroyed. CheckAbort steps the indicator, discards queued key
 * presses, and throws AbortedError on Escape.
 */
#include "support/CEscapeAbortHandler.h"

#include <pathkit/Exceptions.h>
#include <win32/user.h>

#include "support/BusyIndicator.h"

CEscapeAbortHandler::CEscapeAbortHandler() : previous(DefAbortHandler) {
    DefAbortHandler = this;
}

CEscapeAbortHandler::~CEscapeAbortHandler() {
    DefAbortHandler = previous;
    EndBusyIndicator();
}

void CEscapeAbortHandler::NoteEscape() {
    MessageBeep(0);
    aborted = 1;
}

void CEscapeAbortHandler::CheckAbort() {
    StepBusyIndicator();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        if (msg.wParam == VK_ESCAPE) {
            NoteEscape();
            throw AbortedError();
        }
    }
}
