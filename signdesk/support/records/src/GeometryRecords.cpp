/*
 * Writes and reads the path library's values through a CArchive, field by field in an order that
 * each writer and reader pair shares, so each pair must change together. Readers check every count
 * before touching the target and rebuild what the file leaves out, such as a member's start and a
 * line's control points. FilterSubPaths works on paths already in memory.
 */
#include "support/GeometryRecords.h"

#include <cmath>
#include <cstdint>

#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"

namespace {

// Smallest records, for checking counts against the bytes left.
constexpr std::uint64_t FirstMemberBytes = 2 + 8 + 8;
// A later member stores no start, so it holds flags plus end. The tail holds accuracy, state, two
// boxes, depth and rotation: 4 + 2 + 16 + 16 + 2 + 1 = 41.
constexpr std::uint64_t LaterMemberBytes = 2 + 8;
constexpr std::uint64_t SubPathTailBytes = 4 + 2 + 16 + 16 + 2 + 1;
// An empty sub-path still has its count and its tail, 43 bytes.
constexpr std::uint64_t SubPathMinBytes = 2 + SubPathTailBytes;

// The arrays hold at most this many elements.
constexpr unsigned CountLimit = PathMemberEDynArr::DefaultLimit;

void CheckCount(CArchive& ar, unsigned n, std::uint64_t minBytes) {
    // The count comes from the file, so it is refused above the arrays' limit and then checked
    // against the bytes left, before any allocation.
    if (n > CountLimit) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.RequireBytes(minBytes);
}

// A coordinate that is not finite can be neither drawn nor transformed nor stored again: the
// record is damaged.
float ReadCoordinate(CArchive& ar) {
    float v;
    ar >> v;
    if (!std::isfinite(v)) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return v;
}

float ReadAccuracy(CArchive& ar) {
    float a;
    ar >> a;
    return Path::ValidAccuracy(a);
}

} // namespace

CArchive& operator<<(CArchive& ar, const floatPoint& p) {
    return ar << p.x << p.y;
}
CArchive& operator>>(CArchive& ar, floatPoint& p) {
    p.x = ReadCoordinate(ar);
    p.y = ReadCoordinate(ar);
    return ar;
}
CArchive& operator<<(CArchive& ar, const floatRange& r) {
    return ar << r.low << r.high;
}
CArchive& operator>>(CArchive& ar, floatRange& r) {
    r.low = ReadCoordinate(ar);
    r.high = ReadCoordinate(ar);
    return ar;
}

CArchive& operator<<(CArchive& ar, const floatBBox& b) {
    return ar << b.left << b.right << b.bottom << b.top;
}

CArchive& operator>>(CArchive& ar, floatBBox& b) {
    b.left = ReadCoordinate(ar);
    b.right = ReadCoordinate(ar);
    b.bottom = ReadCoordinate(ar);
    b.top = ReadCoordinate(ar);
    return ar;
}

CArchive& operator<<(CArchive& ar, const SubPath& sp) {
    const std::uint16_t n = sp.members.Filled();
    ar << WORD(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        const PathMember& pm = sp.members[i];
        ar << WORD(pm.flags);
        if (i == 0) ar << pm.start;
        // Only a curve stores control points, and only the first member stores its start; each
        // later member begins where the previous one ended.
        if (pm.flags & PM_CURVE) ar << pm.ctrl1 << pm.ctrl2;
        ar << pm.end;
    }
    // What is known of the members in memory is neither stored nor taken from a file.
    ar << sp.accuracy << WORD((sp.state & ~SP_KNOWN) | SP_CLUSTERS_INVALID) << sp.ctrlBox
       << sp.accBox << short(sp.depth) << BYTE(sp.rotation);
    return ar;
}

CArchive& operator>>(CArchive& ar, SubPath& sp) {
    WORD n;
    ar >> n;
    // With n = 3 the least size is 18 + 2 * 10 + 41 = 79 bytes.
    CheckCount(ar, n,
               n ? FirstMemberBytes + (n - 1) * LaterMemberBytes + SubPathTailBytes
                 : SubPathTailBytes);
    // These are cleared only after the count has passed, so a refused count leaves sp as it was.
    sp.members.Destroy();
    sp.intersections.Destroy();
    sp.clusters.Destroy();
    if (n) sp.members.Grow(n);
    floatPoint previous;
    for (unsigned i = 0; i < n; ++i) {
        PathMember* pm = sp.members.Append();
        WORD flags;
        ar >> flags;
        pm->flags = flags;
        if (i == 0)
            ar >> pm->start;
        else
            pm->start = previous;
        if (flags & PM_CURVE) ar >> pm->ctrl1 >> pm->ctrl2;
        ar >> pm->end;
        // A line keeps its end points in its control points.
        if (!(flags & PM_CURVE)) {
            pm->ctrl1 = pm->start;
            pm->ctrl2 = pm->end;
        }
        previous = pm->end;
    }
    WORD state;
    short depth;
    BYTE rotation;
    // The accuracy is corrected rather than refused, unlike a coordinate.
    sp.accuracy = ReadAccuracy(ar);
    ar >> state >> sp.ctrlBox >> sp.accBox >> depth >> rotation;
    // Any SP_KNOWN bits in the file are dropped, matching what the writer strips.
    sp.state = std::uint16_t(state & ~SP_KNOWN);
    sp.depth = depth;
    sp.rotation = std::int8_t(rotation);
    return ar;
}

CArchive& operator<<(CArchive& ar, const Path& path) {
    const std::uint16_t m = path.subPaths.Filled();
    ar << WORD(m);
    for (std::uint16_t i = 0; i < m; ++i)
        ar << path.subPaths[i];
    return ar << path.accuracy << path.ctrlBox << path.accBox;
}

CArchive& operator>>(CArchive& ar, Path& path) {
    WORD m;
    ar >> m;
    // Each sub-path needs at least 43 bytes, and the path's own accuracy and two boxes add 36
    // more, so m = 2 needs 122 bytes.
    CheckCount(ar, m, m * SubPathMinBytes + 4 + 16 + 16);
    path.subPaths.Destroy();
    if (m) path.subPaths.Grow(m);
    for (unsigned i = 0; i < m; ++i) {
        SubPath sp(SubPath::DefaultAccuracy);
        sp.members.SetGrowStep(20);
        sp.state = std::uint16_t(sp.state | SP_ALL_INVALID);
        ar >> sp;
        path.AddSubPath(sp);
    }
    path.accuracy = ReadAccuracy(ar);
    return ar >> path.ctrlBox >> path.accBox;
}

CArchive& operator<<(CArchive& ar, const ColorPath& path) {
    return ar << static_cast<const Path&>(path) << DWORD(path.colour) << short(path.layer)
              << WORD(path.pathFlags);
}

CArchive& operator>>(CArchive& ar, ColorPath& path) {
    DWORD colour;
    short layer;
    WORD flags;
    // The Path record comes first, then colour, layer and flags, in the same order the writer
    // uses.
    ar >> static_cast<Path&>(path) >> colour >> layer >> flags;
    path.colour = colour;
    path.layer = layer;
    path.pathFlags = flags;
    return ar;
}

void FilterSubPaths(Path& source, Path& destination, int keepNegative) {
    source.Prepare();
    // Kept sub-paths are gathered in a separate path, so reading source is not disturbed when
    // source and destination are the same object.
    Path kept(destination.accuracy);
    for (std::uint16_t i = 0; i < source.subPaths.Filled(); ++i) {
        const SubPath& sp = source.subPaths[i];
        if (sp.depth == 0 || (keepNegative && sp.depth < 0)) {
            SubPath copy(sp);
            kept.AddSubPath(copy);
        }
    }
    source.ClosePath();
    kept.ClosePath();
    kept.RefreshBBoxes();
    destination.ClosePath();
    // After the copy, all of the destination's sub-path data is marked invalid and prepared again,
    // just as source was prepared before filtering.
    destination = kept;
    destination.Invalidate(SP_ALL_INVALID);
    destination.Prepare();
}
