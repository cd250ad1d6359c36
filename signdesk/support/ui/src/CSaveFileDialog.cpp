/*
 * A save-file dialog that stays open after a warning when the chosen path holds a control
 * character; returning TRUE from OnFileNameOK refuses the name.
 */
#include "support/CSaveFileDialog.h"

#include "support/RefuseControlCharacters.h"

CSaveFileDialog::CSaveFileDialog(LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                                 LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(FALSE, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {}

BOOL CSaveFileDialog::OnFileNameOK() {
    if (RefuseControlCharacters(GetPathName())) return TRUE;
    return CFileDialog::OnFileNameOK();
}
