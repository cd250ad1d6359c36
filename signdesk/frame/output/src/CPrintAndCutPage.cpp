/*
 * Option page for print-and-cut output: method radios, crop marks, registration mark style, detail
 * level, colour calibration with a profile file, and the mark colour. The page's own fields go
 * through the data exchange. The method radios and the colour swatch are handled in OnCommand.
 * Calibration and mark clicks trigger an immediate save so Enable can update the dependent
 * controls. Browsing for a profile remembers its folder in the shared print options.
 */
#include "output/CPrintAndCutPage.h"

#include <mfc/CColorDialog.h>
#include <mfc/CDataExchange.h>
#include <mfc/CFileDialog.h>
#include <settings/PathNames.h>
#include <win32/controls.h>

#include "output/PrintOptions.h"

CPrintAndCutPage::CPrintAndCutPage(PrintOptions& options) : COptionPage(IDD), options_(options) {}

BOOL CPrintAndCutPage::OnInitDialog() {
    // The swatch is subclassed and coloured before the base OnInitDialog, which runs the first
    // data exchange.
    swatch_.SubclassDlgItem(1130, this);
    swatch_.color = markColor;
    CPropertyPage::OnInitDialog();
    // An out-of-range choice shows the first method button checked.
    CheckRadioButton(2640, 2644, 2640 + (choice >= 0 && choice <= 4 ? choice : 0));
    return TRUE;
}

void CPrintAndCutPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Radio(pDX, 2640, choice);
    DDX_Check(pDX, 2660, cropMarks);
    DDX_Radio(pDX, 2647, syncMarks);
    // Detail 2 or 3 appears as the second button, and saving then stores 1. If no button is
    // checked, DDX_Radio gives -1 and detail keeps its value.
    int detailChoice = detail > 1 ? 1 : detail;
    DDX_Radio(pDX, 2645, detailChoice);
    if (pDX->m_bSaveAndValidate && detailChoice >= 0) detail = detailChoice;
    DDX_Text(pDX, 2600, profilePath);
    DDV_MaxChars(pDX, profilePath, 255);
    DDX_Check(pDX, 2662, colourCalibration);
    if (m_hWnd) Enable();
}

void CPrintAndCutPage::Enable() {
    // The crop marks box is disabled when syncMarks is 2.
    if (CWnd* w = GetDlgItem(2660)) w->EnableWindow(syncMarks != 2);
    // The profile path field and its browse button follow the calibration check box.
    for (int id : {2600, 2701})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(colourCalibration);
}

BOOL CPrintAndCutPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
    // Method radios set `choice` at once, without a data exchange.
    if (id >= 2640 && id <= 2644) {
        CheckRadioButton(2640, 2644, id);
        choice = id - 2640;
        return TRUE;
    }
    switch (id) {
    case 1130: {
        CColorDialog dlg(markColor, 0, this);
        if (dlg.DoModal() == IDOK) {
            markColor = dlg.GetColor();
            swatch_.color = markColor;
            swatch_.Invalidate();
            SetModified(TRUE);
        }
        return TRUE;
    }
    case 2701: {
        PrintOptions& o = options_;
        CString filter;
        // The filter comes from string resource 361 when present, else from this built-in text.
        if (!filter.LoadString(361)) filter = "Colour profiles (*.wcl)|*.wcl||";
        CFileDialog dlg(TRUE, "wcl", nullptr, 0, filter, this);
        CString start = o.wclPath;
        if (!start.IsEmpty()) dlg.m_ofn.lpstrInitialDir = start;
        if (dlg.DoModal() == IDOK) {
            profilePath = dlg.GetPathName();
            // The profile's folder is stored so the next browse starts there.
            o.wclPath = GetPathDirectory(profilePath);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    case 2662:
    case 2647:
    case 2648:
    case 2649:
        // A save here reruns Enable through DoDataExchange, so dependent controls follow the
        // click.
        UpdateData(TRUE);
        return TRUE;
    default:
        return CPropertyPage::OnCommand(wParam, lParam);
    }
}
