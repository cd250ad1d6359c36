/*
 * Maps distances along a baseline sub-path to points and unit tangents, and member parameters back
 * to distances. BaselineWalker measures each member once at construction, and PointAt walks those
 * lengths. A closed baseline wraps the distance around its total length, while an open one
 * continues in a straight line past either end. SubPathLengthTo sums lengths up to a member and
 * parameter, and PointAtLength builds a one-off walker.
 */
#include "text/BaselineGeometry.h"

#include <cmath>
#include <limits>

#include "BaselineWalker.h"
#include "pathkit/PathMeasure.h"
#include "pathkit/SubPath.h"

namespace {

// v scaled to length 1; a zero vector stays zero.
floatPoint Unit(floatPoint v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length != 0) {
        v.x /= length;
        v.y /= length;
    }
    return v;
}

floatPoint Minus(const floatPoint& a, const floatPoint& b) {
    return floatPoint(a.x - b.x, a.y - b.y);
}

// The direction in which a member leaves its start and the one in which it reaches its end.
floatPoint StartDirection(const PathMember& m) {
    return Unit(Minus(m.IsCurve() ? m.ctrl1 : m.end, m.start));
}
floatPoint EndDirection(const PathMember& m) {
    return Unit(Minus(m.end, m.IsCurve() ? m.ctrl2 : m.start));
}

} // namespace

BaselineWalker::BaselineWalker(const SubPath& sp) : sp_(sp) {
    lengths_.reserve(sp.members.Filled());
    for (const PathMember& m : sp.members) {
        lengths_.push_back(GetPMLength(m, sp.accuracy));
        total_ += lengths_.back();
    }
}

void BaselineWalker::PointAt(float d, floatPoint& point, floatPoint& tangent) const {
    const std::uint16_t n = sp_.members.Filled();
    if (n == 0) {
        point = floatPoint(0, 0);
        tangent = floatPoint(1, 0);
        return;
    }
    const PathMember& first = sp_.members[0];
    // A non-finite distance gives a NaN point but still a usable tangent.
    if (!std::isfinite(d)) {
        const float none = std::numeric_limits<float>::quiet_NaN();
        point = floatPoint(none, none);
        tangent = StartDirection(first);
        return;
    }
    if (sp_.IsClosed()) {
        // A closed baseline without length has nowhere to go but its start.
        if (!(total_ > 0) || !std::isfinite(total_)) {
            point = first.start;
            tangent = StartDirection(first);
            return;
        }
        // Wraps the distance into 0..total: with a total of 10, d = -3 stays -3 after fmod and
        // then becomes 7.
        d = std::fmod(d, total_);
        if (d < 0) d += total_;
    }
    // Only an open baseline gets here with a negative d; the point then lies that far back along
    // the start direction.
    if (d < 0) {
        tangent = StartDirection(first);
        point = floatPoint(first.start.x + tangent.x * d, first.start.y + tangent.y * d);
        return;
    }
    std::uint16_t i = 0;
    // A distance equal to a member's length moves on to the next member. With lengths 4 and 6, d =
    // 7 reaches member 1 with d = 3, and d = 4 reaches it with d = 0.
    while (i < n && lengths_[i] <= d) {
        d -= lengths_[i];
        ++i;
    }
    if (i < n) {
        PathMember member = sp_.members[i];
        const std::uint32_t t = GetTParamAt(member, d, sp_.accuracy);
        if (t == 0) {
            // Exactly at the member's start: the piece before it has no direction of its own.
            point = member.start;
            tangent = StartDirection(member);
            return;
        }
        // The member is cut at t; the end of the piece is the point, and its final direction is
        // the tangent.
        PathMember piece;
        member.Cut(0, t, piece, nullptr, nullptr);
        point = piece.end;
        tangent = EndDirection(piece);
        return;
    }
    // Every member has been consumed: d is what lies past the open end, and the point extends
    // along the last member's end direction.
    const PathMember& last = sp_.members[std::uint16_t(n - 1)];
    tangent = EndDirection(last);
    point = floatPoint(last.end.x + tangent.x * d, last.end.y + tangent.y * d);
}

float SubPathLengthTo(const SubPath& sp, int member, std::uint32_t t) {
    const int n = sp.members.Filled();
    float length = 0;
    for (int i = 0; i < member && i < n; ++i)
        length += GetPMLength(sp.members[std::uint16_t(i)], sp.accuracy);
    if (t == 0 || member < 0 || member >= n) return length;
    PathMember m = sp.members[std::uint16_t(member)];
    // A parameter with its top bit set takes the member whole.
    if (t & 0x80000000u) return length + GetPMLength(m, sp.accuracy);
    PathMember piece;
    m.Cut(0, t, piece, nullptr, nullptr);
    return length + GetPMLength(piece, sp.accuracy);
}

void PointAtLength(const SubPath& sp, float d, floatPoint& point, floatPoint& tangent) {
    BaselineWalker(sp).PointAt(d, point, tangent);
}
