#pragma once
// What the caller of a paint hands every object it paints: the view's colours and whether the
// picture is a print preview, which objects draw as on the screen instead of asking the
// printer for PostScript.

#include <win32/base.h>

#include "model/ViewColors.h"

class CDC;

struct PaintContext {
    PaintContext() = default;
    // A paint with the given colours, not a preview.
    PaintContext(const ViewColors& viewColors, BOOL preview = FALSE)
        : colors(viewColors), printPreview(preview) {}

    // The device takes the objects' own PostScript: a PostScript printer outside a preview.
    bool WritesPostScript(CDC* pDC) const;

    ViewColors colors;
    BOOL printPreview = FALSE;
};
