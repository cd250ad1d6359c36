/*
 * Counts nested requests for the wait cursor. Constructors and begin calls add one and show it,
 * destructors and end calls take one away, and restore calls show it again while any request is
 * open.
 */
#include "mfc/CWaitCursor.h"

#include "mfc/CCmdTarget.h"
#include "win32/user.h"

namespace {
int g_waitCursorCount = 0;
// The cursor before the first show, put back when the last goes.
HCURSOR g_restoreCursor = nullptr;
}

void AfxDoWaitCursor(int nCode) {
    // An end with nothing open is ignored, so the count never goes negative.
    if (nCode < 0 && g_waitCursorCount == 0) return;
    g_waitCursorCount += nCode > 0 ? 1 : nCode < 0 ? -1 : 0;
    if (g_waitCursorCount > 0) {
        const HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        // Only the first show saves the cursor, so nested shows still let the last end put back
        // the original.
        if (nCode > 0 && g_waitCursorCount == 1) g_restoreCursor = previous;
    } else if (nCode < 0) {
        ::SetCursor(g_restoreCursor);
    }
}

int SdWaitCursorCount() {
    return g_waitCursorCount;
}

CWaitCursor::CWaitCursor() {
    AfxDoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
    AfxDoWaitCursor(-1);
}

void CWaitCursor::Restore() {
    AfxDoWaitCursor(0);
}

void CCmdTarget::BeginWaitCursor() {
    AfxDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    AfxDoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    AfxDoWaitCursor(0);
}
