#include "CPlotSheet.h"

#include <win32/user.h>

#include "JobSheetResources.h"
#include "JobSheetStrings.h"

namespace plotsheet {

IMPLEMENT_DYNAMIC(CPlotSheet, CPropertySheet)

CPlotSheet::CPlotSheet(LPCSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {}

BOOL CPlotSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The pages carry the actions; one Close ends the sheet, also once a job is finished.
    for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDCANCEL)) {
        close->SetWindowText(JobSheetText(IDS_CLOSE_SHEET, "Close"));
        close->ShowWindow(SW_SHOW);
    }
    // Over the middle of the window it belongs to, not over that window's bars.
    CenterWindow();
    return result;
}

BOOL CPlotSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(DWORD(wParam)) == IDOK) {
        int count = GetPageCount();
        if (count > 0) SetActivePage((GetActiveIndex() + 1) % count);
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

} // namespace plotsheet
