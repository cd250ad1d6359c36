#pragma once
// Colours of the outline view and the trace background: the program's settings, which the
// view hands to the objects it paints. A default record paints as a program without a
// profile does.

#include <win32/base.h>

struct ViewColors {
    // Straight and curved members of contours in the outline view.
    COLORREF LineColor = 0;
    COLORREF CurveColor = 0x7F7F7F;
    // The background of raster copies and the key colour of their masks.
    COLORREF TraceBGColor = 0xFFFFFF;
};
