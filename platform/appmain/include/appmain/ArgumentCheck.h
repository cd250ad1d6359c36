#pragma once
// A program may have its command line checked before the entry connects to the display: a
// bad command line then ends the run with the check's status whether a display exists or not.

#include <string>
#include <vector>

// The arguments without the program's name and the entry's own "--snapshot FILE"; 0 lets
// the run go on, any other value is the exit status (the check has said why).
using ArgumentCheck = int (*)(const std::vector<std::string>& arguments);

// Set once, before main() runs (from a global object's constructor); null removes it.
void SdSetArgumentCheck(ArgumentCheck check);
