/*
 * Splices a fitted stroke into a sub-path between two places on it and later finds it again.
 * ReplaceStretch orders the places, pins the stroke's ends onto them and tags its members with
 * StrokeMark. It then rebuilds the sub-path from pieces cut by Stretch and Piece. TakeStrokeRange
 * locates the tagged run, reports its sub-path, first member and count, and clears the tags. Those
 * tags are the only link between the two calls.
 */
#include "node/StrokePlacement.h"

#include <vector>

#include <pathkit/Path.h>
#include <pathkit/PathMeasure.h>
#include <pathkit/PathMember.h>
#include <pathkit/SubPath.h>

namespace {

constexpr std::uint16_t NodeSelection = 0x3C08;

// The part of m from p1 to p2, its ends exactly where m has them at those parameters.
PathMember Piece(const PathMember& m, std::uint32_t p1, std::uint32_t p2) {
    // The piece goes to out; at the member's own ends, start and end are taken from m itself, so
    // pieces meet their neighbours exactly.
    PathMember copy = m, out = m;
    copy.Cut(p1, p2, out, nullptr, nullptr);
    floatPoint s, e;
    copy.GetPointAt(p1, s);
    copy.GetPointAt(p2, e);
    if (p1 == 0) s = m.start;
    if (p2 == PM_PARAM_ONE) e = m.end;
    if (!out.IsCurve()) {
        out.ctrl1 = s;
        out.ctrl2 = e;
    }
    out.start = s;
    out.end = e;
    out.flags = std::uint16_t(m.flags & ~(NodeSelection | StrokeMark));
    return out;
}

double Length(const std::vector<PathMember>& members, float accuracy) {
    double sum = 0;
    for (const PathMember& m : members) sum += GetPMLength(m, accuracy);
    return sum;
}

// The members of sp from place a forwards to place b (wrapping past the last member when b
// comes first).
std::vector<PathMember> Stretch(const SubPath& sp, StrokePos a, StrokePos b) {
    const int n = sp.members.Filled();
    std::vector<PathMember> out;
    auto at = [&](int k) -> const PathMember& { return sp.members[std::uint16_t(k % n)]; };
    // Same member going forwards gives one piece, or nothing when the places coincide; a.param >
    // b.param falls through and goes all the way round.
    if (a.member == b.member && a.param <= b.param) {
        if (a.param != b.param) out.push_back(Piece(at(a.member), a.param, b.param));
        return out;
    }
    if (a.param != PM_PARAM_ONE) out.push_back(Piece(at(a.member), a.param, PM_PARAM_ONE));
    int last = b.member;
    // For example, n = 5, a.member = 3 and b.member = 1 give last = 6, so members 4 and 0 are
    // copied whole between the two end pieces.
    if (last <= a.member) last += n;
    for (int k = a.member + 1; k < last; ++k) {
        PathMember m = at(k);
        m.flags = std::uint16_t(m.flags & ~(NodeSelection | StrokeMark));
        out.push_back(m);
    }
    if (b.param != 0) out.push_back(Piece(at(b.member), 0, b.param));
    return out;
}

} // namespace

bool ReplaceStretch(SubPath& sp, StrokePos a, StrokePos b, const SubPath& fit) {
    const int n = sp.members.Filled();
    // An empty sub-path or fit, or a place off the sub-path, returns false with sp untouched.
    if (n == 0 || fit.members.Filled() == 0) return false;
    for (const StrokePos& p : {a, b})
        if (p.member < 0 || p.member >= n || p.param > PM_PARAM_ONE) return false;
    SubPath stroke(fit);
    floatPoint pa, pb;
    sp.members[std::uint16_t(a.member)].GetPointAt(a.param, pa);
    sp.members[std::uint16_t(b.member)].GetPointAt(b.param, pb);
    // The places in the sub-path's order; the stroke follows.
    const auto dist2 = [](floatPoint p, floatPoint q) {
        return double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y);
    };
    if (b.member < a.member || (b.member == a.member && b.param < a.param)) {
        std::swap(a, b);
        std::swap(pa, pb);
    }
    // Reversed when its start lies nearer pb, so the stroke runs from pa to pb.
    if (dist2(stroke.members[0].start, pa) > dist2(stroke.members[0].start, pb)) stroke.Reverse();
    // The stroke's ends on the places exactly, its handles moving with them.
    PathMember& head = stroke.members[0];
    PathMember& tail = stroke.members[std::uint16_t(stroke.members.Filled() - 1)];
    const floatPoint dh(pa.x - head.start.x, pa.y - head.start.y);
    head.start = pa;
    // With a one-member stroke, head and tail are the same member; start and end are set
    // separately, so both ends still land.
    head.ctrl1 = head.IsCurve() ? floatPoint(head.ctrl1.x + dh.x, head.ctrl1.y + dh.y) : pa;
    const floatPoint dt(pb.x - tail.end.x, pb.y - tail.end.y);
    tail.end = pb;
    tail.ctrl2 = tail.IsCurve() ? floatPoint(tail.ctrl2.x + dt.x, tail.ctrl2.y + dt.y) : pb;
    std::vector<PathMember> fitted(stroke.members.begin(), stroke.members.end());
    for (PathMember& m : fitted) m.flags |= StrokeMark;

    std::vector<PathMember> result;
    if (sp.IsOpen()) {
        // Open: start to a, then the stroke, then b to the end; a place at an end of the sub-path
        // gives an empty stretch there.
        const StrokePos start{0, 0}, end{n - 1, PM_PARAM_ONE};
        result = Stretch(sp, start, a);
        result.insert(result.end(), fitted.begin(), fitted.end());
        const std::vector<PathMember> rest = Stretch(sp, b, end);
        result.insert(result.end(), rest.begin(), rest.end());
    } else {
        const std::vector<PathMember> inside = Stretch(sp, a, b), outside = Stretch(sp, b, a);
        const float accuracy = 2 * sp.accuracy;
        // Closed: the shorter way between the places is dropped. The kept way ends where the
        // stroke must start, so the stroke is reversed when inside is kept. The rebuilt loop
        // begins at b or a.
        if (Length(inside, accuracy) <= Length(outside, accuracy)) {
            result = outside;
            result.insert(result.end(), fitted.begin(), fitted.end());
        } else {
            result = inside;
            std::vector<PathMember> back;
            for (auto it = fitted.rbegin(); it != fitted.rend(); ++it) {
                PathMember m = *it;
                m.Reverse();
                back.push_back(m);
            }
            result.insert(result.end(), back.begin(), back.end());
        }
    }
    // Member counts are 16-bit, so an oversized result is refused before sp changes.
    if (result.empty() || result.size() > 0xFFF0) return false;
    sp.members.DeleteAt(0, std::uint16_t(n));
    sp.members.Add(result.data(), std::uint16_t(result.size()));
    sp.Invalidate(SP_ALL_INVALID);
    return true;
}

bool TakeStrokeRange(Path& path, int& subPath, int& first, int& count) {
    for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
        SubPath& sp = path.subPaths[s];
        const int n = sp.members.Filled();
        auto marked = [&](int k) { return (sp.members[std::uint16_t(k)].flags & StrokeMark) != 0; };
        int any = -1;
        for (int k = 0; k < n && any < 0; ++k)
            if (marked(k)) any = k;
        if (any < 0) continue;
        // The run wraps past index 0, so begin walks back from the last member to the run's first;
        // when every member is marked it reaches 0 and nothing is rotated.
        if (marked(0) && marked(n - 1) && sp.IsClosed()) {
            // The run wraps: the sub-path is turned to begin where it begins.
            int begin = n - 1;
            while (begin > 0 && marked(begin - 1)) --begin;
            if (begin > 0) sp.Rotate(begin);
            any = 0;
        }
        int k = any;
        while (k < n && marked(k)) ++k;
        subPath = s;
        first = any;
        count = k - any;
        for (PathMember& m : sp.members) m.flags &= std::uint16_t(~StrokeMark);
        return true;
    }
    return false;
}
