/*
 * Turns the old-style file dialog into a folder picker: save mode, no read-only box, help shown.
 * With a template id it uses that resource as the whole dialog. OnInitDialog hides the name and
 * type controls and focuses the folder list, and the first paint then selects the folder list's
 * first row.
 */
#include "mfc/CFolderDialog.h"

#include "mfc/CWinApp.h"
#include "win32/resource.h"

namespace {

constexpr int FileTypesLabel = 1089;
constexpr int FileNameLabel = 1090;
constexpr int FileList = 1120;
constexpr int FolderList = 1121;
constexpr int FileTypes = 1136;
constexpr int FileName = 1152;

} // namespace

IMPLEMENT_DYNAMIC(CFolderDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CFolderDialog, CFileDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFolderDialog::CFolderDialog(CWnd* pParentWnd, UINT templateId)
    : CFileDialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP,
                  nullptr, pParentWnd) {
    // With OFN_EXPLORER cleared, FindTemplate loads a given template as the whole dialog instead
    // of adding it as a child.
    m_ofn.Flags &= ~DWORD(OFN_EXPLORER);
    if (templateId != 0) {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = AfxGetResourceHandle();
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(templateId);
    }
}

BOOL CFolderDialog::OnInitDialog() {
    CenterWindow();
    for (int id : {FileTypesLabel, FileNameLabel, FileList, FileTypes, FileName})
        if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    SetDlgItemText(FileName, "Junk");
    if (CWnd* folders = GetDlgItem(FolderList)) folders->SetFocus();
    // The selection waits until the first paint, so it happens after the base initialisation has
    // filled the lists.
    selectFirstPending = TRUE;
    CFileDialog::OnInitDialog();
    // FALSE because the focus was already set on the folder list above.
    return FALSE;
}

void CFolderDialog::OnPaint() {
    if (selectFirstPending) {
        selectFirstPending = FALSE;
        ::SendDlgItemMessageA(m_hWnd, FolderList, LB_SETCURSEL, 0, 0);
    }
    CFileDialog::OnPaint();
}
