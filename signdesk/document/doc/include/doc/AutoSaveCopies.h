#pragma once
// The autosave copies in the data folder: "AutoSave.wtp" for an untitled design, else the
// design's file name with "autosave." before its extension ("plan.autosave.wtp"; a character
// the index cannot key, such as a control character, as '_'; a long name cut so that the copy
// and the files beside it fit in a directory entry; AutoSaveNames makes and reads them). A
// copy belongs to the running program that writes it, which holds its lock (AutoSaveLock); a
// design whose name another program holds, or a copy of a run that ended still holds, gets
// the next free number ("AutoSave-2.wtp", "plan.autosave-2.wtp"). Beside them "AutoSave.ini"
// remembers which design each copy belongs to, so that a copy left by a run that ended
// without closing its design is offered back at the next start. A copy is never overwritten
// or deleted unless the program wrote it for the design it holds; no program touches a copy
// whose lock it cannot take.
//
// The index keys a copy by its file name, without case and without blanks at either end, so
// a copy's name is one such a key gives back: blanks at its ends become '_', and no name is
// taken that the index keys as another copy's name (the same but for case, or for blanks at
// either end of a copy another tool left). A design's path may hold any byte: the
// index holds it escaped ("%" and two hex digits) under [Paths]; notes under [Designs], of
// earlier runs, are read as they stand. A note is taken only when the copy's name is one that a
// design of the note's file name gets.

#include <ctime>
#include <vector>

#include <mfc/CString.h>

#include "doc/AutoSaveLock.h"

struct AutoSaveCopy {
    CString path;
    // The design's full path; empty for an untitled design or one the index does not name.
    CString design;
    // The file name of the design it belongs to ("plan.wtp"); empty when untitled.
    CString designName;
    // A copy of a named design that the index does not name (no note, or one that cannot be
    // read or names another design's file): offered untitled, and the user is told why.
    bool unrecorded = false;
    std::time_t written = 0;
    // Newer than its design, or of an untitled or missing design: worth offering back.
    bool newer = false;
    // Held while the copy is looked at: no other program claims it meanwhile.
    AutoSaveLock lock;
};

namespace AutoSaveCopies {

// The copy's full path in the data folder for a design's path (empty: untitled), as the first
// program writing it names it; uncut where no name fits (for telling so).
CString PathFor(const CString& designPath);
// The copy a design of this program is written to from now on, its lock taken into `lock`:
// the first name that no running program holds and no file holds (a copy of a run that ended
// stays for the question at the next start). Where no lock can be had, only a name that no
// file holds is taken, reserved by creating the copy empty, and `lock` stays empty. Empty when
// no name could be had; `error` then tells why (an errno).
CString Claim(const CString& designPath, AutoSaveLock& lock, int& error);
// The copy of a design that took a new path (Save As): when its name is one of the design's
// new name it stays, else it moves to a name claimed as Claim does, the lock of that name
// taking the place of the old one in `lock` (the old name, its note and its lock go). The
// note then names the new path. Returns the copy's path; empty when no name could be had, the
// copy then deleted and `lock` let go. `recorded` is false when the note of the new path could
// not be made (see Remember).
CString Follow(const CString& copyPath, const CString& designPath, AutoSaveLock& lock,
               bool& recorded);
// Notes the design a copy belongs to and reads the note back; false when the index does not
// give the path back byte for byte (it cannot be written), the copy's note then dropped where
// that can be done. Forget drops the copy's own note: one that another copy in the folder
// shares by its key only when it was written under this copy's very name.
bool Remember(const CString& copyPath, const CString& designPath);
void Forget(const CString& copyPath);
// The copies in the data folder that no running program writes, newest first, each with its
// lock held. One whose lock cannot be taken (held by a running program, or no lock here) is
// left out: it is not offered, moved or opened.
std::vector<AutoSaveCopy> Find();
// Renames the copy to "<name> (autosave <date>).<ext>" beside it, the date its own; the new
// path, empty when it could not be moved. The index forgets it.
CString MoveAside(const CString& copyPath);

} // namespace AutoSaveCopies
