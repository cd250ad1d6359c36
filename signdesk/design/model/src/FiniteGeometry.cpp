/*
 * Checks whether matrices, points, boxes and paths hold only finite coordinates, and whether they
 * stay finite under a transform. The sub-path checks test each member's start, end and both
 * control points. The whole-path transform check instead refreshes the path's boxes and tests the
 * four corners of its control box.
 */
#include "model/FiniteGeometry.h"

#include <cmath>

#include "pathkit/BBox.h"
#include "pathkit/Path.h"
#include "pathkit/SubPath.h"
#include "pathkit/TMatrix.h"

namespace {

bool IsFinitePoint(const floatPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

bool IsFiniteMatrix(const floatTMatrix& m) {
    for (float v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy})
        if (!std::isfinite(v)) return false;
    return true;
}

bool ProductIsFinite(const floatTMatrix& a, const floatTMatrix& m) {
    // Tests the product itself, since two finite float matrices can multiply to infinite entries.
    return IsFiniteMatrix(a * m);
}

bool PointStaysFinite(floatPoint p, const floatTMatrix& m) {
    // p is taken by value, so the caller's point is not changed.
    m.Transform(p.x, p.y);
    return IsFinitePoint(p);
}

bool BoxStaysFinite(const floatBBox& box, const floatTMatrix& m) {
    for (const floatPoint& p : {box.LB(), box.LT(), box.RB(), box.RT()})
        if (!PointStaysFinite(p, m)) return false;
    return true;
}

bool IsFinitePath(const SubPath& sp) {
    for (const PathMember& pm : sp.members)
        if (!IsFinitePoint(pm.start) || !IsFinitePoint(pm.end) || !IsFinitePoint(pm.ctrl1) ||
            !IsFinitePoint(pm.ctrl2))
            return false;
    return true;
}

bool IsFinitePath(const Path& path) {
    for (const SubPath& sp : path.subPaths)
        if (!IsFinitePath(sp)) return false;
    return true;
}

bool PathStaysFinite(Path& path, const floatTMatrix& m) {
    // An empty path passes without touching its boxes; otherwise RefreshBBoxes runs first so
    // ctrlBox matches the current points.
    if (path.subPaths.Filled() == 0) return true;
    path.RefreshBBoxes();
    return BoxStaysFinite(path.ctrlBox, m);
}

bool PathStaysFinite(const SubPath& sp, const floatTMatrix& m) {
    for (const PathMember& pm : sp.members)
        for (const floatPoint& p : {pm.start, pm.end, pm.ctrl1, pm.ctrl2})
            if (!PointStaysFinite(p, m)) return false;
    return true;
}
