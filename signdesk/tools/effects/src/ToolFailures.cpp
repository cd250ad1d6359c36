/*
 * Turns the path library's errors into reason texts, puts them into the tools' own string
 * resources, and reports a failed command in a message box, after which the tool's prompt can go
 * back into the status bar.
 */
#include "ToolFailures.h"

#include <app/FailureTexts.h>
#include <app/ModePrompts.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CWinApp.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/COleSheetView.h>

CString Loaded(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

CString PathLibraryReason(CPathLibraryException::Kind kind) {
    CPathLibraryException e(kind);
    // The buffer starts empty, so the reason is an empty string if GetErrorMessage writes nothing
    // into its 512 bytes.
    char reason[512] = "";
    e.GetErrorMessage(reason, sizeof reason);
    return reason;
}

CString CaughtPathLibraryReason() {
    CException* e = TranslatePathLibraryError();
    auto* library = dynamic_cast<CPathLibraryException*>(e);
    // An error that is not the path library's, or no error at all, gets the reason of kind other.
    const CString text =
        PathLibraryReason(library != nullptr ? library->m_kind : CPathLibraryException::other);
    // The caught exception is released only after its kind has been read.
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

void ShowToolPrompt(COleOperatingMode& mode) {
    const UINT prompt = ModePromptFor(&mode).stringId;
    CFrameWnd* frame = mode.view != nullptr ? mode.view->GetParentFrame() : nullptr;
    if (prompt == 0 || frame == nullptr || frame->m_hWnd == nullptr) return;
    frame->SetMessageText(Loaded(prompt));
}
