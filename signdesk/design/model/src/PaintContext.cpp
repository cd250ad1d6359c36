/*
 * PostScript is written only to a PostScript device, and never in print preview.
 */
#include "model/PaintContext.h"

#include "model/Gradient.h"

bool PaintContext::WritesPostScript(CDC* pDC) const {
    return !printPreview && Gradient::IsPostScriptDevice(pDC);
}
