/*
 * Two dialogs of the cut page. CSpoolJobDialog copies the plotter's job name, media, colour and
 * spool folder into its strings when it opens and exchanges them with its fields. It writes them
 * back to the plotter only after OK's exchange succeeds, so Cancel leaves the plotter as it was.
 * Browse replaces the folder with one picked in a chooser. CJobParamDialog exchanges a count of 1
 * to 80 and a length of 0 to 50000, shown and typed in the caller's unit.
 */
#include "CutPageDialogs.h"

#include <mfc/CDataExchange.h>
#include <mfc/CFolderDialog.h>
#include <mfc/CWinApp.h>
#include <settings/PathNames.h>
#include <win32/controls.h>

#include "../PlotFields.h"
#include "SheetIds.h"
#include "plot/Plotter.h"

namespace plotsheet {

BEGIN_MESSAGE_MAP(CSpoolJobDialog, CDialog)
ON_COMMAND(IDC_BUTTON0, OnBrowse)
END_MESSAGE_MAP()

CSpoolJobDialog::CSpoolJobDialog(Plotter& plotter, CWnd* parent)
    : CDialog(IDD_SPOOL_JOB, parent), plotter_(plotter) {
    m_nIDHelp = IDH_SHEET_BASE + IDD_SPOOL_JOB;
}

BOOL CSpoolJobDialog::OnInitDialog() {
    // Copied before the base call, which runs the first exchange that fills the fields.
    name_ = plotter_.jobName;
    media_ = plotter_.media;
    colour_ = plotter_.color;
    folder_ = plotter_.spoolDirectory;
    return CDialog::OnInitDialog();
}

void CSpoolJobDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_EDIT0, name_);
    DDX_Text(pDX, IDC_EDIT1, media_);
    DDX_Text(pDX, IDC_EDIT2, colour_);
    // A folder's name is the file system's, in letters of any script.
    if (!pDX->m_bSaveAndValidate) SdEditHoldsFileName(::GetDlgItem(m_hWnd, IDC_EDIT3), TRUE);
    DDX_Text(pDX, IDC_EDIT3, folder_);
    // The folder may hold at most 255 characters.
    DDV_MaxChars(pDX, folder_, 255);
    if (pDX->m_bSaveAndValidate) {
        // The spool files would be made under a folder nobody can see or type back.
        const CString refusal = ControlCharacterMessage("The spool folder", folder_);
        // An empty refusal means that the folder's name holds no control characters.
        if (!refusal.IsEmpty()) {
            AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
            pDX->PrepareEditCtrl(IDC_EDIT3);
            pDX->Fail();
        }
    }
}

void CSpoolJobDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    plotter_.jobName = name_;
    plotter_.media = media_;
    plotter_.color = colour_;
    plotter_.spoolDirectory = folder_;
    CDialog::OnOK();
}

void CSpoolJobDialog::OnBrowse() {
    // Takes the typed values first, so the chooser starts in the typed folder and the later
    // UpdateData(FALSE) keeps the other fields' edits.
    if (!UpdateData(TRUE)) return;
    // The chosen folder is what comes before the chooser's file name.
    CFolderDialog chooser(this);
    if (!folder_.IsEmpty()) chooser.m_ofn.lpstrInitialDir = folder_;
    if (chooser.DoModal() != IDOK) return;
    // Only the directory part of the chosen path is kept.
    folder_ = GetPathDirectory(chooser.GetPathName());
    UpdateData(FALSE);
}

CJobParamDialog::CJobParamDialog(const CUnit& unit, CWnd* parent)
    : CDialog(IDD_JOB_PARAMETERS, parent), unit_(unit) {
    m_nIDHelp = IDH_SHEET_BASE + IDD_JOB_PARAMETERS;
}

void CJobParamDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_EDIT1, count);
    DDV_MinMaxUInt(pDX, count, 1, 80);
    DDX_Length(unit_, pDX, IDC_EDIT0, length);
    // The length is checked after conversion from the unit, so its limits hold whatever unit is
    // shown.
    DDV_Length(unit_, pDX, length, 0, 50000);
}

} // namespace plotsheet
