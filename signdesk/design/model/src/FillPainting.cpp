/*
 * Helpers for painting fills: clip a device context to a path before a fill paints itself, scale a
 * 0–1 transparency to a byte, and test a fill's runtime class.
 */
#include "model/FillPainting.h"

#include <cmath>

#include <pathkit/PathDraw.h>

#include "model/CFountainFill.h"
#include "model/CTextureFill.h"
#include "model/PaintContext.h"
#include "win32/DeviceRange.h"

BOOL PaintFillClipped(CDC* pDC, const floatTMatrix& m, Path& path, CFillObj* pFill, int mode,
                      const floatBBox& area, const PaintContext& context) {
    if (pDC == nullptr || pFill == nullptr) return 0;
    // Returns 0 without painting when the clip fails, so the fill never paints outside the path.
    if (!::Clip(pDC, m, path)) return 0;
    pFill->PaintFill(pDC, m, mode, area, context);
    return 1;
}

BYTE TransparencyLevel(float transparency) {
    // For example 0.5 gives trunc(127.5) = 127; the mask keeps only the low byte of the converted
    // value.
    return BYTE(SdDeviceCoord(std::trunc(double(transparency) * 255.0)) & 0xFF);
}

BOOL IsFountainFill(const CFillObj* pFill) {
    return pFill != nullptr && pFill->IsKindOf(RUNTIME_CLASS(CFountainFill));
}

BOOL IsTextureFill(const CFillObj* pFill) {
    return pFill != nullptr && pFill->IsKindOf(RUNTIME_CLASS(CTextureFill));
}
