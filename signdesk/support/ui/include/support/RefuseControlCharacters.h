#pragma once
// A path chosen to write under is looked at before anything is made there.

// Whether the path's folder or file name holds a control character (ControlCharacterPlace);
// when it does the user is told which and at what place, and nothing may be written under it.
bool RefuseControlCharacters(const char* path);
