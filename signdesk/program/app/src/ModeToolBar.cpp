#include "app/ModeToolBar.h"

#include <cstring>

#include <mfc/CControls.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetFrame.h>
#include <support/CFilterEdit.h>
#include <win32/nls.h>
#include <win32/wingdi.h>

namespace {

// Pixels between a label and the controls on either side of it.
constexpr int LabelGap = 4;
// Pixels between a field's border and its text on either side: the edit's own margin, the
// caret after the last character and a little air.
constexpr int FieldTextMargin = 3;

// The outer width of `edit` that shows `widest` whole in the edit's font.
int FieldWidth(CWnd* edit, const char* widest) {
    HWND hwnd = edit->m_hWnd;
    SIZE text{};
    if (HDC dc = ::GetDC(hwnd)) {
        HFONT font = reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
        HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
        ::GetTextExtentPoint32A(dc, widest, int(std::strlen(widest)), &text);
        if (old != nullptr) ::SelectObject(dc, old);
        ::ReleaseDC(hwnd, dc);
    }
    CRect outer, client;
    edit->GetWindowRect(&outer);
    edit->GetClientRect(&client);
    return int(text.cx) + 2 * FieldTextMargin + (outer.Width() - client.Width());
}

// The field keeps a line's height in the middle of its button.
CRect FieldRect(CToolBar* bar, int index) {
    CRect r;
    bar->GetItemRect(index, &r);
    constexpr int FieldHeight = 20;
    if (r.Height() > FieldHeight) r.top += (r.Height() - FieldHeight) / 2;
    r.bottom = r.top + FieldHeight;
    return r;
}

} // namespace

BOOL AddToolBarEdit(CToolBar* bar, int index, CFilterEdit* edit, UINT editId, const char* widest,
                    HFONT font, CStatic* label, UINT labelId, int labelWidth, UINT labelBitmap,
                    CSpinButtonCtrl* spin, UINT spinId, const char* allowed) {
    if (bar == nullptr || bar->m_hWnd == nullptr || edit == nullptr || index < 0) return FALSE;
    const int editIndex = label != nullptr ? index + 1 : index;
    if (editIndex >= bar->GetCount()) return FALSE;
    if (label != nullptr) {
        bar->SetButtonInfo(index, labelId, TBBS_SEPARATOR, LabelGap + labelWidth + LabelGap);
        CRect r;
        bar->GetItemRect(index, &r);
        r.DeflateRect(LabelGap, 0);
        if (!label->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, r, bar, labelId))
            return FALSE;
        if (labelBitmap != 0)
            label->SetBitmap(
                ::CreateMappedBitmap(AfxGetResourceHandle(), labelBitmap, 0, nullptr, 0));
    }
    bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR, 1);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      FieldRect(bar, editIndex), bar, editId))
        return FALSE;
    if (font != nullptr) edit->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
    // Sized in its font for the widest value it shows.
    bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR,
                       FieldWidth(edit, widest != nullptr ? widest : "8888"));
    edit->MoveWindow(FieldRect(bar, editIndex), FALSE);
    if (allowed != nullptr) edit->allowedChars = allowed;
    if (spin != nullptr) {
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
    bar->SendMessage(TB_AUTOSIZE);
    bar->Invalidate(TRUE);
    CFrameWnd* site = bar->GetDockingFrame();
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
    if (::GetSystemMetrics(SM_DBCSENABLED)) return HFONT(frame->GetBarFont()->m_hObject);
    if (CStatusBar* status = frame->GetStatusBar())
        return HFONT(status->SendMessage(WM_GETFONT));
    return nullptr;
}
