/*
 * Edits the job name, media, colour and spool folder held in DRV through data exchange; control
 * 2700 opens a folder chooser that starts at the current spool folder and writes the chosen one
 * back into the fields.
 */
#include "output/COutputSettingsDlg.h"

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <plot/Plotter.h>
#include <settings/PathNames.h>
#include <support/CFolderDialog.h>

COutputSettingsDlg::COutputSettingsDlg(CWnd* parent) : CDialog(IDD, parent) {}

void COutputSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 2600, DRV.jobName);
    DDX_Text(pDX, 2601, DRV.media);
    DDX_Text(pDX, 2602, DRV.color);
    DDX_Text(pDX, 2603, DRV.spoolDirectory);
    DDV_MaxChars(pDX, DRV.spoolDirectory, 255);
}

void COutputSettingsDlg::OnBrowse() {
    // Current edits are saved into DRV first, so a field that fails validation stops the browse.
    if (!UpdateData(TRUE)) return;
    CFolderDialog chooser(AfxGetMainWnd(), FolderDialogTemplate);
    CString start = DRV.spoolDirectory;
    // lpstrInitialDir points into start's buffer, which stays alive through DoModal.
    if (!start.IsEmpty()) chooser.m_ofn.lpstrInitialDir = start;
    if (chooser.DoModal() != IDOK) return;
    // Only the directory part of the chosen path is kept.
    DRV.spoolDirectory = GetPathDirectory(chooser.GetPathName());
    UpdateData(FALSE);
}

BOOL COutputSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 2700) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
