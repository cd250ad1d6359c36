#pragma once
// The one form in which the framework keeps a file's path (a document's name, the recent
// files), for whoever keeps a path beside them.

#include "mfc/CString.h"
#include "mfc/export.h"

// The path made whole without looking at the disk: a relative path is taken from the current
// folder; '\\' counts as '/'; empty, "." and ".." parts go, ".." at the root staying there.
// Links are not followed. Empty stays empty; without a current folder a relative path stays
// relative, cleaned the same way.
MFC_API CString SdFullPathName(LPCSTR path);
