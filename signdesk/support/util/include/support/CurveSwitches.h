#pragma once
// The colour-correction curves' two switches of the options menu: shared by every curve
// dialog of a program run, never stored.

#include <win32/base.h>

struct CurveSwitches {
    // A moved point carries its neighbours along so that the curve keeps rising.
    BOOL keepMonotone = TRUE;
    BOOL showGrid = TRUE;
};
