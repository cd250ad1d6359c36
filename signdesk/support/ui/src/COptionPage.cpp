#include "support/COptionPage.h"

#include <win32/controls.h>

IMPLEMENT_DYNAMIC(COptionPage, CPropertyPage)

namespace {

// A notification that says the user changed what the control holds.
bool IsChange(HWND control, UINT code) {
    switch (code) {
    case EN_CHANGE:
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
        return true;
    case BN_CLICKED: {
        // Push buttons open something or act; only a button that holds a state changes one.
        const DWORD kind = DWORD(::GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK;
        return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
               kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
    }
    default:
        return false;
    }
}

} // namespace

COptionPage::COptionPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

BOOL COptionPage::OnSetActive() {
    // The first showing follows OnInitDialog, which loaded the controls; later ones load them.
    loading = TRUE;
    const BOOL accepted = CPropertyPage::OnSetActive();
    loading = FALSE;
    shown = TRUE;
    return accepted;
}

BOOL COptionPage::OnApply() {
    if (!CPropertyPage::OnApply()) return FALSE;
    if (onApply) onApply();
    return TRUE;
}

LRESULT COptionPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool change = message == WM_COMMAND && lParam != 0 && shown && !loading &&
                        IsChange(reinterpret_cast<HWND>(lParam), HIWORD(DWORD(wParam)));
    const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
    if (change) SetModified(TRUE);
    return result;
}
