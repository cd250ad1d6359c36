/*
 * Derives a print job's name from a document path, and decides whether printing goes straight to
 * the printer through its PostScript pass-through escape.
 */
#include "output/ViewOutput.h"

#include <mfc/CDC.h>
#include <mfc/CWinApp.h>
#include <settings/PathNames.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "output/OutputIds.h"

CString JobNameFromPath(const char* documentPath) {
    CString name = GetPathFileName(documentPath ? documentPath : "");
    int dot = name.ReverseFind('.');
    // Only the last extension is cut, and a trailing dot is kept: "a.b.txt" gives "a.b", "name."
    // stays "name.".
    if (dot >= 0 && dot + 1 < name.GetLength()) name = name.Left(dot);
    return name;
}

bool DecidePassThrough(CDC* dc, bool needsPicture) {
    if (!dc) return false;
    int escape = POSTSCRIPT_PASSTHROUGH;
    // A result above zero means the device supports the escape.
    if (dc->Escape(QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) <= 0)
        return false;
    if (!needsPicture) return true;
    // With a picture needed, the user's No chooses pass-through; Yes returns false.
    return AfxMessageBox(IDS_OUT_PASSTHROUGH_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDNO;
}
