// Copies of a contour count once, whichever way round and from whichever start they run; other
// contours, however near, stay.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "DuplicateContours.h"
#include "OutlineTestUtil.h"

using namespace outlinetest;

namespace {

// Accuracy each test Path is built with.
constexpr float CopiesAccuracy = 0.01f;
// Tolerance passed to Remove: in "0.01 off" every corner moves by about 0.0141 (0.01 in x and in
// y), within 0.02, so it is a copy; in "0.05 off" the corners move by 0.05, so it stays.
constexpr double CopiesTol = 0.02;

// The square (x, y) to (x + 10, y + 10) from its corner `from` (0 to 3), counter-clockwise or
// clockwise.
void SquareFrom(Path& p, float x, float y, int from = 0, bool clockwise = false) {
    floatPoint c[4] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
    floatPoint q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = c[(from + (clockwise ? 4 - i : i)) % 4];
    Polygon(p, {q[0], q[1], q[2], q[3]});
}

} // namespace

TEST(DuplicateContours, CopiesGoAndOtherContoursStay) {
    struct Case {
        std::string what;
        // Only captureless lambdas convert to this plain function pointer.
        void (*make)(Path&);
        // Expected return of Remove, and how many fewer contours Filled() must then count.
        int removed;
    };
    const Case cases[] = {
        {"a copy",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0, 0);
         },
         1},
        {"reversed",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0, 0, 0, true);
         },
         1},
        {"from another corner",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0, 0, 2);
         },
         1},
        {"reversed, another corner",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0, 0, 3, true);
         },
         1},
        {"four copies",
         [](Path& p) {
             // Starts at corners 0 to 3 and alternates direction by i's low bit, so one of the
             // four copies is left.
             for (int i = 0; i < 4; ++i)
                 SquareFrom(p, 0, 0, i, i & 1);
         },
         3},
        {"0.01 off",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0.01f, 0.01f);
         },
         1},
        {"a corner 0.01 off",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             // Only one corner is off, by about 0.014 diagonally, which is within the tolerance.
             Polygon(p, {{0, 0}, {10, 0}, {10.01f, 10.01f}, {0, 10}});
         },
         1},
        {"0.05 off",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0.05f, 0);
         },
         0},
        {"side by side",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 10, 0);
         },
         0},
        {"an edge split in two",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             // The same outline drawn with five members instead of four is expected to stay.
             Polygon(p, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
         },
         0},
        {"a circle and a copy",
         [](Path& p) {
             Circle(p, 0, 0, 5);
             Circle(p, 0, 0, 5, true);
         },
         1},
        {"circles 0.1 apart",
         [](Path& p) {
             Circle(p, 0, 0, 5);
             Circle(p, 0, 0, 5.1);
         },
         0},
        {"two pairs",
         [](Path& p) {
             SquareFrom(p, 0, 0);
             SquareFrom(p, 0.1f, 0);
             SquareFrom(p, 0, 0, 1);
             // Copies of the second square; the first and third squares form the other pair, so
             // two are removed.
             SquareFrom(p, 0.1f, 0, 2, true);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path p(CopiesAccuracy);
        c.make(p);
        const int before = p.subPaths.Filled();
        EXPECT_EQ(DuplicateContours::Remove(p, CopiesTol), c.removed);
        // The count that Remove returns must match the contours actually dropped.
        EXPECT_EQ(p.subPaths.Filled(), before - c.removed);
    }
}

// The first of the copies stays where it was among the other contours; open ones are lines,
// not areas, and are left.
TEST(DuplicateContours, TheFirstCopyStaysAndOpenContoursAreLeft) {
    Path p(CopiesAccuracy);
    SquareFrom(p, 20, 0);
    // The first member of this square starts at corner 1, (10, 0); its reversed copy follows and
    // is the one removed.
    SquareFrom(p, 0, 0, 1);
    SquareFrom(p, 0, 0, 2, true);
    // Two identical open two-point contours; although they repeat each other, the expected count
    // of 1 leaves both.
    p.MoveTo({0, 0});
    p.LineTo({10, 0});
    p.ClosePath();
    p.MoveTo({0, 0});
    p.LineTo({10, 0});
    p.ClosePath();
    ASSERT_EQ(p.subPaths.Filled(), 5);
    EXPECT_EQ(DuplicateContours::Remove(p, CopiesTol), 1);
    ASSERT_EQ(p.subPaths.Filled(), 4);
    EXPECT_EQ(p.subPaths[0].members[0].start, floatPoint(20, 0));
    EXPECT_EQ(p.subPaths[1].members[0].start, floatPoint(10, 0));
    EXPECT_FALSE(p.subPaths[2].IsClosed());
    EXPECT_FALSE(p.subPaths[3].IsClosed());
}
