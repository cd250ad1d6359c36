// The union of many outlines that keeps their holes, and combination with the near islands
// of a large outline only.

#include "pathkit/PathUnion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ContainedBy.h"
#include "ContainmentIndex.h"
#include "NormalForm.h"
#include "pathkit/AbortHandler.h"
#include "pathkit/PathCombination.h"
#include "pathkit/PathGroup.h"

namespace {

// Touching boxes meet.
bool Meet(const floatBBox& a, const floatBBox& b) {
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

floatBBox BoxOf(Path& path) {
    path.Validate(SP_CTRLBOX_INVALID);
    return path.ctrlBox;
}

// A copy of path's closed contours at the accuracy, normalised (even-odd), split into islands.
PathGroup Islands(const Path& path, float accuracy) {
    Path copy(path);
    copy.ClosePath();
    for (std::uint16_t i = 0; i < copy.subPaths.Filled();) {
        if (copy.subPaths[i].IsOpen() || !copy.subPaths[i].members.Filled()) {
            copy.subPaths.DeleteAt(i, 1);
        } else {
            ++i;
        }
    }
    PathGroup islands;
    if (!copy.subPaths.Filled()) return islands;
    copy.SetAccuracy(accuracy);
    copy.Invalidate(SP_ALL_INVALID);
    copy.Normalize();
    islands << copy;
    return islands;
}

// out's sub-paths give way to result's, at out's accuracy; out is untouched when this throws.
void Replace(Path& out, Path& result) {
    Path replaced(out.accuracy);
    replaced.Concat(result);
    for (const SubPath& sp : replaced.subPaths) {
        if (sp.accuracy != replaced.accuracy) {
            replaced.SetAccuracy(replaced.accuracy);
            break;
        }
    }
    replaced.Prepare();
    // Moved in with their boxes known: the path's boxes are united from them.
    replaced.RefreshBBoxes();
    out.ClosePath();
    out = std::move(replaced);
}

} // namespace

PathUnion::PathUnion(float accuracy) : accuracy_(Path::ValidAccuracy(accuracy)) {}

int PathUnion::Add(const Path& path) {
    PathGroup islands = Islands(path, accuracy_);
    islands_.reserve(islands_.size() + islands.Filled());
    for (Path& island : islands) {
        island.SetAccuracy(accuracy_);
        islands_.emplace_back(std::move(island));
    }
    return int(islands.Filled());
}

int PathUnion::Unite(Path& out) {
    std::vector<Path> islands;
    islands.swap(islands_);

    // Islands packed first-fit, from left to right, into sets whose boxes do not meet: the
    // islands of one set need no merging among themselves.
    struct Placed {
        floatBBox box;
        std::size_t index;
    };
    std::vector<Placed> order;
    order.reserve(islands.size());
    for (std::size_t i = 0; i < islands.size(); ++i)
        order.push_back({BoxOf(islands[i]), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed& a, const Placed& b) { return a.box.left < b.box.left; });
    std::vector<std::vector<floatBBox>> setBoxes;
    std::vector<Path> sets;
    for (const Placed& p : order) {
        std::size_t s = 0;
        for (; s < sets.size(); ++s) {
            const std::vector<floatBBox>& boxes = setBoxes[s];
            // Sorted by left edge: a box whose right edge lies left of p's left edge is apart,
            // so look from the latest back.
            if (std::none_of(boxes.rbegin(), boxes.rend(),
                             [&](const floatBBox& b) { return Meet(b, p.box); }))
                break;
        }
        if (s == sets.size()) {
            sets.emplace_back(accuracy_);
            setBoxes.emplace_back();
        }
        sets[s].Concat(islands[p.index]);
        setBoxes[s].push_back(p.box);
    }
    islands.clear();

    // Pairwise in a balanced tree: each round halves the sets.
    int result = 0;
    while (sets.size() > 1) {
        std::vector<Path> next;
        next.reserve((sets.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < sets.size(); i += 2) {
            DefAbortProc();
            Path merged(accuracy_);
            int code = SafeMerge(sets[i + 1], sets[i], merged);
            if (code && !result) result = code;
            next.emplace_back(std::move(merged));
        }
        if (sets.size() % 2) next.emplace_back(std::move(sets.back()));
        sets.swap(next);
    }
    Path united(accuracy_);
    if (!sets.empty()) united.Concat(sets[0]);
    Replace(out, united);
    return result;
}

NearUnionWork& NearUnionCounters() {
    thread_local NearUnionWork counters;
    return counters;
}

namespace {

void CountMerged(const Path& a, const Path& near) {
    NearUnionWork& work = NearUnionCounters();
    work.contoursMerged += near.subPaths.Filled();
    for (const Path* p : {&a, &near})
        for (const SubPath& sp : p->subPaths)
            work.membersMerged += sp.members.Filled();
}

// A successful result brought to normal form where the combination did not show it there: a
// Normalize that changes something leaves the form unrecorded, the next one records it.
void MakeNormal(int code, Path& result) {
    for (int i = 0; i < 2 && code == 0 && !result.IsNormal() && result.subPaths.Filled(); ++i)
        result.Normalize();
}

// The holders a contour is asked about (boxes that meet), answered through an index of a
// holder asked often, as Prepare answers them.
class Holders {
public:
    explicit Holders(Path& path) : path_(path), asked_(path.subPaths.Filled()) {}
    void Ask(const SubPath& sp) {
        for (std::uint16_t k = 0; k < path_.subPaths.Filled(); ++k)
            if (Meet(sp.ctrlBox, path_.subPaths[k].ctrlBox)) ++asked_[k];
    }
    // Whether more than one holder could hold sp: its box meets sp's and encloses sp's drawn
    // box (accBox valid), give or take both accuracies.
    bool Several(const SubPath& sp) const {
        int n = 0;
        for (const SubPath& holder : path_.subPaths) {
            const floatBBox& h = holder.ctrlBox;
            const floatBBox& b = sp.accBox;
            const float tol = holder.accuracy + sp.accuracy;
            if (Meet(sp.ctrlBox, h) && h.left - tol <= b.left && b.right <= h.right + tol &&
                h.bottom - tol <= b.bottom && b.top <= h.top + tol && ++n > 1)
                return true;
        }
        return false;
    }
    void Index() {
        std::vector<char> indexed(asked_.size());
        bool any = false;
        for (std::uint16_t k = 0; k < asked_.size(); ++k) {
            indexed[k] = asked_[k] >= 4 && path_.subPaths[k].members.Filled() >= 32;
            any = any || indexed[k];
        }
        if (any) {
            path_.Validate(SP_ALL_INVALID);
            index_ = std::make_unique<ContainmentIndex>(path_, indexed);
            indexed_ = std::move(indexed);
        }
    }
    // The number of holders around sp.
    int Around(SubPath& sp) {
        int n = 0;
        for (std::uint16_t k = 0; k < path_.subPaths.Filled(); ++k) {
            SubPath& holder = path_.subPaths[k];
            if (!Meet(sp.ctrlBox, holder.ctrlBox)) continue;
            int in;
            if (index_ && indexed_[k]) {
                ContainmentIndex& index = *index_;
                in = containment::ContainedBy(
                    sp, holder,
                    [&index, k](const floatPoint& p, float tol) {
                        return index.IsBeside(k, p, tol);
                    },
                    [&index, k](const floatPoint& p) { return index.IsInside(k, p); });
            } else {
                in = sp.IsContainedBy(holder);
            }
            n += in != 0;
        }
        return n;
    }

private:
    Path& path_;
    std::vector<std::uint32_t> asked_;
    std::vector<char> indexed_;
    std::unique_ptr<ContainmentIndex> index_;
};

bool FiniteClosed(Path& path) {
    for (SubPath& sp : path.subPaths) {
        sp.Validate(SP_CTRLBOX_INVALID);
        const floatBBox& b = sp.ctrlBox;
        if (!sp.IsClosed() || !std::isfinite(b.left) || !std::isfinite(b.right) ||
            !std::isfinite(b.bottom) || !std::isfinite(b.top))
            return false;
    }
    return true;
}

// The depths Path::Prepare gives the united contours (prepared) followed by the far contours
// of a prepared path whose other contours are `near`, without asking every pair of contours
// again: a far contour keeps the far holders it had, loses the near ones and gains the united
// ones around it; a united contour keeps its united holders and gains the far ones.
// Containment is Prepare's own. False for a box that is no finite number or an open contour
// (Prepare decides then), or for far contours whose depths were not Prepare's. Only what is
// known of the contours (their boxes and clusters) is worked out on the way.
//
// A far contour lies outside every contour of the outline united in (their boxes are apart),
// so the filling on both sides of it is the same before and after: its depth keeps its
// parity, and the near holders it loses and the united ones it gains differ by an even number.
// With at most one candidate of each (a box around the contour's), that number is zero and
// nothing is asked: a far contour inside the long outline a weld grows keeps its depth
// without a test.
bool JoinedDepths(Path& united, Path& far, Path& near, std::vector<int>& depth) {
    if (!FiniteClosed(united) || !FiniteClosed(far) || !FiniteClosed(near)) return false;
    Holders nearHolders(near), unitedHolders(united), farHolders(far);
    std::vector<char> asked(far.subPaths.Filled());
    for (std::uint16_t k = 0; k < far.subPaths.Filled(); ++k) {
        SubPath& sp = far.subPaths[k];
        sp.Validate(SP_ACCBOX_INVALID);
        asked[k] = nearHolders.Several(sp) || unitedHolders.Several(sp);
        if (!asked[k]) continue;
        ++NearUnionCounters().contoursAsked;
        nearHolders.Ask(sp);
        unitedHolders.Ask(sp);
    }
    for (const SubPath& sp : united.subPaths)
        farHolders.Ask(sp);
    nearHolders.Index();
    unitedHolders.Index();
    farHolders.Index();
    depth.clear();
    for (SubPath& sp : united.subPaths)
        depth.push_back(sp.depth + farHolders.Around(sp));
    for (std::uint16_t k = 0; k < far.subPaths.Filled(); ++k) {
        SubPath& sp = far.subPaths[k];
        depth.push_back(asked[k] ? sp.depth - nearHolders.Around(sp) + unitedHolders.Around(sp)
                                 : sp.depth);
    }
    return std::none_of(depth.begin(), depth.end(), [](int d) { return d < 0; });
}

std::int16_t DepthOf(int d) {
    return std::int16_t(std::min(d, int(INT16_MAX)));
}

// Whether the contour at depth d turns the other way than it does now.
bool ParityChanges(const SubPath& sp, int d) {
    return (sp.depth & 1) != (DepthOf(d) & 1);
}

// Gives sp depth d, turned as Prepare turns it where the parity of its depth changes: a
// contour whose depth keeps its parity keeps the turn Prepare found for it. The turn does not
// depend on the order, so it may be settled before the sort.
void SetDepth(SubPath& sp, int d) {
    const bool turn = ParityChanges(sp, d);
    sp.depth = DepthOf(d);
    if (!turn) return;
    sp.CalcRotation();
    if ((sp.depth & 1) ? sp.rotation < 0 : sp.rotation >= 0) sp.Reverse();
}

// The united contours followed by the far ones at their depths, into joined, in Prepare's
// (stable) order.
void Join(Path& united, Path& far, const std::vector<int>& depth, Path& joined) {
    joined.Concat(united);
    joined.Concat(far);
    SubPathEClassDynArr& all = joined.subPaths;
    for (std::uint16_t i = 0; i < all.Filled(); ++i)
        SetDepth(all[i], depth[i]);
    all.Sort(CompareForPrepare);
}

// b's contours taken into a path of their own for the work and put back in their places
// unless the result took them: moving a contour moves its buffers, so one put back is as it
// was, whatever was known of it.
class TakenContours {
public:
    explicit TakenContours(Path& b) : b_(b) {}
    TakenContours(const TakenContours&) = delete;
    TakenContours& operator=(const TakenContours&) = delete;
    ~TakenContours() {
        if (!kept_) PutBack();
    }
    // Moves the marked contours of b into taken, in their order.
    void Take(const std::vector<char>& marked, Path& taken) {
        std::uint16_t n = 0;
        for (char m : marked)
            n = std::uint16_t(n + (m != 0));
        // With the room made first, the moves cannot fail half-way.
        taken.subPaths.Grow(n);
        slots_.reserve(n);
        depths_.reserve(n);
        taken_ = &taken;
        for (std::uint16_t i = 0; i < marked.size(); ++i) {
            if (!marked[i]) continue;
            slots_.push_back(i);
            depths_.push_back(b_.subPaths[i].depth);
            taken.AddSubPath(b_.subPaths[i]);
        }
    }
    // Puts the contour taken k-th back into b; a copy of it stays in its place in the taken
    // path, so that it may change.
    void CopyBack(std::uint16_t k) {
        SubPath& sp = taken_->subPaths[k];
        SubPath copy(sp);
        CarryClusters(sp, copy);
        b_.subPaths[std::uint16_t(slots_[k])] = sp;
        sp = copy;
        slots_[k] = NotTaken;
    }
    // Every contour back into b, with the depth it had.
    void PutBack() {
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            if (slots_[k] == NotTaken) continue;
            SubPath& sp = taken_->subPaths[std::uint16_t(k)];
            sp.depth = depths_[k];
            b_.subPaths[std::uint16_t(slots_[k])] = sp;
        }
        slots_.clear();
    }
    // The result holds the taken contours now.
    void Keep() { kept_ = true; }

private:
    static constexpr std::uint32_t NotTaken = 0x10000;
    Path& b_;
    Path* taken_ = nullptr;
    std::vector<std::uint32_t> slots_;
    std::vector<std::int16_t> depths_;
    bool kept_ = false;
};

// Copies of the marked contours of b (what is known of them kept), into copies.
void CopyMarked(Path& b, const std::vector<char>& marked, Path& copies) {
    for (std::uint16_t i = 0; i < b.subPaths.Filled(); ++i) {
        if (!marked[i]) continue;
        SubPath copy(b.subPaths[i]);
        CarryClusters(b.subPaths[i], copy);
        copies.AddSubPath(copy);
    }
}

// The union with a path in normal form works on its contours that meet a's: an outer contour
// that meets a comes with it (a hole or island inside it lies in its box), and those left out
// touch neither a's contours nor the others, so the result stays in normal form as well.
// With take, the far contours are moved from b into out rather than copied (b is left with
// its near ones and empty places); b is as it was when this throws. With prepare, out is
// prepared before b gives its contours up, so that nothing can fail after.
int UniteNearContours(Path& a, Path& b, Path& out, bool take, bool prepare = false) {
    const float accuracy = b.accuracy;
    const std::uint16_t n = b.subPaths.Filled();
    std::vector<char> isNear(n), isFar(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        const SubPath& sp = b.subPaths[i];
        isNear[i] = std::any_of(a.subPaths.begin(), a.subPaths.end(),
                                [&](const SubPath& p) { return Meet(p.ctrlBox, sp.ctrlBox); });
        isFar[i] = !isNear[i];
        // An empty contour would leave the taken path when validated.
        if (!sp.members.Filled()) take = false;
    }
    Path near(accuracy), far(accuracy);
    CopyMarked(b, isNear, near);
    // Contours of a path in normal form, with every one around them: in normal form too.
    near.Validate(SP_ALL_INVALID);
    near.MarkNormal();
    TakenContours taken(b);
    if (take) {
        taken.Take(isFar, far);
    } else {
        CopyMarked(b, isFar, far);
    }
    CountMerged(a, near);
    Path result(accuracy);
    const int code = SafeMerge(a, near, result);
    MakeNormal(code, result);
    const bool normal = result.IsNormal() || !result.subPaths.Filled();
    result.ClosePath();
    Path joined(accuracy);
    std::vector<int> depth;
    if (normal && code == 0 && JoinedDepths(result, far, near, depth)) {
        // A taken contour that is to turn is turned as a copy: the one put back stays as it was.
        if (take)
            for (std::uint16_t k = 0; k < far.subPaths.Filled(); ++k)
                if (ParityChanges(far.subPaths[k], depth[result.subPaths.Filled() + k]))
                    taken.CopyBack(k);
        const std::uint16_t united = result.subPaths.Filled();
        // The turns first: what may fail is done before the taken contours change.
        for (std::uint16_t i = 0; i < united; ++i)
            SetDepth(result.subPaths[i], depth[i]);
        for (std::uint16_t k = 0; k < far.subPaths.Filled(); ++k)
            if (ParityChanges(far.subPaths[k], depth[united + k]))
                SetDepth(far.subPaths[k], depth[united + k]);
        Join(result, far, depth, joined);
    } else {
        if (take) {
            taken.PutBack();
            far.subPaths.Destroy();
            CopyMarked(b, isFar, far);
        }
        joined.Concat(result);
        joined.Concat(far);
        joined.Prepare();
    }
    joined.RefreshBBoxes();
    if (normal && code == 0) joined.MarkNormal();
    if (prepare) joined.Prepare();
    taken.Keep();
    out.ClosePath();
    out = std::move(joined);
    return code;
}

} // namespace

int CombineNearIslands(int op, Path& a, Path& b, Path& out) {
    a.ClosePath();
    a.Validate(SP_CTRLBOX_INVALID);
    b.ClosePath();
    if (op == 1 && b.IsNormal()) {
        b.Validate(SP_CTRLBOX_INVALID);
        return UniteNearContours(a, b, out, false);
    }
    float accuracy = Path::ValidAccuracy(b.accuracy);
    NearUnionCounters().contoursNormalized += b.subPaths.Filled();
    PathGroup islands = Islands(b, accuracy);
    Path near(accuracy), far(accuracy);
    for (Path& island : islands) {
        floatBBox box = BoxOf(island);
        bool meets = std::any_of(a.subPaths.begin(), a.subPaths.end(),
                                 [&](const SubPath& sp) { return Meet(sp.ctrlBox, box); });
        (meets ? near : far).Concat(island);
    }
    CountMerged(a, near);
    Path result(accuracy);
    int code = 0;
    switch (op) {
    case 1:
        code = SafeMerge(a, near, result);
        break;
    case 2:
        code = SafeSection(a, near, result);
        break;
    case 3:
        code = SafeSubtract(a, near, result);
        break;
    default:
        return 0;
    }
    // The islands left out touch neither a nor the combined ones: a result in normal form
    // stays so with them.
    MakeNormal(code, result);
    const bool normal = code == 0 && (result.IsNormal() || !result.subPaths.Filled());
    result.ClosePath();
    if (op != 2) result.Concat(far);
    Replace(out, result);
    if (normal) out.MarkNormal();
    return code;
}

namespace {

// a united with or combined into b's contours, as a new path of b's accuracy. With prepare,
// the result is prepared before b gives its contours up, so that nothing can fail after.
int CombineNearIslandsMaking(int op, Path& a, Path& b, Path& result, bool prepare) {
    a.ClosePath();
    a.Validate(SP_CTRLBOX_INVALID);
    b.ClosePath();
    int code;
    if (op == 1 && b.IsNormal()) {
        b.Validate(SP_CTRLBOX_INVALID);
        code = UniteNearContours(a, b, result, true, prepare);
    } else {
        code = CombineNearIslands(op, a, b, result);
        if (prepare) result.Prepare();
    }
    result.ClosePath();
    return code;
}

} // namespace

int CombineNearIslandsInto(int op, Path& a, Path& b) {
    Path result(Path::ValidAccuracy(b.accuracy));
    const int code = CombineNearIslandsMaking(op, a, b, result, false);
    b = std::move(result);
    return code;
}

int CombineNearIslandsTaking(int op, Path& a, Path& b, Path& out) {
    Path result(Path::ValidAccuracy(b.accuracy));
    const int code = CombineNearIslandsMaking(op, a, b, result, true);
    out = std::move(result);
    return code;
}
