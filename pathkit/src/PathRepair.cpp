// Path-level clean-up: snapping, coinciding members, connections between and within contours.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MemberPairs.h"
#include "NormalForm.h"
#include "SubPathPairs.h"
#include "UnitMap.h"
#include "pathkit/FragmentArray.h"
#include "pathkit/Path.h"
#include "pathkit/PathBreak.h"
#include "pathkit/PathQueries.h"

namespace {

bool Overlap(const floatBBox& a, const floatBBox& b, float tol) {
    return a.left - tol <= b.right && b.left <= a.right + tol && a.bottom - tol <= b.top &&
           b.bottom <= a.top + tol;
}

// Marks left from earlier work (overlays, inserted points) would decide what is dropped and
// where runs end.
void ClearMarks(Path& path) {
    for (SubPath& sp : path.subPaths)
        for (PathMember& m : sp.members)
            m.flags &= std::uint16_t(~(PM_OVERLAYED | PM_INSERTED));
}

void SelectAllButOverlaid(Path& path) {
    for (SubPath& sp : path.subPaths) {
        for (PathMember& m : sp.members) {
            if (m.IsOverlayed()) {
                m.flags &= std::uint16_t(~PM_SELECTED);
            } else {
                m.flags |= PM_SELECTED;
            }
        }
    }
}

// The same contour, member by member: kind and points.
bool SameMembers(const SubPath& p, const SubPath& q) {
    if (p.members.Filled() != q.members.Filled() || p.IsClosed() != q.IsClosed()) return false;
    for (std::uint16_t k = 0; k < p.members.Filled(); ++k) {
        const PathMember &m = p.members[k], &n = q.members[k];
        if (m.IsCurve() != n.IsCurve() || !(m.start == n.start) || !(m.end == n.end)) return false;
        if (m.IsCurve() && (!(m.ctrl1 == n.ctrl1) || !(m.ctrl2 == n.ctrl2))) return false;
    }
    return true;
}

// The same contours in the same order.
bool SameContours(const Path& a, const Path& b) {
    if (a.subPaths.Filled() != b.subPaths.Filled()) return false;
    for (std::uint16_t i = 0; i < a.subPaths.Filled(); ++i)
        if (!SameMembers(a.subPaths[i], b.subPaths[i])) return false;
    return true;
}

} // namespace

void MarkEqualMembers(SubPath& p, SubPath& q, float tol) {
    p.Validate(SP_CTRLBOX_INVALID);
    q.Validate(SP_CTRLBOX_INVALID);
    floatBBox box = p.ctrlBox;
    box += q.ctrlBox;
    const UnitMap map = UnitMap::Within(p.ScaleFactor(), box);
    VisitMemberPairs(p, q, map, map.Length(tol), [&](unsigned i, unsigned j) {
        PathMember& m = p.members[std::uint16_t(i)];
        PathMember& n = q.members[std::uint16_t(j)];
        int e = IsEqual(m, n, tol);
        if (!e) return;
        std::uint16_t bit = e > 0 ? 0x1 : 0x2;
        m.flags |= bit;
        n.flags |= bit;
    });
}

// The marks are only ever set, so the order of the pairs does not matter.
void MarkEqualPM(Path& a, Path& b, float tol) {
    if (!(tol > 0)) tol = 4 * a.accuracy;
    a.Validate(SP_ALL_INVALID);
    if (&b != &a) b.Validate(SP_ALL_INVALID);
    VisitSubPathXOverlaps(a, b, tol, [&](unsigned i, unsigned k) {
        SubPath& p = a.subPaths[std::uint16_t(i)];
        SubPath& q = b.subPaths[std::uint16_t(k)];
        if (Overlap(p.ctrlBox, q.ctrlBox, tol)) MarkEqualMembers(p, q, tol);
    });
}

void Path::Snap() {
    for (SubPath& sp : subPaths)
        sp.Snap();
}

namespace {

// The sub-paths of a path as they were, put back when a step on the way throws (a limit met, the
// abort handler): the searches mark and break the contours in place.
class SubPathsBackup {
public:
    explicit SubPathsBackup(Path& path)
        : path_(path), ctrlBox_(path.ctrlBox), accBox_(path.accBox) {
        saved_ += path.subPaths;
    }
    void Restore() noexcept {
        path_.subPaths = saved_;
        path_.ctrlBox = ctrlBox_;
        path_.accBox = accBox_;
    }

private:
    Path& path_;
    SubPathEClassDynArr saved_;
    floatBBox ctrlBox_, accBox_;
};

// Open sub-paths take no part in the breaking: overlaps are a matter of areas. Contours that
// only touch at existing nodes are broken there and built again as they were: the rebuilt
// path replaces them all the same, but counts as no change, so that such a path reaches the
// normal form (a node put into a member on the way is a change).
int RemoveConnections(Path& path) {
    path.Validate(SP_ALL_INVALID);
    if (!path.subPaths.Filled()) return 0;
    ClearMarks(path);
    unsigned members = 0;
    for (const SubPath& sp : path.subPaths)
        members += sp.members.Filled();
    BreakAtTouchPoints(path, path, 0, 1);
    BreakAtIntersections(path, path, 1);
    if (!path.Count(PM_INSERTED, PM_INSERTED)) return 0;

    MarkEqualPM(path, path, 0);
    SelectAllButOverlaid(path);
    FragmentArray fragments;
    fragments.FillWithSelected(path);
    Path rebuilt(path.accuracy);
    fragments.BuildPath(rebuilt);
    unsigned broken = 0;
    for (const SubPath& sp : path.subPaths)
        broken += sp.members.Filled();
    const bool same = broken == members && SameContours(path, rebuilt);
    path.subPaths = rebuilt.subPaths;
    return same ? 0 : 1;
}

// The sub-paths are replaced only once all pieces are made. A run that changes nothing records
// the normal form: run again on the same contours it would find the same nothing.
void NormalizeInPlace(Path& path) {
    SubPathEClassDynArr& subPaths = path.subPaths;
    auto size = [&subPaths] {
        unsigned n = subPaths.Filled();
        for (const SubPath& sp : subPaths)
            n += sp.members.Filled();
        return n;
    };
    unsigned before = size();
    path.Clean();
    // Clusters are built where a search needs them, not for contours replaced on the way.
    path.Validate(SP_CTRLBOX_INVALID | SP_ACCBOX_INVALID);
    bool changed = size() != before;

    Path pieces(path.accuracy);
    DynArr<std::uint16_t> replaced;
    for (std::uint16_t i = 0; i < subPaths.Filled(); ++i) {
        SubPath& sp = subPaths[i];
        if (sp.state & SP_SELF_CLEAN) {
            // What the search that finds nothing leaves.
            for (PathMember& m : sp.members)
                m.flags &= std::uint16_t(~PM_INSERTED);
            sp.intersections.Destroy();
            sp.Validate(SP_ALL_INVALID);
            continue;
        }
        // A contour that only comes back to (within the accuracy of) a node of its own is
        // rebuilt as it was: replaced all the same, but no change, so that a path holding one
        // reaches the normal form instead of being worked through whole by every later union.
        const SubPath before(sp);
        const std::uint16_t made = pieces.subPaths.Filled();
        if (sp.RemoveSelfConnections(pieces)) {
            replaced.Append(i);
            if (pieces.subPaths.Filled() != made + 1 || !SameMembers(before, pieces.subPaths[made]))
                changed = true;
        } else {
            sp.state = std::uint16_t(sp.state | SP_SELF_CLEAN);
        }
    }

    if (replaced.Filled()) {
        std::uint16_t made = pieces.subPaths.Filled();
        if (unsigned(subPaths.Filled()) - replaced.Filled() + made >
            SubPathEClassDynArr::DefaultLimit)
            throw SubPathEClassDynArr::LimitCheck();
        if (made > replaced.Filled()) subPaths.Grow(std::uint16_t(made - replaced.Filled()));
        for (std::uint16_t k = replaced.Filled(); k-- > 0;)
            subPaths.DeleteAt(replaced[k], 1);
        path.Concat(pieces);
    }
    if (RemoveConnections(path)) changed = true;
    if (!PrepareCountingReversals(path, true) && !changed) path.MarkNormal();
}

} // namespace

// A limit met or the abort handler on the way leaves the path as it was.
int Path::RemoveSPConnections() {
    SubPathsBackup backup(*this);
    try {
        return RemoveConnections(*this);
    } catch (...) {
        backup.Restore();
        throw;
    }
}

// A limit met or the abort handler on the way leaves the path as it was.
void Path::Normalize() {
    if (IsNormal()) {
        // What a run that finds nothing leaves: no overlay or insertion marks, no intersection
        // lists, valid caches.
        ClearMarks(*this);
        for (SubPath& sp : subPaths)
            sp.intersections.Destroy();
        Validate(SP_ALL_INVALID);
        return;
    }
    SubPathsBackup backup(*this);
    try {
        NormalizeInPlace(*this);
    } catch (...) {
        backup.Restore();
        throw;
    }
}
