/*
 * Edits one curve point's input and output as numbers, each checked on read-back to lie between 0
 * and scale.
 */
#include "support/CCurvePointDlg.h"

#include <mfc/CDataExchange.h>

CCurvePointDlg::CCurvePointDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CCurvePointDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CURVE_POINT_INPUT, input);
    DDV_MinMaxFloat(pDX, input, 0.0f, scale);
    DDX_Text(pDX, IDC_CURVE_POINT_OUTPUT, output);
    DDV_MinMaxFloat(pDX, output, 0.0f, scale);
}
