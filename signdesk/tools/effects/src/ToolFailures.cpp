#include "ToolFailures.h"

#include <app/FailureTexts.h>
#include <mfc/CWinApp.h>

CString Loaded(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

CString PathLibraryReason(CPathLibraryException::Kind kind) {
    CPathLibraryException e(kind);
    char reason[512] = "";
    e.GetErrorMessage(reason, sizeof reason);
    return reason;
}

CString CaughtPathLibraryReason() {
    CException* e = TranslatePathLibraryError();
    auto* library = dynamic_cast<CPathLibraryException*>(e);
    const CString text =
        PathLibraryReason(library != nullptr ? library->m_kind : CPathLibraryException::other);
    if (e != nullptr) e->Delete();
    return text;
}

CString ToldWithReason(UINT textId, const CString& reason) {
    CString format, text;
    format.LoadString(textId);
    text.Format(format, static_cast<const char*>(reason));
    return text;
}

void TellCommandFailed(UINT commandId, const CString& why) {
    CString text = CommandFailedText(commandId, why);
    AddDesignAsBefore(text);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}
