// The page layout record: placement, fitting, centring, filling and the preview's mouse.
#include <gtest/gtest.h>

#include <cmath>

#include <win32/user.h>

#include "output/CPageLayout.h"

namespace {
// A layout with a fixed 40 x 20 design box and a usable area of 190 x 247, so the tests need no
// printer or view. Tests change box to give other shapes.
class BoxLayout : public CPageLayout {
public:
    floatBBox box{0, 0, 40, 20};
    void GetBox(floatBBox& b) override { b = box; }
    float UsableWidth() override { return 190; }
    float UsableHeight() override { return 247; }
};

// Transform rewrites the two values passed to it, so the copies of x and y come back as the mapped
// point.
floatPoint Map(const floatTMatrix& m, float x, float y) {
    m.Transform(x, y);
    return floatPoint(x, y);
}
} // namespace

// Each case gives where the corners (0, 0) and (40, 20) land before the move to (100, 50). A half
// turn swaps the two corners. Rotation 1 with sense 0 matches rotation 3 with sense 1. Mirror 1
// flips within the width 40, and rotation 7 is placed as no turn.
TEST(PageLayout, PlacementMirrorsTurnsThenMoves) {
    struct Case {
        int mirror, rotation, sense;
        floatPoint origin, farCorner; // where (0, 0) and (40, 20) land before the move
    } cases[] = {
        {0, 0, 1, {0, 0}, {40, 20}}, {0, 2, 1, {40, 20}, {0, 0}}, {0, 1, 1, {0, 40}, {20, 0}},
        {0, 1, 0, {20, 0}, {0, 40}}, {0, 3, 1, {20, 0}, {0, 40}}, {1, 0, 1, {40, 0}, {0, 20}},
        {0, 7, 1, {0, 0}, {40, 20}},
    };
    for (const Case& c : cases) {
        BoxLayout l;
        l.designWidth = 40;
        l.designHeight = 20;
        l.mirror = c.mirror;
        l.rotation = c.rotation;
        floatTMatrix m;
        l.GetPlacement(m, 100, 50, c.sense);
        floatPoint a = Map(m, 0, 0), b = Map(m, 40, 20);
        EXPECT_NEAR(a.x, c.origin.x + 100, 1e-4) << c.rotation << "/" << c.sense;
        EXPECT_NEAR(a.y, c.origin.y + 50, 1e-4) << c.rotation << "/" << c.sense;
        EXPECT_NEAR(b.x, c.farCorner.x + 100, 1e-4) << c.rotation << "/" << c.sense;
        EXPECT_NEAR(b.y, c.farCorner.y + 50, 1e-4) << c.rotation << "/" << c.sense;
    }
}

// A quarter turn of the 40 x 20 design gives a layout 20 wide and 40 high.
TEST(PageLayout, QuarterTurnsSwapTheLayoutSides) {
    BoxLayout l;
    l.designWidth = 40;
    l.designHeight = 20;
    l.rotation = 3;
    EXPECT_FLOAT_EQ(l.GetLayoutWidth(), 20);
    EXPECT_FLOAT_EQ(l.GetLayoutHeight(), 40);
}

// The usable area stays 190 x 247 from BoxLayout. The 24 copies are 3 columns of 50 in 190 by 8
// rows of 30 in 247. The gap 7/9 is the 7 left below 8 rows shared by 9 spaces, and the block of
// 150 plus 2 gaps by 240 plus 7 gaps is centred inside the margins.
TEST(PageLayout, FillThePageWithCopies) {
    BoxLayout l;
    l.box = floatBBox(0, 0, 50, 30);
    l.designWidth = 50;
    l.designHeight = 30;
    l.leftMargin = 15;
    l.topMargin = 15;
    l.rightMargin = 5;
    l.bottomMargin = 35;
    l.FillPage(0);
    EXPECT_EQ(l.copies, 24);
    EXPECT_NEAR(l.gap, 7.0 / 9.0, 1e-5);
    EXPECT_NEAR(l.xPosition, 15 + (190 - (150 + 14.0 / 9.0)) / 2, 1e-4);
    EXPECT_NEAR(l.yPosition, 15 + (247 - (240 + 49.0 / 9.0)) / 2, 1e-4);
}

TEST(PageLayout, FitToPageScalesTheLongerSide) {
    BoxLayout l;
    l.leftMargin = l.topMargin = l.rightMargin = l.bottomMargin = 10;
    l.FitToPage(5); // 40 x 20 into 190 x 277 less 10: by the width
    // The room is the page side less both margins, less 10 for the argument 5, less 1: 190 - 10 -
    // 1 = 179 across the width 40.
    EXPECT_FLOAT_EQ(l.scale, (190 - 10 - 1.0f) / 40);
    EXPECT_FLOAT_EQ(l.designWidth, 179);
    EXPECT_FLOAT_EQ(l.xPosition, 10);
    l.box = floatBBox(0, 0, 10, 100);
    l.FitToPage(0); // by the height
    // For the 10 x 100 box the height gives 276 / 100 = 2.76, smaller than 189 / 10 by the width,
    // so the height decides.
    EXPECT_FLOAT_EQ(l.scale, (277 - 1.0f) / 100);
}

// A line has no height and an empty design no size: nothing divides by zero.
TEST(PageLayout, LinesAndEmptyDesignsFitWithoutDividingByZero) {
    BoxLayout line;
    line.box = floatBBox(0, 0, 100, 0);
    line.leftMargin = line.topMargin = line.rightMargin = line.bottomMargin = 0;
    // With zero margins the 100-wide line takes 210 - 1 = 209 across, and its zero height stays
    // zero.
    line.FitToPage(0);
    EXPECT_FLOAT_EQ(line.scale, 209.0f / 100);
    EXPECT_FLOAT_EQ(line.designHeight, 0);

    BoxLayout empty;
    empty.box = floatBBox();
    empty.scale = 1.5f;
    empty.designWidth = 60;
    // An empty box leaves scale and designWidth as they were, and SetScale ignores 0 and NaN.
    empty.FitToPage(0);
    EXPECT_FLOAT_EQ(empty.scale, 1.5f);
    EXPECT_FLOAT_EQ(empty.designWidth, 60);
    empty.SetScale(0);
    empty.SetScale(std::nanf(""));
    EXPECT_FLOAT_EQ(empty.scale, 1.5f);

    // Dragging the scale handle of a design without width changes nothing.
    empty.designWidth = 0;
    empty.designRect = RECT{10, 10, 10, 30};
    // A press at the bottom right of this designRect, which has no width, selects scaling,
    // tracking state 3.
    empty.OnButtonDown(POINT{10, 30});
    ASSERT_EQ(empty.trackingState, 3);
    EXPECT_FALSE(empty.OnMouseMove(POINT{40, 30}, true));
    EXPECT_FLOAT_EQ(empty.scale, 1.5f);
}

TEST(PageLayout, CentringStaysInsideTheMargins) {
    BoxLayout l;
    l.leftMargin = 15;
    l.topMargin = 15;
    l.rightMargin = 5;
    l.bottomMargin = 35;
    l.blockWidth = 100;
    l.blockHeight = 100;
    l.CentreHorizontally();
    l.CentreVertically();
    EXPECT_FLOAT_EQ(l.xPosition, 15 + 45);
    EXPECT_FLOAT_EQ(l.yPosition, 15 + 73.5f);
    l.blockWidth = 300;
    l.blockHeight = 300;
    l.CentreHorizontally();
    l.CentreVertically();
    EXPECT_FLOAT_EQ(l.xPosition, 15);
    EXPECT_FLOAT_EQ(l.yPosition, 297 - 35 - 300); // the bottom margin wins
}

TEST(PageLayout, DraggingMovesWithinLimitsAndScalesNoLowerThanAThousandth) {
    BoxLayout l;
    l.designWidth = 40;
    l.designHeight = 20;
    l.leftMargin = l.topMargin = 10;
    l.xPosition = l.yPosition = 20;
    // At 2 pixels a millimetre, designRect is the 40 x 20 design placed at 20, 20. A press in its
    // middle moves the design; a press just past its bottom-right corner scales it.
    l.previewMatrix = floatTMatrix(2, 0, 0, 2, 0, 0); // 2 pixels a millimetre
    l.designRect = RECT{40, 40, 120, 80};
    l.OnButtonDown(POINT{80, 60}); // the centre: move
    ASSERT_EQ(l.trackingState, 2);
    // Moving far out clamps the position to 189 and 246, one less than the usable sides. Moving
    // far the other way clamps it to the margins 10.
    EXPECT_TRUE(l.OnMouseMove(POINT{1000, 1000}, true));
    EXPECT_FLOAT_EQ(l.xPosition, 189);
    EXPECT_FLOAT_EQ(l.yPosition, 246);
    EXPECT_TRUE(l.OnMouseMove(POINT{-1000, -1000}, true));
    EXPECT_FLOAT_EQ(l.xPosition, 10);
    EXPECT_FLOAT_EQ(l.yPosition, 10);
    l.OnButtonUp();
    l.designRect = RECT{40, 40, 120, 80};
    l.OnButtonDown(POINT{121, 79}); // the scale handle
    ASSERT_EQ(l.trackingState, 3);
    // Dragging the handle 5000 pixels left would push the scale below zero, so it stops at 0.001.
    l.OnMouseMove(POINT{-5000, 79}, true);
    EXPECT_FLOAT_EQ(l.scale, 0.001f);
}

// The 300 x 400 page pans inside a 100 x 100 preview. Dragging up and left clamps the scroll at
// page size plus 28 less the preview size, 228 and 328; dragging the other way clamps it at 0.
TEST(PageLayout, PanningClampsBothWays) {
    BoxLayout l;
    l.previewRect = RECT{0, 0, 100, 100};
    l.pageRect = RECT{0, 0, 300, 400};
    l.OnPanDown(POINT{50, 50});
    ASSERT_EQ(l.trackingState, 1);
    EXPECT_TRUE(l.OnMouseMove(POINT{-1000, -1000}, true));
    EXPECT_EQ(l.scrollX, 300 + 28 - 100);
    EXPECT_EQ(l.scrollY, 400 + 28 - 100);
    EXPECT_TRUE(l.OnMouseMove(POINT{5000, 5000}, true));
    EXPECT_EQ(l.scrollX, 0);
    EXPECT_EQ(l.scrollY, 0);
    // Ending the pan puts back the arrow cursor.
    l.OnPanUp();
    EXPECT_EQ(l.cursor, IDC_ARROW);
}
