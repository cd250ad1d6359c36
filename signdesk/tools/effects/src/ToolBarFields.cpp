// The numeric fields and their labels on a tool's bar.
#include "ToolBarFields.h"

#include <mfc/CCmdTarget.h>
#include <mfc/CControls.h>
#include <mfc/CWnd.h>
#include <support/CFilterEdit.h>
#include <win32/controls.h>
#include <win32/user.h>
#include <win32/wingdi.h>

void OnFieldCommand(CFilterEdit& field, int nCode, CWnd* view, const std::function<void()>& read) {
    if (nCode == CN_COMMAND) {
        // Enter: the field gives up the focus, which reads it; read here when it had none.
        const bool focused = field.m_hWnd != nullptr && ::GetFocus() == field.m_hWnd;
        if (view != nullptr) view->SetFocus();
        if (!focused) read();
    } else if (nCode == int(EN_KILLFOCUS)) {
        read();
    }
}

void DestroyFields(std::span<CStatic> labels, std::span<CFilterEdit> fields) {
    for (CStatic& label : labels) {
        if (label.m_hWnd == nullptr) continue;
        if (HBITMAP picture = label.SetBitmap(nullptr)) ::DeleteObject(picture);
        label.DestroyWindow();
    }
    for (CFilterEdit& field : fields)
        if (field.m_hWnd != nullptr) field.DestroyWindow();
}
