// Fitted output with the trace settings' default preset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <pathkit/Path.h>
#include <traceconv/TraceConv.h>

#include "TraceTestUtil.h"

namespace {

Path TracePreset(const Pixels& p, bool snap = true) {
    SetDefaultPreset();
    if (!snap) SetExtTraceParam(1, 1, 1, 0, 0, 1, 5, 5, 0);
    HDIB dib = MakeMonoDib(p);
    EXPECT_EQ(PrepareTracing(dib), 1);
    Path out;
    TraceAll(dib, out);
    GlobalFree(dib);
    return out;
}

// XOR pixels of the default preset's output, measured on this tracer and rounded up by a
// tenth. With its bump width and step length the fit may keep a pixel further from the
// pixels, and it drops outlines of 3 pixels or less: small glyphs lose most of their detail.
const std::map<std::string, long> PresetXorBound{
    {"sans8", 109},       {"sans12", 239},       {"sans24", 184},       {"sans72", 189},
    {"serif8", 132},      {"serif12", 277},      {"serif24", 274},      {"serif72", 209},
    {"liberation8", 170}, {"liberation12", 281}, {"liberation24", 330}, {"liberation72", 178},
    {"logo", 444},        {"lines", 98},         {"holes", 17},         {"checkerboard", 139},
};

TEST(FittedTest, DefaultPresetStaysWithinTheMeasuredXorAndNearTheEdges) {
    for (const NamedBitmap& b : TestSet()) {
        Path out = TracePreset(b.pixels);
        long x = XorCount(Rasterise(out, b.pixels.w, b.pixels.h), b.pixels);
        EXPECT_LE(x, PresetXorBound.at(b.name)) << b.name;
        // Without snapping every differing pixel lies near a source edge: within 1.5 pixels
        // but for the inner corner of the 72-pixel DejaVu 'R' (1.58).
        Path loose = TracePreset(b.pixels, false);
        double far = XorDistanceFromEdges(b.pixels, Rasterise(loose, b.pixels.w, b.pixels.h));
        EXPECT_LE(far, b.name == "sans72" ? 1.6 : 1.5) << b.name;
    }
}

// 24-pixel serif text and the scanned logo beside potrace 1.16 with its defaults on the same
// fixtures, both re-rasterised here: at most 1.2 times its XOR pixels with no more nodes
// (on-curve points, a potrace corner counting two).
TEST(FittedTest, SerifTextAndTheScannedLogoStayNearPotracesXorWithNoMoreNodes) {
    struct Peer {
        const char* name;
        long xorPixels, nodes;
    };
    for (Peer peer :
         {Peer{"serif24", 306, 312}, Peer{"liberation24", 321, 275}, Peer{"logo", 517, 167}}) {
        const auto& set = TestSet();
        auto it = std::find_if(set.begin(), set.end(),
                               [&](const NamedBitmap& b) { return b.name == peer.name; });
        ASSERT_NE(it, set.end()) << peer.name;
        Path out = TracePreset(it->pixels);
        long nodes = 0;
        for (const SubPath& sp : out.subPaths)
            nodes += sp.members.Filled();
        long x = XorCount(Rasterise(out, it->pixels.w, it->pixels.h), it->pixels);
        EXPECT_LE(x, peer.xorPixels * 12 / 10) << peer.name;
        EXPECT_LE(nodes, peer.nodes) << peer.name;
    }
}

TEST(FittedTest, ADiscIsTracedMostlyAsCurvesOnTheCircle) {
    const double r = 40, c = 50; // pixels
    Pixels disc(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            disc.at(x, y) = std::hypot(x + 0.5 - c, y + 0.5 - c) < r;
    Path out = TracePreset(disc);
    ASSERT_EQ(out.subPaths.Filled(), 1);
    int curves = 0, lines = 0;
    for (const PathMember& m : out.subPaths[0].members) {
        (m.IsCurve() ? curves : lines)++;
        // On-curve points within a pixel of the true circle (half-pixel units).
        EXPECT_NEAR(std::hypot(m.end.x / 2 - c, m.end.y / 2 - c), r, 1.0);
    }
    EXPECT_GT(curves, 3 * lines);
    EXPECT_LE(XorCount(Rasterise(out, 100, 100), disc), 60);
}

TEST(FittedTest, LongStraightEdgesStayLinesExactlyAxisParallel) {
    // A rectangle with a notch cut into its bottom edge.
    Pixels p(100, 70);
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 90; ++x)
            p.at(x, y) = !(y >= 45 && x >= 40 && x < 60);
    Path out = TracePreset(p);
    ASSERT_EQ(out.subPaths.Filled(), 1);
    int axisLines = 0;
    for (const PathMember& m : out.subPaths[0].members) {
        float dx = m.end.x - m.start.x, dy = m.end.y - m.start.y;
        if (std::hypot(dx, dy) < 30) continue; // long edges only: 15 pixels or more
        EXPECT_FALSE(m.IsCurve());
        EXPECT_TRUE(dx == 0 || dy == 0)
            << m.start.x << "," << m.start.y << " " << m.end.x << "," << m.end.y;
        ++axisLines;
    }
    // The four sides, the two bottom pieces beside the notch and its right side; its left
    // side comes out shorter, partly fitted into the corner's curve.
    EXPECT_GE(axisLines, 6);
    EXPECT_LE(XorCount(Rasterise(out, 100, 70), p), 40);
}

TEST(FittedTest, AStraightRunBeyondFiftyTolerancesStaysOneLine) {
    // No post-processing, no simplification: the fitter alone. The rectangle's top and
    // bottom edges are single 60-pixel steps (120 half-pixels, beyond 50 x 1.0).
    Pixels p(64, 12);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 62; ++x)
            p.at(x, y) = 1;
    SetTraceParam(nullptr, 0, 0, 0, 0.5f);
    SetExtTraceParam(0, 0, 0, 0, 0, 0, 5, 5, 0);
    HDIB dib = MakeMonoDib(p);
    PrepareTracing(dib);
    Path out;
    TraceAll(dib, out);
    GlobalFree(dib);
    ASSERT_EQ(out.subPaths.Filled(), 1);
    int spans = 0;
    for (const PathMember& m : out.subPaths[0].members) {
        if (std::fabs(m.end.x - m.start.x) == 120 && m.end.y == m.start.y) {
            EXPECT_FALSE(m.IsCurve());
            ++spans;
        }
    }
    EXPECT_EQ(spans, 2);
    EXPECT_EQ(XorCount(Rasterise(out, 64, 12), p), 0);
}

} // namespace

namespace {

// What the trace settings promise, in pixels: where bumps or steps are simplified the outline
// moves by at most one pixel, and the curves stay within twice the tolerance (the fit's
// tolerance with a minimum size, the smoothing's refit in any case).
double PromisedDistance(int a, int b, float f) {
    return ((a || b) ? 1.0 : 0.0) + 2 * f;
}

TEST(FittedTest, SmallShapesStayWithinThePromisedDistance) {
    struct Shape {
        const char* name;
        std::vector<std::string> rows;
    };
    const std::vector<Shape> shapes = {
        {"block 5x3", {"#####", "#####", "#####"}},
        {"line 1x12", {"############"}},
        {"line 12x1", {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}},
        {"checker 2x2", {"# ", " #"}},
        {"ring", {" ##### ", "#######", "##   ##", "##   ##", "##   ##", "#######", " ##### "}},
        {"bar on a stem", {"##########", "    ##    ", "    ##    ", "    ##    ", "    ##    "}},
    };
    struct Setting {
        int a, b, c;
        float f;
    };
    for (Setting s : {Setting{10, 3, 3, 0.5f}, Setting{10, 3, 0, 0.5f}, Setting{0, 0, 0, 1.0f}}) {
        const double promise = PromisedDistance(s.a, s.b, s.f);
        for (const Shape& shape : shapes) {
            Pixels p = FromText(shape.rows);
            Pixels framed(p.w + 4, p.h + 4);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    framed.at(x + 2, y + 2) = p.at(x, y);
            auto trace = [&](int a, int b, float f) {
                SetTraceParam(nullptr, a, b, s.c, f);
                SetExtTraceParam(1, 1, 1, 1, 1, 1, 5, 5, 0);
                HDIB dib = MakeMonoDib(framed);
                PrepareTracing(dib);
                Path out;
                TraceAll(dib, out);
                GlobalFree(dib);
                return out;
            };
            // The exact outlines the same minimum size leaves.
            Path exact = trace(0, 0, 0), fitted = trace(s.a, s.b, s.f);
            std::string what = std::string(shape.name) + " a" + std::to_string(s.a) + " b" +
                               std::to_string(s.b) + " c" + std::to_string(s.c) + " f" +
                               std::to_string(s.f);
            OutlineDistance d = MeasureOutlineDistance(fitted, exact);
            EXPECT_LE(d.outward, promise)
                << what << " at " << d.outwardAt[0] << "," << d.outwardAt[1];
            EXPECT_LE(d.inward, promise) << what << " at " << d.inwardAt[0] << "," << d.inwardAt[1];
            EXPECT_LE(std::fabs(NetArea(fitted) - NetArea(exact)), promise * Perimeter(exact))
                << what;
        }
    }
}

} // namespace

namespace {

Path TraceFramed(const std::vector<std::string>& rows, int a, int b, int c, float f) {
    Pixels p = FromText(rows);
    Pixels framed(p.w + 4, p.h + 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            framed.at(x + 2, y + 2) = p.at(x, y);
    SetTraceParam(nullptr, a, b, c, f);
    SetExtTraceParam(1, 1, 1, 1, 1, 1, 5, 5, 0);
    HDIB dib = MakeMonoDib(framed);
    PrepareTracing(dib);
    Path out;
    TraceAll(dib, out);
    GlobalFree(dib);
    return out;
}

TEST(FittedTest, BlocksAndAnLShapeKeepTheirCornersAsLines) {
    struct Shape {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> corners; // half-pixel units, the frame included
    };
    const std::vector<Shape> shapes = {
        {"block 5x3", {"#####", "#####", "#####"}, {{4, 4}, {14, 4}, {14, 10}, {4, 10}}},
        {"block 2x2", {"##", "##"}, {{4, 4}, {8, 4}, {8, 8}, {4, 8}}},
        {"L",
         {"##   ", "##   ", "##   ", "#####", "#####"},
         {{4, 4}, {8, 4}, {8, 10}, {14, 10}, {14, 14}, {4, 14}}},
    };
    struct Setting {
        int a, b, c;
        float f;
    };
    for (Setting s : {Setting{10, 3, 1, 0.5f}, Setting{0, 0, 0, 0.5f}, Setting{0, 0, 0, 1.0f}}) {
        for (const Shape& shape : shapes) {
            std::string what =
                std::string(shape.name) + " a" + std::to_string(s.a) + " f" + std::to_string(s.f);
            Path out = TraceFramed(shape.rows, s.a, s.b, s.c, s.f);
            ASSERT_EQ(out.subPaths.Filled(), 1) << what;
            const SubPath& sp = out.subPaths[0];
            ASSERT_EQ(sp.members.Filled(), shape.corners.size()) << what;
            for (const PathMember& m : sp.members)
                EXPECT_FALSE(m.IsCurve()) << what;
            // The corners in order, from whichever one the outline starts at.
            auto ring = Rings(out)[0];
            auto start = std::find(ring.begin(), ring.end(), shape.corners[0]);
            ASSERT_NE(start, ring.end()) << what;
            std::rotate(ring.begin(), start, ring.end());
            if (ring.size() > 1 && ring[1] != shape.corners[1])
                std::reverse(ring.begin() + 1, ring.end());
            EXPECT_EQ(ring, shape.corners) << what;
        }
    }
}

TEST(FittedTest, EveryFixtureStaysWithinThePromisedDistance) {
    struct Setting {
        int a, b, c;
        float f;
    };
    for (Setting s : {Setting{10, 3, 3, 0.5f}, Setting{0, 0, 0, 1.0f}, Setting{0, 0, 0, 0.25f},
                      Setting{2, 1, 0, 0.5f}}) {
        // The measure flattens curves to within a tenth of a pixel.
        const double promise = PromisedDistance(s.a, s.b, s.f) + 0.1;
        for (const NamedBitmap& b : TestSet()) {
            auto trace = [&](int a, int bb, float f) {
                SetTraceParam(nullptr, a, bb, s.c, f);
                SetExtTraceParam(1, 1, 1, 1, 1, 1, 5, 5, 0);
                HDIB dib = MakeMonoDib(b.pixels);
                PrepareTracing(dib);
                Path out;
                TraceAll(dib, out);
                GlobalFree(dib);
                return out;
            };
            Path exact = trace(0, 0, 0), fitted = trace(s.a, s.b, s.f);
            OutlineDistance d = MeasureOutlineDistance(fitted, exact);
            std::string what = b.name + " a" + std::to_string(s.a) + " b" + std::to_string(s.b) +
                               " c" + std::to_string(s.c) + " f" + std::to_string(s.f);
            EXPECT_LE(d.outward, promise)
                << what << " at " << d.outwardAt[0] << "," << d.outwardAt[1];
            EXPECT_LE(d.inward, promise) << what << " at " << d.inwardAt[0] << "," << d.inwardAt[1];
        }
    }
}

} // namespace
