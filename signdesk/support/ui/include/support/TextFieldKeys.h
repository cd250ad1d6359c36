#pragma once
// Which keys a text field with the focus keeps from the main frame's shortcuts.

#include <win32/user.h>

// True when msg is a key for an edit control (a bar's field, a dialog's, a combo box's) that
// the field answers itself, so that no shortcut of the frame may take it.
bool IsTextFieldKey(const MSG& msg);
