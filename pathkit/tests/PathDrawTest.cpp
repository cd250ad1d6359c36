// Drawing paths on device contexts: fills in bands, strokes, the node display, clip regions
// and GDI paths, checked on 24-bit DIB sections and on the recording context.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PathTestUtil.h"
#include "mfc/CDC.h"
#include "mfc/CPreviewDC.h"
#include "pathkit/DevicePointScope.h"
#include "pathkit/NodeEdit.h"
#include "pathkit/PathDraw.h"
#include "testing/DibCanvas.h"
#include "win32/GdiTesting.h"

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

// A CDC over a white 24-bit top-down DIB section with a black brush.
struct Canvas : DibCanvas {
    Canvas(int w, int h) : DibCanvas(w, h) {
        Clear();
        dc.SelectStockObject(BLACK_BRUSH);
    }
};

int Count(const SdGdiImage& img, COLORREF c) {
    int n = 0;
    for (COLORREF p : img.pixels) n += p == c;
    return n;
}

int Differing(const SdGdiImage& a, const SdGdiImage& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// A circle of four Bezier quarters; counter-clockwise unless reversed.
void Circle(Path& path, float cx, float cy, float r, bool reversed = false) {
    const float k = 0.5522847f * r;
    float s = reversed ? -1.0f : 1.0f;
    path.MoveTo(floatPoint(cx + r, cy));
    path.CurveTo(floatPoint(cx + r, cy + s * k), floatPoint(cx + k, cy + s * r), floatPoint(cx, cy + s * r));
    path.CurveTo(floatPoint(cx - k, cy + s * r), floatPoint(cx - r, cy + s * k), floatPoint(cx - r, cy));
    path.CurveTo(floatPoint(cx - r, cy - s * k), floatPoint(cx - k, cy - s * r), floatPoint(cx, cy - s * r));
    path.CurveTo(floatPoint(cx + k, cy - s * r), floatPoint(cx + r, cy - s * k), floatPoint(cx + r, cy));
    path.ClosePath();
}

class PathDrawTest : public ::testing::Test {
protected:
    void TearDown() override { SdGdiResetTesting(); }
    floatTMatrix identity;
};

TEST_F(PathDrawTest, RingFillLeavesTheHoleAndCoversTheArea) {
    Canvas c(100, 100);
    Path ring;
    Circle(ring, 50, 50, 40);
    Circle(ring, 50, 50, 20, true);
    ASSERT_EQ(Paint(&c.dc, identity, ring, PP_FILL), 1);
    SdGdiImage img = c.Read();
    EXPECT_EQ(img.at(50, 50), White);
    EXPECT_EQ(img.at(50, 40), White);
    EXPECT_EQ(img.at(50, 20), Black);
    // Within a pixel on each edge row: 2 × 80 rows outside, 2 × 40 rows inside.
    double area = M_PI * (40.0 * 40 - 20.0 * 20);
    EXPECT_NEAR(Count(img, Black), area, 240);
    // The pen was restored after the fill.
    EXPECT_EQ(GetCurrentObject(c.dc.m_hDC, OBJ_PEN), GetStockObject(BLACK_PEN));
}

TEST_F(PathDrawTest, BandsGiveIdenticalPixelsAndGivingUpIsReported) {
    // Diamond ring: 45-degree edges cross every row at whole pixels, so band clipping is exact.
    Path ring;
    pathtest::Polygon(ring, {{50, 10}, {90, 50}, {50, 90}, {10, 50}});
    pathtest::Polygon(ring, {{50, 30}, {30, 50}, {50, 70}, {70, 50}});
    Canvas whole(100, 100), banded(100, 100);
    ASSERT_EQ(Paint(&whole.dc, identity, ring, PP_FILL), 1);
    SdGdiFailCall("PolyPolygon", 3); // the whole, then both halves, split again
    SdGdiSetLogging(banded.dc.m_hDC, true);
    ASSERT_EQ(Paint(&banded.dc, identity, ring, PP_FILL), 1);
    int calls = 0;
    for (const std::string& line : SdGdiCallLog(banded.dc.m_hDC)) calls += line.rfind("Poly", 0) == 0;
    EXPECT_GE(calls, 7); // 3 failed, 4 quarter bands
    EXPECT_EQ(Differing(whole.Read(), banded.Read()), 0);
    EXPECT_GT(Count(whole.Read(), Black), 0);

    // GDI failing for good: bands shrink to single rows, are given up, and Paint says so.
    Canvas failing(100, 100);
    SdGdiFailCall("PolyPolygon", -1);
    SdGdiFailCall("Polygon", -1);
    EXPECT_EQ(Paint(&failing.dc, identity, ring, PP_FILL), 0);
    EXPECT_EQ(Count(failing.Read(), Black), 0);
    SdGdiClearFailures();
}

using Polygons = std::vector<std::vector<POINT>>;

// A path of closed polygons of device points.
Path PathOf(const Polygons& polygons) {
    Path path;
    for (const auto& poly : polygons) {
        path.MoveTo(floatPoint(float(poly[0].x), float(poly[0].y)));
        for (std::size_t i = 1; i < poly.size(); ++i)
            path.LineTo(floatPoint(float(poly[i].x), float(poly[i].y)));
        path.LineTo(floatPoint(float(poly[0].x), float(poly[0].y)));
        path.ClosePath();
    }
    return path;
}

// The platform's own fill of all the polygons in one call: no point limit there.
SdGdiImage OneCallFill(int w, int h, const Polygons& polygons) {
    Canvas c(w, h);
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const auto& poly : polygons) {
        points.insert(points.end(), poly.begin(), poly.end());
        counts.push_back(INT(poly.size()));
    }
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SetPolyFillMode(ALTERNATE);
    EXPECT_TRUE(c.dc.PolyPolygon(points.data(), counts.data(), int(counts.size())));
    return c.Read();
}

// A panel crossed by more thin contours than one GDI call takes in a single row: vertical
// teeth on the middle rows and 45-degree bars that cross each other (every edge crosses each
// row at a whole pixel, so cutting into bands is exact). Holes where teeth lie inside the
// panel, and where two bars overlap, show that the alternate rule holds across the pieces.
struct Comb {
    static constexpr int kWidth = 4500, kHeight = 16;
    std::vector<std::vector<POINT>> polygons;
    Path path;
    Comb() {
        polygons.push_back({{0, 2}, {kWidth, 2}, {kWidth, 14}, {0, 14}});
        for (int x = 1; x + 1 < 4220; x += 2) // 2,110 teeth: 8,440 points on rows 5 to 10
            polygons.push_back({{x, 5}, {x + 1, 5}, {x + 1, 11}, {x, 11}});
        for (int x = 4230; x + 16 < kWidth; x += 9) { // crossing pairs of bars over every row
            polygons.push_back(
                {{x, 0}, {x + 3, 0}, {x + 3 + kHeight, kHeight}, {x + kHeight, kHeight}});
            polygons.push_back(
                {{x + kHeight, 0}, {x + 3 + kHeight, 0}, {x + 3, kHeight}, {x, kHeight}});
        }
        path = PathOf(polygons);
    }
    SdGdiImage Reference() const { return OneCallFill(kWidth, kHeight, polygons); }
};

TEST_F(PathDrawTest, RowsOfMoreThanOneCallTakesAreFilledWhole) {
    Comb comb;
    Path& path = comb.path;
    const SdGdiImage expected = comb.Reference();
    ASSERT_EQ(expected.at(1, 3), Black);
    ASSERT_EQ(expected.at(1, 7), White); // a tooth inside the panel
    ASSERT_EQ(expected.at(2, 7), Black);

    Canvas filled(Comb::kWidth, Comb::kHeight);
    EXPECT_EQ(Paint(&filled.dc, identity, path, PP_FILL), 1);
    EXPECT_EQ(Differing(filled.Read(), expected), 0);

    // Regions, whole and made for what can be seen (exact there), and a clip through them.
    const RECT visible{100, 0, 4400, Comb::kHeight};
    for (const RECT* seen : {static_cast<const RECT*>(nullptr), &visible}) {
        SCOPED_TRACE(seen ? "visible part" : "whole");
        Canvas c(Comb::kWidth, Comb::kHeight);
        CRgn rgn;
        ASSERT_EQ(PathRegion(&rgn, identity, path, seen), 1);
        FillRgn(c.dc.m_hDC, static_cast<HRGN>(rgn.m_hObject),
                static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        const SdGdiImage got = c.Read();
        const RECT part = seen ? *seen : RECT{0, 0, Comb::kWidth, Comb::kHeight};
        int differing = 0;
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x)
                differing += got.at(x, y) != expected.at(x, y);
        EXPECT_EQ(differing, 0);
    }
    Canvas clipped(Comb::kWidth, Comb::kHeight);
    ASSERT_EQ(Clip(&clipped.dc, identity, path), 1);
    RECT all{0, 0, Comb::kWidth, Comb::kHeight};
    FillRect(clipped.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Differing(clipped.Read(), expected), 0);

    // GDI failing on calls of many pieces: the pieces go in smaller calls, nothing is lost.
    Canvas retried(Comb::kWidth, Comb::kHeight);
    SdGdiFailCall("PolyPolygon", 6);
    EXPECT_EQ(Paint(&retried.dc, identity, path, PP_FILL), 1);
    SdGdiClearFailures();
    EXPECT_EQ(Differing(retried.Read(), expected), 0);
}

// Shapes whose edges a cut into bands must not move: two contours sharing an edge in opposite
// directions (a cut edge that moves by a different amount in each leaves a seam along it) and
// edges closer than a pixel (a tilted edge changes pixels far from the cut): a zigzag running
// past the picture at both ends, rings alternately reversed. Filled with the first call
// failing, filled as they are (past the point limit where they are large), through Clip (cut
// to the picture's rows) and as a whole region: each paints what the platform's one call does.
TEST_F(PathDrawTest, BandsPaintWhatTheWholeFillPaints) {
    struct Case {
        const char* what;
        int width, height;
        Polygons polygons;
    };
    std::vector<Case> cases;
    // The halves of a 60 x 42 panel, of which the picture holds the upper half.
    const Polygons halves{{{0, 0}, {10, 0}, {31, 42}, {0, 42}},
                          {{10, 0}, {60, 0}, {60, 42}, {31, 42}}};
    cases.push_back({"shared edge", 60, 21, halves});
    // The same with the panel's outer sides as zigzags of 4,100 points left and right of the
    // picture (each row crosses a zigzag once): past the point limit.
    Polygons sides = halves;
    for (int k = 0; k < 4100; ++k) {
        const LONG y = LONG(k * 42 / 4100);
        sides[0].push_back(POINT{-10 - 20 * (k % 2), 42 - y});
        sides[1].insert(sides[1].begin() + 2 + k, POINT{70 + 20 * (k % 2), y});
    }
    cases.push_back({"shared edge, past the limit", 60, 21, sides});
    // Teeth a pixel or less apart, from 37 rows above the picture to 51 below: 3,003 points.
    std::vector<POINT> zigzag;
    for (int k = 0; k <= 3000; ++k)
        zigzag.push_back(POINT{20 + k * 7 / 23, k % 2 ? 251 : -37});
    zigzag.push_back(POINT{zigzag.back().x, 300});
    zigzag.push_back(POINT{20, 300});
    cases.push_back({"dense zigzag", 960, 200, {zigzag}});
    // Its first 600 teeth reaching 20 times the picture's height beyond it: a region for the
    // picture's rows does not reach that far, yet keeps their pixels.
    zigzag.resize(1201);
    for (POINT& p : zigzag)
        p.y = p.y < 0 ? p.y - 4000 : p.y + 4000;
    zigzag.push_back(POINT{zigzag.back().x, 4300});
    zigzag.push_back(POINT{20, 4300});
    cases.push_back({"dense zigzag reaching far", 400, 200, {zigzag}});
    // A zigzag between rows 2,000 above the picture and 2,000 below it, of edges of every
    // slope: a cut edge enters the rows at the pixels the whole one does, a run of rows at a
    // time or one row each.
    std::vector<POINT> slopes;
    for (int k = 0; k < 100; ++k)
        slopes.push_back(k % 2 ? POINT{4 * k + ((k * 53) % 41 - 20) * 300, 2200}
                               : POINT{4 * k, -2000});
    cases.push_back({"far edges of every slope", 400, 200, {slopes}});
    // 400 rings a pixel apart, alternately reversed, of 42 points each: twice the limit.
    Polygons rings;
    for (int i = 0; i < 400; ++i) {
        std::vector<POINT> ring;
        for (int j = 0; j < 42; ++j) {
            const double a = 2 * M_PI * (i % 2 ? 42 - j : j) / 42;
            ring.push_back(POINT{LONG(std::lround(430 + (20 + i) * std::cos(a))),
                                 LONG(std::lround(430 + (20 + i) * std::sin(a)))});
        }
        rings.push_back(ring);
    }
    cases.push_back({"rings", 860, 860, rings});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path path = PathOf(c.polygons);
        const SdGdiImage expected = OneCallFill(c.width, c.height, c.polygons);
        ASSERT_GT(Count(expected, Black), 0);
        {
            SCOPED_TRACE("the first call failing");
            Canvas failing(c.width, c.height);
            SdGdiFailCall(c.polygons.size() == 1 ? "Polygon" : "PolyPolygon", 1);
            EXPECT_EQ(Paint(&failing.dc, identity, path, PP_FILL), 1);
            SdGdiClearFailures();
            EXPECT_EQ(Differing(failing.Read(), expected), 0);
        }
        {
            SCOPED_TRACE("as it is");
            Canvas filled(c.width, c.height);
            EXPECT_EQ(Paint(&filled.dc, identity, path, PP_FILL), 1);
            EXPECT_EQ(Differing(filled.Read(), expected), 0);
        }
        {
            SCOPED_TRACE("through Clip");
            Canvas clipped(c.width, c.height);
            ASSERT_EQ(Clip(&clipped.dc, identity, path), 1);
            const RECT all{0, 0, c.width, c.height};
            FillRect(clipped.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EXPECT_EQ(Differing(clipped.Read(), expected), 0);
        }
        {
            SCOPED_TRACE("whole region");
            Canvas region(c.width, c.height);
            CRgn rgn;
            ASSERT_EQ(PathRegion(&rgn, identity, path), 1);
            FillRgn(region.dc.m_hDC, static_cast<HRGN>(rgn.m_hObject),
                    static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EXPECT_EQ(Differing(region.Read(), expected), 0);
        }
    }
}

// Rings of two circles, the inner one reversed, 20 pixels apart: the boxes of the outer ones
// span [20i + 2, 20i + 18] across and down.
Path RingGrid(int columns, int rows) {
    Path path;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            Circle(path, float(20 * c + 10), float(20 * r + 10), 8);
            Circle(path, float(20 * c + 10), float(20 * r + 10), 5, true);
        }
    return path;
}

// One paint of a path of many contours as a view makes it: bands with origins of their own,
// each past the point limit and split further, the path filled and clipped in each. Within a
// DevicePointScope every sub-path is flattened once for all of it; without one, once a call.
TEST_F(PathDrawTest, APaintFlattensEachSubPathOnce) {
    Path rings = RingGrid(40, 30);
    const unsigned long long count = rings.subPaths.Filled();
    Canvas whole(800, 600);
    unsigned long long before = DevicePointScope::Flattenings();
    EXPECT_EQ(Paint(&whole.dc, identity, rings, PP_FILL), 1);
    EXPECT_EQ(DevicePointScope::Flattenings() - before, count);
    const SdGdiImage expected = whole.Read();

    before = DevicePointScope::Flattenings();
    {
        DevicePointScope scope;
        for (int top = 0; top < 600; top += 200) {
            Canvas band(800, 200);
            band.dc.SetViewportOrg(0, -top);
            SdGdiSetLogging(band.dc.m_hDC, true);
            EXPECT_EQ(Paint(&band.dc, identity, rings, PP_FILL), 1);
            int calls = 0;
            for (const std::string& line : SdGdiCallLog(band.dc.m_hDC))
                calls += line.rfind("Poly", 0) == 0;
            EXPECT_GT(calls, 1); // split
            const SdGdiImage got = band.Read();
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 800; ++x)
                    ASSERT_EQ(got.at(x, y), expected.at(x, top + y)) << x << ',' << top + y;
            ASSERT_EQ(Clip(&band.dc, identity, rings), 1);
        }
    }
    EXPECT_EQ(DevicePointScope::Flattenings() - before, count);
}

// Within a scope a sub-path that changed, or another in its place, is flattened afresh.
TEST_F(PathDrawTest, AScopeTakesKeptPointsOnlyForTheMembersTheyWereMadeFrom) {
    DevicePointScope scope;
    auto square = std::make_unique<Path>();
    pathtest::Square(*square, 10, 10, 20, false);
    Canvas a(60, 60);
    ASSERT_EQ(Paint(&a.dc, identity, *square, PP_FILL), 1);
    unsigned long long before = DevicePointScope::Flattenings();
    ASSERT_EQ(Paint(&a.dc, identity, *square, PP_FILL), 1);
    EXPECT_EQ(DevicePointScope::Flattenings(), before); // kept
    // A corner moved: flattened again, painted where it is now.
    square->subPaths[0].members[1].start = floatPoint(40, 10);
    square->subPaths[0].members[0].end = floatPoint(40, 10);
    Canvas moved(60, 60);
    ASSERT_EQ(Paint(&moved.dc, identity, *square, PP_FILL), 1);
    EXPECT_EQ(DevicePointScope::Flattenings(), before + 1);
    EXPECT_EQ(moved.Read().at(35, 12), Black);
    // Another path in the same place: its own points.
    square.reset();
    Path triangle;
    pathtest::Polygon(triangle, {{0, 0}, {50, 0}, {0, 50}});
    Canvas other(60, 60), fresh(60, 60);
    ASSERT_EQ(Paint(&other.dc, identity, triangle, PP_FILL), 1);
    {
        Path copy(triangle);
        ASSERT_EQ(Paint(&fresh.dc, identity, copy, PP_FILL), 1);
    }
    EXPECT_EQ(Differing(other.Read(), fresh.Read()), 0);
    EXPECT_EQ(Count(other.Read(), Black), 49 * 50 / 2);
}

// A paint into a strip, as a scroll uncovers, flattens only the sub-paths whose boxes meet it,
// and paints there what the whole paint does.
TEST_F(PathDrawTest, AStripFlattensOnlyTheSubPathsThatMeetIt) {
    Path rings = RingGrid(40, 30);
    Canvas whole(800, 600);
    ASSERT_EQ(Paint(&whole.dc, identity, rings, PP_FILL), 1);
    const SdGdiImage expected = whole.Read();
    const struct {
        RECT strip;
        unsigned long long meeting; // sub-paths
    } cases[] = {
        {{0, 0, 800, 19}, 2 * 40},   // the top row of rings
        {{0, 0, 19, 600}, 2 * 30},   // the left column
        {{401, 301, 419, 319}, 2},   // one ring
        {{0, 580, 800, 600}, 2 * 40} // the bottom row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip.left << ',' << c.strip.top);
        for (bool clip : {false, true}) {
            Canvas strip(800, 600);
            IntersectClipRect(strip.dc.m_hDC, c.strip.left, c.strip.top, c.strip.right,
                              c.strip.bottom);
            const unsigned long long before = DevicePointScope::Flattenings();
            if (clip) {
                ASSERT_EQ(Clip(&strip.dc, identity, rings), 1);
                const RECT all{0, 0, 800, 600};
                FillRect(strip.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            } else {
                ASSERT_EQ(Paint(&strip.dc, identity, rings, PP_FILL), 1);
            }
            EXPECT_EQ(DevicePointScope::Flattenings() - before, c.meeting);
            const SdGdiImage got = strip.Read();
            for (LONG y = c.strip.top; y < c.strip.bottom; ++y)
                for (LONG x = c.strip.left; x < c.strip.right; ++x)
                    ASSERT_EQ(got.at(x, y), expected.at(x, y)) << x << ',' << y;
        }
    }
}

// A contour of more points than one Polyline takes is stroked whole.
TEST_F(PathDrawTest, StrokesOfMoreThanOneCallTakesAreWhole) {
    std::vector<POINT> zigzag;
    for (int i = 0; i < 8200; ++i)
        zigzag.push_back(POINT{i / 8, (i % 2) * 10 + (i / 3000) * 2});
    Path path;
    path.MoveTo(floatPoint(float(zigzag[0].x), float(zigzag[0].y)));
    for (std::size_t i = 1; i < zigzag.size(); ++i)
        path.LineTo(floatPoint(float(zigzag[i].x), float(zigzag[i].y)));
    path.ClosePath(); // ends the sub-path; its ends differ, so it stays open
    Canvas stroked(1100, 20), expected(1100, 20);
    EXPECT_EQ(Paint(&stroked.dc, identity, path, PP_STROKE), 1);
    ASSERT_TRUE(expected.dc.Polyline(zigzag.data(), int(zigzag.size())));
    EXPECT_EQ(Differing(stroked.Read(), expected.Read()), 0);
    EXPECT_GT(Count(stroked.Read(), Black), 8000);
}

TEST_F(PathDrawTest, OpenPathsFillNothingAndTwoPointContoursDrop) {
    Canvas c(50, 50);
    Path open;
    open.MoveTo(floatPoint(5, 5));
    open.LineTo(floatPoint(40, 5));
    open.LineTo(floatPoint(40, 40));
    open.ClosePath();
    EXPECT_EQ(Paint(&c.dc, identity, open, PP_FILL), 1);
    EXPECT_EQ(Count(c.Read(), Black), 0);
    CRgn rgn;
    EXPECT_EQ(PathRegion(&rgn, identity, open), 0);
    Path flat; // closed, but only two points apart
    pathtest::Polygon(flat, {{5, 5}, {40, 5}});
    EXPECT_EQ(Paint(&c.dc, identity, flat, PP_FILL), 1);
    EXPECT_EQ(Count(c.Read(), Black), 0);
    // Stroking draws the open path: one pixel per step along both lines.
    EXPECT_EQ(Paint(&c.dc, identity, open, PP_STROKE), 1);
    EXPECT_EQ(Count(c.Read(), Black), 70);
}

TEST_F(PathDrawTest, TransformKeepsRectanglesOrderedUnderRotation) {
    floatTMatrix rot(0, 1, -1, 0, 100, 0); // 90 degrees, then shifted right
    floatBBox box(10, 20, 30, 60);
    CRect r;
    Transform(rot, box, r);
    EXPECT_EQ(r, CRect(40, 10, 80, 30));
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
}

// The node display on the recording context.
std::vector<std::string> Mark(int x, int y, int h) {
    auto p = [](const char* f, int a, int b) { return std::string(f) + "(" + std::to_string(a) + "," + std::to_string(b) + ")"; };
    return {p("MoveToEx", x - h, y - h), p("LineTo", x + h, y - h), p("LineTo", x + h, y + h),
            p("LineTo", x - h, y + h),   p("LineTo", x - h, y - h), p("MoveToEx", x, y)};
}
std::string Mv(int x, int y) {
    return "MoveToEx(" + std::to_string(x) + "," + std::to_string(y) + ")";
}
std::string Ln(int x, int y) {
    return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")";
}
std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct NodeCase {
    const char* name;
    unsigned flags;
    std::vector<std::string> expected;
};

TEST_F(PathDrawTest, NodeDisplaySequences) {
    // A line (plain node), a smooth curve, a symmetric curve, then a line that starts away
    // from the previous end (a gap) and ends away from the first start (another).
    SubPath sp;
    PathMember line1(floatPoint(0, 0), floatPoint(10, 0));
    PathMember curve1(floatPoint(10, 0), floatPoint(20, 10));
    curve1.flags = PM_CURVE | PM_SMOOTH | PM_SELECTED | PM_START_SEL | PM_CTRL2_SEL;
    curve1.ctrl1 = floatPoint(14, 0);
    curve1.ctrl2 = floatPoint(20, 6);
    PathMember curve2(floatPoint(20, 10), floatPoint(10, 20));
    curve2.flags = PM_CURVE | PM_SYMMETRIC;
    curve2.ctrl1 = floatPoint(20, 14);
    curve2.ctrl2 = floatPoint(14, 20);
    PathMember line2(floatPoint(8, 20), floatPoint(0, 2));
    line2.flags = PM_SMOOTH;
    for (PathMember* pm : {&line1, &curve1, &curve2, &line2}) *sp.members.Append() = *pm;

    const std::vector<std::string> gap12 = Cat({Mark(10, 20, 5), Mark(8, 20, 4)});
    const std::vector<std::string> gapEnd = Cat({Mark(0, 2, 5), Mark(0, 0, 4)});
    const NodeCase cases[] = {
        {"marks", PD_NODES | PD_NO_VISIBILITY,
         Cat({{Mv(0, 0)}, Mark(0, 0, 2), {Ln(10, 0)}, Mark(10, 0, 2),
              {Mv(10, 0)}, Mark(10, 0, 1), Mark(20, 10, 2),
              {Mv(20, 10)}, Mark(20, 10, 3), Mark(10, 20, 2), gap12,
              {Mv(8, 20)}, Mark(8, 20, 1), {Ln(0, 2)}, Mark(0, 2, 2), gapEnd})},
        {"handles of curves only", PD_HANDLES | PD_ONLY_CURVES | PD_NO_VISIBILITY,
         Cat({{Mv(10, 0), Mv(10, 0), Ln(14, 0)}, Mark(14, 0, 2), Mark(20, 6, 2), {Ln(20, 10)},
              {Mv(20, 10), Mv(20, 10), Ln(20, 14)}, Mark(20, 14, 2), Mark(14, 20, 2), {Ln(10, 20)}})},
        {"selection-aware, selected only", PD_SELECTION_AWARE | PD_ONLY_SELECTED | PD_NO_VISIBILITY,
         Cat({{Mv(10, 0)}, Mark(10, 0, 1), Mark(20, 6, 2), {Ln(20, 10)}})},
        {"lines only, unselected", PD_NODES | PD_ONLY_LINES | PD_ONLY_UNSELECTED | PD_NO_VISIBILITY,
         Cat({{Mv(0, 0)}, Mark(0, 0, 2), {Ln(10, 0)}, Mark(10, 0, 2),
              {Mv(8, 20)}, Mark(8, 20, 1), {Ln(0, 2)}, Mark(0, 2, 2), gapEnd})},
    };
    HDC rec = SdCreateRecordingDC(100, 100);
    CDC dc;
    dc.Attach(rec);
    for (const NodeCase& k : cases) {
        SdGdiClearCallLog(rec);
        Paint(&dc, identity, sp, k.flags);
        EXPECT_EQ(SdGdiCallLog(rec), k.expected) << k.name;
    }
    // A zero-length line draws nothing at all.
    SdGdiClearCallLog(rec);
    PathMember dot(floatPoint(3, 3), floatPoint(3.2f, 3.1f));
    Draw(&dc, identity, dot, PD_NODES);
    EXPECT_TRUE(SdGdiCallLog(rec).empty());
}

TEST_F(PathDrawTest, NodeDisplayTwiceWithNotXorRestoresTheSurface) {
    Canvas c(60, 60);
    SetPixel(c.dc.m_hDC, 3, 3, RGB(9, 99, 199));
    SdGdiImage before = c.Read();
    Path path;
    Circle(path, 30, 30, 20);
    path.subPaths[0].members[0].flags |= PM_SELECTED;
    c.dc.SetROP2(R2_NOTXORPEN);
    const unsigned flags = PP_STROKE | PD_NODES | PD_HANDLES | PD_CURVE;
    Paint(&c.dc, identity, path, flags);
    EXPECT_GT(Differing(before, c.Read()), 100);
    Paint(&c.dc, identity, path, flags);
    EXPECT_EQ(c.Read().raw, before.raw);
}

TEST_F(PathDrawTest, ClipWithViewportOriginAndOutside) {
    Canvas c(100, 100);
    c.dc.SetViewportOrg(10, 10);
    Path tri;
    pathtest::Polygon(tri, {{0, 0}, {40, 0}, {0, 40}});
    ASSERT_EQ(Clip(&c.dc, identity, tri), 1);
    RECT box{0, 0, 40, 40};
    FillRect(c.dc.m_hDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SdGdiImage img = c.Read();
    EXPECT_EQ(img.at(12, 12), Black);
    EXPECT_EQ(img.at(45, 45), White); // inside the box, outside the triangle
    EXPECT_EQ(img.at(5, 5), White);
    // A second path elsewhere leaves nothing visible.
    Path far;
    pathtest::Square(far, 60, 60, 10, false);
    EXPECT_EQ(Clip(&c.dc, identity, far), 0);
    Path empty;
    EXPECT_EQ(Clip(&c.dc, identity, empty), 1);

    // The origin moves the region by whole pixels, as it moves a fill: an edge a hair left of a
    // half pixel lies where the fill's does, however far the origin lies (the view gives each
    // of its bands an origin of its own).
    Path panel;
    pathtest::Polygon(panel, {{0.49999997f, 0}, {20, 0}, {20, 8}, {0.49999997f, 8}});
    Canvas filled(1040, 8), clipped(1040, 8);
    filled.dc.SetViewportOrg(1000, 0);
    clipped.dc.SetViewportOrg(1000, 0);
    ASSERT_EQ(Paint(&filled.dc, identity, panel, PP_FILL), 1);
    ASSERT_EQ(Clip(&clipped.dc, identity, panel), 1);
    const RECT all{-1000, 0, 40, 8};
    FillRect(clipped.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Count(filled.Read(), Black), 20 * 8);
    EXPECT_EQ(Differing(filled.Read(), clipped.Read()), 0);
}

TEST_F(PathDrawTest, ClipOnAPreviewContext) {
    Canvas screen(100, 100);
    CPreviewDC preview;
    preview.SetOutputDC(screen.dc.m_hDC);
    preview.SetAttribDC(screen.dc.m_hDC);
    preview.SetScaleRatio(1, 2);
    preview.SetTopLeftOffset(CSize(5, 5));
    Path tri; // printer units
    pathtest::Polygon(tri, {{0, 0}, {80, 0}, {0, 80}});
    ASSERT_EQ(Clip(&preview, identity, tri), 1);
    RECT all{0, 0, 100, 100};
    FillRect(screen.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SdGdiImage img = screen.Read();
    EXPECT_EQ(img.at(10, 10), Black);
    EXPECT_EQ(img.at(40, 40), White);
    EXPECT_EQ(img.at(3, 3), White);
    EXPECT_NEAR(Count(img, Black), 40 * 40 / 2, 45);
    preview.ReleaseOutputDC();
    preview.ReleaseAttribDC();
}

TEST_F(PathDrawTest, ClipBuildsLargeRegionsAndReportsFailures) {
    Canvas c(100, 100);
    Path many; // 20,000 points round a circle of radius 40
    const int n = 20000;
    many.MoveTo(floatPoint(90, 50));
    for (int i = 1; i < n; ++i) {
        double t = 2 * M_PI * i / n;
        many.LineTo(floatPoint(float(50 + 40 * std::cos(t)), float(50 + 40 * std::sin(t))));
    }
    many.LineTo(floatPoint(90, 50));
    many.ClosePath();
    ASSERT_EQ(Clip(&c.dc, identity, many), 1);
    RECT all{0, 0, 100, 100};
    FillRect(c.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SdGdiImage img = c.Read();
    EXPECT_EQ(img.at(1, 1), White);
    EXPECT_EQ(img.at(50, 50), Black);
    EXPECT_NEAR(Count(img, Black), M_PI * 1600, 170);

    // The region cannot be made: 0, and the clip is left as it was.
    Canvas d(100, 100);
    Path tri;
    pathtest::Polygon(tri, {{0, 0}, {40, 0}, {0, 40}});
    SdGdiFailCall("CreatePolygonRgn", 1);
    EXPECT_EQ(Clip(&d.dc, identity, tri), 0);
    RECT box;
    EXPECT_EQ(d.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 100);
}

// StrokeContour against the member-by-member stroke it stands for: the same pixels and the
// same current position, for thin and wide pens, a gap between members, a zero-length line,
// curves cut off by the clip box, and a mix that falls back to members.
TEST_F(PathDrawTest, StrokeContourPaintsWhatTheMembersPaint) {
    // A closed circle of curves, then a sub-path of lines with a gap and a zero-length member,
    // ending on a curve; under a rotation so that lines fall between pixels.
    Path circle;
    Circle(circle, 45, 40, 30);
    SubPath open;
    const floatPoint pts[] = {{10, 10}, {40, 12}, {40.2f, 12.1f}, {70, 30}};
    *open.members.Append() = PathMember(pts[0], pts[1]);
    *open.members.Append() = PathMember(pts[1], pts[2]); // rounds to one point
    *open.members.Append() = PathMember(floatPoint(44, 14), pts[3]); // starts away: a gap
    PathMember tail(pts[3], floatPoint(20, 70));
    tail.flags = PM_CURVE;
    tail.ctrl1 = floatPoint(90, 60);
    tail.ctrl2 = floatPoint(40, 90);
    *open.members.Append() = tail;
    floatTMatrix turned;
    turned.Rotate(0.3f);
    turned.Translate(12, -8);
    struct Case {
        const char* name;
        int width;
        int rop;
        RECT clip; // empty: none
        const floatTMatrix* m;
    };
    const Case cases[] = {
        {"thin", 1, R2_COPYPEN, {}, &identity},
        {"wide", 7, R2_COPYPEN, {}, &identity},
        {"thin, turned", 1, R2_COPYPEN, {}, &turned},
        {"wide, turned", 5, R2_COPYPEN, {}, &turned},
        {"clipped: curves outside skipped", 1, R2_COPYPEN, {0, 0, 48, 30}, &identity},
        {"wide, clipped", 9, R2_COPYPEN, {0, 0, 48, 30}, &turned},
        {"xor falls back", 5, R2_XORPEN, {}, &identity},
    };
    for (const Case& k : cases) {
        SdGdiImage images[2];
        POINT ends[2]{};
        for (int way = 0; way < 2; ++way) {
            Canvas c(100, 100);
            if (k.clip.right > 0)
                IntersectClipRect(c.dc.m_hDC, k.clip.left, k.clip.top, k.clip.right,
                                  k.clip.bottom);
            CPen pen(PS_SOLID, k.width, RGB(200, 30, 60));
            CPen* old = c.dc.SelectObject(&pen);
            c.dc.SetROP2(k.rop);
            for (SubPath* sp : {&circle.subPaths[0], &open}) {
                if (way == 0)
                    Paint(&c.dc, *k.m, *sp, PD_CURVE);
                else
                    StrokeContour(&c.dc, *k.m, *sp);
            }
            GetCurrentPositionEx(c.dc.m_hDC, &ends[way]);
            c.dc.SelectObject(old);
            images[way] = c.Read();
        }
        EXPECT_GT(Count(images[0], White), 0) << k.name;
        EXPECT_LT(Count(images[0], White), 100 * 100) << k.name;
        EXPECT_EQ(Differing(images[0], images[1]), 0) << k.name;
        EXPECT_EQ(ends[0].x, ends[1].x) << k.name;
        EXPECT_EQ(ends[0].y, ends[1].y) << k.name;
    }
}

TEST_F(PathDrawTest, GdiPathAgreesWithPaint) {
    Path path;
    Circle(path, 50, 50, 30);
    pathtest::Square(path, 40, 40, 20, true);
    Canvas painted(100, 100), filled(100, 100), clipped(100, 100);
    Paint(&painted.dc, identity, path, PP_FILL);
    ASSERT_EQ(MakePath(&filled.dc, identity, path, 0, 0), 1);
    filled.dc.SetPolyFillMode(ALTERNATE);
    filled.dc.SelectStockObject(NULL_PEN);
    ASSERT_TRUE(filled.dc.FillPath());
    // Flattening differs by less than a pixel along the outline (2 π r ≈ 190 pixels).
    EXPECT_LT(Differing(painted.Read(), filled.Read()), 190);
    ASSERT_EQ(MakePath(&clipped.dc, identity, path, 1, 0), 1);
    ASSERT_TRUE(clipped.dc.SelectClipPath(RGN_AND));
    RECT all{0, 0, 100, 100};
    FillRect(clipped.dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_LT(Differing(painted.Read(), clipped.Read()), 190);
    // Strokes: the GDI path's outline against Paint's polylines.
    Canvas s1(100, 100), s2(100, 100);
    Paint(&s1.dc, identity, path, PP_STROKE);
    MakePath(&s2.dc, identity, path, 0, 0);
    s2.dc.StrokePath();
    EXPECT_LT(Differing(s1.Read(), s2.Read()), 120);
    // Only open sub-paths asked for, none there.
    EXPECT_EQ(MakePath(&s2.dc, identity, path, 0, 1), 0);
}

struct Collector : ContourProcessor {
    std::vector<POINT> points;
    using ContourProcessor::Output;
    void Output(CDC*, int x, int y) override { points.push_back(POINT{x, y}); }
};

TEST_F(PathDrawTest, ContourProcessorWalksTheOutline) {
    Canvas c(40, 40);
    Path square;
    pathtest::Square(square, 5, 5, 10, false);
    Collector col;
    ASSERT_EQ(Paint(&c.dc, identity, square, &col, PP_FILL), 1);
    // Four sides of ten steps each, every point once.
    EXPECT_EQ(col.points.size(), 40u);
    // A fill that went in bands: the same outline, once.
    Collector banded;
    SdGdiFailCall("Polygon", 1);
    ASSERT_EQ(Paint(&c.dc, identity, square, &banded, PP_FILL), 1);
    SdGdiClearFailures();
    ASSERT_EQ(banded.points.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_TRUE(banded.points[i].x == col.points[i].x && banded.points[i].y == col.points[i].y);
    Collector line;
    line.ContourProcessor::Output(nullptr, 0, 0, 5, 2);
    std::vector<std::pair<int, int>> got;
    for (POINT p : line.points) got.emplace_back(p.x, p.y);
    std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    EXPECT_EQ(got, expected);
}

// The view's picture: 160 x 192 pixels under its y flip.
floatTMatrix ViewFlip() {
    floatTMatrix m;
    m.m22 = -1;
    m.dy = 192;
    return m;
}

// A closed contour of n points round (cx, cy), radii alternating between r1 and r2 (a star, or
// a polygon when they are equal), half a step off the axes.
void Star(Path& path, double cx, double cy, double r1, double r2, int n) {
    path.building.members.SetGrowStep(std::uint16_t(n + 1)); // one growth for all the points
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * (k + 0.5) / n, r = k % 2 ? r2 : r1;
        const floatPoint p(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
        if (k == 0)
            path.MoveTo(p);
        else
            path.LineTo(p);
    }
    path.Close();
    path.ClosePath();
}

// A star whose coordinates have all overflowed float: its points at up to 3e38 scaled by 1e4.
// Under a matrix with zeros (the view's flip) every point on the device is inf x 0: not a
// number.
void FarStar(Path& path) {
    Path star;
    Star(star, 0, 0, 3e38, 2e38, 1292);
    floatTMatrix up;
    up.m11 = up.m22 = 1e4f;
    star.Transform(up);
    path.Concat(star);
}

SdGdiImage RegionImage(int w, int h, CRgn& rgn) {
    Canvas c(w, h);
    FillRgn(c.dc.m_hDC, static_cast<HRGN>(rgn.m_hObject),
            static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return c.Read();
}

// A contour whose device points are not numbers has no place on the device: it is left out of
// fills, regions, clips and strokes, and the rest of the path is drawn as it is drawn alone
// (also past the point limit, in bands). Under the identity the same contour's points are
// infinite, not unknown: they go to the ends of the device range and it is drawn.
TEST_F(PathDrawTest, AContourNotOnTheDeviceIsLeftOut) {
    const floatTMatrix flip = ViewFlip();
    struct Case {
        const char* what;
        int points;
        double r1, r2;
        int pixels; // of the near contour alone
    };
    const Case cases[] = {{"100-point polygon", 100, 38, 38, 4530},
                          {"17,411-point star", 17411, 90, 45, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path alone;
        Star(alone, 80, 96.5, c.r1, c.r2, c.points);
        Path both(alone);
        FarStar(both);
        ASSERT_EQ(both.subPaths.Filled(), 2);
        for (const PathMember& pm : both.subPaths[1].members)
            ASSERT_TRUE(std::isinf(pm.start.x) && std::isinf(pm.start.y));

        Canvas expected(160, 192);
        ASSERT_EQ(Paint(&expected.dc, flip, alone, PP_FILL), 1);
        const SdGdiImage want = expected.Read();
        if (c.pixels) {
            ASSERT_EQ(Count(want, Black), c.pixels);
        }
        ASSERT_GT(Count(want, Black), 4000);

        Canvas filled(160, 192);
        EXPECT_EQ(Paint(&filled.dc, flip, both, PP_FILL), 1);
        EXPECT_EQ(Differing(filled.Read(), want), 0);
        const RECT picture{0, 0, 160, 192};
        for (const RECT* seen : {static_cast<const RECT*>(nullptr), &picture}) {
            SCOPED_TRACE(seen ? "region of the picture" : "whole region");
            CRgn rgn;
            ASSERT_EQ(PathRegion(&rgn, flip, both, seen), 1);
            EXPECT_EQ(Differing(RegionImage(160, 192, rgn), want), 0);
        }
        Canvas clipped(160, 192);
        ASSERT_EQ(Clip(&clipped.dc, flip, both), 1);
        FillRect(clipped.dc.m_hDC, &picture, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(Differing(clipped.Read(), want), 0);
        if (c.points > 100) continue;
        // Strokes leave it out as well.
        Canvas strokeAlone(160, 192), strokeBoth(160, 192);
        ASSERT_EQ(Paint(&strokeAlone.dc, flip, alone, PP_STROKE), 1);
        EXPECT_EQ(Paint(&strokeBoth.dc, flip, both, PP_STROKE), 1);
        EXPECT_EQ(Differing(strokeBoth.Read(), strokeAlone.Read()), 0);
        // Under the identity the far contour's points are infinite, not unknown: it covers the
        // device, and the near one is its hole.
        Canvas plain(160, 192);
        EXPECT_EQ(Paint(&plain.dc, identity, both, PP_FILL), 1);
        EXPECT_EQ(Count(plain.Read(), Black), 160 * 192 - c.pixels);
    }
    // Nothing but such a contour: nothing is drawn, and no call says it was.
    Path far;
    FarStar(far);
    Canvas c(160, 192);
    EXPECT_EQ(Paint(&c.dc, flip, far, PP_FILL), 0);
    EXPECT_EQ(Count(c.Read(), Black), 0);
    CRgn rgn;
    EXPECT_EQ(PathRegion(&rgn, flip, far), 0);
    EXPECT_EQ(Clip(&c.dc, flip, far), 0);
}

// A comb 3.84 million rows tall, its teeth a pixel wide and 960,000 rows long, their tips on
// the first 8 rows of the view's picture; with a ring of 600 points on the picture below them,
// when asked. On the device; FlippedPathOf gives it under the view's flip.
Polygons TallComb(int teeth, bool ring) {
    constexpr LONG kTips = 8, kRoot = kTips - 960000, kTop = kTips - 3840000;
    const LONG width = 2 * teeth + 2;
    std::vector<POINT> comb = {{0, kTop}, {width, kTop}, {width, kRoot}};
    for (int k = teeth - 1; k >= 0; --k) {
        const LONG x = 2 * k + 1;
        comb.insert(comb.end(), {{x + 1, kRoot}, {x + 1, kTips}, {x, kTips}, {x, kRoot}});
    }
    comb.push_back(POINT{0, kRoot});
    Polygons polygons{comb};
    if (ring) {
        std::vector<POINT> round;
        for (int k = 0; k < 600; ++k) {
            const double a = 2 * M_PI * k / 600;
            round.push_back(POINT{LONG(std::lround(80 + 60 * std::cos(a))),
                                  LONG(std::lround(60 + 50 * std::sin(a)))});
        }
        polygons.push_back(round);
    }
    return polygons;
}

Path FlippedPathOf(Polygons polygons) {
    for (auto& poly : polygons)
        for (POINT& p : poly)
            p.y = 192 - p.y;
    return PathOf(polygons);
}

// Whole regions of combs far taller than any picture end within a bounded number of points
// gathered (where an edge reaching beyond a band used to cost a point pair for every row of a
// band as tall as a quarter of the comb: gigabytes). The region is the one the platform makes
// in one call, or none: of 2,569 teeth (10,280 points) none, for every row of the teeth is
// crossed by more edges than a call takes; of 1,900 teeth with a ring below their tips (8,204
// points, past the limit) the platform's, its bands cut where the ring lies and the teeth
// reaching far beyond them. Made for the picture's rows either is exact there.
TEST_F(PathDrawTest, RegionsOfTallCombsAreBounded) {
    const floatTMatrix flip = ViewFlip();
    const RECT picture{0, 0, 160, 192};
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "1,900 teeth and a ring" : "2,569 teeth");
        const Polygons polygons = TallComb(ring ? 1900 : 2569, ring);
        Path path = FlippedPathOf(polygons);
        std::size_t points = 0;
        std::vector<POINT> all;
        std::vector<INT> counts;
        for (const auto& poly : polygons) {
            points += poly.size();
            all.insert(all.end(), poly.begin(), poly.end());
            counts.push_back(INT(poly.size()));
        }
        ASSERT_EQ(points, ring ? 8204u : 10280u);

        unsigned long long before = BandPoints();
        CRgn whole;
        const int made = PathRegion(&whole, flip, path);
        EXPECT_LT(BandPoints() - before, 100 * points);
        EXPECT_EQ(made, ring ? 1 : 0);
        if (made) {
            CRgn reference;
            ASSERT_TRUE(reference.CreatePolyPolygonRgn(all.data(), counts.data(),
                                                       int(counts.size()), ALTERNATE));
            EXPECT_TRUE(whole.EqualRgn(&reference));
        }

        before = BandPoints();
        CRgn seen;
        ASSERT_EQ(PathRegion(&seen, flip, path, &picture), 1);
        EXPECT_LE(BandPoints() - before, 192 * 4 * points);
        const SdGdiImage want = OneCallFill(160, 192, polygons);
        ASSERT_GT(Count(want, Black), 0);
        EXPECT_EQ(Differing(RegionImage(160, 192, seen), want), 0);
    }
}

} // namespace
