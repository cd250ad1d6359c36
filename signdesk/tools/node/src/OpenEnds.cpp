/*
 * Finds an open end of a path near a point: the start of a sub-path's first member or the end of
 * its last, when those differ. FindOpenEndNear walks the sheet with CEditablePathIterator, skips
 * paths whose control box misses the point, and lets FindOpenEndInPath search each remaining
 * path's sub-paths in order. The first match wins, returned as a pointer into the path's own
 * points, with owner and sub-path index reported through optional out-parameters.
 */
#include "node/OpenEnds.h"

#include <cmath>

#include <model/CEditablePathIterator.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>

namespace {

// Each axis is tested on its own, so the match area is a square: (0,0) and (2,2) match at
// tolerance 2.
bool Within(const floatPoint& a, const floatPoint& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

} // namespace

floatPoint* FindOpenEndInPath(const floatPoint& p, const floatPoint* excluded, float tolerance,
                              Path& path, int* subPath) {
    for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
        SubPath& sp = path.subPaths[s];
        const std::uint16_t n = sp.members.Filled();
        if (n == 0) continue;
        floatPoint& first = sp.members[0].start;
        floatPoint& last = sp.members[std::uint16_t(n - 1)].end;
        // A sub-path whose ends coincide is closed and has no open end.
        if (first == last) continue;
        for (floatPoint* end : {&first, &last}) {
            // Only the end equal to excluded is passed over; the other end of that sub-path can
            // still match.
            if (end == excluded || !Within(*end, p, tolerance)) continue;
            if (subPath) *subPath = s;
            return end;
        }
    }
    return nullptr;
}

floatPoint* FindOpenEndNear(const floatPoint& p, const floatPoint* excluded, float tolerance,
                            CObArray* sheet, CPathObj** owner, int* subPath) {
    if (sheet == nullptr) return nullptr;
    for (CEditablePathIterator it(sheet); CPathObj* obj = it.CurrentPath(); it.Next()) {
        Path& path = obj->m_path;
        // Every sub-path is searched, wherever the open ones stand in the path.
        if (path.subPaths.Filled() == 0 || !path.ctrlBox.IsInside(p, tolerance)) continue;
        if (floatPoint* end = FindOpenEndInPath(p, excluded, tolerance, path, subPath)) {
            if (owner) *owner = obj;
            return end;
        }
    }
    return nullptr;
}
