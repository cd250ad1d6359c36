/*
 * Tests for NonLinearTrans, which maps every point of a contour or path through TransformPoint and
 * refits the mapped points into lines and curves, using the contour's own accuracy as the
 * tolerance. Each test subclass overrides one hook: Shift moves points and counts them, CutAway
 * sends some to NaN, Patch bends a box with a bicubic lattice, and Breaker overrides Break to
 * force nodes. After Transform, the refitted members are back in the caller's sub-path and the
 * transformer's output path is empty. The tests check closeness to the exact shape, the number of
 * points sampled, forced nodes, dropped NaN parts, turn direction after bending, and the accuracy
 * defaults.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ContourSampling.h"
#include "pathkit/NonLinearTrans.h"
#include "pathkit/Path.h"

namespace {

using contour::Pt;

constexpr double kPi = std::numbers::pi;
// CutAway uses this to mark points to leave out, and the last test passes it as an accuracy that
// is not a positive number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Moves every point by (dx, 0) and counts the points mapped.
class Shift : public NonLinearTrans {
public:
    // The last two base arguments become the fitter's search and tangent modes, as the accuracy
    // test shows; both are zero here.
    Shift(float accuracy, int stepFactor, float dx)
        : NonLinearTrans(accuracy, stepFactor, 0, 0), dx(dx) {}
    void TransformPoint(floatPoint& p) override {
        p.x += dx;
        // Counting each call lets the line test check exactly how many samples the transformer
        // maps.
        ++mapped;
    }
    float dx;
    int mapped = 0;
};

class Breaker : public NonLinearTrans {
public:
    Breaker(std::set<unsigned> at) : NonLinearTrans(0.01f, 10, 0, 0), at(std::move(at)) {}
    // Returning 1 at a listed member index forces a node at that member's start; every other index
    // returns 0 and leaves the refit free.
    int Break(SubPath&, unsigned i) override { return at.count(i) ? 1 : 0; }
    std::set<unsigned> at;
};

// Points right of x = limit become NaN.
class CutAway : public NonLinearTrans {
public:
    explicit CutAway(float limit) : NonLinearTrans(0.01f, 10, 0, 0), limit(limit) {}
    void TransformPoint(floatPoint& p) override {
        // Only x is set to NaN, and the test expects such points to be left out.
        if (p.x > limit) p.x = kNaN;
    }
    float limit;
};

void Circle(Path& path, float cx, float cy, float r) {
    // A full turn from angle 0, so the contour begins at (cx + r, cy), which is (30, 20) for the
    // first test's circle.
    Arc(path, cx, cy, r, 0, 2 * kPi, 1);
    path.ClosePath();
}

void Polyline(Path& path, std::initializer_list<floatPoint> points) {
    // The list must not be empty, because its first point is dereferenced. ClosePath follows the
    // last point.
    const floatPoint* p = points.begin();
    path.MoveTo(*p);
    for (++p; p != points.end(); ++p)
        path.LineTo(*p);
    path.ClosePath();
}

// Largest deviation of the contour from the circle, and of the circle from the contour.
void ExpectOnCircle(const SubPath& sp, double cx, double cy, double r, double tol) {
    ASSERT_GT(sp.members.Filled(), 0);
    EXPECT_TRUE(contour::AllFinite(sp));
    EXPECT_TRUE(sp.IsClosed());
    // The first loop measures only the radial error of the fitted samples; that alone would pass a
    // contour that stops short of a full turn.
    std::vector<Pt> fitted = contour::Sample(sp), exact;
    double worst = 0;
    for (Pt p : fitted)
        worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
    EXPECT_LE(worst, tol);
    // The 2000 exact points catch that case: MaxDistance from the exact circle to the samples
    // grows wherever the contour leaves a gap.
    for (int i = 0; i < 2000; ++i) {
        double a = 2 * kPi * i / 2000;
        exact.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    EXPECT_LE(contour::MaxDistance(exact, fitted), tol) << "the contour must go all the way round";
}

// A bicubic patch from the box onto the lattice g (rows bottom to top, columns left to right).
class Patch : public NonLinearTrans {
public:
    Patch(floatBBox box, const floatPoint (&lattice)[4][4])
        : NonLinearTrans(0.1f, 30, 0, 0), box(box) {
        std::copy(&lattice[0][0], &lattice[0][0] + 16, &g[0][0]);
    }
    void TransformPoint(floatPoint& p) override {
        double bu[4], bv[4];
        // Each coordinate is normalized to the box in double. For a box 0..40, x = 10 gives u =
        // 0.25.
        Bernstein((p.x - double(box.left)) / (double(box.right) - box.left), bu);
        Bernstein((p.y - double(box.bottom)) / (double(box.top) - box.bottom), bv);
        double x = 0, y = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Tensor-product sum: g[r][c] is weighted by bv[r]·bu[c]. At u = v = 0 only the
                // first weights are 1, so the box's bottom-left corner lands on g[0][0].
                x += bv[r] * bu[c] * g[r][c].x;
                y += bv[r] * bu[c] * g[r][c].y;
            }
        p = floatPoint(float(x), float(y));
    }
    static void Bernstein(double t, double w[4]) {
        const double s = 1 - t;
        // The weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375, 0.125.
        w[0] = s * s * s, w[1] = 3 * t * s * s, w[2] = 3 * t * t * s, w[3] = t * t * t;
    }
    floatBBox box;
    floatPoint g[4][4];
};

// The lattice that bends the box onto the circle through its corners: each side an arc.
void CircleLattice(const floatBBox& box, floatPoint (&g)[4][4]) {
    // The circle passes through all four corners. For a 40 × 10 box, cx = 20, cy = 5, r =
    // hypot(20, 5) ≈ 20.62 and a = atan2(5, 20) ≈ 0.245 rad.
    const double cx = (box.left + box.right) / 2.0, cy = (box.bottom + box.top) / 2.0;
    const double r = std::hypot(box.right - cx, box.top - cy), a = std::atan2(box.top - cy,
                                                                                 box.right - cx);
    auto arc = [&](double a0, double a1, floatPoint out[4]) {
        // Handle length for a cubic arc spanning a1 − a0. A quarter turn gives 4/3·tan(π/8) ≈
        // 0.552 r, and a negative span flips the handles.
        const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4) * r;
        out[0] = floatPoint(float(cx + r * std::cos(a0)), float(cy + r * std::sin(a0)));
        out[3] = floatPoint(float(cx + r * std::cos(a1)), float(cy + r * std::sin(a1)));
        // The handles lie along the tangent (−sin, cos), forward from the first end and backward
        // from the last.
        out[1] = floatPoint(float(out[0].x - k * std::sin(a0)), float(out[0].y + k * std::cos(a0)));
        out[2] = floatPoint(float(out[3].x + k * std::sin(a1)), float(out[3].y - k * std::cos(a1)));
    };
    floatPoint bottom[4], top[4], left[4], right[4];
    // Every side runs in lattice order: bottom and top from left to right, left and right from
    // bottom to top, so the arc ends meet at the shared corners.
    arc(kPi + a, 2 * kPi - a, bottom);
    arc(kPi - a, a, top);
    arc(-a, a, right);
    arc(kPi + a, kPi - a, left);
    for (int c = 0; c < 4; ++c)
        g[0][c] = bottom[c], g[3][c] = top[c];
    // The corners are already set by the bottom and top rows, so the side columns take only the
    // inner two handles.
    g[1][0] = left[1], g[2][0] = left[2], g[1][3] = right[1], g[2][3] = right[2];
    auto inner = [](floatPoint a, floatPoint b, floatPoint c) {
        return floatPoint(a.x + b.x - c.x, a.y + b.y - c.y);
    };
    // Each inner point completes the parallelogram at its nearest corner, e.g. g[1][1] = g[0][1] +
    // g[1][0] − g[0][0].
    g[1][1] = inner(g[0][1], g[1][0], g[0][0]);
    g[1][2] = inner(g[1][3], g[0][2], g[0][3]);
    g[2][1] = inner(g[3][1], g[2][0], g[3][0]);
    g[2][2] = inner(g[2][3], g[3][2], g[3][3]);
}

// Twice the signed area of the contour's control polygon: its sign is the turn for these
// convex, gently curved contours.
double SignedArea2(const SubPath& sp) {
    double a = 0;
    for (const PathMember& m : sp.members) {
        // A line uses its start and end twice, so the extra terms add zero and only the chord
        // counts.
        const floatPoint q[4] = {m.start, m.IsCurve() ? m.ctrl1 : m.start,
                                 m.IsCurve() ? m.ctrl2 : m.end, m.end};
        for (int i = 0; i < 3; ++i)
            a += double(q[i].x) * q[i + 1].y - double(q[i + 1].x) * q[i].y;
    }
    return a;
}

bool HasNode(const SubPath& sp, const floatPoint& p) {
    // Points are compared exactly and only as member ends, so a node counts only as the end of the
    // member before it.
    for (const PathMember& m : sp.members)
        if (m.end == p) return true;
    return false;
}

TEST(NonLinearTrans, IdentityRefitsACircleWithinTwiceTheAccuracy) {
    Path path(0.01f);
    Circle(path, 20, 20, 10);
    // Without an override the points are not moved, so only sampling and refitting change the
    // circle. The 0.02 bound is the fitter tolerance, twice the accuracy, plus a sampling margin.
    NonLinearTrans identity(0.01f, 10, 0, 0);
    identity.Transform(path.subPaths[0]);

    const SubPath& sp = path.subPaths[0];
    ExpectOnCircle(sp, 20, 20, 10, 0.02 + 1e-4);
    EXPECT_EQ(sp.members[0].start, floatPoint(30, 20));
    EXPECT_LE(sp.members.Filled(), 12);
    EXPECT_TRUE(sp.members[0].IsCurve());
    EXPECT_FLOAT_EQ(sp.accuracy, 0.01f);
    // The result was handed over: nothing is left in the transformer's path.
    EXPECT_EQ(identity.output.subPaths.Filled(), 0);
    EXPECT_EQ(identity.output.building.members.Filled(), 0);
}

TEST(NonLinearTrans, ShiftMovesEveryContourOfAPath) {
    Path path(0.01f);
    Circle(path, 20, 20, 10);
    Circle(path, 60, 20, 5);
    Shift shift(0.01f, 10, 5);
    shift.Transform(path);
    ASSERT_EQ(path.subPaths.Filled(), 2);
    ExpectOnCircle(path.subPaths[0], 25, 20, 10, 0.02 + 1e-4);
    ExpectOnCircle(path.subPaths[1], 65, 20, 5, 0.02 + 1e-4);
}

TEST(NonLinearTrans, LinesAreSlicedMappedOnceAndKeepTheirCorner) {
    Path path(0.01f);
    Polyline(path, {{0, 0}, {10, 0}, {10, 10}});
    // Steps of 100 accuracies = 1 mm: ten per line. The start, ten steps, the end reported
    // again and the next start are one point each: 11 + 10 points mapped.
    Shift shift(0.01f, 100, 1);
    shift.Transform(path.subPaths[0]);
    EXPECT_EQ(shift.mapped, 21);
    const SubPath& sp = path.subPaths[0];
    ASSERT_GT(sp.members.Filled(), 0);
    EXPECT_EQ(sp.members[0].start, floatPoint(1, 0));
    EXPECT_TRUE(HasNode(sp, floatPoint(11, 0)));
    EXPECT_EQ(sp.members.last()->end, floatPoint(11, 10));
    for (const PathMember& m : sp.members) {
        EXPECT_FALSE(m.IsCurve());
        // Every node lies on a shifted side (y = 0 or x = 11), so no refit cuts the corner.
        EXPECT_TRUE(m.end.y == 0 || m.end.x == 11);
    }
}

TEST(NonLinearTrans, BreakForcesANode) {
    {
        Path path(0.01f);
        Polyline(path, {{0, 0}, {10, 0}, {20, 0}});
        // With no break, the two collinear lines are refitted as a single member.
        NonLinearTrans plain(0.01f, 10, 0, 0);
        plain.Transform(path.subPaths[0]);
        const SubPath& sp = path.subPaths[0];
        ASSERT_EQ(sp.members.Filled(), 1);
        EXPECT_EQ(sp.members[0].end, floatPoint(20, 0));
    }
    {
        Path path(0.01f);
        Polyline(path, {{0, 0}, {10, 0}, {20, 0}});
        // Index 1 is the start of the second line, (10, 0), so a node is kept there.
        Breaker breaker({1});
        breaker.Transform(path.subPaths[0]);
        const SubPath& sp = path.subPaths[0];
        EXPECT_TRUE(HasNode(sp, floatPoint(10, 0)));
        EXPECT_EQ(sp.members.last()->end, floatPoint(20, 0));
        for (const PathMember& m : sp.members) {
            EXPECT_FALSE(m.IsCurve());
            EXPECT_EQ(m.end.y, 0);
        }
    }
    {
        // The circle's eight arcs; member 4 starts on the far left.
        Path path(0.01f);
        Circle(path, 20, 20, 10);
        floatPoint left = path.subPaths[0].members[4].start;
        Breaker breaker({4});
        breaker.Transform(path.subPaths[0]);
        EXPECT_TRUE(HasNode(path.subPaths[0], left));
        ExpectOnCircle(path.subPaths[0], 20, 20, 10, 0.02 + 1e-4);
    }
}

TEST(NonLinearTrans, PointsMappedToNaNAreLeftOut) {
    Path path(0.01f);
    Circle(path, 20, 20, 10);
    Circle(path, 60, 20, 5);
    // The first circle spans x 10..30 and is cut at 25. The second spans 55..65, so every one of
    // its points becomes NaN.
    CutAway cut(25);
    cut.Transform(path);
    ASSERT_EQ(path.subPaths.Filled(), 2);
    // The first circle keeps its left part, the second loses everything.
    const SubPath& kept = path.subPaths[0];
    ASSERT_GT(kept.members.Filled(), 0);
    EXPECT_TRUE(contour::AllFinite(kept));
    for (Pt p : contour::Sample(kept))
        EXPECT_LE(p.x, 25 + 0.02);
    EXPECT_EQ(path.subPaths[1].members.Filled(), 0);

    // An empty contour stays as it is.
    SubPath empty;
    cut.Transform(empty);
    EXPECT_EQ(empty.members.Filled(), 0);
}

TEST(NonLinearTrans, ARectangleWithAHoleBentOntoACircleKeepsItsTurnsAfterPrepare) {
    // Bent onto the circle through its corners (the box as the source) or through the corners
    // of the square around that circle: the refitted corners may overshoot by a few 1e-6.
    const struct {
        float w, h;
        bool fitToBox;
    } cases[] = {{40, 10, true}, {40, 25, false}, {40, 3, true}, {100, 60, false},
                 {60, 60, true}, {37.3f, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.fitToBox ? " box" : ""));
        Path path(0.1f);
        Polyline(path, {{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}, {0, 0}});
        const float x0 = c.w * 0.3f, x1 = c.w * 0.7f, y0 = c.h * 0.3f, y1 = c.h * 0.7f;
        // The hole is traced with the opposite turn to the outline, and Prepare is run before
        // bending.
        Polyline(path, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
        path.Prepare();
        const floatBBox box(0, 0, c.w, c.h);
        floatPoint g[4][4];
        CircleLattice(box, g);
        const float r = std::hypot(c.w, c.h) / 2;
        const floatBBox square(c.w / 2 - r, c.h / 2 - r, c.w / 2 + r, c.h / 2 + r);
        Patch patch(c.fitToBox ? box : square, g);
        patch.Transform(path);
        // Prepare after the transform sets depth and rotation again; the test expects the hole
        // first with depth 1.
        path.Prepare();
        ASSERT_EQ(path.subPaths.Filled(), 2);
        EXPECT_EQ(1, path.subPaths[0].depth);
        EXPECT_EQ(0, path.subPaths[1].depth);
        for (const SubPath& sp : path.subPaths) {
            if (sp.depth == 1) {
                EXPECT_LT(SignedArea2(sp), 0) << "the hole runs clockwise";
                // Rotation 1 goes with a negative area (clockwise) and −1 with a positive one.
                EXPECT_EQ(1, sp.rotation);
            } else {
                EXPECT_GT(SignedArea2(sp), 0) << "the outer contour runs counter-clockwise";
                EXPECT_EQ(-1, sp.rotation);
            }
        }
    }
}

TEST(NonLinearTrans, AccuracyThatIsNoPositiveNumberTakesTheDefault) {
    // Zero, a negative value and NaN all fall back to Path::ValidAccuracy(0).
    for (float a : {0.0f, -1.0f, kNaN}) {
        SCOPED_TRACE(a);
        NonLinearTrans t(a, 10, 0, 0);
        float def = Path::ValidAccuracy(0);
        EXPECT_FLOAT_EQ(t.output.accuracy, def);
        EXPECT_FLOAT_EQ(t.tolerance, def);
        // The step is step factor × accuracy and the fitter tolerance is twice the accuracy: 4 ×
        // 0.05 = 0.2 and 2 × 0.05 = 0.1 below.
        EXPECT_FLOAT_EQ(t.maxStep, 10 * def);
        EXPECT_FLOAT_EQ(t.fitter.tolerance, 2 * def);
    }
    NonLinearTrans t(0.05f, 4, 1, 1);
    EXPECT_FLOAT_EQ(t.output.accuracy, 0.05f);
    EXPECT_FLOAT_EQ(t.maxStep, 0.2f);
    EXPECT_FLOAT_EQ(t.fitter.tolerance, 0.1f);
    EXPECT_EQ(t.fitter.searchMode, 1);
    EXPECT_EQ(t.fitter.tangentMode, 1);
}

} // namespace
