/*
 * A dialog that asks for a grid of copies: columns and rows, each from 1 to 100, and gaps in X and
 * Y from 0 to 1000 through the measure fields.
 */
#include "select/CMultiplicateDlg.h"

#include <mfc/CDataExchange.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>

BOOL CMultiplicateDlg::OnInitDialog() {
    // Each spin control is attached to its edit field and given the same 1 to 100 range that
    // DoDataExchange enforces.
    for (int spin : {IDC_MUL_COLUMNS_SPIN, IDC_MUL_ROWS_SPIN}) {
        const int buddy = spin == IDC_MUL_COLUMNS_SPIN ? IDC_MUL_COLUMNS : IDC_MUL_ROWS;
        ::SendDlgItemMessage(m_hWnd, spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, buddy)), 0);
        ::SendDlgItemMessage(m_hWnd, spin, UDM_SETRANGE32, 1, 100);
    }
    return CDialog::OnInitDialog();
}

void CMultiplicateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MUL_COLUMNS, columns);
    DDV_MinMaxInt(pDX, columns, 1, 100);
    DDX_Text(pDX, IDC_MUL_ROWS, rows);
    DDV_MinMaxInt(pDX, rows, 1, 100);
    DDX_Measure(pDX, IDC_MUL_GAP_X, gapX);
    DDV_Measure(pDX, gapX, 0, 1000);
    DDX_Measure(pDX, IDC_MUL_GAP_Y, gapY);
    DDV_Measure(pDX, gapY, 0, 1000);
}
