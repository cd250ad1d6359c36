// The node tool at sharp tips and over objects it does not edit: the sample's star on its panel,
// the node markers seen on dark fills, a shape on top of a path.
#include "NodeViewFixture.h"

#include <model/CShapeObj.h>
#include <node/BreakJoinMode.h>

namespace {

// The sample's star (object 6, a plain path on the panel, object 0): its outer tips and inner
// corners, as stored.
const floatPoint kTips[] = {{610, 265},
                            {552.937f, 223.541f},
                            {574.733f, 156.459f},
                            {645.267f, 156.459f},
                            {667.063f, 223.541f}};
const floatPoint kInner[] = {{595.893f, 224.416f},
                             {587.175f, 197.584f},
                             {610, 181},
                             {632.825f, 197.584f},
                             {624.107f, 224.416f}};

class NodeTipTest : public SignViewNodeTest {
protected:
    void SetUp() override {
        SignViewNodeTest::SetUp();
        if (HasFatalFailure()) return;
        doc->SetModifiedFlag(FALSE);
        ASSERT_NE(App()->OpenDocumentFile(SAMPLE_DESIGN), nullptr);
        doc = view->GetSignDoc();
        ASSERT_EQ(7, doc->m_sheet.GetSize());
        star = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(6));
        ASSERT_NE(star, nullptr);
        ASSERT_EQ(10, Sub(star).members.Filled());
        view->ZoomToBox(floatBBox(0, 0, 700, 400));
        view->UpdateWindow();
        Command(NodeToolIds::NodeEdit);
        ASSERT_NE(Tool(), nullptr);
    }
    // Whether a stored vertex of the star lies within a hundredth of p.
    bool HasVertexAt(floatPoint p) const {
        const SubPath& sp = Sub(star);
        for (std::uint16_t k = 0; k < sp.members.Filled(); ++k)
            if (std::hypot(sp.members[k].start.x - p.x, sp.members[k].start.y - p.y) < 0.01)
                return true;
        return false;
    }

    CPathObj* star = nullptr;
};

TEST_F(NodeTipTest, AClickOnATipOrAnInnerCornerSelectsThatNodeOfTheStar) {
    std::vector<floatPoint> corners(std::begin(kTips), std::end(kTips));
    corners.insert(corners.end(), std::begin(kInner), std::end(kInner));
    for (const floatPoint& p : corners) {
        SelectNode(p.x, p.y);
        EXPECT_TRUE(star->m_bSelected) << p.x << ", " << p.y;
        EXPECT_FALSE(doc->m_sheet.GetObj(0)->m_bSelected) << p.x << ", " << p.y;
        EXPECT_EQ(Tool(), view->mode);
        EXPECT_EQ(star, Tool()->hitObject) << p.x << ", " << p.y;
        EXPECT_TRUE(Tool()->hitKind == HitStart || Tool()->hitKind == HitEnd)
            << p.x << ", " << p.y << ": kind " << Tool()->hitKind;
        // Exactly the clicked node: its two members flagged.
        EXPECT_EQ(2,
                  [&] {
                      int n = 0;
                      for (std::uint16_t k = 0; k < Sub(star).members.Filled(); ++k)
                          n += (Sub(star).members[k].flags & NodeBits::Flagged) != 0;
                      return n;
                  }())
            << p.x << ", " << p.y;
    }
}

TEST_F(NodeTipTest, RoundCornerRoundsEveryTipAndEveryInnerCorner) {
    NodeEditMode::CornerRadius = 3;
    std::vector<floatPoint> corners(std::begin(kTips), std::end(kTips));
    corners.insert(corners.end(), std::begin(kInner), std::end(kInner));
    for (const floatPoint& p : corners) {
        const int members = Sub(star).members.Filled();
        SelectNode(p.x, p.y);
        Command(NodeIds::CornerRounding);
        EXPECT_EQ("Corner rounding", LastStep()) << p.x << ", " << p.y;
        EXPECT_FALSE(HasVertexAt(p)) << p.x << ", " << p.y;
        EXPECT_GT(int(Sub(star).members.Filled()), members) << p.x << ", " << p.y;
        EXPECT_FALSE(Sub(star).IsOpen());
    }
}

TEST_F(NodeTipTest, BreakAndJoinOpensTheStarAtATipAndJoinsItAgain) {
    ClickAt(At(610, 230));
    ASSERT_TRUE(star->m_bSelected);
    Command(NodeIds::SubModeCommands[5]);
    ASSERT_NE(dynamic_cast<BreakJoinMode*>(view->mode), nullptr);
    // The tip's end dragged away: the joint there breaks.
    Drag(At(kTips[0]), At(610, 290));
    EXPECT_EQ("Break-Join", LastStep());
    ASSERT_TRUE(Sub(star).IsOpen());
    // Dragged back onto the other end, the star closes again.
    const SubPath& sp = Sub(star);
    const floatPoint loose = sp.members[0].start == kTips[0]
                                 ? sp.members[std::uint16_t(sp.members.Filled() - 1)].end
                                 : sp.members[0].start;
    Drag(At(loose), At(kTips[0]));
    EXPECT_EQ("Break-Join", LastStep());
    EXPECT_FALSE(Sub(star).IsOpen());
}

TEST_F(NodeTipTest, NodeMarkersStandOnTheirNodesWithALightRim) {
    SelectNode(kTips[0].x, kTips[0].y);
    const COLORREF colour = Settings().Doc.SelectionColor;
    const SdGdiImage picture = Picture();
    // A 7-pixel square in the selection colour centred on the node (within the pixel the view's
    // rounding may give), ringed in white: seen on the dark panel as on the yellow star. The
    // tip's selected members are drawn in the selection colour below it, so there the sides
    // left, right and up are looked at.
    auto marker = [&](CPoint c, bool below) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = c.x + dx, y = c.y + dy;
                bool found = true;
                for (const CPoint d : {CPoint(1, 0), CPoint(-1, 0), CPoint(0, -1), CPoint(0, 1)}) {
                    if (d.y == 1 && !below) continue;
                    found = found && picture.at(x + 3 * d.x, y + 3 * d.y) == colour &&
                            picture.at(x + 4 * d.x, y + 4 * d.y) == RGB(255, 255, 255);
                }
                if (found) return std::pair{true, picture.at(x, y)};
            }
        return std::pair{false, COLORREF(0)};
    };
    const auto [tipFound, tipMiddle] = marker(At(kTips[0]), false);
    EXPECT_TRUE(tipFound);
    EXPECT_EQ(colour, tipMiddle); // selected: filled
    const auto [innerFound, innerMiddle] = marker(At(kInner[2]), true);
    EXPECT_TRUE(innerFound);
    EXPECT_NE(colour, innerMiddle); // not selected: hollow
}

} // namespace

// A filled open end leaves the brush to the markers after it: every node of both paths
// selected, the square's corners are drawn filled.
TEST_F(SignViewNodeTest, AFilledOpenEndLeavesTheNextMarkersFilled) {
    ClickAt(At(60, 20));
    ClickAt(At(140, 20), MK_SHIFT);
    ASSERT_TRUE(lines->m_bSelected && square->m_bSelected);
    Command(NodeIds::SelectAllNodes);
    const COLORREF colour = Settings().Doc.SelectionColor;
    const SdGdiImage picture = Picture();
    for (const floatPoint p : {floatPoint{120, 60}, floatPoint{160, 60}, floatPoint{60, 20}}) {
        const CPoint c = At(p);
        EXPECT_EQ(colour, picture.at(c.x + 1, c.y + 1)) << p.x << ", " << p.y;
    }
}

// A shape is not node-edited: a click on one picks nothing, not the path beneath it, and the
// status bar says how a shape is changed.
TEST_F(SignViewNodeTest, AClickOnAShapeLeavesThePathBeneathAndSaysWhy) {
    auto* shape = new CRegShapeObj;
    shape->m_matrix = floatTMatrix(28.284271f, 0, 0, 28.284271f, 140, 40);
    shape->RebuildShape();
    shape->SetColor(RGB(200, 0, 0));
    shape->RefreshBBox();
    doc->m_sheet.Add(shape);
    doc->m_sheet.CountLayerObjects();
    doc->m_sheet.RefreshBounds(1);
    doc->RecordStep("Setup");
    for (const floatPoint p : {floatPoint{140, 40}, floatPoint{160, 40}, floatPoint{120, 20}}) {
        ClickAt(At(p));
        EXPECT_FALSE(square->m_bSelected) << p.x << ", " << p.y;
        EXPECT_EQ(nullptr, Tool()->hitObject);
        EXPECT_EQ(LoadedString(NodeIds::ShapeHasNoNodes), Status()) << p.x << ", " << p.y;
    }
    // Beside the shape the square's nodes are the node tool's as before.
    ClickAt(At(60, 20));
    EXPECT_TRUE(lines->m_bSelected);
    EXPECT_NE(LoadedString(NodeIds::ShapeHasNoNodes), Status());
}
