#pragma once
// Parts of a path; '/' and '\' both separate folders.

#include <cstddef>

#include <mfc/CString.h>

// The text before the last separator; empty when there is none.
CString GetPathDirectory(const char* path);
// The text after the last separator; the whole path when there is none.
CString GetPathFileName(const char* path);
// The text after the last '.'; empty when there is none.
CString GetPathExtension(const char* path);

// The place (1 for the first character) of the first control character in a name (a byte
// below 0x20, or 0x7F); 0 when there is none. Such a character cannot be seen or typed back,
// so no file, folder or port is made under a name that holds one.
std::size_t ControlCharacterPlace(const char* name);
// What to tell the user of such a name, `what` saying what the name is ("The file name"):
// the name with each control character shown as '?', the first one's code and place. Empty
// when the name holds none.
CString ControlCharacterMessage(const char* what, const char* name);
