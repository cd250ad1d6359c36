/*
 * Walks the corners of a sub-path's flattened outline one at a time, moving on from member to
 * member. Flatten turns one member into a corner list: its start at parameter 0, the ends of the
 * curve's flat pieces, and its end at PM_PARAM_ONE, each tagged with the member's index. corners
 * holds the current member's list, while before and ahead hold the neighbours' lists, built on
 * demand and handed over when a step crosses members. prev, cur, next and after form a four-corner
 * window around pos. Init, or Attach then Interpolate, must run before stepping.
 */
#include "pathkit/CornerIterator.h"

#include <algorithm>
#include <cmath>

#include "pathkit/Bez3Engines.h"
#include "pathkit/Path.h"
#include "pathkit/PathMember.h"
#include "pathkit/SubPath.h"

namespace {

// Starting grow step of the corner arrays, and the flattener's smallest grow step.
constexpr std::uint16_t CornerGrowStep = 50;
// Beyond this many corners of one member every further piece counts as flat, so that a
// tolerance far below the float resolution of the coordinates cannot run away.
constexpr std::uint16_t MaxCornersPerMember = 16384;

// Appends the end point of each flat piece with the end of its parameter range, so after CalcCurve
// the list holds the curve's chord ends in drawing order.
class CornerFlattener : public floatBez3Base {
public:
    CornerFlattener(float tolerance, CornerIterator::CornerDynArr& out, unsigned index)
        : floatBez3Base(tolerance), out(out), index(index) {}

    void Output(floatPoint&, floatPoint&, floatPoint&, floatPoint& p3) override {
        // Grown by what it holds: a fine flattening grows in a few steps, not one per 50.
        out.SetGrowStep(
            std::uint16_t(std::clamp<unsigned>(out.Filled(), CornerGrowStep, MaxCornersPerMember)));
        out.Append(CornerIterator::Corner{p3.x, p3.y, tEnd, index});
    }
    int CheckOutput(floatPoint& p0, floatPoint& mid, floatPoint& p3) override {
        // Past the cap every piece counts as flat and is output as two halves, so the list may
        // still grow a little beyond the cap.
        if (out.Filled() >= MaxCornersPerMember) return 1;
        return floatBez3Base::CheckOutput(p0, mid, p3);
    }

private:
    CornerIterator::CornerDynArr& out;
    unsigned index;
};

} // namespace

CornerIterator::CornerIterator()
    : subPath(nullptr), corners(CornerGrowStep), pos(0), member(0), cornerCount(0), accuracy(0),
      prev(), cur(), next(), after(), before(CornerGrowStep), ahead(CornerGrowStep),
      beforeValid(false), aheadValid(false) {}

void CornerIterator::Flatten(const PathMember& m, unsigned index, CornerDynArr& out) const {
    out.Reset();
    const floatPoint& s = m.start;
    const floatPoint& e = m.end;
    out.Append(Corner{s.x, s.y, 0, index});
    if (m.IsCurve()) {
        CornerFlattener flattener(accuracy, out, index);
        flattener.CalcCurve(s, m.ctrl1, m.ctrl2, e, 0);
        const Corner* last = out.last();
        // The flattener may already have output the end point at PM_PARAM_ONE; appending it again
        // would repeat that corner.
        if (last->param == PM_PARAM_ONE && last->x == e.x && last->y == e.y) return;
    }
    out.Append(Corner{e.x, e.y, PM_PARAM_ONE, index});
}

// The neighbour lists are dropped because they belonged to the previous member; prev and after are
// not refilled here.
void CornerIterator::Interpolate(const PathMember& m, unsigned index) {
    Flatten(m, index, corners);
    member = index;
    pos = 0;
    beforeValid = aheadValid = false;
    cur = corners[0];
    next = corners[1];
}

void CornerIterator::Attach(SubPath& sp, float acc) {
    subPath = &sp;
    // An accuracy that is not a positive finite number falls back to the sub-path's own accuracy.
    accuracy = (acc > 0 && std::isfinite(acc)) ? acc : Path::ValidAccuracy(sp.accuracy);
    cornerCount = 0;
    pos = 0;
    beforeValid = aheadValid = false;
    corners.Reset();
    prev = cur = next = after = Corner();
}

void CornerIterator::Init(SubPath& sp, float acc, unsigned m) {
    Attach(sp, acc);
    std::uint16_t n = sp.members.Filled();
    // With no members corners stays empty, so both step operators return without moving.
    if (!n) {
        member = 0;
        return;
    }
    // For example, m = 7 with 5 members starts at member 2.
    member = m % n;
    Flatten(sp.members[std::uint16_t(member)], member, corners);
    cur = corners[0];
    next = corners[1];
    FillPrevious();
    FillAfter();
}

const CornerIterator::CornerDynArr& CornerIterator::Before() {
    if (!beforeValid) {
        unsigned index = subPath->members.Prev(int(member));
        Flatten(subPath->members[std::uint16_t(index)], index, before);
        beforeValid = true;
    }
    return before;
}

const CornerIterator::CornerDynArr& CornerIterator::Ahead() {
    if (!aheadValid) {
        unsigned index = subPath->members.Next(int(member));
        Flatten(subPath->members[std::uint16_t(index)], index, ahead);
        aheadValid = true;
    }
    return ahead;
}

// Every member has at least two corners and pos stays below the last one.
void CornerIterator::FillPrevious() {
    if (pos > 0) {
        prev = corners[std::uint16_t(pos - 1)];
    } else {
        const CornerDynArr& b = Before();
        // At pos 0, prev comes from the previous member, skipping its last corner, which stands at
        // that member's end.
        prev = b[std::uint16_t(b.Filled() - 2)];
    }
}

void CornerIterator::FillAfter() {
    if (pos + 2 < corners.Filled()) {
        after = corners[std::uint16_t(pos + 2)];
    } else {
        // Past this member's corners, after is the next member's second corner, because its first
        // corner is its start.
        after = Ahead()[1];
    }
}

bool CornerIterator::Overflow() const {
    // True when cur starts the member's last chord, so the next ++ moves on to the next member.
    return pos >= int(corners.Filled()) - 2;
}

CornerIterator& CornerIterator::operator++() {
    if (!subPath || corners.Filled() < 2) return *this;
    ++cornerCount;
    if (pos + 2 < corners.Filled()) {
        ++pos;
    } else {
        // Fills ahead first; the current list then becomes before, and ahead is rebuilt on demand
        // for the new member.
        Ahead();
        before = corners;
        corners = ahead;
        beforeValid = true;
        aheadValid = false;
        member = subPath->members.Next(int(member));
        pos = 0;
    }
    prev = cur;
    cur = corners[std::uint16_t(pos)];
    next = corners[std::uint16_t(pos + 1)];
    FillAfter();
    return *this;
}

CornerIterator& CornerIterator::operator--() {
    if (!subPath || corners.Filled() < 2) return *this;
    --cornerCount;
    if (pos > 0) {
        --pos;
    } else {
        Before();
        ahead = corners;
        corners = before;
        aheadValid = true;
        beforeValid = false;
        member = subPath->members.Prev(int(member));
        // Points cur at the start of the previous member's last chord.
        pos = corners.Filled() - 2;
    }
    // after must take next before next is overwritten.
    after = next;
    next = corners[std::uint16_t(pos + 1)];
    cur = corners[std::uint16_t(pos)];
    FillPrevious();
    return *this;
}
