/*
 * Tests the document's snapping and command handling. The areas covered are nearest-node snapping
 * (tolerance, layer order, exclusion), the order in which SnapPoint tries corners, outlines and
 * the grid, and projection onto guide lines. Further tests cover adding a guide line without a
 * view, command routing through OnCmdMsg and undo of guide lines. Each test builds a CSignDoc on
 * the fixture's docSettings and sheet and adds objects through Add so bounds stay current. Snap
 * calls write their result into the point they are given, which the tests then check.
 */
#include <cmath>

#include <doc/ISignDocFrame.h>
#include <doc/Snapping.h>
#include <mfc/CCmdUI.h>
#include <mfc/FrameworkIds.h>
#include <model/CUndoStep.h>

#include "SignDocTestSupport.h"

namespace {

// An open two-point path object on a layer.
CPathObj* Segment(floatPoint a, floatPoint b, signed char layer = 1) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo(a);
    obj->m_path.LineTo(b);
    obj->m_path.ClosePath(); // finishes the open sub-path
    // Path boxes are refreshed once all points are in, then the object's box; the node tests below
    // reject an object whose box, grown by the tolerance, does not hold the point.
    obj->m_path.RefreshBBoxes();
    obj->SetLayer(char(layer), 0);
    obj->RefreshBBox();
    return obj;
}

class SignDocSnapTest : public SignDocTest {
protected:
    // Every snap source is switched off here, so a test only meets the sources it turns on itself.
    void SetUp() override {
        SignDocTest::SetUp();
        docSettings.SnapToCorners = docSettings.SnapToObject = FALSE;
        docSettings.SnapToGuideLines = FALSE;
        sheet.SnapToGrid = FALSE;
    }
    void Grid5() {
        sheet.GridOffs = floatPoint(0, 0);
        sheet.GridDens = floatPoint(5, 5);
    }
    void TearDown() override {
        // Grid snapping is switched on by some tests and is reset here for the next one.
        sheet.SnapToGrid = FALSE;
        SignDocTest::TearDown();
    }
    // The program's sheet settings, handed to the documents of the test.
    SheetSettings sheet;
    void Add(CSignDoc& doc, CPathObj* obj) {
        doc.m_sheet.Add(obj);
        // Bounds are recalculated after each add so snapping sees the new object.
        doc.RecalcBounds();
    }
};

TEST_F(SignDocSnapTest, NodeSnapTable) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.UseSheetSettings(sheet);
    // Both ends 1 mm from p = (0, 0), left and right, in two objects on layer 1.
    CPathObj* first = Segment({-1, 0}, {-1, 5});
    CPathObj* second = Segment({1, 0}, {1, 5});
    Add(doc, first);
    Add(doc, second);
    struct Case {
        floatPoint p;
        float tolerance;
        INT_PTR exclude;
        BOOL result;
        floatPoint expected;
    };
    // Tolerance 1: both ends are 1 away, and the later object wins the tie. Tolerance 0.5:
    // distance 1 is twice the tolerance and is refused. Tolerance 0.6: the box x = 1 grown to
    // [0.4, 1.6] misses x = 0. At (0.2, 4.9), only the second box grown by 1 ([0, 2]) holds x =
    // 0.2, and its end (1, 5) is about 0.81 away.
    const Case cases[] = {
        {{0, 0}, 1, 0, TRUE, {1, 0}},       // tie: the later object first
        {{0, 0}, 0.5f, 0, FALSE, {0, 0}},   // exactly 2 x tolerance: not taken
        {{0.5f, 0}, 0.5f, 0, TRUE, {1, 0}}, // the box grown by the tolerance must hold p
        {{0, 0}, 0.6f, 0, FALSE, {0, 0}},   {{0, 0}, 1, INT_PTR(second), TRUE, {-1, 0}},
        {{0.2f, 4.9f}, 1, 0, TRUE, {1, 5}}, // nearest end point
    };
    for (const Case& c : cases) {
        // p is a copy because a miss must leave it unchanged, which the false cases check against
        // expected.
        floatPoint p = c.p;
        EXPECT_EQ(SnapToNearestNode(doc.m_sheet, p, c.tolerance, c.exclude), c.result);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
    // A higher layer is walked first, whatever the order of the objects.
    CPathObj* high = Segment({-1, 0}, {-1, -5}, 3);
    // Though inserted at index 0, the layer 3 object is still tried ahead of the tie winner on
    // layer 1.
    doc.m_sheet.InsertAt(0, high);
    doc.RecalcBounds();
    floatPoint p(0, 0);
    ASSERT_TRUE(SnapToNearestNode(doc.m_sheet, p, 1, 0));
    EXPECT_FLOAT_EQ(p.x, -1);
    // The selection is left out with exclude 1, and with a selected exclude.
    high->Select();
    first->Select();
    doc.m_sheet.UpdateSelection();
    p = floatPoint(0, 0);
    // ExcludeSelection skips high and first, so only second at x = 1 is left.
    ASSERT_TRUE(SnapToNearestNode(doc.m_sheet, p, 1, ExcludeSelection));
    EXPECT_FLOAT_EQ(p.x, 1);
    p = floatPoint(0, 0);
    // Excluding a selected object leaves out the whole selection: high is skipped as well, not
    // just first.
    ASSERT_TRUE(SnapToNearestNode(doc.m_sheet, p, 1, INT_PTR(first)));
    EXPECT_FLOAT_EQ(p.x, 1);
}

TEST_F(SignDocSnapTest, CornersBeatOutlinesAndToleranceZeroGoesToTheGrid) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.UseSheetSettings(sheet);
    Add(doc, Segment({0, 0}, {10, 0}));
    docSettings.SnapToCorners = docSettings.SnapToObject = TRUE;
    // The corner (0, 0) is about 1.5 away and still beats the outline point (1.5, 0), which is
    // only 0.1 away.
    floatPoint p(1.5f, 0.1f);
    ASSERT_TRUE(doc.SnapPoint(&p, 1, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    // Out of node range: the outline.
    p = floatPoint(5, 0.5f);
    ASSERT_TRUE(doc.SnapPoint(&p, 1, 0));
    EXPECT_NEAR(p.x, 5, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    // SnapX takes only x.
    p = floatPoint(1.5f, 0.1f);
    ASSERT_TRUE(doc.SnapX(&p, 1, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0.1f);
    // Tolerance 0: the grid decides.
    Grid5();
    sheet.SnapToGrid = TRUE;
    p = floatPoint(1.5f, 3.1f);
    // Grid 5 rounds 1.5 to 0 and 3.1 to 5.
    ASSERT_TRUE(doc.SnapPoint(&p, 0, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 5);
    sheet.SnapToGrid = FALSE;
    p = floatPoint(1.5f, 3.1f);
    // With no grid and tolerance 0 nothing snaps, and SnapPoint reports failure.
    EXPECT_FALSE(doc.SnapPoint(&p, 0, 0));
}

TEST_F(SignDocSnapTest, CrossingGuidesProjectInTurn) {
    GuideLineDynArr guides;
    *guides.Append() = GuideLine{0, 0, 0};              // the x axis
    *guides.Append() = GuideLine{0, 0, std::atan(1.0)}; // the diagonal
    // p goes to the x axis first, giving (0.5, 0), and is then projected onto the diagonal, giving
    // (0.25, 0.25).
    floatPoint p(0.5f, 0.2f);
    ASSERT_TRUE(SnapToGuides(guides, p, 1));
    EXPECT_NEAR(p.x, 0.25, 1e-4);
    EXPECT_NEAR(p.y, 0.25, 1e-4);
    // FindGuideLine gives the index of the nearest guide within tolerance, or -1. For (3, 2.5) the
    // diagonal is about 0.35 away and the axis 2.5. For (3, 0.5) the axis is 0.5 away. For (3,
    // 1.5) with tolerance 0.5 the guides are 1.5 and about 1.06 away, so neither is found.
    EXPECT_EQ(FindGuideLine(guides, floatPoint(3, 2.5f), 1), 1);
    EXPECT_EQ(FindGuideLine(guides, floatPoint(3, 0.5f), 1), 0);
    EXPECT_EQ(FindGuideLine(guides, floatPoint(3, 1.5f), 0.5f), -1);
    EXPECT_EQ(FindGuideLine(GuideLineDynArr(), floatPoint(0, 0), 1), -1);
}

TEST_F(SignDocSnapTest, AddGuideLineWithoutAViewSnapsToTheGridOnly) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.UseSheetSettings(sheet);
    doc.OnNewDocument();
    Grid5();
    sheet.SnapToGrid = TRUE;
    docSettings.SnapToGuideLines = TRUE;
    *doc.m_guideLines.Append() = GuideLine{0, 7, 0};
    // The base step lets the later undo return to the single guide.
    doc.RecordStep("Guide");
    const floatPoint anchor(6.1f, 7.2f);
    // The anchor lies 0.2 from the guide at y = 7, but with no view only the grid applies: 6.1 and
    // 7.2 both round to 5.
    EXPECT_TRUE(doc.AddGuideLine(&anchor, 0.5));
    ASSERT_EQ(doc.m_guideLines.Filled(), 2);
    EXPECT_FLOAT_EQ(doc.m_guideLines[1].x, 5);
    EXPECT_FLOAT_EQ(doc.m_guideLines[1].y, 5);
    // Adding the guide leaves the guide snapping switch as it was.
    EXPECT_TRUE(docSettings.SnapToGuideLines);
    ASSERT_EQ(doc.GetStepCount(), 2);
    EXPECT_STREQ(LPCSTR(doc.GetStep(1)->m_strName), "Add guideline");
    // Undo takes the guide away again.
    doc.Undo();
    EXPECT_EQ(doc.m_guideLines.Filled(), 1);
}

struct CheckUI : CCmdUI {
    // Each override stores what the update handler set; -1 marks a call that never came.
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int n) override { checked = n; }
    BOOL enabled = -1;
    int checked = -1;
};

CheckUI Query(CSignDoc& doc, UINT id) {
    CheckUI ui;
    ui.m_nID = id;
    // Only the update-UI notification is sent here, so the query changes no document state.
    doc.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}

TEST_F(SignDocSnapTest, CommandsSetTheSwitches) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    doc.UseSheetSettings(sheet);
    doc.OnNewDocument();
    const struct {
        UINT id;
        int detail;
    } levels[] = {{32774, 0}, {32885, 1}, {32779, 2}, {32891, 3}};
    for (auto level : levels) {
        ASSERT_TRUE(doc.OnCmdMsg(level.id, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(docSettings.Detail, level.detail);
        EXPECT_EQ(Query(doc, level.id).checked, 1);
    }
    // After the last level, the first id is unchecked, so the levels exclude each other.
    EXPECT_EQ(Query(doc, 32774).checked, 0);
    docSettings.Detail = 2;

    // Each toggle starts unchecked and is checked after one command; the second command sets it
    // back for the next id.
    for (UINT id : {33060u, 33061u, 33108u}) {
        EXPECT_EQ(Query(doc, id).checked, 0);
        doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(Query(doc, id).checked, 1);
        doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    }
    // Undo with nothing recorded: disabled and harmless.
    EXPECT_FALSE(Query(doc, ID_EDIT_UNDO).enabled);
    // Undo with an empty history does nothing.
    doc.OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    doc.AddObject(Segment({0, 0}, {1, 1}), TRUE, -1);
    doc.RecordStep("Add");
    // AddObject with RecordStep makes one step, which undo removes and redo restores.
    EXPECT_TRUE(Query(doc, ID_EDIT_UNDO).enabled);
    doc.OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc.m_sheet.GetSize(), 0);
    EXPECT_TRUE(Query(doc, ID_EDIT_REDO).enabled);
    doc.OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc.m_sheet.GetSize(), 1);
}

// The display colours taken from the palette are the document's settings, which the views
// paint with: two documents on different settings keep theirs apart.
TEST_F(SignDocSnapTest, PaletteColoursTakenForTheViewGoIntoTheDocumentsSettings) {
    // A frame stub whose only working member hands out colour as the palette colour.
    struct PaletteFrame : ISignDocFrame {
        void SetAutoSaveTimer(int) override {}
        void RaiseAutoSaveBusy() override {}
        void LowerAutoSaveBusy() override {}
        void ShowStatusText(LPCSTR) override {}
        void PostFrameCommand(UINT) override {}
        COLORREF GetPaletteColor() override { return colour; }
        COLORREF colour = 0;
    } frame;
    // The static frame pointer is saved and restored at the end so later tests see the old frame.
    ISignDocFrame* const savedFrame = CSignDoc::Frame;
    CSignDoc::Frame = &frame;
    SignDocSettings other;
    CSignDoc first, second;
    first.UseDocSettings(docSettings);
    second.UseDocSettings(other);
    const struct {
        UINT id;
        COLORREF ViewColors::*colour;
    } commands[] = {{SignDocIds::TakeLineColor, &ViewColors::LineColor},
                    {SignDocIds::TakeCurveColor, &ViewColors::CurveColor},
                    {SignDocIds::TakeTraceColor, &ViewColors::TraceBGColor}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.id);
        // The colour differs per command, so a command writing the wrong member would fail.
        frame.colour = RGB(10, 20, 30) + c.id;
        ASSERT_TRUE(first.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(docSettings.Colors.*c.colour, frame.colour);
        // The second document's settings keep their default colour.
        EXPECT_EQ(other.Colors.*c.colour, ViewColors{}.*c.colour);
    }
    CSignDoc::Frame = savedFrame;
}

// Counts the redraws a view would get.
class CountingDoc : public CSignDoc {
public:
    void InvalidateUndoBox(const floatBBox* pBox) override {
        // A null box counts as a full redraw; the call then goes on to the base class.
        if (pBox == nullptr) ++fullRedraws;
        CSignDoc::InvalidateUndoBox(pBox);
    }
    int fullRedraws = 0;
};

TEST_F(SignDocSnapTest, UndoRestoresGuidesAndRedrawsOnlyWhenTheyDiffer) {
    CountingDoc doc;
    doc.UseDocSettings(docSettings);
    doc.OnNewDocument();
    *doc.m_guideLines.Append() = GuideLine{1, 2, 0.5};
    // Glyph codes and the text serial belong to the recorded state as well and must survive the
    // undo.
    doc.m_glyphCodes[3] = 'Q';
    doc.m_nCurrentTextSerial = 77;
    ASSERT_TRUE(doc.RecordStep("Guide"));
    // Moving the guide is one step; undo puts it back in place.
    doc.m_guideLines[0].x = 50;
    ASSERT_TRUE(doc.RecordStep("Move guide"));
    // The counter is reset so only the undo's redraws are counted.
    doc.fullRedraws = 0;
    doc.Undo();
    ASSERT_EQ(doc.m_guideLines.Filled(), 1);
    EXPECT_FLOAT_EQ(doc.m_guideLines[0].x, 1);
    EXPECT_EQ(doc.m_glyphCodes[3], 'Q');
    EXPECT_EQ(doc.m_nCurrentTextSerial, 77u);
    EXPECT_GE(doc.fullRedraws, 1);
    // A change that leaves the guides alone: restoring redraws no view for them.
    doc.m_nCurrentTextSerial = 78;
    ASSERT_TRUE(doc.RecordStep("Text"));
    doc.fullRedraws = 0;
    doc.Undo();
    EXPECT_EQ(doc.m_nCurrentTextSerial, 77u);
    // Here the guides are equal before and after, so the undo asks for no full redraw.
    EXPECT_EQ(doc.fullRedraws, 0);
}

} // namespace
