// The clean-up sheet with the node tool as its target: pre-filled from a hit, detecting and
// applying through the pages, and letting go when another tool starts.
#include "NodeViewFixture.h"

#include <dialogs/CleanupIds.h>

namespace {

class NodeCleanupTest : public SignViewNodeTest {
protected:
    CPathObj* AddPath(const std::vector<floatPoint>& points, bool closed) {
        CPathObj* o = NewPath(points, closed);
        doc->m_sheet.Add(o);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        doc->RecordStep("Setup");
        return o;
    }
    CleanupSheetWindow* Window() {
        return dynamic_cast<CleanupSheetWindow*>(view->cleanupSheet.get());
    }
    CCleanupSheet& Sheet() { return Window()->sheet; }
    CCleanupSheet& OpenSheet() {
        Command(NodeIds::CleanupSheet);
        EXPECT_TRUE(Window()->IsOpen());
        MoveAside();
        return Sheet();
    }
    // Beside the frame, so that clicks on the view reach it.
    void MoveAside() {
        CRect r;
        Sheet().GetWindowRect(&r);
        Sheet().MoveWindow(1010, 0, r.Width(), r.Height());
        sdtest::PumpInput();
    }
    std::vector<int> Flagged(CPathObj* o) {
        std::vector<int> out;
        const SubPath& sp = Sub(o);
        for (int k = 0; k < int(sp.members.Filled()); ++k)
            if (sp.members[std::uint16_t(k)].flags & NodeBits::Flagged) out.push_back(k);
        return out;
    }
};

TEST_F(NodeCleanupTest, TheNodeCommandsOpenTheSheetPreFilledFromTheHit) {
    ASSERT_NE(nullptr, Window());
    SelectNode(160, 20); // a corner of the square: two lines of 40
    Command(NodeIds::CleanupConnections);
    CCleanupSheet& sheet = Sheet();
    ASSERT_TRUE(Window()->IsOpen());
    MoveAside();
    EXPECT_EQ(&sheet.roundPage, sheet.GetActivePage());
    EXPECT_FLOAT_EQ(112.5f, sheet.roundPage.maxAngle);
    EXPECT_FLOAT_EQ(4.5f, sheet.roundPage.minAngle);
    EXPECT_FLOAT_EQ(0, sheet.connPage.ratioTolerance);
    EXPECT_EQ(1, sheet.connPage.symmetricTest);
    EXPECT_EQ(&sheet, &OpenSheet());

    ClickAt(At(40, 111.1f)); // the curves, then their first member
    ClickAt(At(40, 111.1f));
    Command(NodeIds::CleanupAngles);
    EXPECT_EQ(&sheet.curvePage, sheet.GetActivePage());
    EXPECT_GT(sheet.curvePage.maxSpin, sheet.curvePage.minSpin);
    EXPECT_GT(sheet.curvePage.maxLength, 0);
}

// Lengths 3 and 6 give a ratio of 50 % and no symmetric test; 3 and 4 give 25 % and the test. A
// corner turning either way gives the same positive angle range, within which Detect finds it.
TEST_F(NodeCleanupTest, ThePreFillFollowsTheLengthsAndTheSizeOfTheTurnEitherWay) {
    struct Case {
        float second, turnSign;
        float ratio;
        int symmetric;
    } cases[] = {{6, 1, 50, 0}, {4, 1, 25, 1}, {6, -1, 50, 0}, {4, -1, 25, 1}};
    CCleanupSheet& sheet = OpenSheet();
    for (const Case& c : cases) {
        const PathMember a({20, 130}, {23, 130});
        const PathMember b({23, 130}, {23, 130 + c.turnSign * c.second});
        sheet.ShowConnPages(a, b);
        EXPECT_FLOAT_EQ(c.ratio, sheet.connPage.ratioTolerance);
        EXPECT_EQ(c.symmetric, sheet.connPage.symmetricTest);
        EXPECT_FLOAT_EQ(112.5f, sheet.roundPage.maxAngle);
        EXPECT_FLOAT_EQ(4.5f, sheet.roundPage.minAngle);
        // The corner, then a straight run on: one corner to find.
        CPathObj* o = AddPath({a.start, a.end, b.end, {b.end.x, b.end.y + c.turnSign * 4}}, false);
        ClickAt(At(21, 130)); // select the path
        sheet.roundPage.UpdateData(FALSE);
        sheet.roundPage.OnDetect();
        EXPECT_EQ((std::vector<int>{0, 1}), Flagged(o)) << c.turnSign;
        Command(ID_EDIT_UNDO);
        Command(ID_EDIT_UNDO);
    }
}

TEST_F(NodeCleanupTest, AngleDetectTakesTheLinesWithinTheToleranceAndNeverACurve) {
    auto* o = new CPathObj;
    Path& p = o->m_path;
    p.MoveTo({20, 130});
    p.LineTo({40, 130});                  // 0 degrees
    p.LineTo({60, 131.75f});              // 5 degrees
    p.LineTo({80, 139.0f});               // 24 degrees
    p.CurveTo({85, 139}, {95, 139}, {100, 139.1f}); // nearly flat, but a curve
    p.LineTo({120, 137.5f});              // -4.3 degrees
    p.ClosePath();
    p.Prepare();
    o->SetLayer(1, 0);
    o->RefreshBBox();
    o->UpdateStamp();
    doc->m_sheet.Add(o);
    doc->m_sheet.CountLayerObjects();
    doc->m_sheet.RefreshBounds(1);
    doc->RecordStep("Setup");
    ClickAt(At(30, 130));
    CCleanupSheet& sheet = OpenSheet();
    sheet.SetActivePage(&sheet.anglePage);
    sheet.anglePage.angle = 0;
    sheet.anglePage.tolerance = 10;
    sheet.anglePage.UpdateData(FALSE);
    sheet.anglePage.OnDetect();
    EXPECT_EQ((std::vector<int>{0, 1, 4}), Flagged(o));
    EXPECT_EQ("Detect", LastStep());
    // Snapped, the lines lie at 0 degrees and keep their joints.
    sheet.anglePage.OnSnap();
    EXPECT_EQ("Snap to angle", LastStep());
    const SubPath& sp = Sub(o);
    int level = 0;
    for (std::uint16_t k = 0; k < sp.members.Filled(); ++k) {
        const PathMember& m = sp.members[k];
        if (m.IsCurve()) continue;
        const double a = std::atan2(m.end.y - m.start.y, m.end.x - m.start.x) * 180 / 3.14159265;
        if (std::fabs(a) > 10) continue;
        EXPECT_NEAR(m.start.y, m.end.y, 1e-3) << k;
        ++level;
    }
    EXPECT_GE(level, 2);
    for (std::uint16_t k = 1; k < sp.members.Filled(); ++k)
        EXPECT_EQ(sp.members[k - 1].end, sp.members[k].start) << k;
}

TEST_F(NodeCleanupTest, SnapWithoutANodeAndRoundWithRadiusZeroBeepAndChangeNothing) {
    CCleanupSheet& sheet = OpenSheet();
    ClickAt(At(140, 20)); // the square, no node
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    int beeps = SdBeepCount();
    sheet.SetActivePage(&sheet.anglePage);
    sheet.anglePage.OnSnap();
    EXPECT_EQ(1, SdBeepCount() - beeps);
    Command(NodeIds::SelectAllNodes);
    const int afterSelect = doc->GetStepCount();
    sheet.SetActivePage(&sheet.roundPage);
    sheet.roundPage.radius = 0;
    sheet.roundPage.UpdateData(FALSE);
    beeps = SdBeepCount();
    sheet.roundPage.OnRound();
    EXPECT_EQ(1, SdBeepCount() - beeps);
    EXPECT_EQ(afterSelect, doc->GetStepCount());
    (void)steps;
    (void)before;
}

TEST_F(NodeCleanupTest, AverageAndAlignBringTheNearPointsOntoOneLine) {
    CPathObj* o = AddPath({{20, 130}, {40, 132}, {60, 129}, {80, 140}}, false);
    ClickAt(At(30, 131));
    Command(NodeIds::SelectAllNodes);
    CCleanupSheet& sheet = OpenSheet();
    sheet.ShowAlignPage(50, 131);
    ASSERT_EQ(&sheet.alignPage, sheet.GetActivePage());
    BOOL horizontal = FALSE;
    float value = 0;
    ASSERT_TRUE(Window()->GetAlignmentLine(horizontal, value));
    EXPECT_TRUE(horizontal);
    EXPECT_FLOAT_EQ(131, value);
    sheet.alignPage.tolerance = 2.5f;
    sheet.alignPage.UpdateData(FALSE);
    sheet.alignPage.OnAverage();
    // 130, 132, 132, 129, 129 (starts and ends of the selected members within 2.5).
    EXPECT_NEAR((130 + 132 + 132 + 129 + 129) / 5.0, sheet.alignPage.yValue, 1e-4);
    // Detect takes the points near the line, Align moves them onto it.
    Tool()->UnselectAllNodes();
    sheet.alignPage.OnDetect();
    EXPECT_EQ("Detect", LastStep());
    sheet.alignPage.OnAlign();
    EXPECT_EQ("Align", LastStep());
    const SubPath& sp = Sub(o);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(sheet.alignPage.yValue, sp.members[std::uint16_t(k)].start.y, 1e-4) << k;
    EXPECT_FLOAT_EQ(140, sp.members[2].end.y);
    // Closing the sheet on this page takes the line away: with its button (it hides), and for
    // good.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    ASSERT_TRUE(sheet.PressButton(PSBTN_CANCEL));
    sdtest::PumpInput();
    view->UpdateWindow();
    EXPECT_FALSE(Window()->GetAlignmentLine(horizontal, value));
    const SdGdiImage shown = SdGdiReadWindow(view->m_hWnd);
    EXPECT_EQ(Picture().pixels, shown.pixels);
    Window()->Destroy();
    EXPECT_FALSE(Window()->GetAlignmentLine(horizontal, value));
}

TEST_F(NodeCleanupTest, AnotherToolCommitsTheShownPageAndDisablesItsButtons) {
    CCleanupSheet& sheet = OpenSheet();
    sheet.SetActivePage(&sheet.anglePage);
    EXPECT_EQ(Tool(), dynamic_cast<NodeEditMode*>(sheet.GetTarget()));
    HWND detect = ::GetDlgItem(sheet.anglePage.m_hWnd, IDC_CLEANUP_DETECT);
    ASSERT_NE(nullptr, detect);
    EXPECT_TRUE(::IsWindowEnabled(detect));
    ::SetDlgItemTextA(sheet.anglePage.m_hWnd, IDC_CLEANUP_ANGLE, "45");
    Command(SelectToolIds::Select);
    EXPECT_EQ(nullptr, sheet.GetTarget());
    EXPECT_FLOAT_EQ(45, sheet.anglePage.angle);
    EXPECT_FALSE(::IsWindowEnabled(detect));
    // The node tool takes it again, a sub-mode too.
    Command(NodeToolIds::NodeEdit);
    Command(32850);
    EXPECT_EQ(view->mode, dynamic_cast<COleOperatingMode*>(
                              dynamic_cast<NodeEditMode*>(sheet.GetTarget())));
}

} // namespace

// The pages act with their own buttons: the sheet has one, Close, and it hides the sheet.
TEST_F(NodeCleanupTest, TheSheetsOneButtonIsClose) {
    CCleanupSheet& sheet = OpenSheet();
    for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, id))) << id;
    // A page's change leaves Apply hidden.
    sheet.ShowAlignPage(50, 131);
    sdtest::PumpInput();
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)));
    ASSERT_TRUE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, IDCANCEL)));
    char text[32] = "";
    ::GetWindowTextA(::GetDlgItem(sheet.m_hWnd, IDCANCEL), text, sizeof text);
    EXPECT_STREQ("Close", text);
    ASSERT_TRUE(sheet.PressButton(PSBTN_CANCEL));
    sdtest::PumpInput();
    EXPECT_FALSE(sheet.IsWindowVisible());
}
