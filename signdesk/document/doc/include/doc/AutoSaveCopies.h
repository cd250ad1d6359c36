#pragma once
// The autosave copies in the data folder: "AutoSave.wtp" for an untitled design, else the
// design's file name with "autosave." before its extension ("plan.autosave.wtp"). Beside them
// "AutoSave.ini" remembers which design each copy belongs to, so that a copy left by a run
// that ended without closing its design is offered back at the next start. A copy is never
// overwritten or deleted unless the program wrote it for the design it holds: one in the way
// is moved aside under a name with its date.

#include <ctime>
#include <vector>

#include <mfc/CString.h>

struct AutoSaveCopy {
    CString path;
    // The design's full path; empty for an untitled design or one the index does not name.
    CString design;
    // The file name of the design it belongs to ("plan.wtp"); empty when untitled.
    CString designName;
    std::time_t written = 0;
    // Newer than its design, or of an untitled or missing design: worth offering back.
    bool newer = false;
};

namespace AutoSaveCopies {

// The copy's full path in the data folder for a design's path (empty: untitled).
CString PathFor(const CString& designPath);
// Notes the design a copy belongs to; Forget drops the note.
void Remember(const CString& copyPath, const CString& designPath);
void Forget(const CString& copyPath);
// The copies in the data folder, newest first.
std::vector<AutoSaveCopy> Find();
// Renames the copy to "<name> (autosave <date>).<ext>" beside it, the date its own; the new
// path, empty when it could not be moved. The index forgets it.
CString MoveAside(const CString& copyPath);

} // namespace AutoSaveCopies
