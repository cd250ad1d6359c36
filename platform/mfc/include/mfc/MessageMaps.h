#pragma once
// The message maps of every command target class in the process (the framework's, the
// program's and its libraries'), as BEGIN_MESSAGE_MAP registered them at start: for tests
// that check what the program handles against what its resources offer.

#include <vector>

#include "mfc/CCmdTarget.h"

struct SdMessageMapRecord {
    const char* className;
    const char* baseName; // as BEGIN_MESSAGE_MAP names it
    const AFX_MSGMAP* (*getMap)();
};

// In the order of registration.
MFC_API std::vector<SdMessageMapRecord> SdMessageMaps();
