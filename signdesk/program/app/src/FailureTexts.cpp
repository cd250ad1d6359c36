/*
 * Builds failure messages from string resources. The failed command's short name and a reason fill
 * the IDS_COMMAND_FAILED format, and AddDesignAsBefore appends a line saying the design is as
 * before.
 */
#include "app/FailureTexts.h"

#include "app/AppIds.h"

namespace {

// The command's short name: the tip of its prompt ("prompt\ntip"), else the prompt.
CString CommandName(UINT id) {
    CString text;
    if (id == 0 || !text.LoadString(id) || text.IsEmpty()) {
        text.LoadString(IDS_THE_COMMAND);
        return text;
    }
    const int newline = text.Find('\n');
    // For "Open\nOpen file", "Open file" is used; a text that ends in "\n" gives the part before
    // it.
    if (newline >= 0 && newline + 1 < text.GetLength()) return text.Mid(newline + 1);
    return newline >= 0 ? text.Left(newline) : text;
}

} // namespace

CString CommandFailedText(UINT commandId, LPCSTR reason) {
    CString format, text;
    format.LoadString(IDS_COMMAND_FAILED);
    text.Format(format, static_cast<const char*>(CommandName(commandId)), reason);
    return text;
}

void AddDesignAsBefore(CString& text) {
    CString asBefore;
    asBefore.LoadString(IDS_DESIGN_AS_BEFORE);
    text += "\n" + asBefore;
}
