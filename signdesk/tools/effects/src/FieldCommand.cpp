// A tool's numeric field told of a command.
#include "FieldCommand.h"

#include <mfc/CCmdTarget.h>
#include <mfc/CWnd.h>
#include <support/CFilterEdit.h>
#include <win32/controls.h>
#include <win32/user.h>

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
