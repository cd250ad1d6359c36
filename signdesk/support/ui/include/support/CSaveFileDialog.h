#pragma once
// The file dialog for a name to write under: a name or folder with a control character is
// refused, the user told where it stands (RefuseControlCharacters), and the dialog stays for
// another name. Scripts find it as the framework's "CFileDialog".

#include <mfc/CFileDialog.h>

class CSaveFileDialog : public CFileDialog {
public:
    CSaveFileDialog(LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                    CWnd* pParentWnd);

protected:
    BOOL OnFileNameOK() override;
};
