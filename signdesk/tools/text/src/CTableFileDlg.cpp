#include "texttool/CTableFileDlg.h"

#include <win32/controls.h>
#include <win32/findfile.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

CTableFileDlg::CTableFileDlg(CWnd* parent) : CDialog(IDD_TABLE_FILE, parent) {}

BOOL CTableFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (folder.IsEmpty() || extension.IsEmpty()) return TRUE;
    WIN32_FIND_DATAA data;
    const CString pattern = folder + "\\*." + extension;
    HANDLE h = ::FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return TRUE;
    do {
        CString name = data.cFileName;
        if (name.GetLength() <= extension.GetLength() + 1) continue;
        name = name.Left(name.GetLength() - extension.GetLength() - 1);
        ::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_ADDSTRING, 0, LPARAM(LPCSTR(name)));
    } while (::FindNextFileA(h, &data));
    ::FindClose(h);
    return TRUE;
}

void CTableFileDlg::OnOK() {
    const int sel = int(::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_GETCURSEL, 0, 0));
    if (sel < 0) {
        // Nothing chosen: nothing to copy.
        EndDialog(IDCANCEL);
        return;
    }
    const int length =
        int(::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_GETTEXTLEN, WPARAM(sel), 0));
    char* buffer = chosen.GetBuffer(length + 1);
    ::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_GETTEXT, WPARAM(sel), LPARAM(buffer));
    chosen.ReleaseBuffer();
    EndDialog(IDOK);
}
