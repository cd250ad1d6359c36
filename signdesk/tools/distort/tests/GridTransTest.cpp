// The grid transformation without a view: the cell table, the cell that holds a point, and
// points mapped through their cell.
#include <gtest/gtest.h>

#include <distort/CGridTrans.h>

namespace {

// Moves every point by its offset and counts its deletions.
class ShiftCell : public NonLinearTrans {
public:
    ShiftCell(float dx, int* deleted) : NonLinearTrans(0.01f, 30, 0, 0), dx(dx), deleted(deleted) {}
    ~ShiftCell() override { ++*deleted; }
    void TransformPoint(floatPoint& p) override { p.x += dx; }
    float dx;
    int* deleted;
};

// A 3 x 2 grid over (0, 0)-(30, 20): columns at 0, 10, 20, 30, rows at 0, 10, 20.
void ThreeByTwo(CGridTrans& g) {
    g.SetBox(floatBBox(0, 0, 30, 20));
    const float x[2] = {10, 20};
    g.x.InsertAt(1, x, 2);
    const float y = 10;
    g.y.InsertAt(1, &y, 1);
    g.ResetCells();
}

} // namespace

TEST(GridTransTest, OneCellAtRestMapsNothing) {
    CGridTrans g;
    g.SetBox(floatBBox(0, 0, 40, 10));
    EXPECT_EQ(g.columns, 1u);
    EXPECT_EQ(g.rows, 1u);
    EXPECT_EQ(g.cells.Filled(), 1);
    EXPECT_EQ(g.GetCell(0, 0), nullptr);
    floatPoint p(13, 7);
    g.TransformPoint(p);
    EXPECT_EQ(p, floatPoint(13, 7));
    const floatBBox box = g.CellBox(0, 0);
    EXPECT_EQ(box.LB(), floatPoint(0, 0));
    EXPECT_EQ(box.RT(), floatPoint(40, 10));
}

TEST(GridTransTest, ThePointFindsItsCell) {
    CGridTrans g;
    ThreeByTwo(g);
    ASSERT_EQ(g.columns, 3u);
    ASSERT_EQ(g.rows, 2u);
    ASSERT_EQ(g.cells.Filled(), 6);
    // Shared lines go to the lower cell; outside points to the nearest edge cell.
    const struct {
        floatPoint p;
        std::uint32_t i, j;
    } cases[] = {
        {{5, 5}, 0, 0},   {{15, 5}, 1, 0},  {{25, 15}, 2, 1}, {{10, 5}, 0, 0},    {{20, 10}, 1, 0},
        {{30, 20}, 2, 1}, {{-5, -5}, 0, 0}, {{35, 25}, 2, 1}, {{15, -100}, 1, 0}, {{-1, 15}, 0, 1},
    };
    for (const auto& c : cases) {
        std::uint32_t i = 99, j = 99;
        g.FindCell(c.p, i, j);
        EXPECT_EQ(i, c.i) << c.p.x << ',' << c.p.y;
        EXPECT_EQ(j, c.j) << c.p.x << ',' << c.p.y;
    }
    const floatBBox box = g.CellBox(1, 1);
    EXPECT_EQ(box.LB(), floatPoint(10, 10));
    EXPECT_EQ(box.RT(), floatPoint(20, 20));
}

TEST(GridTransTest, CellsMapTheirPointsAndAreDeletedOnce) {
    int deleted = 0;
    {
        CGridTrans g;
        ThreeByTwo(g);
        g.SetCell(1, 0, new ShiftCell(100, &deleted));
        g.SetCell(0, 1, new ShiftCell(-100, &deleted));
        floatPoint inMiddle(15, 5), onLeftTop(5, 15), elsewhere(25, 5);
        g.TransformPoint(inMiddle);
        g.TransformPoint(onLeftTop);
        g.TransformPoint(elsewhere);
        EXPECT_EQ(inMiddle, floatPoint(115, 5));
        EXPECT_EQ(onLeftTop, floatPoint(-95, 15));
        EXPECT_EQ(elsewhere, floatPoint(25, 5));
        // Replacing a cell deletes the old one at once, and only it.
        g.SetCell(1, 0, new ShiftCell(1, &deleted));
        EXPECT_EQ(deleted, 1);
        // A reset empties every cell.
        g.ResetCells();
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(g.GetCell(1, 0), nullptr);
        g.SetCell(2, 1, new ShiftCell(1, &deleted));
    }
    EXPECT_EQ(deleted, 4); // the table's end deletes what it holds
}

TEST(GridTransTest, ACellOutsideTheTableIsNotKept) {
    int deleted = 0;
    CGridTrans g;
    g.SetBox(floatBBox(0, 0, 10, 10));
    g.SetCell(1, 0, new ShiftCell(1, &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(g.GetCell(1, 0), nullptr);
}
