/*
 * Checks that SubPath::CalcRotation sets rotation to the sign of the turn at a contour's
 * right-most point: 1 for clockwise and -1 for counter-clockwise as drawn with y up. Each case
 * builds exactly one closed subpath. The parameterized test checks that sign, then reverses the
 * subpath, clears rotation and expects the opposite sign. The edge tests check that a flat or
 * empty contour leaves a preset rotation as it was, and that the call clears the subpath's
 * invalid-cache flags.
 */
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "PathTestUtil.h"
#include "pathkit/Path.h"

namespace {

// One full turn, so an arc swept from a to a + kTwoPi closes on itself.
constexpr double kTwoPi = 2 * std::numbers::pi;

// One named contour and the rotation expected for it.
struct RotationCase {
    const char* name;
    // Must append exactly one subpath to the path; the test asserts this before it reads
    // subPaths[0].
    void (*build)(Path&);
    int rotation; // as drawn: 1 clockwise, -1 counter-clockwise (y up)
};

const RotationCase kCases[] = {
    {"SquareClockwise", [](Path& p) { pathtest::Square(p, 0, 0, 10, true); }, 1},
    {"SquareCounterClockwise", [](Path& p) { pathtest::Square(p, 0, 0, 10, false); }, -1},
    {"CircleCounterClockwise",
     [](Path& p) {
         Arc(p, 0, 0, 10, 0, kTwoPi, 1);
         p.ClosePath();
     },
     -1},
    {"CircleClockwise",
     [](Path& p) {
         // Centre (5, 5) and radius 10 put the right-most x at 15; the sweep starts at angle 1
         // rather than 0 and runs one full turn.
         Arc(p, 5, 5, 10, 1, 1 + kTwoPi, -1);
         p.ClosePath();
     },
     1},
    {"CircleBelowTheCoarseStep", // radius 0.05 against a first step of 0.32
     [](Path& p) {
         // The whole circle lies within x from -0.05 to 0.05, well inside that first step.
         Arc(p, 0, 0, 0.05f, 0, kTwoPi, 1);
         p.ClosePath();
     },
     -1},
    {"TriangleWithRightMostVertex",
     [](Path& p) {
         // The turn at (10, 5) goes from direction (10, 5) to (-10, 5); their cross product is
         // 10·5 − 5·(−10) = 100 > 0, which is counter-clockwise with y up, hence -1.
         pathtest::Polygon(p, {{0, 0}, {10, 5}, {0, 10}});
     },
     -1},
    {"RightEdgeWithCollinearVertex",
     [](Path& p) {
         // Three vertices share x = 10, so the right-most point is not unique, and (10, 5) lies on
         // a straight edge where the turn is zero.
         pathtest::Polygon(p, {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}});
     },
     -1},
    {"ConcaveChevron",
     [](Path& p) {
         // The reflex vertex (5, 5) turns the other way; the turn at the right-most vertex (10, 5)
         // still gives the contour's sign (shoelace area +50, counter-clockwise).
         pathtest::Polygon(p, {{0, 0}, {10, 5}, {0, 10}, {5, 5}});
     },
     -1},
    {"RepeatedPointAtTheRightMostVertex",
     [](Path& p) {
         // The right-most point is the start, then repeated at once by a zero-length line, and
         // reached again by the last line.
         p.MoveTo(floatPoint(10, 5));
         p.LineTo(floatPoint(10, 5)); // kept: first member
         p.LineTo(floatPoint(0, 10));
         p.LineTo(floatPoint(0, 0));
         p.LineTo(floatPoint(10, 5));
         p.ClosePath();
     },
     -1},
    {"RightMostPointMidCurve", // D shape: the bulge peaks at x = 10 at t = 0.5
     [](Path& p) {
         p.MoveTo(floatPoint(0, 0));
         // x(0.5) = (0 + 3·40/3 + 3·40/3 + 0) / 8 = 10, while every anchor lies at x = 0, so the
         // maximum is found only inside the curve.
         p.CurveTo(floatPoint(40 / 3.0f, 0), floatPoint(40 / 3.0f, 10), floatPoint(0, 10));
         p.LineTo(floatPoint(0, 0));
         p.ClosePath();
     },
     -1},
    {"LensOfTwoCurves",
     [](Path& p) {
         p.MoveTo(floatPoint(0, 0));
         // The two curves meet at (12, 0), the right-most point, where the lower curve runs right
         // and the upper one comes back.
         p.CurveTo(floatPoint(4, -4), floatPoint(8, -4), floatPoint(12, 0));
         p.CurveTo(floatPoint(8, 4), floatPoint(4, 4), floatPoint(0, 0));
         p.ClosePath();
     },
     -1},
    {"SingleCurveLoop",
     [](Path& p) {
         p.MoveTo(floatPoint(0, 0));
         // The curve starts and ends at (0, 0); x(t) = 30t(1−t)(1−2t) peaks at about 2.89 near t =
         // 0.21, inside the only member.
         p.CurveTo(floatPoint(10, 10), floatPoint(-10, 10), floatPoint(0, 0));
         p.ClosePath();
     },
     -1},
    {"ManyMembersCurvedRightSide", // the right-most point lies inside the third of five curves
     [](Path& p) {
         p.MoveTo(floatPoint(0, 0));
         p.LineTo(floatPoint(5, 0));
         p.CurveTo(floatPoint(7, 0), floatPoint(8, 1), floatPoint(9, 2));
         // This curve's x at t = 0.5 is (9 + 33 + 33 + 9) / 8 = 10.5, beyond every anchor of the
         // contour.
         p.CurveTo(floatPoint(11, 4), floatPoint(11, 6), floatPoint(9, 8));
         p.CurveTo(floatPoint(8, 9), floatPoint(7, 10), floatPoint(5, 10));
         p.LineTo(floatPoint(0, 10));
         p.LineTo(floatPoint(0, 0));
         p.ClosePath();
     },
     -1},
    {"MicroStepPastTheRightMostCorner",
     // A hole refitted through a curved patch: at its upper right corner the fitter left a
     // step of 2e-6 to the right and down, so the right-most point turns back on itself.
     [](Path& p) {
         p.MoveTo(floatPoint(9.65802383f, -4.46321106f));
         p.CurveTo(floatPoint(16.3712826f, -6.36584187f), floatPoint(23.6287079f, -6.3658452f),
                   floatPoint(30.3419762f, -4.46321106f));
         p.LineTo(floatPoint(30.3419762f, 14.4632111f));
         p.LineTo(floatPoint(30.3419781f, 14.4632101f));
         p.LineTo(floatPoint(26.3613586f, 15.37146f));
         p.CurveTo(floatPoint(20.8094063f, 16.2072277f), floatPoint(15.0751085f, 15.9903622f),
                   floatPoint(9.65802383f, 14.4632111f));
         p.LineTo(floatPoint(9.65802383f, -4.46321106f));
         p.ClosePath();
     },
     -1},
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class Rotation : public testing::TestWithParam<RotationCase> {};

} // namespace

TEST_P(Rotation, SignOfTheTurnAtTheRightMostPoint) {
    Path path(0.01f);
    GetParam().build(path);
    // A second subpath would make subPaths[0] possibly the wrong contour.
    ASSERT_EQ(path.subPaths.Filled(), 1);
    SubPath& sp = path.subPaths[0];
    // The result is read from the rotation field; the return value is 0 for every closed case
    // here.
    EXPECT_EQ(sp.CalcRotation(), 0);
    EXPECT_EQ(sp.rotation, GetParam().rotation) << pathtest::Describe(sp);

    // The field is cleared after Reverse because a contour whose turn is not found keeps its old
    // value (see the edge test), which would otherwise hide a failure.
    sp.Reverse();
    sp.rotation = 0;
    sp.CalcRotation();
    EXPECT_EQ(sp.rotation, -GetParam().rotation) << "reversed";
}

// Test names come from the case names, so these must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Contours, Rotation, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RotationEdge, FlatOrEmptyContourLeavesTheRotation) {
    Path path(0.01f);
    // Every point lies at x = 0, so the contour has no width and no turn at its right-most point.
    pathtest::Polygon(path, {{0, 0}, {0, 10}}); // up and back down: no width
    SubPath& sp = path.subPaths[0];
    sp.rotation = 1;
    EXPECT_EQ(sp.CalcRotation(), 0);
    EXPECT_EQ(sp.rotation, 1);
    // The accumulated box is still made valid, even though no rotation is found.
    EXPECT_EQ(sp.state & SP_ACCBOX_INVALID, 0);

    // A default SubPath with no points at all.
    SubPath empty;
    empty.rotation = -1;
    empty.CalcRotation();
    EXPECT_EQ(empty.rotation, -1);
}

TEST(RotationEdge, ValidatesTheCaches) {
    Path path(0.01f);
    pathtest::Square(path, 0, 0, 1, true);
    SubPath& sp = path.subPaths[0];
    // A newly built subpath starts with all cache flags set.
    ASSERT_EQ(sp.state & SP_ALL_INVALID, SP_ALL_INVALID);
    sp.CalcRotation();
    EXPECT_EQ(sp.state & SP_ALL_INVALID, 0);
    // One cluster for each of the square's four corners.
    EXPECT_EQ(sp.clusters.Filled(), 4);
}
