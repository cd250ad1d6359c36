/*
 * Re-lays out a tool bar after its contents change, and picks the font for controls placed on a
 * view's frame bars.
 */
#include "app/ModeToolBar.h"

#include <mfc/CControls.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetFrame.h>
#include <win32/nls.h>
#include <win32/wingdi.h>

void RecalcModeToolBar(CToolBar* bar) {
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    bar->SendMessage(TB_AUTOSIZE);
    bar->Invalidate(TRUE);
    CFrameWnd* site = bar->GetDockingFrame();
    // A floating bar is floated again at its own position so its small frame takes the new size; a
    // docked bar makes its frame recalculate the layout.
    if (site != nullptr && bar->IsFloating()) {
        // The small window takes the bar's new size where it stands.
        CRect rect;
        bar->GetWindowRect(&rect);
        site->FloatControlBar(bar, rect.TopLeft(), CBRS_ALIGN_TOP);
    } else if (CFrameWnd* frame = site != nullptr ? site : bar->GetParentFrame()) {
        frame->RecalcLayout();
    }
}

HFONT ModeToolBarFont(CWnd* view) {
    auto* frame = view ? dynamic_cast<COleSheetFrame*>(view->GetParentFrame()) : nullptr;
    if (frame == nullptr) return nullptr;
    // On DBCS systems the frame's bar font is used, otherwise the status bar's font; the result is
    // null when there is neither.
    if (::GetSystemMetrics(SM_DBCSENABLED)) return HFONT(frame->GetBarFont()->m_hObject);
    if (CStatusBar* status = frame->GetStatusBar()) return HFONT(status->SendMessage(WM_GETFONT));
    return nullptr;
}
