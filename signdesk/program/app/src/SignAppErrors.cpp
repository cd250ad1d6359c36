// The application's home of the exceptions that messages' handlers let out.
#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CString.h>
#include <support/CPathLibraryException.h>

#include "app/AppIds.h"
#include "app/CSignApp.h"
#include "app/FailureTexts.h"

namespace {

bool IsPaint(UINT message) {
    return message == WM_PAINT || message == WM_NCPAINT || message == WM_ERASEBKGND;
}

} // namespace

LRESULT CSignApp::ProcessWndProcException(CException* e, const MSG* pMsg) {
    const UINT message = pMsg != nullptr ? pMsg->message : 0;
    bool designAsBefore = false;
    // Only messages other than paint ones get this step. It releases mouse capture and reverts the
    // active document's unrecorded changes. A revert that throws is swallowed and leaves
    // designAsBefore false.
    if (!IsPaint(message)) {
        // A drag that stopped lets the pointer go, so that the message can be answered.
        if (::GetCapture() != nullptr) ::ReleaseCapture();
        auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
        if (auto* doc =
                dynamic_cast<CSignDoc*>(frame != nullptr ? frame->GetActiveDocument() : nullptr)) {
            try {
                doc->RevertUnrecordedChanges();
                designAsBefore = true;
            } catch (CException* again) {
                again->Delete();
            } catch (...) {
            }
        }
    }
    char reason[512] = "";
    // Only a CPathLibraryException that yields a message is reported here. Any other exception
    // goes to CWinApp's handling with e still alive.
    if (!e->IsKindOf(RUNTIME_CLASS(CPathLibraryException)) ||
        !e->GetErrorMessage(reason, sizeof reason))
        return CWinApp::ProcessWndProcException(e, pMsg);
    // reason already holds the text, so e can go.
    e->Delete();
    CString format, text;
    if (IsPaint(message)) {
        format.LoadString(IDS_PAINT_FAILED);
        text.Format(format, reason);
    } else if (message == WM_COMMAND) {
        text = CommandFailedText(LOWORD(pMsg->wParam), reason);
    } else {
        format.LoadString(IDS_ACTION_FAILED);
        text.Format(format, reason);
    }
    if (designAsBefore) AddDesignAsBefore(text);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    // Returning -1 for WM_CREATE makes the window's creation fail.
    return message == WM_CREATE ? -1 : 0;
}
