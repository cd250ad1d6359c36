/*
 * Lists the files in a folder that have a given extension, shown without the extension, and
 * returns the chosen base name in chosen. The caller sets folder and extension before DoModal. The
 * note above the list tells whether no folder is set, whether the folder is missing, or whether
 * baseline shift or kerning tables were found, with "wbs" choosing the baseline shift wording.
 */
#include "texttool/CTableFileDlg.h"

#include <win32/controls.h>
#include <win32/findfile.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

namespace {

// The format gets the folder as its only argument; fallback texts without a placeholder ignore it.
CString Text(UINT id, const char* fallback, const CString& folder) {
    CString format;
    if (!format.LoadString(id)) format = fallback;
    CString text;
    text.Format(format, LPCSTR(folder));
    return text;
}

} // namespace

CTableFileDlg::CTableFileDlg(CWnd* parent) : CDialog(IDD_TABLE_FILE, parent) {}

BOOL CTableFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The folder counts as missing only when listing reports the path not found. An empty folder
    // or extension skips listing.
    const bool folderMissing = !folder.IsEmpty() && !extension.IsEmpty() && !ListTables();
    const bool shifts = extension.CompareNoCase("wbs") == 0;
    const bool listed = ::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_GETCOUNT, 0, 0) > 0;
    CString note;
    if (folder.IsEmpty())
        note = Text(IDS_TABLES_NO_FOLDER, "No kerning folder is set.", folder);
    else if (folderMissing)
        note = Text(IDS_TABLES_FOLDER_MISSING, "The kerning folder %s does not exist.", folder);
    else if (listed)
        note = shifts ? Text(IDS_TABLES_SHIFT, "Baseline shift tables in %s:", folder)
                      : Text(IDS_TABLES_KERNING, "Kerning tables in %s:", folder);
    else
        note = shifts ? Text(IDS_TABLES_SHIFT_NONE, "No baseline shift table in %s.", folder)
                      : Text(IDS_TABLES_KERNING_NONE, "No kerning table in %s.", folder);
    SetDlgItemText(IDC_TABLE_NOTE, note);
    return TRUE;
}

bool CTableFileDlg::ListTables() {
    WIN32_FIND_DATAA data;
    const CString pattern = folder + "\\*." + extension;
    HANDLE h = ::FindFirstFileA(pattern, &data);
    // Other failures, such as no matching file, still count as an existing folder.
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_PATH_NOT_FOUND;
    do {
        CString name = data.cFileName;
        // Names no longer than the dot and extension are skipped. With "wkp", "a.wkp" (five
        // characters) is listed as "a".
        if (name.GetLength() <= extension.GetLength() + 1) continue;
        name = name.Left(name.GetLength() - extension.GetLength() - 1);
        ::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_ADDSTRING, 0, LPARAM(LPCSTR(name)));
    } while (::FindNextFileA(h, &data));
    ::FindClose(h);
    return true;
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
    // One extra character is reserved for the terminating null.
    char* buffer = chosen.GetBuffer(length + 1);
    ::SendDlgItemMessage(m_hWnd, IDC_TABLE_LIST, LB_GETTEXT, WPARAM(sel), LPARAM(buffer));
    chosen.ReleaseBuffer();
    EndDialog(IDOK);
}
