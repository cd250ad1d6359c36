#pragma once
// The pairs of sub-paths of two paths whose control boxes may meet: found(i, k) for each sub-path
// i of a and k of b whose x intervals overlap, a's interval grown by tol on both sides exactly as
// the callers' box tests grow it (left - tol, right + tol in float). The callers apply their own
// full test. Every pair is handed over as it is found; none is kept, so that contours that all
// meet one another (up to 65,534 of them, some 4e9 pairs) take no more memory than a few. The
// searches poll the abort handler.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "MemberPairs.h"
#include "pathkit/Path.h"

namespace subpathpairs {

// Box tests, and pairs handed over, between two polls of the abort handler. A pair costs a
// search between two contours; the searches of large contours poll by themselves.
constexpr unsigned TestsPerPoll = memberpairs::TestsPerPoll;
constexpr unsigned PairsPerPoll = 1u << 10;

struct Interval {
    float lo, hi;
    std::uint32_t index; // high bit: b
};
constexpr std::uint32_t OnB = 0x80000000u;

// The intervals of a path's sub-paths, grown by grow. A NaN edge fails every comparison of the
// box tests: such a box meets nothing and is left out.
inline void AddIntervals(Path& path, float grow, std::uint32_t mark, std::vector<Interval>& out) {
    for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i) {
        const floatBBox& box = path.subPaths[i].ctrlBox;
        float lo = box.left - grow, hi = box.right + grow;
        if (lo == lo && hi == hi) out.push_back({lo, hi, i | mark});
    }
}

// a's intervals by their low end, under a tree of the highest high end of each range of them:
// the intervals that meet a given one are found in time for each one found, not for each one
// held.
class IntervalIndex {
public:
    IntervalIndex(Path& a, float tol) {
        AddIntervals(a, tol, 0, items_);
        std::sort(items_.begin(), items_.end(), [](const Interval& x, const Interval& y) {
            return x.lo != y.lo ? x.lo < y.lo : x.index < y.index;
        });
        leaves_ = 1;
        while (leaves_ < items_.size())
            leaves_ *= 2;
        highest_.assign(2 * leaves_, 0);
        for (std::size_t k = 0; k < items_.size(); ++k)
            highest_[leaves_ + k] = items_[k].hi;
        for (std::size_t k = items_.size(); k < leaves_; ++k)
            highest_[leaves_ + k] = -std::numeric_limits<float>::infinity();
        for (std::size_t k = leaves_; k-- > 1;)
            highest_[k] = std::max(highest_[2 * k], highest_[2 * k + 1]);
    }

    // The indices of the sub-paths whose interval meets [lo, hi] (lo <= their high end and their
    // low end <= hi, as the sweep compares them), in no particular order.
    void Find(float lo, float hi, std::vector<std::uint16_t>& out,
              memberpairs::Poller& poller) const {
        out.clear();
        // Only intervals that begin at or before hi can meet it.
        const std::size_t end =
            std::upper_bound(items_.begin(), items_.end(), hi,
                             [](float v, const Interval& x) { return v < x.lo; }) -
            items_.begin();
        if (!end) return;
        // Depth-first over the nodes that cover some of the first `end` intervals and reach lo.
        std::size_t stack[64];
        int top = 0;
        stack[top++] = 1;
        while (top) {
            const std::size_t node = stack[--top];
            poller.Step();
            if (!(lo <= highest_[node])) continue;
            // The first leaf the node covers.
            std::size_t first = node, width = 1;
            while (first < leaves_) {
                first *= 2;
                width *= 2;
            }
            first -= leaves_;
            if (first >= end) continue;
            if (width == 1) {
                out.push_back(std::uint16_t(items_[first].index));
                continue;
            }
            stack[top++] = 2 * node + 1;
            stack[top++] = 2 * node;
        }
    }

private:
    std::vector<Interval> items_;
    std::vector<float> highest_;
    std::size_t leaves_ = 1;
};

} // namespace subpathpairs

// In no particular order, by a sweep along x; each pair once.
template <class Found> void VisitSubPathXOverlaps(Path& a, Path& b, float tol, Found&& found) {
    using subpathpairs::Interval;
    using subpathpairs::OnB;
    std::vector<Interval> items;
    items.reserve(unsigned(a.subPaths.Filled()) + b.subPaths.Filled());
    subpathpairs::AddIntervals(a, tol, 0, items);
    subpathpairs::AddIntervals(b, 0, OnB, items);
    std::sort(items.begin(), items.end(), [](const Interval& x, const Interval& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.index < y.index;
    });
    // Passed intervals that still reach the sweep position; an interval met later by one that
    // begins no further left than its end overlaps it.
    std::vector<const Interval*> activeA, activeB;
    memberpairs::Poller tests(subpathpairs::TestsPerPoll), pairs(subpathpairs::PairsPerPoll);
    for (const Interval& it : items) {
        bool onB = it.index & OnB;
        std::vector<const Interval*>& other = onB ? activeA : activeB;
        for (std::size_t k = 0; k < other.size();) {
            if (other[k]->hi < it.lo) {
                other[k] = other.back();
                other.pop_back();
                continue;
            }
            tests.Step();
            if (it.lo <= other[k]->hi && other[k]->lo <= it.hi) {
                pairs.Step();
                if (onB) {
                    found(other[k]->index, it.index & ~OnB);
                } else {
                    found(it.index, other[k]->index & ~OnB);
                }
            }
            ++k;
        }
        (onB ? activeB : activeA).push_back(&it);
    }
}

// The same pairs in the order of b's sub-paths and, for each, of a's: the order of the pairs
// (k, i) sorted, for callers whose results depend on the order in which they meet the pairs.
// Holds the sub-paths of a that meet one sub-path of b at a time.
template <class Found>
void VisitSubPathXOverlapsInOrder(Path& a, Path& b, float tol, Found&& found) {
    const subpathpairs::IntervalIndex index(a, tol);
    std::vector<std::uint16_t> near;
    memberpairs::Poller tests(subpathpairs::TestsPerPoll), pairs(subpathpairs::PairsPerPoll);
    for (std::uint16_t k = 0; k < b.subPaths.Filled(); ++k) {
        const floatBBox& box = b.subPaths[k].ctrlBox;
        const float lo = box.left, hi = box.right;
        if (!(lo == lo && hi == hi)) continue;
        index.Find(lo, hi, near, tests);
        memberpairs::NoteSubPathPairsHeld(near.size());
        std::sort(near.begin(), near.end());
        for (std::uint16_t i : near) {
            pairs.Step();
            found(unsigned(i), unsigned(k));
        }
    }
}
