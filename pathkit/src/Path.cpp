/*
 * Keeps a list of finished sub-paths plus a `building` sub-path that drawing commands extend one
 * member at a time, with `pending` holding the member being assembled and `curveState` tracking a
 * curve given over several commands. ClosePath moves the building members into a new slot of
 * `subPaths` and resets `building` for the next contour. Path-level caches sit on top of the
 * sub-paths: control and accuracy boxes are united from the non-empty sub-paths after Validate,
 * and a normal-form record (count and accuracy) stays true only while neither changes. Accuracy
 * always passes through ValidAccuracy, and member-state calls forward to every finished sub-path.
 */
#include "pathkit/Path.h"

#include <cmath>
#include <utility>

#include "pathkit/TMatrix.h"

namespace {

// Used as the constructor argument of `subPaths` and as the number of slots ClosePath adds when
// the array is full.
constexpr std::uint16_t SubPathGrowStep = 10;
// The largest building array a path keeps between sub-paths.
constexpr std::uint16_t KeptBuildingMembers = 256;

// NaN fails both tests, so zero, negative, infinite and NaN accuracies are all rejected.
bool IsValidAccuracy(float a) {
    return a > 0 && std::isfinite(a);
}

} // namespace

float Path::DefAccuracy = 0.1f;

// Falls back to DefAccuracy only if that is valid itself; e.g. a = -1 with DefAccuracy = 0 gives
// 0.1.
float Path::ValidAccuracy(float a) {
    if (IsValidAccuracy(a)) return a;
    return IsValidAccuracy(DefAccuracy) ? DefAccuracy : 0.1f;
}

Path::Path(float a)
    : subPaths(SubPathGrowStep), curveState(0), building(ValidAccuracy(a)),
      accuracy(ValidAccuracy(a)), clusterCount(0), normalCount_(0), normalAccuracy_(0) {}

// The copy's building sub-path starts empty at the source's accuracy, and its normal-form record
// starts at zero, so the copy never counts as normal until MarkNormal.
Path::Path(const Path& other)
    : subPaths(SubPathGrowStep), pending(other.pending), curveState(other.curveState),
      building(other.accuracy), ctrlBox(other.ctrlBox), accBox(other.accBox),
      accuracy(ValidAccuracy(other.accuracy)), clusterCount(other.clusterCount), normalCount_(0),
      normalAccuracy_(0) {
    std::uint16_t n = other.subPaths.Filled();
    // Room for all n sub-paths is made before any is appended.
    subPaths.Grow(n);
    for (const SubPath& sp : other.subPaths) {
        SubPath* copy = subPaths.Append(sp);
        // Every cache of each copy is marked stale, so boxes and clusters are rebuilt on the next
        // Validate.
        copy->Invalidate(SP_ALL_INVALID);
    }
    // Re-applies the checked accuracy to the building sub-path and every copied sub-path.
    SetAccuracy(accuracy);
}

Path::Path(Path&& other) noexcept
    : subPaths(std::move(other.subPaths)), pending(other.pending), curveState(other.curveState),
      building(std::move(other.building)), ctrlBox(other.ctrlBox), accBox(other.accBox),
      accuracy(other.accuracy), clusterCount(other.clusterCount), normalCount_(other.normalCount_),
      normalAccuracy_(other.normalAccuracy_) {}

// Unlike the copy constructor, the normal-form record and each sub-path's state are taken over as
// they are.
Path& Path::operator=(Path& other) noexcept {
    if (this == &other) return *this;
    subPaths = other.subPaths;
    pending = other.pending;
    curveState = other.curveState;
    building = other.building;
    ctrlBox = other.ctrlBox;
    accBox = other.accBox;
    accuracy = other.accuracy;
    clusterCount = other.clusterCount;
    normalCount_ = other.normalCount_;
    normalAccuracy_ = other.normalAccuracy_;
    return *this;
}

Path& Path::operator=(Path&& other) noexcept {
    // `other` is an lvalue here, so this calls the copying assignment above.
    return *this = other;
}

// ---- building

floatPoint Path::PreviousPoint() const {
    // With no member yet, the point set by the last MoveTo, or left in `pending` by an earlier
    // member.
    const PathMember* last = building.members.last();
    return last ? last->end : pending.end;
}

// A line is stored as a member whose control points sit on its two ends.
void Path::AppendLine(float x, float y, PMCallback callback) {
    floatPoint prev = PreviousPoint();
    floatPoint p(x, y);
    pending.flags = 0;
    pending.start = prev;
    pending.ctrl1 = prev;
    pending.end = p;
    pending.ctrl2 = p;
    // A zero-length line is kept only as the first member.
    if (!building.members.Filled() || p != prev) building.members.Append(pending);
    // The callback sees `pending` even when a zero-length line was not appended.
    if (callback) callback(&pending);
}

void Path::Append(PathCmd cmd, float x, float y, PMCallback callback) {
    // The low three bits pick the command. A curve takes three commands: CURVETO sets ctrl1, then
    // CURVEPOINT sets ctrl2, then a second CURVEPOINT sets the end and appends; after (0,0),
    // CURVETO(1,1), CURVEPOINT(2,2), CURVEPOINT(3,0) gives a curve from (0,0) to (3,0).
    switch (int(cmd) & 7) {
    case PC_MOVETO:
        ClosePath();
        pending.end = floatPoint(x, y);
        // A MoveTo drops any half-given curve.
        curveState = 0;
        break;
    case PC_LINETO:
        AppendLine(x, y, callback);
        break;
    case PC_CURVETO:
        pending.flags = PM_CURVE;
        pending.start = PreviousPoint();
        pending.ctrl1 = floatPoint(x, y);
        curveState = 1;
        break;
    case PC_CURVEPOINT:
        // A CURVEPOINT with no CURVETO before it is ignored.
        if (curveState == 1) {
            pending.ctrl2 = floatPoint(x, y);
            curveState = 2;
        } else if (curveState == 2) {
            pending.end = floatPoint(x, y);
            building.members.Append(pending);
            curveState = 0;
            if (callback) callback(&pending);
        }
        break;
    default:
        break;
    }
    // Runs after every command, ignored ones included.
    building.Invalidate(SP_ALL_INVALID);
}

void Path::Append(float x, float y) {
    AppendLine(x, y, nullptr);
    building.Invalidate(SP_ALL_INVALID);
}

// Appends a whole curve at once, leaving curveState as it was.
void Path::Append(float x1, float y1, float x2, float y2, float x3, float y3) {
    pending.flags = PM_CURVE;
    pending.start = PreviousPoint();
    pending.ctrl1 = floatPoint(x1, y1);
    pending.ctrl2 = floatPoint(x2, y2);
    pending.end = floatPoint(x3, y3);
    building.members.Append(pending);
    building.Invalidate(SP_ALL_INVALID);
}

void Path::ClosePath() {
    if (!building.members.Filled()) return;
    // The sub-path takes its members in an array of their exact size, made once; the
    // building array keeps its buffer for the next sub-path unless it grew large. Room is
    // made first, so nothing is lost when memory runs out.
    if (subPaths.Filled() == subPaths.Allocated()) subPaths.Grow(SubPathGrowStep);
    PathMemberEDynArr buffer(std::move(building.members)); // growth step and limit stay
    try {
        building.members += buffer;
    } catch (...) {
        building.members = buffer;
        throw;
    }
    buffer.Reset();
    building.Invalidate(SP_ALL_INVALID);
    // Cannot need to grow: room was made above.
    SubPath* slot = subPaths.Append();
    *slot = building;
    if (buffer.Allocated() <= KeptBuildingMembers) building.members = buffer;
    // A fresh sub-path with the same accuracy and cluster count.
    building.ctrlBox = floatBBox();
    building.accBox = floatBBox();
    building.clusterStep = 0;
    building.state = SP_ALL_INVALID;
    building.depth = 0;
    building.rotation = 0;
}

// Only adds a closing line; the contour stays in `building` until ClosePath.
void Path::Close() {
    const PathMember* last = building.members.last();
    if (!last) return;
    floatPoint first = building.members[0].start;
    if (first != last->end) Append(first.x, first.y);
}

void Path::AddSubPath(SubPath& sp) {
    // A sub-path added from outside ends the normal form.
    normalCount_ = 0;
    SubPath* slot = subPaths.Append();
    *slot = sp;
}

void Path::Concat(Path& other) {
    if (&other == this) return;
    std::uint16_t n = other.subPaths.Filled();
    if (!n) return;
    // Checked before anything changes, so a failing Concat leaves both paths intact.
    if (unsigned(subPaths.Filled()) + n > SubPathEClassDynArr::DefaultLimit)
        throw SubPathEClassDynArr::LimitCheck();
    // Sub-paths moved into an empty path keep their normal form; added to others, they end it.
    if (subPaths.Filled()) {
        normalCount_ = 0;
    } else {
        normalCount_ = other.normalCount_;
        normalAccuracy_ = other.normalAccuracy_;
    }
    // `other` loses all its sub-paths below; its building sub-path is untouched.
    other.normalCount_ = 0;
    // With the room made first, moving the sub-paths cannot fail half-way.
    subPaths.Grow(n);
    for (SubPath& sp : other.subPaths)
        *subPaths.Append() = sp;
    other.subPaths.Destroy();
}

// ---- caches

bool Path::IsNormal() const {
    // Any added or dropped sub-path or accuracy change since MarkNormal makes this false; an empty
    // path is never normal.
    if (!normalCount_ || normalCount_ != subPaths.Filled() || accuracy != normalAccuracy_)
        return false;
    for (const SubPath& sp : subPaths)
        if (!(sp.state & SP_NORMAL)) return false;
    return true;
}

void Path::MarkNormal() {
    normalCount_ = subPaths.Filled();
    normalAccuracy_ = accuracy;
    for (SubPath& sp : subPaths)
        sp.state = std::uint16_t(sp.state | SP_NORMAL);
}

void Path::Invalidate(unsigned bits) {
    for (SubPath& sp : subPaths)
        sp.Invalidate(bits);
}

// The first non-empty sub-path seeds the box; if every sub-path is empty, ctrlBox keeps its old
// value.
void Path::UniteCtrlBoxes() {
    bool first = true;
    for (const SubPath& sp : subPaths) {
        if (!sp.members.Filled()) continue;
        if (first) {
            ctrlBox = sp.ctrlBox;
        } else {
            ctrlBox += sp.ctrlBox;
        }
        first = false;
    }
}

void Path::UniteAccBoxes() {
    bool first = true;
    for (const SubPath& sp : subPaths) {
        if (!sp.members.Filled()) continue;
        if (first) {
            accBox = sp.accBox;
        } else {
            accBox += sp.accBox;
        }
        first = false;
    }
}

unsigned Path::Validate(unsigned bits) {
    unsigned handled = 0;
    // `i` advances only when nothing was deleted, because DeleteAt shifts the following sub-paths
    // down.
    for (std::uint16_t i = 0; i < subPaths.Filled();) {
        SubPath& sp = subPaths[i];
        if (!sp.members.Filled()) {
            subPaths.DeleteAt(i, 1);
            normalCount_ = 0;
            continue;
        }
        handled |= sp.Validate(bits);
        ++i;
    }
    // The path's boxes are re-united only when some sub-path reported recomputing its own.
    if (handled & SP_CTRLBOX_INVALID) UniteCtrlBoxes();
    if (handled & SP_ACCBOX_INVALID) UniteAccBoxes();
    return handled;
}

void Path::RecalcCtrlBBox() {
    for (SubPath& sp : subPaths)
        if (sp.members.Filled()) sp.CtrlBBox();
    UniteCtrlBoxes();
}

void Path::RecalcAccBBox() {
    for (SubPath& sp : subPaths)
        if (sp.members.Filled()) sp.AccBBox();
    UniteAccBoxes();
}

void Path::RefreshBBoxes() {
    if (!subPaths.Filled()) return;
    Validate(SP_ACCBOX_INVALID | SP_CTRLBOX_INVALID);
    // Unites unconditionally, even when Validate reported nothing recomputed.
    UniteCtrlBoxes();
    UniteAccBoxes();
}

void Path::BuildClusters(unsigned n) {
    // Recorded on the path as well as passed to each sub-path.
    clusterCount = n;
    for (SubPath& sp : subPaths)
        sp.BuildClusters(n);
}

void Path::SetAccuracy(float a) {
    accuracy = ValidAccuracy(a);
    // The building sub-path gets the accuracy too, so the next closed contour carries it.
    building.SetAccuracy(accuracy);
    for (SubPath& sp : subPaths)
        sp.SetAccuracy(accuracy);
}

// Only finished sub-paths move; `building` and the path's united boxes are left as they are.
void Path::Transform(const floatTMatrix& m) {
    for (SubPath& sp : subPaths)
        sp.Transform(m);
}

// ---- member states

void Path::SetPMState(std::uint16_t mask, std::uint16_t value, std::uint16_t testMask,
                      std::uint16_t testValue) {
    // Forwards to finished sub-paths only; members still in `building` are not touched.
    for (SubPath& sp : subPaths)
        sp.SetPMState(mask, value, testMask, testValue);
}

void Path::SelectPM(std::uint16_t testMask, std::uint16_t testValue) {
    for (SubPath& sp : subPaths)
        sp.SelectPM(testMask, testValue);
}

void Path::UnSelectPM(std::uint16_t testMask, std::uint16_t testValue) {
    for (SubPath& sp : subPaths)
        sp.UnSelectPM(testMask, testValue);
}

// Sum of the per-sub-path counts of members matching the test.
unsigned Path::Count(std::uint16_t testMask, std::uint16_t testValue) const {
    unsigned n = 0;
    for (const SubPath& sp : subPaths)
        n += sp.Count(testMask, testValue);
    return n;
}
