#include "model/PaintClip.h"

#include "model/CClippedObj.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "pathkit/PathDraw.h"
#include "win32/DeviceRange.h"

bool PaintBoxMisses(const floatTMatrix& m, const floatBBox& box, const CRect& clip,
                    bool zeroAreaMisses) {
    floatBBox b = box;
    CRect r;
    ::Transform(m, b, r);
    SdInflateDeviceBox(r, 1, 1);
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
        return PaintBoxMisses(m, path->m_path.ctrlBox, clip, false);
    }
    return false;
}
