/*
 * Returns false when the path has no control character (a place of 0). Otherwise it shows one
 * warning that names the folder or the file name and returns true.
 */
#include "support/RefuseControlCharacters.h"

#include <mfc/CWinApp.h>
#include <settings/PathNames.h>

bool RefuseControlCharacters(const char* path) {
    if (ControlCharacterPlace(path) == 0) return false;
    // The folder first: its character comes first in the path.
    const CString folder = GetPathDirectory(path);
    const CString message = ControlCharacterPlace(folder) != 0
                                ? ControlCharacterMessage("The folder", folder)
                                : ControlCharacterMessage("The file name", GetPathFileName(path));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return true;
}
