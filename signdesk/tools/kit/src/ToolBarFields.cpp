#include "toolkit/ToolBarFields.h"

#include <app/ModeToolBar.h>
#include <mfc/CCmdTarget.h>
#include <mfc/CControls.h>
#include <mfc/CToolBar.h>
#include <mfc/CWnd.h>
#include <support/CFilterEdit.h>
#include <win32/controls.h>
#include <win32/user.h>
#include <win32/wingdi.h>

BOOL ToolBarFields::Add(CToolBar* bar, CWnd* toolView, const BarField& field) {
    view = toolView;
    if (field.edit == nullptr) return FALSE;
    // Kept even when a control could not be made: what was made still reads and goes.
    fields.push_back(field);
    if (!AddToolBarEdit(bar, field.index, field.edit, field.id, field.widest,
                        ModeToolBarFont(toolView), field.label, field.labelId, field.labelWidth,
                        field.labelBitmap, field.spin, field.spinId, field.allowed))
        return FALSE;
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
