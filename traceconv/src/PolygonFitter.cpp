#include "PolygonFitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <pathkit/Path.h>
#include <pathkit/PathMember.h>
#include <pathkit/SubPath.h>

namespace {

using I64 = std::int64_t;
using V = PolygonFitter::DPoint;

// A vertex whose corner a cubic would cut with handles this long (in parts of the way to
// the vertex) or longer stays a corner.
constexpr double CornerRatio = 1.0;
// Shorter handles make a cubic too flat to follow its turn.
constexpr double LeastRatio = 0.55;
// The handles fitted by least squares, in parts of the way to the vertex (a cubic at its
// vertex) or to where the end tangents meet (a joined cubic).
constexpr double FittedLeast = 0.45, FittedMost = 1.0;
constexpr double JoinedLeast = 0.3, JoinedMost = 1.2;
// How far (pixels) a joined cubic may pass from a middle of an outline step it replaces: a
// little beyond the half pixel at which a pixel centre changes sides.
constexpr double JoinTolerance = 0.8;
// Fitting rounds: alternate handle solves and parameter corrections, until the handles move
// less than Settled or a join is beyond twice its tolerance.
constexpr int FitRounds = 4;
constexpr double Settled = 0.002;
// Long stretches are fitted through at most this many step middles, evenly spaced.
constexpr long FitSamples = 48;
// Cubics are measured as polylines of this many chords; joined ones with more.
constexpr int PieceChords = 8, JoinChords = 16;

V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y};
}
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
V operator*(double f, V a) {
    return {f * a.x, f * a.y};
}
double Cross(V a, V b) {
    return a.x * b.y - a.y * b.x;
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
V Mid(V a, V b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Squared distance of p from the segment a-b.
double SegmentDistance2(V p, V a, V b) {
    V d = b - a, w = p - a;
    double l2 = Dot(d, d);
    double t = l2 > 0 ? std::clamp(Dot(w, d) / l2, 0.0, 1.0) : 0.0;
    V q = w - t * d;
    return Dot(q, q);
}

V Bezier(V p0, V p1, V p2, V p3, double t) {
    double s = 1 - t;
    double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

void Flatten(V p0, V p1, V p2, V p3, int chords, std::vector<V>& out) {
    out.clear();
    for (int i = 0; i <= chords; ++i)
        out.push_back(Bezier(p0, p1, p2, p3, double(i) / chords));
}

// Two sides along the pixel grid meeting square: the corner of a block or a stem.
bool RightAngle(V prev, V cur, V next) {
    const bool inAcross = prev.y == cur.y, inAlong = prev.x == cur.x;
    const bool outAcross = next.y == cur.y, outAlong = next.x == cur.x;
    return (inAcross && outAlong) || (inAlong && outAcross);
}

int Direction(I64 dx, I64 dy) {
    return dx > 0 ? 0 : dy > 0 ? 1 : dx < 0 ? 2 : 3;
}

} // namespace

bool PolygonFitter::Fit(const std::vector<int>& ring, const Settings& settings, Path& path) {
    set = settings;
    pts.clear();
    const std::size_t corners = ring.size() / 2;
    if (corners < 2) return false;
    for (std::size_t i = 0; i < corners; ++i) {
        const int* a = &ring[2 * i];
        const int* b = &ring[2 * ((i + 1) % corners)];
        if ((a[0] | a[1] | b[0] | b[1]) & 1) return false;
        I64 ax = a[0] / 2, ay = a[1] / 2, bx = b[0] / 2, by = b[1] / 2;
        if (ax != bx && ay != by) return false;
        I64 steps = std::max(std::llabs(bx - ax), std::llabs(by - ay));
        I64 ux = (bx > ax) - (bx < ax), uy = (by > ay) - (by < ay);
        for (I64 s = 0; s < steps; ++s)
            pts.push_back({ax + s * ux, ay + s * uy});
    }
    n = long(pts.size());
    if (n < 4) return false;
    // Point 0 is always a vertex: a turn of the outline.
    ext.clear(); // At() reads pts alone until BuildSums
    for (long k = 0; k < n; ++k) {
        IPoint a = At(k - 1), b = At(k), c = At(k + 1);
        if (b.x - a.x != c.x - b.x || b.y - a.y != c.y - b.y) {
            std::rotate(pts.begin(), pts.begin() + k, pts.end());
            break;
        }
    }
    BuildSums();
    StraightReach();
    OptimalPolygon();
    if (index.size() < 3) {
        // Too few sides to enclose anything: every turn of the outline is a vertex.
        index.clear();
        for (long k = 0; k < n; ++k) {
            IPoint a = At(k - 1), b = At(k), c = At(k + 1);
            if ((b.x - a.x) != (c.x - b.x) || (b.y - a.y) != (c.y - b.y)) index.push_back(k);
        }
    }
    AdjustVertices();
    if (set.snapAngle > 0 && (set.snapHorizontal || set.snapVertical)) SnapSides();
    KeepPolygonClose();
    MakePieces();
    do
        JoinCurves();
    while (RefitSingles() || CornersWhereFar());
    Emit(path);
    return true;
}

void PolygonFitter::BuildSums() {
    ext.clear();
    for (int copy = 0; copy < 3; ++copy)
        ext.insert(ext.end(), pts.begin(), pts.end());
    ext.push_back(pts[0]);
    // Sides end at most one round on: the points 0 .. n + 1.
    const IPoint* const at = ext.data() + n;
    sums.resize(std::size_t(n) + 3);
    sums[0] = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < std::size_t(n) + 2; ++i) {
        const IPoint p = at[i];
        const Sums& a = sums[i];
        sums[i + 1] = {a.x + p.x, a.y + p.y, a.xx + p.x * p.x, a.xy + p.x * p.y, a.yy + p.y * p.y};
    }
}

PolygonFitter::Span PolygonFitter::CopyPoints(long lo, long hi) const {
    window.clear();
    for (long k = lo; k <= hi; ++k)
        window.push_back(At(k));
    return {window.data(), lo};
}

PolygonFitter::Sums PolygonFitter::Range(long from, long to) const {
    const Sums &a = sums[std::size_t(from)], &b = sums[std::size_t(to)];
    return {b.x - a.x, b.y - a.y, b.xx - a.xx, b.xy - a.xy, b.yy - a.yy};
}

namespace {

// The corners of the square of half-width 1 about a point v, seen furthest clockwise (lo) and
// anticlockwise (hi) from the origin, as offsets from v, by the signs of v's coordinates: across
// v's direction the far corners, along it (v on an axis) the near ones.
struct SquareCorners {
    int lox, loy, hix, hiy;
};
constexpr SquareCorners Corners(int sx, int sy) {
    return {sy ? sy : -sx, sx ? -sx : -sy, sy ? -sy : -sx, sx ? sx : -sy};
}
// By 3 (sign x + 1) + sign y + 1.
constexpr SquareCorners CornerTable[9] = {
    Corners(-1, -1), Corners(-1, 0), Corners(-1, 1), Corners(0, -1), Corners(0, 0),
    Corners(0, 1),   Corners(1, -1), Corners(1, 0),  Corners(1, 1),
};

} // namespace

// A side from i may end at j where the outline from i - 1 to j + 1 is straight: its steps go
// at most three ways, and one line from point i - 1 passes within a pixel (each way) of every
// point on it. The directions open to that line form a cone, narrowed by each point; along a
// side of the outline only its end points narrow it. sideEnd[i] is the furthest such j, held
// at or below sideEnd[i + 1], and never less than i + 1.
//
// Each start's walk stops once it passes its successor's end: beyond it the end is held to the
// successor's anyway. The walk goes a side of the outline at a time, so a stop there finds the
// same end as the whole walk would have.
void PolygonFitter::StraightReach() {
    const IPoint* const at = ext.data() + n; // points 0 .. 2n
    // Point 0 is a turn, so no side of the outline runs on past a round: the second round's
    // sides are the first's.
    std::vector<RunStep>& step = runSteps;
    step.resize(std::size_t(2 * n));
    RunStep run{};
    for (long k = n - 1; k >= 0; --k) {
        const IPoint a = at[k], b = at[k + 1];
        const int bit = 1 << Direction(b.x - a.x, b.y - a.y);
        if (bit != run.bit || k == n - 1) run = {std::int32_t(b.x), std::int32_t(b.y), bit, k + 1};
        step[std::size_t(k)] = run;
    }
    for (long k = 0; k < n; ++k) {
        RunStep& r = step[std::size_t(k + n)];
        r = step[std::size_t(k)];
        r.end += n;
    }

    std::vector<long>& end = sideEnd;
    end.resize(std::size_t(n));
    end[std::size_t(n - 1)] = n;
    for (long i = n - 2; i >= 0; --i) {
        const long next = end[std::size_t(i + 1)];
        // From point i - 1, for point 0 from point n - 1 a round on.
        const long from = i ? i - 1 : n - 1, stop = i ? next + 1 : n + next + 1;
        const long r = Walk(from, std::min(from + n - 1, stop)) - (i ? 0 : n);
        end[std::size_t(i)] = std::min(std::clamp(r - 1, i + 1, n), next);
    }
}

long PolygonFitter::Walk(long from, long halt) const {
    const IPoint* const at = ext.data() + n;
    const RunStep* const step = runSteps.data();
    const long last = from + n - 1;
    const I64 ox = at[from].x, oy = at[from].y;
    int seen = 0;
    long k = from;
    // The side of the outline from k: its end e, no further than last, at v from the start.
    auto side = [&](long& e, I64& vx, I64& vy) {
        const RunStep& s = step[k];
        if ((seen | s.bit) == 15) return false;
        seen |= s.bit;
        e = s.end;
        if (e <= last) {
            vx = s.x - ox, vy = s.y - oy;
        } else {
            e = last;
            vx = at[e].x - ox, vy = at[e].y - oy;
        }
        return true;
    };
    auto near = [](I64 vx, I64 vy) { return std::llabs(vx) <= 1 && std::llabs(vy) <= 1; };
    auto corners = [](I64 vx, I64 vy) -> const SquareCorners& {
        return CornerTable[4 + 3 * ((vx >> 63) + (vx > 0)) + (vy >> 63) + (vy > 0)];
    };
    // Up to the first point more than a pixel away every way is open.
    I64 lox, loy, hix, hiy;
    for (;;) {
        long e;
        I64 vx, vy;
        if (!side(e, vx, vy)) return k;
        k = e;
        if (!near(vx, vy)) {
            const SquareCorners& c = corners(vx, vy);
            lox = vx + c.lox, loy = vy + c.loy, hix = vx + c.hix, hiy = vy + c.hiy;
            break;
        }
        if (k >= halt) return k;
    }
    if (k >= halt) return k;
    bool open = lox * hiy - loy * hix >= 0;
    auto inside = [&](I64 vx, I64 vy) {
        return open && lox * vy - loy * vx >= 0 && vx * hiy - vy * hix >= 0;
    };
    auto narrow = [&](I64 vx, I64 vy) {
        if (near(vx, vy)) return;
        const SquareCorners& c = corners(vx, vy);
        const I64 lx = vx + c.lox, ly = vy + c.loy, hx = vx + c.hix, hy = vy + c.hiy;
        if (lox * ly - loy * lx > 0) lox = lx, loy = ly;
        if (hx * hiy - hy * hix > 0) hix = hx, hiy = hy;
        open = lox * hiy - loy * hix >= 0;
    };
    for (;;) {
        long e;
        I64 vx, vy;
        if (!side(e, vx, vy)) return k;
        if (!inside(vx, vy)) {
            long m = k + 1;
            for (; m <= e; ++m) {
                const I64 mx = at[m].x - ox, my = at[m].y - oy;
                if (!inside(mx, my)) break;
                narrow(mx, my);
            }
            return m - 1;
        }
        narrow(vx, vy);
        k = e;
        if (k >= halt) return k;
    }
}

// The fewest sides, each from i to j where the outline from i - 1 to j + 1 is straight; of
// those the least penalty: the mean squared distance of the points [i, j] from the line
// through points i and j, times the squared length. Point 0 is a vertex.
void PolygonFitter::OptimalPolygon() {
    const IPoint* const at = ext.data() + n;
    const std::vector<long>& end = sideEnd;
    std::vector<long>&sides = polygonSides, &prev = polygonPrev;
    std::vector<double>& cost = polygonCost;
    sides.assign(std::size_t(n + 1), 0);
    prev.assign(std::size_t(n + 1), 0);
    cost.assign(std::size_t(n + 1), 0);
    // Sides never decrease along the outline: the first point reached with each count.
    std::vector<long>& first = polygonFirst;
    first.assign(1, 0);
    long lo = 0;
    for (long j = 1; j <= n; ++j) {
        while (end[std::size_t(lo)] < j)
            ++lo;
        const long level = sides[std::size_t(lo)];
        sides[std::size_t(j)] = level + 1;
        if (std::size_t(level + 1) == first.size()) first.push_back(j);
        const IPoint b = at[j];
        const Sums& to = sums[std::size_t(j + 1)];
        // Some start always reaches j: lo itself.
        double best = std::numeric_limits<double>::infinity();
        for (long i = lo, stop = first[std::size_t(level + 1)]; i < stop; ++i) {
            // The penalty is never negative: a start that costs the best already loses.
            if (cost[std::size_t(i)] >= best) continue;
            const IPoint a = at[i];
            const Sums& from = sums[std::size_t(i)];
            const I64 count = j - i + 1;
            const I64 Sx = to.x - from.x, Sy = to.y - from.y;
            // Sums about point i, exact in integers.
            const I64 Xx = to.xx - from.xx - 2 * a.x * Sx + count * a.x * a.x;
            const I64 Yy = to.yy - from.yy - 2 * a.y * Sy + count * a.y * a.y;
            const I64 Xy = to.xy - from.xy - a.x * Sy - a.y * Sx + count * a.x * a.y;
            const double dx = double(b.x - a.x), dy = double(b.y - a.y);
            const double sum =
                dx * dx * double(Yy) - 2 * dx * dy * double(Xy) + dy * dy * double(Xx);
            const double c = cost[std::size_t(i)] + std::sqrt(std::max(sum, 0.0) / double(count));
            if (c < best) {
                best = c;
                prev[std::size_t(j)] = i;
            }
        }
        cost[std::size_t(j)] = best;
    }
    index.clear();
    for (long j = prev[std::size_t(n)]; j > 0; j = prev[std::size_t(j)])
        index.push_back(j);
    index.push_back(0);
    std::reverse(index.begin(), index.end());
}

// Each vertex goes where the squared distances from the lines fitted through the outline
// along its two sides sum least, within half a pixel of its outline point.
void PolygonFitter::AdjustVertices() {
    const std::size_t m = index.size();
    struct Quad {
        double q[3][3];
    };
    std::vector<Quad> lines(m);
    for (std::size_t k = 0; k < m; ++k) {
        long i = index[k], j = k + 1 < m ? index[k + 1] : index[0] + n;
        const Sums r = Range(i, j + 1);
        I64 count = j - i + 1;
        I64 Sx = r.x, Sy = r.y;
        I64 A = count * r.xx - Sx * Sx;
        I64 B = count * r.xy - Sx * Sy;
        I64 C = count * r.yy - Sy * Sy;
        double ux, uy;
        if (B == 0) {
            ux = A >= C ? 1 : 0;
            uy = A >= C ? 0 : 1;
        } else {
            double a = double(A), b = double(B), c = double(C);
            double l = (a + c) / 2 + std::sqrt((a - c) * (a - c) / 4 + b * b);
            double x1 = b, y1 = l - a, x2 = l - c, y2 = b;
            if (x1 * x1 + y1 * y1 >= x2 * x2 + y2 * y2)
                ux = x1, uy = y1;
            else
                ux = x2, uy = y2;
            double len = std::sqrt(ux * ux + uy * uy);
            ux /= len;
            uy /= len;
        }
        double nx = -uy, ny = ux;
        double cx = double(Sx) / double(count), cy = double(Sy) / double(count);
        double v[3] = {nx, ny, -(nx * cx + ny * cy)};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                lines[k].q[r][c] = v[r] * v[c];
    }
    vertex.assign(m, {0, 0});
    for (std::size_t k = 0; k < m; ++k) {
        const Quad& a = lines[(k + m - 1) % m];
        const Quad& b = lines[k];
        double q[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                q[r][c] = a.q[r][c] + b.q[r][c];
        IPoint p = At(index[k]);
        double px = double(p.x), py = double(p.y);
        double det = q[0][0] * q[1][1] - q[0][1] * q[0][1];
        if (std::fabs(det) < 1e-9) {
            // Parallel sides: the outline point decides along them.
            q[0][0] += 1;
            q[1][1] += 1;
            q[0][2] -= px;
            q[1][2] -= py;
            q[2][2] += px * px + py * py;
            det = q[0][0] * q[1][1] - q[0][1] * q[0][1];
        }
        double x = (-q[0][2] * q[1][1] + q[1][2] * q[0][1]) / det;
        double y = (-q[1][2] * q[0][0] + q[0][2] * q[0][1]) / det;
        if (std::fabs(x - px) > 0.5 || std::fabs(y - py) > 0.5) {
            auto value = [&](double vx, double vy) {
                return q[0][0] * vx * vx + 2 * q[0][1] * vx * vy + q[1][1] * vy * vy +
                       2 * q[0][2] * vx + 2 * q[1][2] * vy + q[2][2];
            };
            double best = -1;
            for (int side = 0; side < 4; ++side) {
                double vx, vy;
                if (side < 2) {
                    vx = px + (side ? 0.5 : -0.5);
                    vy = q[1][1] > 0 ? -(q[0][1] * vx + q[1][2]) / q[1][1] : py;
                    vy = std::clamp(vy, py - 0.5, py + 0.5);
                } else {
                    vy = py + (side == 3 ? 0.5 : -0.5);
                    vx = q[0][0] > 0 ? -(q[0][1] * vy + q[0][2]) / q[0][0] : px;
                    vx = std::clamp(vx, px - 0.5, px + 0.5);
                }
                double f = value(vx, vy);
                if (best < 0 || f < best) {
                    best = f;
                    x = vx;
                    y = vy;
                }
            }
        }
        vertex[k] = {x, y};
    }
}

// A side within the snap angle of an axis, with neither neighbour so, becomes parallel to it
// about its middle.
void PolygonFitter::SnapSides() {
    const std::size_t m = vertex.size();
    if (m < 4) return;
    const double slope = std::tan(set.snapAngle);
    std::vector<int> kind(m, 0); // 1 horizontal, 2 vertical
    for (std::size_t k = 0; k < m; ++k) {
        V d = vertex[(k + 1) % m] - vertex[k];
        if (set.snapHorizontal && std::fabs(d.y) <= slope * std::fabs(d.x))
            kind[k] = 1;
        else if (set.snapVertical && std::fabs(d.x) <= slope * std::fabs(d.y))
            kind[k] = 2;
    }
    for (std::size_t k = 0; k < m; ++k) {
        int t = kind[k];
        if (!t || kind[(k + m - 1) % m] == t || kind[(k + 1) % m] == t) continue;
        V& a = vertex[k];
        V& b = vertex[(k + 1) % m];
        if (t == 1)
            a.y = b.y = (a.y + b.y) / 2;
        else
            a.x = b.x = (a.x + b.x) / 2;
    }
}

bool PolygonFitter::WithinDistance(long from, long to, const std::vector<V>& near,
                                   const std::vector<V>& line) const {
    // A little is kept back for the chords that stand in for a cubic.
    const double limit = 0.96 * set.distance * set.distance;
    // Both walks go the same way along the outline: the segment that was near last time is
    // tried first.
    // Each segment of near once: start, direction and the inverse of its squared length (a
    // single point is a segment of none).
    std::vector<Segment>& segs = segments;
    if (near.size() <= 1) {
        segs.clear();
        if (!near.empty()) segs.push_back({near[0], {0, 0}, 0});
    } else {
        segs.resize(near.size() - 1);
        for (std::size_t s = 1; s < near.size(); ++s) {
            const V d = near[s] - near[s - 1];
            const double l2 = Dot(d, d);
            segs[s - 1] = {near[s - 1], d, l2 > 0 ? 1 / l2 : 0};
        }
    }
    auto close = [limit](const Segment& g, V q) {
        const V w = q - g.a;
        const double t = std::clamp(Dot(w, g.d) * g.inverse, 0.0, 1.0);
        const V r = w - t * g.d;
        return Dot(r, r) <= limit;
    };
    std::size_t hint = 0;
    auto nearEnough = [&](V q) {
        for (std::size_t s = hint; s < segs.size(); ++s)
            if (close(segs[s], q)) {
                hint = s;
                return true;
            }
        for (std::size_t s = 0; s < hint; ++s)
            if (close(segs[s], q)) {
                hint = s;
                return true;
            }
        return false;
    };
    // The outline's points, and the middles of its steps where the distance from near can
    // peak between them (not for one segment: the distance from it is convex along a step).
    const bool middles = near.size() > 2;
    const Span pt = Points(from - 1, to + 1);
    if (segs.size() == 1) {
        // One segment (a side of the polygon): every point against it alone.
        const Segment g = segs[0];
        for (long k = from; k <= to; ++k) {
            const IPoint p = pt[k];
            if (!close(g, {double(p.x), double(p.y)})) return false;
        }
    } else {
        for (long k = from; k <= to; ++k) {
            IPoint p = pt[k];
            V q{double(p.x), double(p.y)};
            if (!nearEnough(q)) return false;
            if (middles && k < to) {
                IPoint r = pt[k + 1];
                if (!nearEnough(Mid(q, {double(r.x), double(r.y)}))) return false;
            }
        }
    }
    // And back: every point of the polyline near the outline there (a point beyond either
    // end belongs to the neighbouring stretch).
    long at = from - 1;
    // The outline's points are a unit step apart: no division.
    auto segment = [&](long k, V q) {
        const IPoint a = pt[k], b = pt[k + 1];
        const V d{double(b.x - a.x), double(b.y - a.y)}, w{q.x - double(a.x), q.y - double(a.y)};
        const V r = w - std::clamp(Dot(w, d), 0.0, 1.0) * d;
        return Dot(r, r);
    };
    // Any step near enough will do, so each point first tries the step as far along the
    // outline as the point is along the polyline: the polyline's ends lie at the stretch's.
    const long steps = to - from + 2, last = long(line.size()) - 1;
    for (std::size_t p = 0; p < line.size(); ++p) {
        const V q = line[p];
        const long guess = from - 1 + (last > 0 ? (steps - 1) * long(p) / last : 0);
        bool found = segment(guess, q) <= limit;
        if (found) at = guess;
        for (long k = at; k <= to && !found; ++k)
            if (segment(k, q) <= limit) at = k, found = true;
        for (long k = from - 1; k < at && !found; ++k)
            if (segment(k, q) <= limit) at = k, found = true;
        if (!found) return false;
    }
    return true;
}

// Sides that leave the promised distance are split at their farthest outline point, or,
// between neighbouring points, pinned to them.
void PolygonFitter::KeepPolygonClose() {
    std::vector<V> line(2);
    // Until every side has passed since the last change.
    std::size_t k = 0, passed = 0;
    while (passed < index.size()) {
        k %= index.size();
        std::size_t next = (k + 1) % index.size();
        long i = index[k], j = next ? index[next] : index[0] + n;
        line[0] = vertex[k];
        line[1] = vertex[next];
        if (WithinDistance(i, j, line)) {
            ++passed;
            ++k;
            continue;
        }
        passed = 0;
        if (j - i >= 2) {
            long far = i + 1;
            double farthest = -1;
            for (long p = i + 1; p < j; ++p) {
                IPoint q = At(p);
                double d = SegmentDistance2({double(q.x), double(q.y)}, line[0], line[1]);
                if (d > farthest) farthest = d, far = p;
            }
            IPoint q = At(far);
            index.insert(index.begin() + long(k) + 1, far);
            vertex.insert(vertex.begin() + long(k) + 1, V{double(q.x), double(q.y)});
        } else {
            // Pinned to the outline: the side before changes too.
            IPoint a = At(i), b = At(j);
            vertex[k] = {double(a.x), double(a.y)};
            vertex[next] = {double(b.x), double(b.y)};
            k = k ? k - 1 : index.size() - 1;
        }
    }
}

// At each vertex a corner, or a cubic between the middles of its sides whose handles run a
// part of the way to the vertex: the further the vertex stands out beyond the pixel about
// it, the longer. A cubic that would leave the promised distance stays a corner.
void PolygonFitter::MakePieces() {
    const std::size_t m = vertex.size();
    base.assign(m, Piece{});
    baseFrom.assign(m, 0);
    baseTo.assign(m, 0);
    // An outline of square turns along the grid alone (a block, an L, a stem's end on its
    // own) keeps every corner, however small.
    bool rectilinear = true;
    for (std::size_t k = 0; k < m && rectilinear; ++k)
        rectilinear = RightAngle(vertex[(k + m - 1) % m], vertex[k], vertex[(k + 1) % m]);
    for (std::size_t k = 0; k < m; ++k) {
        V prev = vertex[(k + m - 1) % m], cur = vertex[k], next = vertex[(k + 1) % m];
        long before = k ? index[k - 1] : index[m - 1] - n;
        long after = k + 1 < m ? index[k + 1] : index[0] + n;
        Piece& p = base[k];
        p.start = Mid(prev, cur);
        p.end = Mid(cur, next);
        p.c1 = cur;
        p.c2 = cur;
        p.curve = false;
        baseFrom[k] = (before + index[k]) / 2;
        baseTo[k] = (index[k] + after + 1) / 2;
        if (!set.curves || m < 3) continue;
        V chord = next - prev;
        double spread = std::fabs(chord.x) + std::fabs(chord.y);
        double height = std::fabs(Cross(cur - prev, next - prev));
        if (spread <= 0) continue;
        double reachOut = height / spread;
        double alpha = reachOut > 1 ? (1 - 1 / reachOut) / 0.75 : 0;
        if (alpha >= CornerRatio || rectilinear) continue;
        alpha = std::max(alpha, LeastRatio);
        // Measured once it is known to stand alone (RefitSingles): a join is measured itself.
        p.c1 = p.start + alpha * (cur - p.start);
        p.c2 = p.end + alpha * (cur - p.end);
        p.curve = true;
    }
}

// Handles of the cubic from s to e, c1 = s + a1 (o1 - s) and c2 = e + a2 (o2 - e), sized
// so that the cubic passes least-squares nearest the middles of the outline's steps over
// [from, to): the places between a traced and an untraced pixel centre where the true edge
// crosses (the fit of a cubic to digitised points with fixed end tangents, as in Schneider's
// curve fitter). Parameters by chord length, refined by Newton steps; the ratios are held
// within [lo, hi]. Returns the largest distance of a middle from the cubic (fitting stops
// early once that is beyond giveUp), or a negative value (a1 and a2 kept) for no fit.
double PolygonFitter::FitHandles(long from, long to, V s, V o1, V e, V o2, double lo, double hi,
                                 double giveUp, double& a1, double& a2) {
    std::vector<V>& mids = fitPoints;
    std::vector<double>& ts = fitParams;
    mids.clear();
    ts.clear();
    const long count = to - from;
    if (count < 2) return -1;
    const long stride = (count + FitSamples - 1) / FitSamples;
    const Span pt = Points(from, to);
    for (long k = from; k < to; k += stride) {
        IPoint a = pt[k], b = pt[k + 1];
        mids.push_back({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
    }
    double total = 0;
    V last = s;
    for (const V& q : mids) {
        V d = q - last;
        total += std::sqrt(Dot(d, d));
        ts.push_back(total);
        last = q;
    }
    V d = e - last;
    total += std::sqrt(Dot(d, d));
    if (total <= 0) return -1;
    for (double& t : ts)
        t /= total;
    const V u1 = o1 - s, u2 = o2 - e;
    const double u11 = Dot(u1, u1), u12 = Dot(u1, u2), u22 = Dot(u2, u2);
    double f1 = -1, f2 = -1, worst = -1;
    for (int round = 0; round < FitRounds; ++round) {
        // The normal equations of the two handle ratios.
        double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
        for (std::size_t i = 0; i < mids.size(); ++i) {
            const double t = ts[i], r = 1 - t;
            const double b0 = r * r * r, b1 = 3 * r * r * t, b2 = 3 * r * t * t, b3 = t * t * t;
            const V rest = mids[i] - ((b0 + b1) * s + (b2 + b3) * e);
            c11 += b1 * b1;
            c12 += b1 * b2;
            c22 += b2 * b2;
            x1 += b1 * Dot(u1, rest);
            x2 += b2 * Dot(u2, rest);
        }
        c11 *= u11, c12 *= u12, c22 *= u22;
        const double det = c11 * c22 - c12 * c12;
        if (!(std::fabs(det) > 1e-12)) break;
        const double g1 = std::clamp((x1 * c22 - x2 * c12) / det, lo, hi);
        const double g2 = std::clamp((c11 * x2 - c12 * x1) / det, lo, hi);
        if (!(std::isfinite(g1) && std::isfinite(g2))) break;
        const bool last = round + 1 == FitRounds ||
                          (std::fabs(g1 - f1) < Settled && std::fabs(g2 - f2) < Settled);
        f1 = g1, f2 = g2;
        // A Newton step toward each point's nearest parameter on the new cubic; the distance
        // before it bounds the distance after it.
        const V c1 = s + f1 * u1, c2 = e + f2 * u2;
        // Power basis: B(t) = s + t (p1 + t (p2 + t p3)).
        const V p1 = 3.0 * (c1 - s), p2 = 3.0 * (c2 - 2.0 * c1 + s), p3 = e - s + 3.0 * (c1 - c2);
        worst = 0;
        for (std::size_t i = 0; i < mids.size(); ++i) {
            double t = ts[i];
            V w = s + t * (p1 + t * (p2 + t * p3)) - mids[i];
            const V d1 = p1 + t * (2.0 * p2 + 3 * t * p3);
            const V d2 = 2.0 * p2 + 6 * t * p3;
            const double den = Dot(d1, d1) + Dot(w, d2);
            if (den > 0) {
                t = std::clamp(t - Dot(w, d1) / den, 0.0, 1.0);
                ts[i] = t;
                if (last) w = s + t * (p1 + t * (p2 + t * p3)) - mids[i];
            }
            worst = std::max(worst, Dot(w, w));
        }
        if (last || (round >= 1 && worst > giveUp * giveUp)) break;
    }
    if (worst < 0) return -1;
    a1 = f1, a2 = f2;
    return std::sqrt(worst);
}

// Each lone cubic is measured here, with its fitted handles or else its first ones.
bool PolygonFitter::RefitSingles() {
    bool changed = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Piece& p = pieces[k];
        if (!p.curve || pieceCount[k] != 1) continue;
        const V cur = vertex[pieceFirst[k]];
        double a1 = LeastRatio, a2 = LeastRatio;
        if (FitHandles(pieceFrom[k], pieceTo[k], p.start, cur, p.end, cur, FittedLeast, FittedMost,
                       1e9, a1, a2) >= 0) {
            const V c1 = p.start + a1 * (cur - p.start), c2 = p.end + a2 * (cur - p.end);
            Flatten(p.start, c1, c2, p.end, PieceChords, scratch);
            if (WithinDistance(pieceFrom[k], pieceTo[k], scratch)) {
                p.c1 = c1;
                p.c2 = c2;
                continue;
            }
        }
        Flatten(p.start, p.c1, p.c2, p.end, PieceChords, scratch);
        if (WithinDistance(pieceFrom[k], pieceTo[k], scratch)) continue;
        // Neither leaves the outline within the promised distance: a corner.
        Piece& b = base[pieceFirst[k]];
        b.curve = false;
        b.c1 = b.c2 = cur;
        changed = true;
    }
    return changed;
}

// Runs of cubics turning one way become fewer cubics: the join keeps the first start
// tangent and the last end tangent, its handles fitted by least squares to the middles of
// the outline's steps; it is kept where it passes within JoinTolerance of every middle and
// within the promised distance of the outline.
void PolygonFitter::JoinCurves() {
    const std::size_t m = base.size();
    std::size_t first = 0;
    for (std::size_t k = 0; k < m; ++k)
        if (!base[k].curve) {
            first = (k + 1) % m;
            break;
        }
    std::vector<Piece>& out = joinedPieces;
    std::vector<long>&outFrom = joinedFrom, &outTo = joinedTo;
    std::vector<std::size_t>&outFirst = joinedFirst, &outCount = joinedCount;
    out.clear();
    outFrom.clear();
    outTo.clear();
    outFirst.clear();
    outCount.clear();
    std::vector<V>& joined = scratch;
    auto turn = [](const Piece& p) { return Cross(p.c1 - p.start, p.end - p.c2); };
    // 2: the run turns too far or both ways; 1: no join within the tolerances; 0: joined.
    // With shapeOnly, 0 once the turn allows a join.
    auto tryJoin = [&](std::size_t r, std::size_t count, Piece& result, bool shapeOnly) -> int {
        const Piece& a = base[r];
        const Piece& b = base[(r + count - 1) % m];
        V s = a.start, e = b.end;
        V u1 = a.c1 - a.start, u2 = b.end - b.c2;
        double sense = turn(a);
        for (std::size_t t = 0; t < count; ++t)
            if (turn(base[(r + t) % m]) * sense <= 0) return 2;
        double det = Cross(u1, u2);
        if (det * sense <= 0) return 2;
        V se = e - s;
        double t1 = Cross(se, u2) / det, t2 = Cross(u1, se) / det;
        if (t1 <= 0 || t2 <= 0) return 2;
        if (shapeOnly) return 0;
        V o = s + t1 * u1;
        long from = baseFrom[r], to = baseTo[(r + count - 1) % m];
        if ((r + count - 1) % m < r) to += n;
        double f1 = LeastRatio, f2 = LeastRatio;
        double off =
            FitHandles(from, to, s, o, e, o, JoinedLeast, JoinedMost, 2 * JoinTolerance, f1, f2);
        if (off < 0 || off > JoinTolerance) return 1;
        result = a;
        result.end = e;
        result.c1 = s + f1 * (o - s);
        result.c2 = e + f2 * (o - e);
        Flatten(result.start, result.c1, result.c2, result.end, JoinChords, joined);
        return WithinDistance(from, to, joined) ? 0 : 1;
    };
    for (std::size_t done = 0; done < m;) {
        std::size_t r = (first + done) % m;
        if (!base[r].curve) {
            out.push_back(base[r]);
            outFrom.push_back(baseFrom[r]);
            outTo.push_back(baseTo[r]);
            outFirst.push_back(r);
            outCount.push_back(1);
            ++done;
            continue;
        }
        // The fewest joins over the run of cubics from r: best[j] covers its first j.
        std::size_t length = 1;
        while (done + length < m && base[(r + length) % m].curve)
            ++length;
        std::vector<std::size_t>& best = runBest;
        std::vector<std::size_t>& from = runFrom;
        std::vector<Piece>& made = runMade;
        best.assign(length + 1, 0);
        from.assign(length + 1, 0);
        made.resize(length + 1);
        Piece trial;
        for (std::size_t j = 1; j <= length; ++j) {
            best[j] = best[j - 1] + 1;
            from[j] = j - 1;
            made[j] = base[(r + j - 1) % m];
            for (std::size_t i = j - 1; i-- > 0;) {
                // Only a join that saves a piece is worth its measuring.
                const bool saves = best[i] + 1 < best[j];
                int result = tryJoin((r + i) % m, j - i, trial, !saves);
                if (result == 2) break; // turning too far: starting earlier turns further
                if (result == 0 && saves) {
                    best[j] = best[i] + 1;
                    from[j] = i;
                    made[j] = trial;
                }
            }
        }
        std::vector<std::size_t>& ends = joinEnds;
        ends.clear();
        for (std::size_t j = length; j > 0; j = from[j])
            ends.push_back(j);
        for (std::size_t e = ends.size(); e-- > 0;) {
            std::size_t j = ends[e], i = from[j];
            std::size_t s0 = (r + i) % m, s1 = (r + j - 1) % m;
            out.push_back(made[j]);
            outFrom.push_back(baseFrom[s0]);
            long to = baseTo[s1];
            if (s1 < s0) to += n;
            outTo.push_back(to);
            outFirst.push_back(s0);
            outCount.push_back(j - i);
        }
        done += length;
    }
    pieces.swap(out);
    pieceFrom.swap(outFrom);
    pieceTo.swap(outTo);
    pieceFirst.swap(outFirst);
    pieceCount.swap(outCount);
}

// Each corner is measured beside its neighbours: an outline point near the end of one piece
// may lie closest to the next.
bool PolygonFitter::CornersWhereFar() {
    const std::size_t m = pieces.size(), mb = base.size();
    auto line = [&](std::size_t k, std::vector<V>& out) {
        const Piece& p = pieces[k];
        if (p.curve)
            Flatten(p.start, p.c1, p.c2, p.end, JoinChords, out);
        else
            out.assign({p.start, p.c1, p.end});
    };
    bool changed = false;
    std::vector<V>&near = cornerNear, &own = cornerOwn, &part = scratch;
    for (std::size_t k = 0; k < m; ++k) {
        // A cubic, alone or joined, was measured over its own stretch already.
        if (pieces[k].curve) continue;
        line((k + m - 1) % m, near);
        line(k, own);
        near.insert(near.end(), own.begin(), own.end());
        line((k + 1) % m, part);
        near.insert(near.end(), part.begin(), part.end());
        if (WithinDistance(pieceFrom[k], pieceTo[k], near, own)) continue;
        // A corner beside cubics: the cubics go.
        const std::size_t first = (pieceFirst[k] + mb - 1) % mb, count = 3;
        for (std::size_t t = 0; t < count; ++t) {
            Piece& b = base[(first + t) % mb];
            if (!b.curve) continue;
            b.curve = false;
            b.c1 = b.c2 = vertex[(first + t) % mb];
            changed = true;
        }
    }
    return changed;
}

// Corners become lines to and from their vertex; a line running from one corner to the next
// is one member.
void PolygonFitter::Emit(Path& path) {
    const std::size_t m = pieces.size();
    std::size_t first = 0;
    bool anyCorner = false;
    for (std::size_t k = 0; k < m; ++k)
        if (!pieces[k].curve) {
            first = k;
            anyCorner = true;
            break;
        }
    std::vector<bool> smooth; // per member: it starts at a smooth joint
    auto pt = [](double c) { return float(2 * c); };
    V at;
    auto lineTo = [&](V p, bool smoothJoint) {
        if (pt(p.x) == pt(at.x) && pt(p.y) == pt(at.y)) return;
        path.Append(pt(p.x), pt(p.y));
        smooth.push_back(smoothJoint);
        at = p;
    };
    const Piece& f = pieces[first];
    at = anyCorner ? f.c1 : f.start;
    path.Append(PC_MOVETO, pt(at.x), pt(at.y));
    // A corner's second half waits: to the next corner it is one line with the next side.
    bool pending = anyCorner;
    V pendingEnd = f.end;
    for (std::size_t t = anyCorner ? 1 : 0; t <= m; ++t) {
        const Piece& p = pieces[(first + t) % m];
        if (!p.curve) {
            lineTo(p.c1, !pending);
            pending = true;
            pendingEnd = p.end;
        } else if (t < m) {
            if (pending) lineTo(pendingEnd, false);
            pending = false;
            path.Append(pt(p.c1.x), pt(p.c1.y), pt(p.c2.x), pt(p.c2.y), pt(p.end.x), pt(p.end.y));
            smooth.push_back(true);
            at = p.end;
        }
    }
    path.ClosePath();
    if (!set.smoothFlags || !path.subPaths.Filled()) return;
    SubPath& sp = *path.subPaths.last();
    const unsigned filled = sp.members.Filled();
    for (unsigned i = 0; i < filled && i < smooth.size(); ++i)
        if (smooth[i]) sp.members[std::uint16_t(i)].flags |= PM_SMOOTH;
}
