#include "texttool/TextDialogs.h"

#include <cmath>

#include <mfc/CDataExchange.h>
#include <settings/NumberFields.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

CAdjustTextDlg::CAdjustTextDlg() : CDialog(IDD_TEXT_ADJUST) {}

void CAdjustTextDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ADJUST_SPACING, mode);
}

int RunAdjustDialog(int& mode) {
    CAdjustTextDlg dlg;
    dlg.mode = mode;
    if (dlg.DoModal() != IDOK || dlg.mode < 0 || dlg.mode > 3) return 0;
    mode = dlg.mode;
    return 1;
}

BEGIN_MESSAGE_MAP(CArcTextDlg, CDialog)
ON_CONTROL(EN_UPDATE, IDC_ARC_ANGLE, OnArcAngleChanged)
ON_CONTROL(BN_CLICKED, IDC_ARC_KEEP_LENGTH, OnKeepLength)
END_MESSAGE_MAP()

CArcTextDlg::CArcTextDlg() : CDialog(IDD_ARC_TEXT) {
    KeepLength = 1;
}

BOOL CArcTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (UINT id : {UINT(IDS_ARC_SIDE_INSIDE), UINT(IDS_ARC_SIDE_ON), UINT(IDS_ARC_SIDE_OUTSIDE)}) {
        CString text;
        text.LoadString(id);
        ::SendDlgItemMessage(m_hWnd, IDC_ARC_SIDE, CB_ADDSTRING, 0, LPARAM(LPCSTR(text)));
    }
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_SIDE, CB_SETCURSEL, WPARAM(side), 0);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_ANGLE_SPIN, UDM_SETBUDDY,
                         WPARAM(::GetDlgItem(m_hWnd, IDC_ARC_ANGLE)), 0);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_ANGLE_SPIN, UDM_SETRANGE32, 0, 360);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_START_SPIN, UDM_SETBUDDY,
                         WPARAM(::GetDlgItem(m_hWnd, IDC_ARC_START)), 0);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_START_SPIN, UDM_SETRANGE32, WPARAM(-360), 360);
    return TRUE;
}

void CArcTextDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ARC_FIT_0, fitMode);
    DDX_Check(pDX, IDC_ARC_MIRRORED, mirrored);
    DDX_CBIndex(pDX, IDC_ARC_SIDE, side);
    DDX_Check(pDX, IDC_ARC_KEEP_LENGTH, KeepLength);
    DDX_Measure(pDX, IDC_ARC_CENTRE_X, centreX);
    DDV_Measure(pDX, centreX, -500000, 500000);
    DDX_Measure(pDX, IDC_ARC_CENTRE_Y, centreY);
    DDV_Measure(pDX, centreY, -500000, 500000);
    DDX_Measure(pDX, IDC_ARC_RADIUS, radius);
    DDV_Measure(pDX, radius, 1, 5000000);
    DDX_Float(pDX, IDC_ARC_ANGLE, arcAngle);
    DDV_Float(pDX, arcAngle, 0, 360);
    DDX_Float(pDX, IDC_ARC_START, startAngle);
    DDV_Float(pDX, startAngle, -360, 360);
    // The radius follows the line while the length is kept.
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ARC_RADIUS), !KeepLength);
}

void CArcTextDlg::OnArcAngleChanged() {
    float angle = 0;
    if (!GetWindowFloat(GetDlgItem(IDC_ARC_ANGLE), angle)) return;
    if (KeepLength && lineLength > 0 && angle > 0 && angle <= 360) {
        float r = float(lineLength / (angle * 0.017453292519943295));
        if (!(r > 0) || !std::isfinite(r)) r = 100;
        radius = r;
        SetWindowMeasure(GetDlgItem(IDC_ARC_RADIUS), radius);
    }
}

void CArcTextDlg::OnKeepLength() {
    KeepLength =
        ::SendDlgItemMessage(m_hWnd, IDC_ARC_KEEP_LENGTH, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ARC_RADIUS), !KeepLength);
}
