#include "DuplicateContours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pathkit/Path.h"

namespace {

struct Point2 {
    double x, y;
};

// A member as four points: a line's handles lie at its ends, so that a line and a curve along
// it compare by the same rule (the difference of two cubics lies within the hull of the
// differences of their points).
struct Member {
    Point2 p[4];
};

struct Contour {
    std::uint16_t subPath;
    std::vector<Member> members;
    double left, right, bottom, top;
};

bool Near(const Point2& a, const Point2& b, double tol) {
    return std::hypot(a.x - b.x, a.y - b.y) <= tol;
}

// Member a against member b, b taken forwards or backwards.
bool SameMember(const Member& a, const Member& b, bool backwards, double tol) {
    for (int k = 0; k < 4; ++k)
        if (!Near(a.p[k], b.p[backwards ? 3 - k : k], tol)) return false;
    return true;
}

// Whether b runs through a's members from its member `from` on, forwards or backwards.
bool SameFrom(const Contour& a, const Contour& b, std::size_t from, bool backwards, double tol) {
    const std::size_t n = a.members.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = backwards ? (from + n - i) % n : (from + i) % n;
        if (!SameMember(a.members[i], b.members[j], backwards, tol)) return false;
    }
    return true;
}

bool SameContour(const Contour& a, const Contour& b, double tol) {
    if (a.members.size() != b.members.size() || a.members.empty()) return false;
    if (std::fabs(a.left - b.left) > tol || std::fabs(a.right - b.right) > tol ||
        std::fabs(a.bottom - b.bottom) > tol || std::fabs(a.top - b.top) > tol)
        return false;
    // Only the members of b that a's first member can be taken for are tried as starts.
    const Member& first = a.members[0];
    for (std::size_t j = 0; j < b.members.size(); ++j) {
        for (bool backwards : {false, true})
            if (SameMember(first, b.members[j], backwards, tol) &&
                SameFrom(a, b, j, backwards, tol))
                return true;
    }
    return false;
}

Contour Collect(const SubPath& sp, std::uint16_t index) {
    Contour c{index, {}, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    for (const PathMember& m : sp.members) {
        Member e{{{m.start.x, m.start.y},
                  {m.ctrl1.x, m.ctrl1.y},
                  {m.ctrl2.x, m.ctrl2.y},
                  {m.end.x, m.end.y}}};
        if (!m.IsCurve()) {
            e.p[1] = e.p[0];
            e.p[2] = e.p[3];
        }
        bool length = false;
        for (int k = 1; k < 4; ++k)
            length = length || e.p[k].x != e.p[0].x || e.p[k].y != e.p[0].y;
        if (!length) continue;
        for (const Point2& p : e.p) {
            c.left = std::min(c.left, p.x);
            c.right = std::max(c.right, p.x);
            c.bottom = std::min(c.bottom, p.y);
            c.top = std::max(c.top, p.y);
        }
        c.members.push_back(e);
    }
    return c;
}

} // namespace

int DuplicateContours::Remove(Path& path, double tol) {
    if (!(tol >= 0)) tol = 0;
    std::vector<Contour> contours;
    for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
        const SubPath& sp = path.subPaths[s];
        if (!sp.IsClosed()) continue;
        Contour c = Collect(sp, s);
        if (!c.members.empty() && std::isfinite(c.left) && std::isfinite(c.right) &&
            std::isfinite(c.bottom) && std::isfinite(c.top))
            contours.push_back(std::move(c));
    }
    // By left edge, the path's order among equals, so that the first of the copies stays; a
    // copy is looked for only among the kept contours whose left edge lies within tol.
    std::stable_sort(contours.begin(), contours.end(),
                     [](const Contour& a, const Contour& b) { return a.left < b.left; });
    std::vector<const Contour*> kept;
    std::vector<std::uint16_t> copies;
    for (const Contour& c : contours) {
        bool copy = false;
        for (std::size_t k = kept.size(); k-- > 0 && kept[k]->left >= c.left - tol;) {
            if (SameContour(c, *kept[k], tol)) {
                copy = true;
                break;
            }
        }
        if (copy) {
            copies.push_back(c.subPath);
        } else {
            kept.push_back(&c);
        }
    }
    std::sort(copies.begin(), copies.end());
    for (std::size_t k = copies.size(); k-- > 0;)
        path.subPaths.DeleteAt(copies[k], 1);
    return int(copies.size());
}
