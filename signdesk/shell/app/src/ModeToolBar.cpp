/*
 * Fits edit fields into a toolbar and then lays the bar out again. AddToolBarEdit turns one or two
 * existing button slots into separator placeholders of chosen widths. Inside them it creates an
 * optional bitmap label, a filtering edit and an optional spin control. The bar must already have
 * its window and enough slots. RecalcModeToolBar is meant to run after such changes, so the bar
 * and the frame or floating window around it take the new sizes.
 */
#include "app/ModeToolBar.h"

#include <mfc/CControls.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <support/CFilterEdit.h>
#include <win32/wingdi.h>

BOOL AddToolBarEdit(CToolBar* bar, int index, CFilterEdit* edit, UINT editId, int editWidth,
                    CStatic* label, UINT labelId, int labelWidth, UINT labelBitmap,
                    CSpinButtonCtrl* spin, UINT spinId, const char* allowed) {
    if (bar == nullptr || bar->m_hWnd == nullptr || edit == nullptr || index < 0) return FALSE;
    // The label takes slot index and the edit the next one. For example, index 3 gives label 3 and
    // edit 4, which needs at least 5 slots.
    const int editIndex = label != nullptr ? index + 1 : index;
    if (editIndex >= bar->GetCount()) return FALSE;
    if (label != nullptr) {
        // Widths are set before GetItemRect so the rectangles read back already have those widths.
        bar->SetButtonInfo(index, labelId, TBBS_SEPARATOR, labelWidth);
        bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR, editWidth);
        CRect r;
        bar->GetItemRect(index, &r);
        if (!label->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, r, bar, labelId))
            return FALSE;
        if (labelBitmap != 0)
            label->SetBitmap(
                ::CreateMappedBitmap(AfxGetResourceHandle(), labelBitmap, 0, nullptr, 0));
    } else {
        bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR, editWidth);
    }
    CRect r;
    bar->GetItemRect(editIndex, &r);
    // The field keeps a line's height in the middle of the button row.
    constexpr int FieldHeight = 20;
    // Example: a 26-pixel row moves the top down 3, which centres the 20-pixel field. A row of 20
    // or less keeps its top.
    if (r.Height() > FieldHeight) r.top += (r.Height() - FieldHeight) / 2;
    r.bottom = r.top + FieldHeight;
    // Any creation step that fails ends the function at once with FALSE.
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, r, bar, editId))
        return FALSE;
    // Without a set of allowed characters, the edit keeps the filter it already has.
    if (allowed != nullptr) edit->allowedChars = allowed;
    if (spin != nullptr) {
        // The empty rectangle is fine, because SetBuddy with UDS_ALIGNRIGHT places the arrows at
        // the edit's right edge. UDS_SETBUDDYINT makes the arrows write their position into the
        // edit as text.
        if (!spin->Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS,
                          CRect(0, 0, 0, 0), bar, spinId))
            return FALSE;
        spin->SetBuddy(edit);
        spin->SetRange(1, 100);
    }
    return TRUE;
}

void RecalcModeToolBar(CToolBar* bar) {
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    // TB_AUTOSIZE makes the toolbar work out its size again after buttons were resized or
    // replaced.
    bar->SendMessage(TB_AUTOSIZE);
    bar->Invalidate(TRUE);
    CFrameWnd* site = bar->GetDockingFrame();
    if (site != nullptr && bar->IsFloating()) {
        // The small window takes the bar's new size where it stands.
        CRect rect;
        bar->GetWindowRect(&rect);
        // Floating the bar again at its own top-left corner makes the small frame resize without
        // moving.
        site->FloatControlBar(bar, rect.TopLeft(), CBRS_ALIGN_TOP);
    } else if (CFrameWnd* frame = site != nullptr ? site : bar->GetParentFrame()) {
        // A docked bar uses its docking frame, or else its parent frame, to reflow the layout.
        frame->RecalcLayout();
    }
}
