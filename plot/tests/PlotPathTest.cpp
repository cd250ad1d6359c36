// Plotting a path through the recording driver: the calls and their coordinates, overcut,
// clipping to the media, the cut order, and aborting.

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include <pathkit/AbortHandler.h>
#include <pathkit/BBoxCalculator.h>
#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>

#include "PlotTest.h"
#include "plot/CutSession.h"
#include "plot/PlotPath.h"

namespace {

// A point in the plot library's axes, read back from a driver call (no head offset).
struct Pt {
    // Steps on the step grid, with x and y in the library's axes, which is the reverse of the
    // order a driver call gives them in.
    long x, y;
    bool operator==(const Pt&) const = default;
    // Orders by x, then y, only so that points can be kept in a std::set; the order has no
    // geometric meaning.
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
};

// The outlines the driver was told to cut: one list of end points per MoveTo.
std::vector<std::vector<Pt>> Outlines(const Calls& calls) {
    // Each call is split into its name and its integer arguments. A call gives y first and x
    // second, so "MoveTo 450 1300" becomes Pt{1300, 450}.
    std::vector<std::vector<Pt>> outlines;
    for (const std::string& call : calls) {
        std::istringstream in(call);
        std::string name;
        in >> name;
        std::vector<long> v;
        for (long n; in >> n;)
            v.push_back(n);
        if (name == "MoveTo") outlines.push_back({{v[1], v[0]}});
        // A LineTo has two numbers and a CurveTo has eight (start, two controls, end). The last
        // two are the end point in both cases, so a curve adds only its end. Lines before the
        // first MoveTo, and calls such as "Abort", add nothing.
        if ((name == "LineTo" || name == "CurveTo") && !outlines.empty())
            outlines.back().push_back({v[v.size() - 1], v[v.size() - 2]});
    }
    return outlines;
}

// Closed rectangle in millimetres, counter-clockwise.
void AddRectangle(Path& path, float x1, float y1, float x2, float y2) {
    // The fifth point repeats the first, and that is what closes the outline. ClosePath only
    // finishes the subpath: the open outlines below also end with ClosePath and get no overcut.
    path.Append(PC_MOVETO, x1, y1);
    path.Append(x2, y1);
    path.Append(x2, y2);
    path.Append(x1, y2);
    path.Append(x1, y1);
    path.ClosePath();
}

// The cuts go through a cut session bound to the recording driver; it starts without overcut
// and in the outlines' own order.
class PlotPathTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        // A failed ASSERT in SetUp stops the test before its body runs, so every test starts with
        // the recording driver bound.
        ASSERT_TRUE(cut_.plotter.Attach(MockDriverFile, Device, DevicesIni().c_str(), nullptr));
        // Calls made while attaching are dropped, so each test sees only what its own cuts send.
        mock_->calls.clear();
        cut_.optimization = 0;
        toDevice_.Scale(40, 40); // millimetres to 0.025 mm steps
        // The clip is the device's whole box in steps; the clipping tests replace it with a
        // smaller box.
        clip_ =
            floatBBox(0, 0, float(cut_.plotter.GetMaxXStep()), float(cut_.plotter.GetMaxYStep()));
    }

    void TearDown() override {
        cut_.plotter.Detach(); // before the driver's module goes
        PlotTest::TearDown();
    }

    // The session whose plotter stays attached to the recording driver from SetUp to TearDown.
    CutSession cut_;
    floatTMatrix toDevice_;
    floatBBox clip_;
};

TEST_F(PlotPathTest, ContoursReachTheDriverAsLinesAndCurvesInDriverAxes) {
    // The head position is added to every coordinate sent. 10 mm is 400 steps, so the first corner
    // goes out as y 400 + 50 and x 400 + 100, which gives "MoveTo 450 500".
    cut_.plotter.headX = 100;
    cut_.plotter.headY = 50;
    Path path;
    AddRectangle(path, 10, 10, 20, 20);
    // A "D": up the left side, then one curve back down.
    path.Append(PC_MOVETO, 30, 10);
    path.Append(30, 20);
    path.Append(36, 20, 36, 10, 30, 10);
    path.ClosePath();
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    // A curve call carries its start, both controls and its end, each with the head offset. For
    // example, control (36, 20) mm becomes x 1440 + 100 and y 800 + 50, which is why 1540 and 850
    // appear.
    EXPECT_EQ(TakeCalls(),
              (Calls{"MoveTo 450 500", "LineTo 450 900", "LineTo 850 900", "LineTo 850 500",
                     "LineTo 450 500", "MoveTo 450 1300", "LineTo 850 1300",
                     "CurveTo 850 1300 850 1540 450 1540 450 1300"}));
}

TEST_F(PlotPathTest, OvercutRetracesTheStartOfEveryClosedOutline) {
    struct Case {
        float overcut;
        Calls tail; // after the four sides
    };
    const Case cases[] = {
        {2.0f, {"LineTo 400 480"}},                    // 80 steps of the first side
        {12.0f, {"LineTo 400 800", "LineTo 480 800"}}, // the first side and 80 steps more
        {0.0f, {}},
        {-3.0f, {}},
        {std::numeric_limits<float>::quiet_NaN(), {}},
    };
    // The first side runs from x 400 to x 800 at y 400. An overcut of 2 mm is 80 steps of that
    // side and ends at x 480. An overcut of 12 mm is 480 steps, more than the side's 400, so the
    // retrace turns the corner and goes 80 steps up the second side.
    for (const Case& c : cases) {
        cut_.overCut = c.overcut;
        Path path;
        AddRectangle(path, 10, 10, 20, 20);
        cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
        Calls expected = {"MoveTo 400 400", "LineTo 400 800", "LineTo 800 800", "LineTo 800 400",
                          "LineTo 400 400"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(TakeCalls(), expected) << c.overcut;
    }
}

TEST_F(PlotPathTest, OvercutFollowsACurveAndSkipsOpenOutlines) {
    cut_.overCut = 1;
    Path path;
    path.Append(PC_MOVETO, 10, 10);
    path.Append(10, 20, 20, 20, 20, 10); // arch over (10..20, 10)
    path.Append(10, 10);
    path.ClosePath();
    path.Append(PC_MOVETO, 30, 10); // open: no overcut
    path.Append(40, 10);
    path.ClosePath();
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    Calls calls = TakeCalls();
    // Three calls come from the closed arch (move, curve, closing line), one from its overcut
    // piece, and two from the open line, which gets no overcut.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "MoveTo 400 400");
    EXPECT_EQ(calls[1], "CurveTo 400 400 800 400 800 800 400 800");
    EXPECT_EQ(calls[2], "LineTo 400 400");
    // 40 steps along the curve, as a curve from the start.
    std::istringstream piece(calls[3]);
    std::string name;
    long sx, sy, c1x, c1y, c2x, c2y, ex, ey;
    piece >> name >> sx >> sy >> c1x >> c1y >> c2x >> c2y >> ex >> ey;
    EXPECT_EQ(name, "CurveTo");
    EXPECT_EQ(sx, 400);
    EXPECT_EQ(sy, 400);
    // Only the distance of the piece's end from the start is checked: it must be about 40 steps,
    // within 2.
    EXPECT_NEAR(std::hypot(ex - 400.0, ey - 400.0), 40, 2);
    EXPECT_EQ(calls[4], "MoveTo 400 1200");
    EXPECT_EQ(calls[5], "LineTo 400 1600");
}

TEST_F(PlotPathTest, OptimisationCutsBottomUpNearestFirstWithoutTouchingTheCallersPath) {
    Path path;
    AddRectangle(path, 30, 10, 40, 20); // right
    AddRectangle(path, 10, 12, 20, 18); // left, its top in a lower band
    AddRectangle(path, 50, 40, 60, 50); // higher up
    path.RefreshBBoxes();
    const Path original(path);

    cut_.optimization = 0;
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    auto inFileOrder = Outlines(TakeCalls());
    ASSERT_EQ(inFileOrder.size(), 3u);
    // Without optimisation, the outlines come in file order and each starts at its own first
    // corner: (30, 10) mm is Pt{1200, 400}.
    EXPECT_EQ(inFileOrder[0][0], (Pt{1200, 400}));
    EXPECT_EQ(inFileOrder[1][0], (Pt{400, 480}));
    EXPECT_EQ(inFileOrder[2][0], (Pt{2000, 1600}));

    cut_.optimization = 1;
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    auto optimised = Outlines(TakeCalls());
    ASSERT_EQ(optimised.size(), 3u);
    EXPECT_EQ(optimised[0][0], (Pt{400, 480}));   // lowest band, nearest corner
    // Optimisation can start a closed outline where it has no corner. (30, 12) mm lies on the
    // right rectangle's left side, level with where the knife stopped after the left rectangle.
    EXPECT_EQ(optimised[1][0], (Pt{1200, 480}));  // started level with the knife
    EXPECT_EQ(optimised[2][0], (Pt{2000, 1600})); // nearest corner to the knife
    for (const auto& outline : optimised)
        EXPECT_EQ(outline.front(), outline.back());

    // The optimised run must leave the caller's path as it was; the check compares subpath counts,
    // member counts and member start points.
    ASSERT_EQ(path.subPaths.Filled(), original.subPaths.Filled());
    for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i) {
        ASSERT_EQ(path.subPaths[i].members.Filled(), original.subPaths[i].members.Filled());
        for (std::uint16_t j = 0; j < path.subPaths[i].members.Filled(); ++j)
            EXPECT_EQ(path.subPaths[i].members[j].start, original.subPaths[i].members[j].start);
    }
}

TEST_F(PlotPathTest, ThePlainPlotPathCutsAsANewSessionDoes) {
    // Outlines out of cutting order, each closed: an overcut or the order would show.
    auto design = [] {
        Path path;
        AddRectangle(path, 30, 10, 40, 20);
        AddRectangle(path, 10, 12, 20, 18);
        path.RefreshBBoxes();
        return path;
    };
    Path plain = design();
    PlotPath(cut_.plotter, plain, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    const Calls fromPlain = TakeCalls();

    // A default-constructed session supplies the defaults the plain function is compared against.
    // Copying them into cut_ keeps the same attached plotter and its recorded calls.
    const CutSession fresh;
    cut_.overCut = fresh.overCut;
    cut_.optimization = fresh.optimization;
    Path viaSession = design();
    cut_.PlotPath(viaSession, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(fromPlain, TakeCalls());

    cut_.optimization = 0;
    Path unordered = design();
    cut_.PlotPath(unordered, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    // If both orders gave the same calls, the equality above would prove nothing about the
    // ordering.
    EXPECT_NE(fromPlain, TakeCalls()) << "the design does not tell the order apart";
}

TEST_F(PlotPathTest, APathOutsideTheClipBoxSendsNothingAndLeavesTheExtent) {
    floatBBox box(1, 2, 3, 4);
    floatBBoxCalculator extent(box);
    Path path;
    AddRectangle(path, -30, 10, -20, 20);
    // The path lies entirely left of x = 0, so nothing passes the clip.
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, &extent);
    EXPECT_TRUE(TakeCalls().empty());
    // The calculator writes into box, as the changes below show. While it is uninitialised, the
    // caller's values stay as they were.
    EXPECT_FALSE(extent.IsInitialized());
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 4);

    // Plotted paths collect their rounded device box.
    Path a, b;
    AddRectangle(a, 10.01f, 10, 20, 20);
    AddRectangle(b, 5, 30, 8, 40);
    cut_.PlotPath(a, toDevice_, clip_, 0, 0, 0, 0, &extent);
    EXPECT_TRUE(extent.IsInitialized());
    // 10.01 mm is 400.4 steps, which rounds to 400. Path b, at 5..8 mm across and 30..40 mm up,
    // then widens the box to 200..800 and 400..1600.
    EXPECT_EQ(box.left, 400);
    EXPECT_EQ(box.right, 800);
    cut_.PlotPath(b, toDevice_, clip_, 0, 0, 0, 0, &extent);
    EXPECT_EQ(box.left, 200);
    EXPECT_EQ(box.right, 800);
    EXPECT_EQ(box.bottom, 400);
    EXPECT_EQ(box.top, 1600);
}

TEST_F(PlotPathTest, AClosedOutlineCrossingTheClipBoxIsClosedAlongItsEdge) {
    clip_ = floatBBox(0, 0, 2000, 2000);
    for (int optimise : {0, 1}) {
        cut_.optimization = optimise;
        Path path;
        AddRectangle(path, 40, 10, 60, 20); // 1600..2400 across, crossing x = 2000
        cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
        auto outlines = Outlines(TakeCalls());
        ASSERT_EQ(outlines.size(), 1u);
        const auto& o = outlines[0];
        // The part beyond x = 2000 is replaced by a cut along the clip edge. The outline stays
        // closed and has exactly the clipped rectangle's four corners, in either mode.
        EXPECT_EQ(o.front(), o.back());
        std::set<Pt> corners(o.begin(), o.end());
        EXPECT_EQ(corners, (std::set<Pt>{{1600, 400}, {2000, 400}, {2000, 800}, {1600, 800}}))
            << optimise;
    }
}

TEST_F(PlotPathTest, AClipBoxWithoutAreaTakesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const floatBBox boxes[] = {floatBBox(), floatBBox(0, 0, 0, 2000), floatBBox(0, 0, 2000, 0)};
    for (floatBBox box : boxes) {
        Path path;
        AddRectangle(path, 0, 0, 20, 20);
        cut_.PlotPath(path, toDevice_, box, 0, 0, 0, 0, nullptr);
    }
    floatBBox notANumber;
    notANumber.left = nan;
    notANumber.right = 2000;
    notANumber.top = 2000;
    Path path;
    AddRectangle(path, 0, 0, 20, 20);
    cut_.PlotPath(path, toDevice_, notANumber, 0, 0, 0, 0, nullptr);
    // The calls from all four boxes are checked together: boxes with zero width, zero height or a
    // NaN edge must let nothing through.
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(PlotPathTest, AKeptEdgeIsNotCut) {
    clip_ = floatBBox(0, 0, 2000, 2000);
    Path path;
    AddRectangle(path, -10, 10, 10, 20); // crossing the left edge x = 0
    // With 1 as the first value after the clip, the part of the outline that the clip puts on x =
    // 0 is not cut, so the outline is left open there.
    cut_.PlotPath(path, toDevice_, clip_, 1, 0, 0, 0, nullptr);
    auto outlines = Outlines(TakeCalls());
    ASSERT_EQ(outlines.size(), 1u);
    const auto& o = outlines[0];
    // The outline has four points: from (0, 400) along the bottom, up the side at x 400, and back
    // along the top to (0, 800). No fifth point returns to the start.
    ASSERT_EQ(o.size(), 4u); // three sides, open
    for (std::size_t i = 1; i < o.size(); ++i)
        EXPECT_FALSE(o[i - 1].x == 0 && o[i].x == 0) << "a cut along the kept edge";
    std::set<Pt> ends = {o.front(), o.back()};
    EXPECT_EQ(ends, (std::set<Pt>{{0, 400}, {0, 800}}));
}

TEST_F(PlotPathTest, AnOutlineTouchingTheEdgeIsClippedAndKeepsItsShape) {
    clip_ = floatBBox(0, 0, 800, 2000);
    Path path;
    AddRectangle(path, 10, 10, 20, 20); // its right side lies on the clip's right edge
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    auto outlines = Outlines(TakeCalls());
    ASSERT_EQ(outlines.size(), 1u);
    std::set<Pt> corners(outlines[0].begin(), outlines[0].end());
    EXPECT_EQ(corners, (std::set<Pt>{{400, 400}, {800, 400}, {800, 800}, {400, 800}}));
    // Lying exactly on the edge neither splits the outline nor adds points, so it keeps its five
    // points.
    EXPECT_EQ(outlines[0].size(), 5u);
}

TEST_F(PlotPathTest, AnOpenOutlineIsCutWhereItLeavesTheClipBox) {
    clip_ = floatBBox(0, 0, 2000, 2000);
    Path path;
    path.Append(PC_MOVETO, -10, 5);
    path.Append(10, 5);
    path.Append(10, 100); // leaves through the top
    path.ClosePath();
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    auto outlines = Outlines(TakeCalls());
    ASSERT_EQ(outlines.size(), 1u);
    // The first side starts where it enters at x = 0. The second side stops at the top edge, 2000
    // steps, instead of running on to 4000.
    EXPECT_EQ(outlines[0], (std::vector<Pt>{{0, 200}, {400, 200}, {400, 2000}}));
}

TEST_F(PlotPathTest, AnAbortEndsThePathAtTheNextPoll) {
    struct Handler : AbortHandler {
        void SetStage(const char*, float, float) override {}
        void SetProgress(float) override {}
        void CheckAbort() override {
            // The plotter itself is aborted on the chosen poll, counting the first poll as 1.
            if (++polls == abortAt) owner->Abort();
        }
        Plotter* owner = nullptr;
        int polls = 0;
        int abortAt = 0;
    } handler;
    handler.owner = &cut_.plotter;
    // The plotter is attached again, now with the handler, so that it polls the handler; the calls
    // this makes are then cleared.
    ASSERT_TRUE(cut_.plotter.Attach(MockDriverFile, Device, DevicesIni().c_str(), &handler));
    Path path;
    AddRectangle(path, 10, 10, 20, 20);
    AddRectangle(path, 30, 10, 40, 20);

    // Polls: the path, the emission, the outline, then one per member.
    handler.abortAt = 4;
    mock_->calls.clear();
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    // The fourth poll comes after the first side, and the driver records the abort itself as a
    // call.
    EXPECT_EQ(TakeCalls(), (Calls{"MoveTo 400 400", "LineTo 400 800", "Abort"}));
    // The abort persists: a second PlotPath on the same plotter sends nothing.
    cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(PlotPathTest, PointsThatAreNoNumbersSendNothingForTheirOutline) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int optimise : {0, 1}) {
        cut_.optimization = optimise;
        Path path;
        AddRectangle(path, 10, 10, 20, 20);
        path.Append(PC_MOVETO, 30, 10);
        // The NaN corner must cost only this outline. The first rectangle is still cut, and no
        // point that is sent lies outside its 0..800 box.
        path.Append(nan, 20);
        path.Append(40, 10);
        path.Append(30, 10);
        path.ClosePath();
        cut_.PlotPath(path, toDevice_, clip_, 0, 0, 0, 0, nullptr);
        auto outlines = Outlines(TakeCalls());
        ASSERT_FALSE(outlines.empty());
        for (const auto& o : outlines)
            for (const Pt& p : o)
                EXPECT_TRUE(p.x >= 0 && p.x <= 800 && p.y >= 0 && p.y <= 800) << optimise;
    }
}

} // namespace
