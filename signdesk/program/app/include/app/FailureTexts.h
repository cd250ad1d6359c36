#pragma once
// The words a failure of a command is told in, one form for the application's home of errors
// and for a tool that tells its own failure.

#include <mfc/CString.h>

// "<command> could not be done. <reason>": the command named by the tip of its prompt
// ("prompt\ntip"), else by the prompt, else as "The command".
CString CommandFailedText(UINT commandId, LPCSTR reason);
// Adds the line saying that the design is as it was before.
void AddDesignAsBefore(CString& text);
