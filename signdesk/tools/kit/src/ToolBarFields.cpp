#include "toolkit/ToolBarFields.h"

#include <cstring>

#include <app/ModeToolBar.h>
#include <mfc/CCmdTarget.h>
#include <mfc/CControls.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <support/CFilterEdit.h>
#include <win32/controls.h>
#include <win32/user.h>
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
        {
            CGdiSelection fontSelection(font != nullptr ? dc : HDC(nullptr), font);
            ::GetTextExtentPoint32A(dc, widest, int(std::strlen(widest)), &text);
        }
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

// The label at the field's index and the field after it (the field alone at the index), in
// font when given, as wide as the widest text needs in that font, with its spin.
BOOL Place(CToolBar* bar, const BarField& field, HFONT font) {
    const int index = field.index;
    CFilterEdit* edit = field.edit;
    CStatic* label = field.label;
    CSpinButtonCtrl* spin = field.spin;
    const UINT editId = field.id;
    if (bar == nullptr || bar->m_hWnd == nullptr || edit == nullptr || index < 0) return FALSE;
    const int editIndex = label != nullptr ? index + 1 : index;
    if (editIndex >= bar->GetCount()) return FALSE;
    if (label != nullptr) {
        bar->SetButtonInfo(index, field.labelId, TBBS_SEPARATOR,
                           LabelGap + field.labelWidth + LabelGap);
        CRect r;
        bar->GetItemRect(index, &r);
        r.DeflateRect(LabelGap, 0);
        if (!label->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, r, bar,
                           field.labelId))
            return FALSE;
        if (field.labelBitmap != 0)
            label->SetBitmap(
                ::CreateMappedBitmap(AfxGetResourceHandle(), field.labelBitmap, 0, nullptr, 0));
    }
    bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR, 1);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      FieldRect(bar, editIndex), bar, editId))
        return FALSE;
    if (font != nullptr) edit->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
    // Sized in its font for the widest value it shows.
    bar->SetButtonInfo(editIndex, editId, TBBS_SEPARATOR,
                       FieldWidth(edit, field.widest != nullptr ? field.widest : "8888"));
    edit->MoveWindow(FieldRect(bar, editIndex), FALSE);
    if (field.allowed != nullptr) edit->allowedChars = field.allowed;
    if (spin != nullptr) {
        if (!spin->Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS,
                          CRect(0, 0, 0, 0), bar, field.spinId))
            return FALSE;
        spin->SetBuddy(edit);
        spin->SetRange(1, 100);
    }
    return TRUE;
}

} // namespace

BOOL ToolBarFields::Add(CToolBar* bar, CWnd* toolView, const BarField& field) {
    view = toolView;
    if (field.edit == nullptr) return FALSE;
    // Kept even when a control could not be made: what was made still reads and goes.
    fields.push_back(field);
    if (!Place(bar, field, ModeToolBarFont(toolView))) return FALSE;
    if (field.enterToView) field.edit->notifyWnd = toolView;
    return TRUE;
}

const BarField* ToolBarFields::Find(UINT id) const {
    for (const BarField& field : fields)
        if (field.id == id) return &field;
    return nullptr;
}

BOOL ToolBarFields::OnCmdMsg(UINT id, int nCode, AFX_CMDHANDLERINFO* handlerInfo) {
    const BarField* field = Find(id);
    if (field == nullptr || field->edit->m_hWnd == nullptr) return FALSE;
    if (!field->commitOnLeave && nCode != CN_COMMAND) return FALSE;
    if (handlerInfo != nullptr) return TRUE;
    if (nCode == CN_COMMAND) {
        // Enter: the field gives up the focus, which reads it; read here when it had none.
        const bool focused = ::GetFocus() == field->edit->m_hWnd;
        if (view != nullptr && view->m_hWnd != nullptr) view->SetFocus();
        if ((!focused || !field->commitOnLeave) && field->commit) field->commit();
    } else if (nCode == int(EN_KILLFOCUS) && field->commit) {
        field->commit();
    }
    return TRUE;
}

void ToolBarFields::Destroy() {
    for (BarField& field : fields) {
        if (field.label != nullptr && field.label->m_hWnd != nullptr) {
            if (HBITMAP picture = field.label->SetBitmap(nullptr)) ::DeleteObject(picture);
            field.label->DestroyWindow();
        }
        if (field.spin != nullptr && field.spin->m_hWnd != nullptr) field.spin->DestroyWindow();
        if (field.edit->m_hWnd != nullptr) field.edit->DestroyWindow();
    }
    fields.clear();
}
