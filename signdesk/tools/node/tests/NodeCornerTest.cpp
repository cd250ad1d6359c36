// The node commands on one corner or one line: round and sharp corners, lines turned onto the
// cross-hair, the cross-hair along a line; the palette's colour and width.
#include "NodeViewFixture.h"

#include <numbers>

#include <node/QuickEditMode.h>

namespace {

constexpr double Pi = std::numbers::pi;

class NodeCornerTest : public SignViewNodeTest {
protected:
    CPathObj* AddPath(const std::vector<floatPoint>& points, bool closed) {
        CPathObj* o = NewPath(points, closed);
        doc->m_sheet.Add(o);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        doc->RecordStep("Setup");
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return o;
    }
    // Every point of the members from first to last lies at r from c.
    static double WorstOffCircle(const SubPath& sp, int first, int last, floatPoint c, double r) {
        double worst = 0;
        for (int k = first; k <= last; ++k) {
            const PathMember& m = sp.members[std::uint16_t(k)];
            for (std::uint32_t t = 0; t <= 8; ++t) {
                floatPoint p;
                m.GetPointAt(std::uint32_t(std::uint64_t(PM_PARAM_ONE) * t / 8), p);
                worst = std::max(worst, std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r));
            }
        }
        return worst;
    }
    static int FindMemberFrom(const SubPath& sp, floatPoint start) {
        for (std::uint16_t k = 0; k < sp.members.Filled(); ++k)
            if (std::hypot(sp.members[k].start.x - start.x, sp.members[k].start.y - start.y) < 1e-3)
                return k;
        return -1;
    }
};

TEST_F(NodeCornerTest, RoundingANodeFilletsItWithTheRadiusOfTheBar) {
    Options().Node.CornerRadius = 10;
    SelectNode(160, 20);
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    Command(NodeIds::CornerRounding);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Corner rounding", LastStep());
    // The arc runs from (150, 20) to (160, 30) about (150, 30).
    const SubPath& sp = Sub(square);
    const int arc = FindMemberFrom(sp, {150, 20});
    ASSERT_GE(arc, 0);
    int last = arc;
    while (std::hypot(sp.members[std::uint16_t(last)].end.x - 160,
                      sp.members[std::uint16_t(last)].end.y - 30) > 1e-3)
        ASSERT_LT(++last, int(sp.members.Filled()));
    // The arc's cubic pieces keep within 2 % of the radius.
    EXPECT_LT(WorstOffCircle(sp, arc, last, {150, 30}, 10), 0.2);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
}

// A line M between two lines P and N is replaced by the arc that touches all three, on the
// side of the corner, whichever way the corner turns.
TEST_F(NodeCornerTest, RoundingALineFitsTheArcTouchingItAndBothNeighbours) {
    struct Case {
        std::vector<floatPoint> points;
        floatPoint centre, touchP, touchN, far;
    } cases[] = {
        // Down, right, up: turning left.
        {{{20, 140}, {20, 100}, {60, 100}, {60, 140}, {100, 140}},
         {40, 120},
         {20, 120},
         {60, 120},
         {40, 100}},
        // Up, right, down: turning right.
        {{{120, 80}, {120, 120}, {160, 120}, {160, 80}, {190, 80}},
         {140, 100},
         {120, 100},
         {160, 100},
         {140, 120}},
    };
    for (const Case& c : cases) {
        CPathObj* o = AddPath(c.points, false);
        const floatPoint mid((c.points[1].x + c.points[2].x) / 2, c.points[1].y);
        ClickAt(At(mid.x, mid.y));
        ClickAt(At(mid.x, mid.y));
        Command(NodeIds::CornerRounding);
        EXPECT_EQ("Corner rounding", LastStep());
        const SubPath& sp = Sub(o);
        // P now ends, and N starts, where the arc touches them.
        EXPECT_EQ(c.touchP, sp.members[0].end);
        const int arc = 1;
        int n = FindMemberFrom(sp, c.touchN);
        ASSERT_GT(n, arc);
        EXPECT_EQ(c.points[3], sp.members[std::uint16_t(n)].end);
        EXPECT_LT(WorstOffCircle(sp, arc, n - 1, c.centre, 20), 0.4);
        // Tangent to P and N: the handles at both ends run along them.
        const PathMember& first = sp.members[arc];
        const PathMember& lastArc = sp.members[std::uint16_t(n - 1)];
        EXPECT_NEAR(first.ctrl1.x, c.touchP.x, 1e-3);
        EXPECT_NEAR(lastArc.ctrl2.x, c.touchN.x, 1e-3);
        // On the corner's side: the arc passes by the middle of M.
        bool reaches = false;
        for (int k = arc; k < n; ++k) {
            floatPoint p;
            sp.members[std::uint16_t(k)].GetPointAt(PM_PARAM_ONE / 2, p);
            reaches = reaches || std::hypot(p.x - c.far.x, p.y - c.far.y) < 0.5;
            const PathMember& m = sp.members[std::uint16_t(k)];
            reaches = reaches || std::hypot(m.end.x - c.far.x, m.end.y - c.far.y) < 0.5;
        }
        EXPECT_TRUE(reaches);
    }
}

TEST_F(NodeCornerTest, CommandsThatCannotActBeepAndRecordNothing) {
    // A line whose neighbours are curves; an end of an open path; a 180-degree line corner.
    struct Case {
        floatPoint click;
        UINT command;
    } cases[] = {
        {{20, 20}, NodeIds::CornerRounding},  // the open end of the lines
        {{140, 20}, NodeIds::CornerCreation}, // a side of the square: its neighbours are parallel
        {{40, 20}, NodeIds::CornerRounding},  // a line with no member before it
    };
    for (const Case& c : cases) {
        ClickAt(At(c.click.x, c.click.y));
        ClickAt(At(c.click.x, c.click.y));
        const int steps = doc->GetStepCount();
        const int beeps = SdBeepCount();
        const std::vector<BYTE> before = StoredBytes();
        Command(c.command);
        EXPECT_EQ(steps, doc->GetStepCount()) << c.command;
        EXPECT_EQ(1, SdBeepCount() - beeps) << c.command;
        EXPECT_EQ(before, StoredBytes()) << c.command;
    }
}

TEST_F(NodeCornerTest, TheCornerSubModeMakesASharpCornerOfAChamfer) {
    CPathObj* house = AddPath({{20, 100}, {60, 100}, {60, 130}, {50, 140}, {20, 140}}, true);
    Command(32837);
    ASSERT_EQ(RUNTIME_CLASS(CornerMode), view->mode->GetRuntimeClass());
    ClickAt(At(40, 100)); // selects the house
    ASSERT_TRUE(house->m_bSelected);
    ClickAt(At(55, 135)); // the chamfer
    EXPECT_EQ("Corner creation", LastStep());
    const SubPath& sp = Sub(house);
    EXPECT_EQ(4, sp.members.Filled());
    EXPECT_GE(FindMemberFrom(sp, {60, 140}), 0);
}

TEST_F(NodeCornerTest, SnappingALineTurnsItAboutTheClickedPointOntoTheCrossHair) {
    const double angles[2] = {0.0, Pi / 6};
    for (int i = 0; i < 2; ++i) {
        const float y = 90 + 30.0f * float(i);
        CPathObj* o = AddPath({{20, y}, {60, y + 10}, {100, y}}, false);
        view->crossHairAngle = angles[i];
        Command(32839);
        ClickAt(At(40, y + 5)); // selects the path
        ClickAt(At(40, y + 5));
        EXPECT_EQ("Snap to crosshair", LastStep());
        const floatPoint pivot = Tool()->clickPoint;
        const PathMember& m = Sub(o).members[0];
        const double dir = std::atan2(m.end.y - m.start.y, m.end.x - m.start.x) - angles[i];
        EXPECT_NEAR(0, dir - std::round(dir / (Pi / 2)) * (Pi / 2), 1e-4) << i;
        EXPECT_NEAR(std::hypot(40.0, 10.0), std::hypot(m.end.x - m.start.x, m.end.y - m.start.y),
                    1e-3);
        // The clicked point stays on the line; the next member stays attached.
        const double cross = (m.end.x - m.start.x) * (pivot.y - m.start.y) -
                             (m.end.y - m.start.y) * (pivot.x - m.start.x);
        EXPECT_NEAR(0, cross / std::hypot(40.0, 10.0), 0.3);
        EXPECT_EQ(m.end, Sub(o).members[1].start);
        Command(NodeIds::UnselectAll);
        Command(32842);
    }
}

TEST_F(NodeCornerTest, LineSnappingNeverTakesACurve) {
    Command(32839);
    ClickAt(At(40, 111)); // selects the curves
    const std::vector<BYTE> before = StoredBytes();
    const CPoint onCurve = At(60, 100);
    sdtest::MouseMove(view->m_hWnd, onCurve.x, onCurve.y);
    sdtest::PumpInput();
    EXPECT_EQ(-1, dynamic_cast<QuickEditMode*>(view->mode)->underMember);
    ClickAt(At(35, 110.6f));
    EXPECT_NE("Snap to crosshair", LastStep());
    EXPECT_EQ(before, StoredBytes());
}

TEST_F(NodeCornerTest, TheCrossHairFollowsTheClickedLineWithinAQuarterTurn) {
    CPathObj* o = AddPath({{20, 100}, {60, 110}, {100, 100}, {100, 140}}, false);
    (void)o;
    struct Case {
        floatPoint click;
        double angle;
    } cases[] = {{{40, 105}, std::atan(0.25)}, {{80, 105}, -std::atan(0.25)}, {{100, 120}, 0}};
    for (const Case& c : cases) {
        ClickAt(At(c.click.x, c.click.y));
        ClickAt(At(c.click.x, c.click.y));
        const int steps = doc->GetStepCount();
        Command(NodeIds::CrossHairAlongLine);
        EXPECT_NEAR(c.angle, view->crossHairAngle, 1e-6);
        EXPECT_EQ(steps, doc->GetStepCount());
    }
}

TEST_F(NodeCornerTest, ThePalettesColourAndWidthReachTheOneSelectedObject) {
    ClickAt(At(140, 20));
    Settings().DefaultWidth = 0.7f;
    Command(NodeIds::WidthChange);
    EXPECT_FLOAT_EQ(0.7f, square->m_fOutlineWidth);
    EXPECT_EQ("Width change", LastStep());
    frame->paletteBar.fillChanged = 1;
    frame->paletteBar.outlineChanged = 0;
    Settings().DefaultFillColor = RGB(10, 20, 30);
    Command(NodeIds::ColorChange);
    EXPECT_EQ(RGB(10, 20, 30), square->GetColor());
    EXPECT_EQ("Color change", LastStep());
    // Two selected: a beep and nothing.
    ClickAt(At(40, 20), MK_SHIFT);
    const int steps = doc->GetStepCount(), beeps = SdBeepCount();
    Settings().DefaultWidth = 2.0f;
    Command(NodeIds::WidthChange);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(1, SdBeepCount() - beeps);
    EXPECT_FLOAT_EQ(0.7f, square->m_fOutlineWidth);
}

} // namespace
