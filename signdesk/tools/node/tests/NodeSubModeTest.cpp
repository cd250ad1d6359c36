// The node tool's sub-modes: the switch between them, the quick modes' hover, break and join,
// and the drags from node to node.
#include "NodeViewFixture.h"

#include <mfc/CCmdUI.h>
#include <node/BreakJoinMode.h>
#include <node/DragEditMode.h>
#include <node/OpenEnds.h>
#include <node/QuickEditMode.h>

namespace {

// Fixture with helpers for the sub-mode tests: adding a path as its own undo step, a drag that can
// hold Ctrl, and the object count.
class NodeSubModeTest : public SignViewNodeTest {
protected:
    // The new path is added to the sheet, the layer counts and bounds are refreshed, and the view
    // is repainted so hit tests and pictures see it.
    CPathObj* AddPath(const std::vector<floatPoint>& points, bool closed) {
        CPathObj* o = NewPath(points, closed);
        doc->m_sheet.Add(o);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        // Recording "Setup" separates the path from the edits after it: one undo returns to the
        // added path, and a second removes it (the interpolation test relies on this).
        doc->RecordStep("Setup");
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return o;
    }
    // World points go through At to pixels; Ctrl is held only around the drag, and input is pumped
    // so the mode's step is recorded before the caller checks.
    void DragWith(floatPoint from, floatPoint to, UINT keys = 0) {
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        Drag(At(from.x, from.y), At(to.x, to.y));
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
        sdtest::PumpInput();
    }
    int ObjectCount() { return int(doc->m_sheet.GetSize()); }
};

// Each row pairs a command with the mode class it must start; the ids are used as they stand.
TEST_F(NodeSubModeTest, EachCommandStartsItsSubModeAndTheCurrentOneAgainChangesNothing) {
    struct Row {
        UINT command;
        CRuntimeClass* mode;
    } rows[] = {
        {32837, RUNTIME_CLASS(CornerMode)},       {32838, RUNTIME_CLASS(CornerRoundingMode)},
        {32839, RUNTIME_CLASS(LineSnappingMode)}, {32849, RUNTIME_CLASS(LineDeletingMode)},
        {32841, RUNTIME_CLASS(BreakJoinMode)},    {32850, RUNTIME_CLASS(CurveInterpMode)},
        {32789, RUNTIME_CLASS(LineInterpMode)},   {32892, RUNTIME_CLASS(IntersectionMode)},
        {32842, RUNTIME_CLASS(NodeEditMode)},
    };
    // Each is made by its class (no stored schema), as the framework makes tools.
    for (const Row& row : rows) {
        // 0xFFFF is the schema MFC gives a class that can be created dynamically but not
        // serialized.
        EXPECT_EQ(0xFFFFu, row.mode->m_wSchema) << row.command;
        // unique_ptr owns the made mode so each one is deleted after its checks.
        std::unique_ptr<CObject> made(row.mode->CreateObject());
        ASSERT_NE(nullptr, made) << row.command;
        EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(NodeEditMode)));
        EXPECT_EQ(row.mode, made->GetRuntimeClass());
    }
    // Every ordered pair of rows is tried, so 81 switches; a repeated command must keep the very
    // same mode object, not build a new one.
    for (const Row& from : rows) {
        for (const Row& to : rows) {
            Command(from.command);
            ASSERT_EQ(from.mode, view->mode->GetRuntimeClass()) << from.command;
            const COleOperatingMode* before = view->mode;
            Command(to.command);
            EXPECT_EQ(to.mode, view->mode->GetRuntimeClass()) << from.command << " " << to.command;
            if (from.command == to.command) {
                EXPECT_EQ(before, view->mode) << to.command;
            }
        }
    }
    // The freehand tool is a sub-mode of its own: every switch leaves it.
    Command(NodeToolIds::Freehand);
    // After the freehand tool the node edit command gives NodeEditMode again.
    Command(32842);
    EXPECT_EQ(RUNTIME_CLASS(NodeEditMode), view->mode->GetRuntimeClass());
    // The menu checks the current one.
    Command(32839);
    // The update handler is routed through the frame; only 32839, started last, may be checked.
    CTestCmdUI ui;
    for (const Row& row : rows) {
        ui.m_nID = row.command;
        ASSERT_TRUE(frame->OnCmdMsg(row.command, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        EXPECT_EQ(row.command == 32839 ? 1 : 0, ui.m_nCheck) << row.command;
    }
}

TEST_F(NodeSubModeTest, AHoverHighlightLeavesNothingBehind) {
    ClickAt(At(140, 20)); // the square, selected
    Command(32849);
    // Reference picture taken before any hover.
    const SdGdiImage clean = Picture();
    const CPoint on = At(160, 40), off = At(10, 140);
    sdtest::MouseMove(view->m_hWnd, on.x, on.y);
    sdtest::PumpInput();
    // underMember is at least 0 only while a member lies under the pointer.
    EXPECT_EQ(1, dynamic_cast<QuickEditMode*>(view->mode)->underMember >= 0 ? 1 : 0);
    EXPECT_NE(clean.pixels, SdGdiReadWindow(view->m_hWnd).pixels);
    // A repaint while it is shown, then away.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    sdtest::MouseMove(view->m_hWnd, off.x, off.y);
    sdtest::PumpInput();
    EXPECT_EQ(clean.pixels, SdGdiReadWindow(view->m_hWnd).pixels);
}

// (160, 40) is on the square's right side; removing that one member from the closed four leaves an
// open sub-path of three.
TEST_F(NodeSubModeTest, LineDeletingRemovesTheClickedLine) {
    ClickAt(At(140, 20));
    Command(32849);
    ClickAt(At(160, 40));
    EXPECT_EQ("Delete lines", LastStep());
    const SubPath& sp = Sub(square);
    EXPECT_EQ(3, sp.members.Filled());
    EXPECT_TRUE(sp.IsOpen());
}

TEST_F(NodeSubModeTest, DroppingAnEndOnAnotherPathsEndJoinsThemAndRemovesTheEmptiedObject) {
    CPathObj* other = AddPath({{100, 40}, {140, 40}}, false);
    const std::vector<BYTE> before = StoredBytes();
    const int objects = ObjectCount();
    Command(32841);
    // The drop lands 0.3 off the other path's start, close enough to join; the joint snaps to
    // exactly (100, 40) and the emptied object goes.
    DragWith({100, 20}, {100.3f, 40.3f});
    EXPECT_EQ("Break-Join", LastStep());
    EXPECT_EQ(objects - 1, ObjectCount());
    (void)other;
    const Path& path = lines->m_path;
    ASSERT_EQ(1, path.subPaths.Filled());
    const SubPath& sp = path.subPaths[0];
    EXPECT_EQ(3, sp.members.Filled());
    EXPECT_TRUE(sp.IsOpen());
    // Joined exactly at the other path's end.
    bool meets = false;
    for (std::uint16_t k = 0; k < sp.members.Filled(); ++k)
        meets = meets || sp.members[k].end == floatPoint(100, 40);
    EXPECT_TRUE(meets);
    // Undo must restore the stored bytes, including the removed object.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
}

TEST_F(NodeSubModeTest, DroppingAnEndOnItsOwnStartClosesTheSubPath) {
    Command(32841);
    // A drop 0.3 from the lines' own start closes the sub-path.
    DragWith({100, 20}, {20.3f, 20.3f});
    EXPECT_EQ("Break-Join", LastStep());
    const SubPath& sp = Sub(lines);
    EXPECT_TRUE(sp.IsClosed());
}

TEST_F(NodeSubModeTest, DraggingAJointAwayBreaksItAndCtrlTakesTheMemberBefore) {
    struct Case {
        UINT keys;
        bool startMoved; // the member after the node moved its start (else the one before its end)
    } cases[] = {{0, true}, {MK_CONTROL, false}};
    for (const Case& c : cases) {
        CPathObj* o = AddPath({{120, 80}, {160, 80}, {160, 120}, {120, 120}}, true);
        Command(32841);
        // Node (160, 80) joins the top side (120, 80)-(160, 80) and the right side (160, 80)-(160,
        // 120); the drag moves one of those ends to (175, 70).
        DragWith({160, 80}, {175, 70}, c.keys);
        EXPECT_EQ("Break-Join", LastStep());
        const SubPath& sp = Sub(o);
        ASSERT_EQ(1, o->m_path.subPaths.Filled());
        EXPECT_TRUE(sp.IsOpen());
        // One end at the drop, the other where the node was.
        const floatPoint first = sp.members[0].start;
        const floatPoint last = sp.members[std::uint16_t(sp.members.Filled() - 1)].end;
        // Within 0.5 of the drop; exactly one end of the opened path may be there.
        const bool dropFirst = std::hypot(first.x - 175, first.y - 70) < 0.5;
        const bool dropLast = std::hypot(last.x - 175, last.y - 70) < 0.5;
        EXPECT_TRUE(dropFirst != dropLast);
        // The node next to the dropped end is the far end of the member that moved: (160, 120) for
        // the right side, (120, 80) for the top side.
        const floatPoint moved = dropFirst ? sp.members[0].end
                                           : sp.members[std::uint16_t(sp.members.Filled() - 1)].start;
        // The moved end belongs to the vertical side (start moved) or the bottom side (end).
        EXPECT_EQ(c.startMoved ? floatPoint(160, 120) : floatPoint(120, 80), moved) << c.keys;
        Command(ID_EDIT_UNDO);
        // Back to NodeEditMode so the next case starts its own Break-Join switch.
        Command(32842);
    }
}

TEST_F(NodeSubModeTest, ANodeRangeOnAClosedSquareTakesTheShorterWayRound) {
    Command(32789);
    auto* mode = dynamic_cast<DragEditMode*>(view->mode);
    ASSERT_NE(nullptr, mode);
    const SubPath& sp = Sub(square);
    ASSERT_EQ(4, sp.members.Filled());
    // From node 0 to node 3, and to node 2 (a tie: the range as dragged).
    struct Case {
        int toMember, toKind;
        std::vector<int> marked;
    } cases[] = {{3, HitStart, {3}}, {2, HitEnd, {2, 3}}, {1, HitStart, {0}}};
    for (const Case& c : cases) {
        // The origin and hit fields are set directly, with no mouse, to call MarkNodeRange on a
        // chosen pair.
        mode->originObject = square;
        mode->originSubPath = 0;
        mode->originMember = 0;
        mode->originKind = HitStart;
        mode->hitObject = square;
        mode->hitSubPath = 0;
        mode->hitMember = c.toMember;
        mode->hitKind = c.toKind;
        ASSERT_TRUE(mode->MarkNodeRange());
        std::vector<int> marked;
        // The result is read from the Flagged bit of members 0 to 3.
        for (int k = 0; k < 4; ++k)
            if (sp.members[std::uint16_t(k)].flags & NodeBits::Flagged) marked.push_back(k);
        if (c.toKind == HitEnd) {
            // Nodes 0 and 3 again: the same short side.
            EXPECT_EQ(std::vector<int>{3}, marked);
        } else {
            EXPECT_EQ(c.marked, marked) << c.toMember;
        }
    }
    // Another sub-path: no range.
    mode->hitObject = lines;
    EXPECT_FALSE(mode->MarkNodeRange());
}

TEST_F(NodeSubModeTest, ADragFromNodeToNodeReplacesTheMembersBetween) {
    struct Case {
        UINT command;
        const char* step;
        int members;
        // NaN in x means no node is checked for that case.
        floatPoint corner; // a node the result must hold (none: NaN)
    } cases[] = {
        {32789, "Line interpolation", 1, {NAN, NAN}},
        {32850, "Curve interpolation", 1, {NAN, NAN}},
        {32892, "Intersection creation", 2, {60, 170}},
    };
    for (const Case& c : cases) {
        // A five-node open path; each case drags from its first node to its last.
        CPathObj* o = AddPath({{20, 130}, {40, 150}, {60, 155}, {80, 150}, {100, 130}}, false);
        Command(c.command);
        ClickAt(At(30, 140)); // selects it
        const std::vector<BYTE> before = StoredBytes();
        // Line and curve interpolation replace the four members with one. Intersection gives two
        // that meet where the first member's line y = x + 110 crosses the last member's line y =
        // -x + 230: x = 60, y = 170.
        DragWith({20, 130}, {100, 130});
        EXPECT_EQ(c.step, LastStep());
        const SubPath& sp = Sub(o);
        ASSERT_EQ(c.members, sp.members.Filled()) << c.step;
        EXPECT_EQ(floatPoint(20, 130), sp.members[0].start);
        EXPECT_EQ(floatPoint(100, 130), sp.members[std::uint16_t(c.members - 1)].end);
        if (c.command == 32850) {
            EXPECT_TRUE(sp.members[0].IsCurve());
        }
        if (c.command == 32789) {
            EXPECT_FALSE(sp.members[0].IsCurve());
        }
        if (!std::isnan(c.corner.x)) {
            EXPECT_NEAR(c.corner.x, sp.members[0].end.x, 1e-3);
            EXPECT_NEAR(c.corner.y, sp.members[0].end.y, 1e-3);
        }
        // This undo takes back only the drag; the second one removes the path AddPath added.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(before, StoredBytes());
        // The path's own step is undone as well: the next case starts on the fixture.
        Command(ID_EDIT_UNDO);
        Command(32842);
    }
}

TEST(OpenEndsTest, TheSearchFindsTheFirstOpenEndWithinTheToleranceSkippingTheExcludedOne) {
    // The first sub-path returns to its start and has no ends; the second, from (20, 0) to (30,
    // 0), is open.
    Path path;
    path.MoveTo({0, 0});
    path.LineTo({10, 0});
    path.LineTo({10, 10});
    path.LineTo({0, 0}); // closed: no ends
    path.MoveTo({20, 0});
    path.LineTo({30, 0});
    path.ClosePath();
    int s = -1;
    EXPECT_EQ(nullptr, FindOpenEndInPath({0, 0}, nullptr, 1, path, &s));
    // (20.5, 0.5) lies 0.5 from (20, 0) on each axis and is found at tolerance 0.5, although its
    // straight distance is about 0.71; (20.6, 0) is 0.6 off in x and misses. s receives the
    // sub-path index, 1.
    floatPoint* start = FindOpenEndInPath({20.5f, 0.5f}, nullptr, 0.5f, path, &s);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(floatPoint(20, 0), *start);
    EXPECT_EQ(1, s);
    EXPECT_EQ(nullptr, FindOpenEndInPath({20.6f, 0}, nullptr, 0.5f, path, &s));
    // Passing the found end as the excluded one skips it, so the same place gives nothing.
    EXPECT_EQ(nullptr, FindOpenEndInPath({20, 0}, start, 0.5f, path, &s));
    floatPoint* end = FindOpenEndInPath({30, 0}, nullptr, 0.5f, path, &s);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(floatPoint(30, 0), *end);
}

} // namespace
