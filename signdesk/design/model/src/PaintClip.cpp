/*
 * Decides whether painting an object can be skipped because its device-space box lies outside the
 * clip rectangle. Groups are tested by their box. Path objects are tested by their control box,
 * widened by how far an open outline's pen reaches. Clipped objects and every other kind are
 * always painted.
 */
#include "model/PaintClip.h"

#include <cmath>

#include "model/CClippedObj.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "pathkit/PathDraw.h"
#include "win32/DeviceRange.h"

bool PaintBoxMisses(const floatTMatrix& m, const floatBBox& box, const CRect& clip,
                    bool zeroAreaMisses, int reach) {
    floatBBox b = box;
    CRect r;
    ::Transform(m, b, r);
    SdInflateDeviceBox(r, 1 + reach, 1 + reach);
    CRect visible;
    if (!visible.IntersectRect(&r, &clip)) return true;
    return zeroAreaMisses && (visible.Width() == 0 || visible.Height() == 0);
}

bool PaintMissesClip(CSignObj* obj, const floatTMatrix& m, const CRect& clip) {
    if (auto* group = dynamic_cast<CGroupObj*>(obj))
        return PaintBoxMisses(m, group->m_bbox, clip, true);
    // Clipped objects are the base of bitmaps and foreign objects, which paint their own way.
    if (dynamic_cast<CClippedObj*>(obj) != nullptr) return false;
    if (auto* path = dynamic_cast<CPathObj*>(obj)) {
        if (path->m_path.subPaths.Filled() == 0) return true;
        return PaintBoxMisses(m, path->m_path.ctrlBox, clip, false, OutlineReach(*path, m));
    }
    return false;
}

int OutlineReach(const CPathObj& path, const floatTMatrix& m) {
    if (!(path.m_fOutlineWidth > 0) || path.m_clrOutline == NO_COLOR || path.IsLinesOnly())
        return 0;
    bool open = false;
    for (const SubPath& sp : path.m_path.subPaths)
        open = open || IsOpenOrEmpty(sp);
    // With every sub-path closed, the outline adds no reach; only an open or empty sub-path does.
    if (!open) return 0;
    // The pen is the width's length under m, rounded; a round pen reaches half of it.
    float x = path.m_fOutlineWidth, y = 0;
    m.dTransform(x, y);
    const double pen = std::floor(std::hypot(double(x), double(y)) + 0.5);
    // Example: width 5 under a unit matrix gives pen 5 and reach int(2.5)+1 = 3; pens under 2 give
    // 0, and huge ones are capped at 1000000.
    return pen < 2 ? 0 : pen > 1e6 ? 1000000 : int(pen / 2) + 1;
}
