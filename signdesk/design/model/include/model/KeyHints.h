#pragma once
// Which modifier keys a drag honours ("Sh", "Ct", "Sh+Ct", "Alt"), as the status bar shows
// them. Objects say it of their handles; the tool that drags a handle shows it.

#include <win32/base.h>

struct KeyHints {
    BOOL shift = 0;
    BOOL ctrl = 0;
    BOOL shiftCtrl = 0;
    BOOL alt = 0;
};
