// The node tool and the freehand tool in the program's view: hits, drags, clicks, keys,
// commands, strokes.
#include "NodeViewFixture.h"

// A second node command keeps NodeEditMode current; the selection command replaces it, so Tool()
// turns null.
TEST_F(SignViewNodeTest, TheNodeCommandStartsTheToolAndTheSelectionCommandLeavesIt) {
    EXPECT_EQ(RUNTIME_CLASS(NodeEditMode), view->mode->GetRuntimeClass());
    Command(NodeToolIds::NodeEdit);
    EXPECT_EQ(RUNTIME_CLASS(NodeEditMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Select);
    EXPECT_EQ(nullptr, Tool());
}

TEST_F(SignViewNodeTest, APointWithinTheMouseSensitivityIsHitOneBeyondIsNot) {
    ClickAt(At(60, 20));
    // All nodes are selected, so (60,20) counts as a selected point for HitTestSelectedPoint.
    Command(NodeIds::SelectAllNodes);
    NodeEditMode* tool = Tool();
    // The cases mark a square, not a circle: (3,3) lies about 4.24 pixels off and hits, while
    // (4,0) at 4 pixels misses, so each axis is allowed 3 pixels.
    struct Case { int dx, dy; bool hit; } cases[] = {
        {0, 0, true}, {3, 0, true}, {0, -3, true}, {3, 3, true}, {-3, 2, true},
        {4, 0, false}, {0, 4, false}, {-4, 2, false}};
    // At two zooms the same pixel offsets give the same answers, so the sensitivity is counted in
    // pixels, not world units.
    for (const floatBBox& zoom : {floatBBox(0, 0, 200, 150), floatBBox(40, 0, 90, 40)}) {
        view->ZoomToBox(zoom);
        sdtest::PumpInput();
        // The node on a pixel's own world point, so that the offsets are whole pixels.
        const CPoint node = At(60, 20);
        floatPoint w;
        view->ClientToWorld(node.x, node.y, w);
        // Both the end of member 0 and the start of member 1 are written, so the joint stays
        // shared; Invalidate and Validate then run so the path is validated again after this
        // direct write.
        Member(lines, 0).end = Member(lines, 1).start = w;
        lines->m_path.Invalidate(SP_ALL_INVALID);
        lines->m_path.Validate(SP_ALL_INVALID);
        for (const Case& c : cases) {
            EXPECT_EQ(c.hit, bool(tool->HitTestSelectedPoint(node.x + c.dx, node.y + c.dy)))
                << c.dx << "," << c.dy;
        }
    }
}

TEST_F(SignViewNodeTest, ClicksSelectTheObjectThenTheNode) {
    ClickAt(At(60, 20));
    EXPECT_TRUE(lines->m_bSelected);
    // Selecting is no change of the design: no step.
    EXPECT_EQ("Setup", LastStep());
    EXPECT_FALSE(Member(lines, 1).flags & NodeBits::Start);
    // The first click only selected the object; this one selects the node, which is the end of
    // member 0 and the start of member 1.
    ClickAt(At(60, 20));
    EXPECT_TRUE(Member(lines, 0).flags & NodeBits::End);
    EXPECT_TRUE(Member(lines, 1).flags & NodeBits::Start);
    // Shift toggles the node off again, without a drag.
    ClickAt(At(60, 20), MK_SHIFT);
    EXPECT_FALSE(Member(lines, 1).flags & NodeBits::Start);
    EXPECT_EQ("Selection change", LastStep());
    // A click beside every object leaves the objects unselected.
    ClickAt(At(60, 160));
    EXPECT_FALSE(lines->m_bSelected && (Member(lines, 1).flags & NodeBits::All));
}

TEST_F(SignViewNodeTest, DraggingANodeMovesItAndUndoGivesTheSameBytes) {
    SelectNode(60, 20);
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    Drag(At(60, 20), At(60, 40));
    EXPECT_EQ("Point move", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    // The node moves by the mouse's way, from where it was.
    floatPoint from, to;
    view->ClientToWorld(At(60, 20).x, At(60, 20).y, from);
    view->ClientToWorld(At(60, 40).x, At(60, 40).y, to);
    // The expected y is 20 plus the world distance between the two pixels, not 40, since At turns
    // each world point into whole pixels.
    EXPECT_NEAR(20 + (to.y - from.y), Member(lines, 0).end.y, 1e-4);
    EXPECT_FLOAT_EQ(60, Member(lines, 0).end.x);
    // The joint stays shared and the far end of member 1 stays at x 100: only the one node moved.
    EXPECT_TRUE(Member(lines, 0).end == Member(lines, 1).start);
    EXPECT_FLOAT_EQ(100, Member(lines, 1).end.x);
    // After the release the view shows what a fresh paint shows.
    const SdGdiImage shown = SdGdiReadWindow(view->m_hWnd);
    // The screen read right after the release must equal a forced repaint, so no drag preview is
    // left drawn.
    EXPECT_EQ(Picture().pixels, shown.pixels);
    Command(ID_EDIT_UNDO);
    // Undo brings back the stored bytes exactly, and the node tool stays current.
    EXPECT_EQ(before, StoredBytes());
    EXPECT_NE(Tool(), nullptr);
    // The editor is attached again: the node can be dragged once more.
    SelectNode(60, 20);
    Drag(At(60, 20), At(70, 20));
    EXPECT_EQ("Point move", LastStep());
    EXPECT_GT(Member(lines, 0).end.x, 60.0f);
}

TEST_F(SignViewNodeTest, ADragThatEndsWhereItBeganRecordsNothing) {
    SelectNode(60, 20);
    const int steps = doc->GetStepCount();
    Drag(At(60, 20), At(60, 20));
    EXPECT_EQ(steps, doc->GetStepCount()) << LastStep();
}

TEST_F(SignViewNodeTest, DraggingAControlPointOfASmoothJointKeepsTheHandlesCollinear) {
    SelectNode(60, 100);
    Command(NodeIds::Smooth);
    ASSERT_TRUE(Member(curves, 1).flags & PM_SMOOTH);
    // References, not copies: read after each drag they show the moved handles.
    const PathMember& a = Member(curves, 0);
    const PathMember& b = Member(curves, 1);
    Drag(At(b.ctrl1.x, b.ctrl1.y), At(b.ctrl1.x + 5, b.ctrl1.y - 10));
    EXPECT_EQ("Point move", LastStep());
    const floatPoint n = b.start;
    // The cross product of the two handles about n, divided by their lengths, is the sine of the
    // angle between them; near 0 means both handles lie on one line through the node.
    const double cross = double(a.ctrl2.x - n.x) * (b.ctrl1.y - n.y) -
                         double(a.ctrl2.y - n.y) * (b.ctrl1.x - n.x);
    const double la = std::hypot(a.ctrl2.x - n.x, a.ctrl2.y - n.y);
    const double lb = std::hypot(b.ctrl1.x - n.x, b.ctrl1.y - n.y);
    EXPECT_NEAR(0.0, cross / (la * lb), 1e-4);
    // Symmetric: both handles keep one length.
    Command(NodeIds::Symmetric);
    Drag(At(b.ctrl1.x, b.ctrl1.y), At(b.ctrl1.x + 8, b.ctrl1.y + 3));
    EXPECT_NEAR(std::hypot(a.ctrl2.x - n.x, a.ctrl2.y - n.y),
                std::hypot(b.ctrl1.x - n.x, b.ctrl1.y - n.y), 1e-3);
}

TEST_F(SignViewNodeTest, CtrlKeepsANodeDragOnTheCrossHairAxes) {
    SelectNode(60, 20);
    view->crossHairAngle = 3.14159265358979 / 6;
    SdAdvanceFakeClock(1000);
    sdtest::KeyDown(VK_CONTROL);
    sdtest::Drag(view->m_hWnd, At(60, 20), At(80, 30));
    sdtest::KeyUp(VK_CONTROL);
    const floatPoint p = Member(lines, 0).end;
    // The drag from (60,20) to (80,30) points at atan2(10,20), about 26.6 degrees; with Ctrl the
    // node lands on the cross hair's 30 degree (pi/6) axis instead.
    const double angle = std::atan2(p.y - 20.0, p.x - 60.0);
    EXPECT_NEAR(3.14159265358979 / 6, angle, 1e-3);
}

TEST_F(SignViewNodeTest, DeletingTheNodeBetweenTwoLinesJoinsThem) {
    SelectNode(60, 20);
    sdtest::PressKey(VK_DELETE);
    sdtest::PumpInput();
    EXPECT_EQ("Delete node", LastStep());
    // The deleted node's two lines become one member from (20,20) to (100,20).
    ASSERT_EQ(1, Sub(lines).members.Filled());
    EXPECT_TRUE(Member(lines, 0).start == floatPoint(20, 20));
    EXPECT_TRUE(Member(lines, 0).end == floatPoint(100, 20));
}

TEST_F(SignViewNodeTest, ACommandThatCannotActBeepsAndRecordsNothing) {
    // A click on the square's edge at y 20 selects it, the next click its corner node at (120,20).
    ClickAt(At(140, 20));
    ClickAt(At(120, 20));
    const int steps = doc->GetStepCount();
    const int beeps = SdBeepCount();
    Command(NodeIds::CloseSubPath); // already closed
    EXPECT_EQ(beeps + 1, SdBeepCount());
    EXPECT_EQ(steps, doc->GetStepCount());
    // The open path closes once.
    SelectNode(20, 20);
    Command(NodeIds::CloseSubPath);
    EXPECT_EQ("Close subpath", LastStep());
    // Closing adds a line from (100,20) back to (20,20), the third member.
    ASSERT_EQ(3, Sub(lines).members.Filled());
    EXPECT_TRUE(Sub(lines).IsClosed());
}

TEST_F(SignViewNodeTest, DoubleClicksInsertAndChangeJoints) {
    // In a line: a cusp.
    ClickAt(At(40, 20));
    // The first click selects the lines; the double click on the member at x 40 inserts a node
    // there, splitting member 0, so its end lands within half a unit of 40 after pixel rounding.
    DoubleClickAt(At(40, 20));
    EXPECT_EQ("Insert point", LastStep());
    ASSERT_EQ(3, Sub(lines).members.Filled());
    EXPECT_NEAR(40, Member(lines, 0).end.x, 0.5);
    EXPECT_FALSE(Member(lines, 1).flags & (PM_SMOOTH | PM_SYMMETRIC));
    // In a curve: smooth.
    floatPoint mid;
    // PM_PARAM_ONE / 2 is the middle of member 1's parameter range; the inserted node starts the
    // new member 2.
    Member(curves, 1).GetPointAt(PM_PARAM_ONE / 2, mid);
    ClickAt(At(mid.x, mid.y));
    DoubleClickAt(At(mid.x, mid.y));
    EXPECT_EQ("Insert point", LastStep());
    ASSERT_EQ(3, Sub(curves).members.Filled());
    EXPECT_TRUE(Member(curves, 2).flags & PM_SMOOTH);
    // Ctrl on a node: symmetric; Ctrl and Shift: a cusp.
    DoubleClickAt(At(60, 100), MK_CONTROL);
    EXPECT_EQ("Connection change", LastStep());
    EXPECT_TRUE(Member(curves, 1).flags & PM_SYMMETRIC);
    DoubleClickAt(At(60, 100), MK_CONTROL | MK_SHIFT);
    EXPECT_FALSE(Member(curves, 1).flags & (PM_SMOOTH | PM_SYMMETRIC));
}

TEST_F(SignViewNodeTest, ABandByARightPressWithTheLeftHeldSelectsTheNodesInside) {
    ClickAt(At(140, 40)); // the square by its inside
    ASSERT_TRUE(square->m_bSelected);
    SdAdvanceFakeClock(1000);
    // The band spans x 110..165 and y 50..70, which holds only the corners at y 60, the starts of
    // members 2 and 3.
    const CPoint from = At(110, 70), to = At(165, 50);
    // The left press comes first and the right press at the same point starts the band; the
    // releases come in reverse order.
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONUP, to.x, to.y);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    sdtest::PumpInput();
    // The two upper corners: (160, 60) and (120, 60).
    EXPECT_TRUE(Member(square, 2).flags & NodeBits::Start);
    EXPECT_TRUE(Member(square, 3).flags & NodeBits::Start);
    EXPECT_FALSE(Member(square, 0).flags & NodeBits::Start);
    EXPECT_FALSE(Member(square, 1).flags & NodeBits::Start);
}

TEST_F(SignViewNodeTest, KeysMakeCurvesAndLinesOfTheSelectedNodes) {
    ClickAt(At(60, 20));
    Command(NodeIds::SelectAllNodes);
    sdtest::PressKey('C');
    sdtest::PumpInput();
    EXPECT_EQ("Make curves", LastStep());
    EXPECT_TRUE(Member(lines, 0).IsCurve());
    sdtest::PressKey('L');
    sdtest::PumpInput();
    EXPECT_EQ("Make lines", LastStep());
    EXPECT_FALSE(Member(lines, 0).IsCurve());
}

TEST_F(SignViewNodeTest, LockedObjectsAreNoHit) {
    ClickAt(At(60, 20));
    Command(NodeIds::LockSelection);
    ASSERT_TRUE(lines->m_bLocked);
    ClickAt(At(60, 20));
    EXPECT_FALSE(Tool()->hitObject);
    EXPECT_FALSE(Member(lines, 1).flags & NodeBits::All);
}

TEST(DefaultAttributesTest, ANewObjectTakesTheCurrentFillLayerAndWidth) {
    AppSettings settings;
    settings.DefaultFillColor = RGB(10, 20, 30);
    settings.DefaultLayer = 5;
    settings.DefaultWidth = 0.75f;
    CPathObj obj;
    ApplyDefaultAttributes(&obj, settings);
    EXPECT_EQ(RGB(10, 20, 30), obj.GetColor());
    EXPECT_EQ(5, obj.GetLayer());
    EXPECT_FLOAT_EQ(0.75f, obj.m_fOutlineWidth);
    // A layer setting out of range leaves the object's layer.
    settings.DefaultLayer = 300;
    obj.SetLayer(2, 0);
    ApplyDefaultAttributes(&obj, settings);
    EXPECT_EQ(2, obj.GetLayer());
}

namespace {

// Whether every point lies within tol of the path's outline.
bool AllWithin(Path& path, const std::vector<floatPoint>& points, float tol) {
    // The path is validated once before the search. A point passes as soon as any subpath is
    // within tol; the first point beside none returns false, and an empty list gives true.
    path.Validate(SP_ALL_INVALID);
    for (const floatPoint& p : points) {
        bool near = false;
        for (std::uint16_t s = 0; s < path.subPaths.Filled() && !near; ++s) {
            unsigned member = 0;
            std::uint32_t param = 0;
            near = path.subPaths[s].IsBeside(p, tol, member, param) != 0;
        }
        if (!near) return false;
    }
    return true;
}

std::vector<floatPoint> Sine(int n) {
    // Samples 0.5 apart in x on a sine of amplitude 10; 300 of them span x 0 to 149.5.
    std::vector<floatPoint> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(float(i) * 0.5f, 10.0f * float(std::sin(i * 0.05)));
    return points;
}

} // namespace

TEST(StrokeFitTest, TheFitStaysWithinTwiceItsAccuracyOfEverySample) {
    const std::vector<floatPoint> points = Sine(300);
    for (float accuracy : {0.05f, 0.2f, 1.0f}) {
        Path path;
        ASSERT_TRUE(FitStroke(points, accuracy, path));
        ASSERT_EQ(1, path.subPaths.Filled());
        // Fewer than 299 members, the count a line per step would give, shows that the fit merged
        // steps.
        EXPECT_LT(path.subPaths[0].members.Filled(), 299) << accuracy;
        // The allowed distance is twice the accuracy plus 1e-3, e.g. 0.101 for accuracy 0.05.
        EXPECT_TRUE(AllWithin(path, points, 2 * accuracy + 1e-3f)) << accuracy;
    }
    // Accuracy 0: a line per step.
    Path lines;
    ASSERT_TRUE(FitStroke(points, 0, lines));
    // 300 points give 299 steps between neighbours.
    EXPECT_EQ(299, lines.subPaths[0].members.Filled());
}

TEST(StrokeFitTest, OnePointOrPointsThatAreNoNumbersGiveNothing) {
    Path path;
    EXPECT_FALSE(FitStroke({{1, 1}}, 0.1f, path));
    // Dropping the NaN and the infinite point leaves one point, as in the first call, so this
    // fails too and the path is left without subpaths.
    EXPECT_FALSE(FitStroke({{1, 1}, {NAN, 2}, {INFINITY, 0}}, 0.1f, path));
    EXPECT_EQ(0, path.subPaths.Filled());
    // A point that is no number is left out of a stroke that has enough others.
    ASSERT_TRUE(FitStroke({{0, 0}, {NAN, 5}, {10, 0}}, 0.1f, path));
    for (const PathMember& m : path.subPaths[0].members)
        EXPECT_TRUE(std::isfinite(m.start.x) && std::isfinite(m.end.y));
}

TEST_F(SignViewNodeTest, AFreehandStrokeBecomesAFittedObject) {
    Command(NodeToolIds::Freehand);
    ASSERT_EQ(RUNTIME_CLASS(FreehandMode), view->mode->GetRuntimeClass());
    std::vector<CPoint> pixels;
    for (int i = 0; i <= 200; ++i)
        pixels.push_back(At(20 + i * 0.5f, 120 + 8 * float(std::sin(i * 0.06))));
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, pixels[0].x, pixels[0].y);
    for (const CPoint& p : pixels) sdtest::MouseMove(view->m_hWnd, p.x, p.y);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, pixels.back().x, pixels.back().y);
    sdtest::PumpInput();
    ASSERT_EQ(4, doc->m_sheet.GetSize());
    EXPECT_EQ("Freehand drawing", LastStep());
    auto* drawn = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(3));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->m_bSelected);
    EXPECT_TRUE(Sub(drawn).IsOpen());
    // The samples are the world points of the same pixels, since the stroke was made of pixels,
    // not of the exact sine.
    std::vector<floatPoint> samples;
    for (const CPoint& p : pixels) {
        floatPoint w;
        view->ClientToWorld(p.x, p.y, w);
        samples.push_back(w);
    }
    auto* tool = dynamic_cast<FreehandMode*>(view->mode);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(AllWithin(drawn->m_path, samples, 2 * tool->FitAccuracy() + 1e-3f));
    // Under 100 members for 201 samples.
    EXPECT_LT(Sub(drawn).members.Filled(), 100);
}

TEST_F(SignViewNodeTest, AStrokeBackToItsStartCloses) {
    Command(NodeToolIds::Freehand);
    std::vector<CPoint> pixels;
    for (int i = 0; i <= 72; ++i) {
        // 73 points at 5 degree steps; the last, at 360 degrees, is the first again, so the stroke
        // ends at its start.
        const double a = i * 5 * 3.14159265358979 / 180;
        pixels.push_back(At(60 + 20 * float(std::cos(a)), 90 + 20 * float(std::sin(a))));
    }
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, pixels[0].x, pixels[0].y);
    for (const CPoint& p : pixels) sdtest::MouseMove(view->m_hWnd, p.x, p.y);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, pixels.back().x, pixels.back().y);
    sdtest::PumpInput();
    ASSERT_EQ(4, doc->m_sheet.GetSize());
    EXPECT_TRUE(Sub(dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(3))).IsClosed());
}

TEST_F(SignViewNodeTest, AOnePointStrokeStoresNothing) {
    Command(NodeToolIds::Freehand);
    const int steps = doc->GetStepCount();
    // A single click gives a one-point stroke: no fourth object and no step.
    ClickAt(At(50, 130));
    EXPECT_EQ(3, doc->m_sheet.GetSize());
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(SignViewNodeTest, AStrokeStopsSamplingAtItsLimitWithOneBeepAndIsStillFitted) {
    Command(NodeToolIds::Freehand);
    auto* tool = dynamic_cast<FreehandMode*>(view->mode);
    ASSERT_NE(tool, nullptr);
    const int beeps = SdBeepCount();
    // The handlers are called directly, without the message queue.
    tool->OnLButtonDown(MK_LBUTTON, 20, 20);
    // 70000 moves on a 700-wide grid with rows 4 apart pass MaxStrokePoints; sampling stops there
    // and beeps once, not once per extra move.
    for (int i = 0; i < 70000; ++i) tool->OnMouseMove(MK_LBUTTON, 20 + i % 700, 20 + (i / 700) * 4);
    EXPECT_EQ(FreehandMode::MaxStrokePoints, tool->stroke.size());
    EXPECT_EQ(beeps + 1, SdBeepCount());
    // The release still fits the capped stroke and stores it as a fourth object.
    tool->OnLButtonUp(MK_LBUTTON, 20, 500);
    EXPECT_EQ(4, doc->m_sheet.GetSize());
    EXPECT_EQ("Freehand drawing", LastStep());
}

TEST_F(SignViewNodeTest, ThePopupEnablesWhatTheHitAllowsAndRunsTheChoice) {
    // Keeps the ids of enabled items, leaving out id 0 and UINT(-1) entries, and sorts them, so
    // the expected list below must be in ascending id order.
    auto enabled = [](const SdPopupMenuRecord& r) {
        std::vector<UINT> ids;
        for (const SdPopupMenuItem& item : r.items)
            if (item.id != 0 && item.id != UINT(-1) && !(item.state & MF_GRAYED)) ids.push_back(item.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // A node between a line and a line: no joint commands, but its rounding and clean-up.
    SelectNode(60, 20);
    // Answers the coming popup with 0, so no command runs; the click with its last argument true
    // opens the popup that LastPopupMenu then reads.
    sdtest::ChooseFromPopupMenus({0});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, At(60, 20).x, At(60, 20).y, true);
    EXPECT_EQ((std::vector<UINT>{NodeIds::DeleteLines, NodeIds::DeleteNodes,
                                 NodeIds::CleanupConnections, NodeIds::CornerRounding,
                                 NodeIds::CloseSubPath, NodeIds::SelectAllNodes,
                                 NodeIds::CleanupAlign, NodeIds::SmoothNodes, NodeIds::MakeCurves,
                                 NodeIds::MakeLines}),
              enabled(sdtest::LastPopupMenu()));
    // A node between two curves: the joints too; the choice runs.
    SelectNode(60, 100);
    // This time the answer is Symmetric, so the choice runs and is recorded as "Connection
    // change".
    sdtest::ChooseFromPopupMenus({NodeIds::Symmetric});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, At(60, 100).x, At(60, 100).y, true);
    sdtest::PumpInput();
    const std::vector<UINT> ids = enabled(sdtest::LastPopupMenu());
    EXPECT_TRUE(std::count(ids.begin(), ids.end(), NodeIds::Smooth));
    EXPECT_TRUE(std::count(ids.begin(), ids.end(), NodeIds::Cusp));
    EXPECT_EQ("Connection change", LastStep());
    EXPECT_TRUE(Member(curves, 1).flags & PM_SYMMETRIC);
    // On a member: insert.
    floatPoint mid;
    Member(curves, 0).GetPointAt(PM_PARAM_ONE / 2, mid);
    // The click selects the curves object before the popup is opened on the member.
    ClickAt(At(mid.x, mid.y));
    sdtest::ChooseFromPopupMenus({NodeIds::InsertPoint});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, At(mid.x, mid.y).x, At(mid.x, mid.y).y, true);
    sdtest::PumpInput();
    EXPECT_EQ("Insert point", LastStep());
    EXPECT_EQ(3, Sub(curves).members.Filled());
}

TEST_F(SignViewNodeTest, ARepaintMidDragLeavesNoTraceOfThePreview) {
    SelectNode(60, 100);
    SdAdvanceFakeClock(1000);
    const CPoint from = At(60, 100), mid = At(70, 90), to = At(75, 80);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, mid.x, mid.y);
    // A full repaint while the preview is drawn; the later move and release must still leave no
    // preview pixels, as the comparison with a fresh paint checks.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    sdtest::PumpInput();
    EXPECT_EQ("Point move", LastStep());
    const SdGdiImage shown = SdGdiReadWindow(view->m_hWnd);
    EXPECT_EQ(Picture().pixels, shown.pixels);
}
