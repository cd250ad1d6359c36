/*
 * Edits the plotter's job name, media, colour and spool folder, exchanging the fields directly
 * with the Plotter object rather than a copy. The browse button saves the fields, opens a folder
 * chooser starting at the current folder, stores the chosen directory and refreshes the fields.
 */
#include "output/COutputSettingsDlg.h"

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <plot/Plotter.h>
#include <win32/controls.h>
#include <settings/PathNames.h>
#include <support/CFolderDialog.h>

COutputSettingsDlg::COutputSettingsDlg(Plotter& plotter, CWnd* parent)
    : CDialog(IDD, parent), plotter_(plotter) {}

void COutputSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 2600, plotter_.jobName);
    DDX_Text(pDX, 2601, plotter_.media);
    DDX_Text(pDX, 2602, plotter_.color);
    // A folder's name is the file system's, in letters of any script.
    if (!pDX->m_bSaveAndValidate) SdEditHoldsFileName(::GetDlgItem(m_hWnd, 2603), TRUE);
    DDX_Text(pDX, 2603, plotter_.spoolDirectory);
    DDV_MaxChars(pDX, plotter_.spoolDirectory, 255);
}

void COutputSettingsDlg::OnBrowse() {
    // Saving first keeps anything typed before browsing from being lost by the refresh below. A
    // spool path over 255 characters fails validation and no chooser opens. Because the fields are
    // bound to the plotter, this save and the chosen folder stay on the plotter even if the dialog
    // is later cancelled.
    if (!UpdateData(TRUE)) return;
    CFolderDialog chooser(AfxGetMainWnd(), FolderDialogTemplate);
    CString start = plotter_.spoolDirectory;
    if (!start.IsEmpty()) chooser.m_ofn.lpstrInitialDir = start;
    if (chooser.DoModal() != IDOK) return;
    // Only the directory part of the chooser's returned path is kept.
    plotter_.spoolDirectory = GetPathDirectory(chooser.GetPathName());
    UpdateData(FALSE);
}

BOOL COutputSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 2700) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
