#pragma once
// How the stripe and shadow tools tell what the path library could not do: the library's
// reason in the user's words, put into a tool's own text, a command's failure told with the
// design as it was before, and the tool's prompt put back in the status bar after it.

#include <mfc/CString.h>
#include <support/CPathLibraryException.h>

class COleOperatingMode;

// The text of a string resource.
CString Loaded(UINT id);
// The path library's reason of that kind.
CString PathLibraryReason(CPathLibraryException::Kind kind);
// Inside a catch handler of the path library's errors: the reason of the error caught.
CString CaughtPathLibraryReason();
// The string resource's text with %s the reason.
CString ToldWithReason(UINT textId, const CString& reason);
// A message box: the command could not be done, why, and the design is as it was before.
void TellCommandFailed(UINT commandId, const CString& why);
// The tool's prompt in the status bar again after its command was told as failed, in place
// of the busy indicator's "Done.".
void ShowToolPrompt(COleOperatingMode& mode);
