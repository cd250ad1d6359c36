// The grid a band of the view finds its objects through: what it finds against every object's
// box, re-filing after moves, insertions and replacements nobody announced, the objects it
// always finds, and that it never misses an object the band's clip test would paint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "SquarePath.h"
#include "TestObj.h"
#include "model/CClippedObj.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/ObjectGrid.h"
#include "model/PaintClip.h"

namespace {

CPathObj* Square(float x, float y, float side) {
    auto* obj = new CPathObj;
    AddSquare(obj->m_path, x, y, side);
    obj->m_path.Prepare();
    obj->RefreshBBox();
    return obj;
}

// 2,000 squares of 5 mm: 40 rows of 50, 20 mm apart across, 15 mm apart up.
void FillSheet(CSign& sign) {
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 50; ++col)
            sign.Add(Square(20.0f * float(col), 15.0f * float(row), 5));
}

void MoveBy(CSignObj* obj, float dx, float dy) {
    obj->Transform(floatTMatrix(1, 0, 0, 1, dx, dy));
    obj->RefreshBBox();
}

// Every object whose paint box meets the query, by walking the sheet.
std::vector<int> Walk(const CSign& sign, const floatBBox& q) {
    std::vector<int> out;
    for (int i = 0; i < sign.GetSize(); ++i) {
        const floatBBox& b = static_cast<CPathObj*>(sign.GetObj(i))->m_path.ctrlBox;
        if (b.left <= q.right && q.left <= b.right && b.bottom <= q.top && q.bottom <= b.top)
            out.push_back(i);
    }
    return out;
}

std::vector<int> Found(const ObjectGrid& grid, const floatBBox& q) {
    std::vector<int> out;
    grid.Find(q, out);
    return out;
}

} // namespace

TEST(ObjectGridTest, FindsExactlyTheObjectsMeetingABoxInTheSheetsOrder) {
    CSign sign;
    FillSheet(sign);
    ObjectGrid grid;
    grid.Sync(sign);
    EXPECT_TRUE(grid.Rebuilt());
    const floatBBox queries[] = {
        {0, 0, 1, 1},           // one corner of the first square
        {41, 16, 99, 49},       // a patch: 3 across, 3 up
        {6, 6, 14, 14},         // between squares
        {-100, -100, -50, -50}, // off the design
        {5, 5, 20, 15},         // touching corners of four
        {-1e6f, 2, 1e6f, 3},    // a row, far wider than the design
        {0, 0, 1000, 600},      // all
    };
    for (const floatBBox& q : queries) {
        SCOPED_TRACE(testing::Message()
                     << q.left << ' ' << q.bottom << ' ' << q.right << ' ' << q.top);
        EXPECT_EQ(Found(grid, q), Walk(sign, q));
    }
    EXPECT_EQ(Found(grid, floatBBox(41, 16, 99, 49)).size(), 9u);
}

TEST(ObjectGridTest, SyncRefilesWhatMovedAndRebuildsAfterInsertions) {
    CSign sign;
    FillSheet(sign);
    ObjectGrid grid;
    grid.Sync(sign);
    grid.Sync(sign);
    EXPECT_FALSE(grid.Rebuilt());
    EXPECT_EQ(grid.Refiled(), 0);

    // Three moved behind the grid's back, one far off the design.
    MoveBy(sign.GetObj(0), 500, 300);
    MoveBy(sign.GetObj(1), 3, 0);
    MoveBy(sign.GetObj(1999), 1e5f, -1e5f);
    grid.Sync(sign);
    EXPECT_FALSE(grid.Rebuilt());
    EXPECT_EQ(grid.Refiled(), 3);
    for (const floatBBox& q :
         {floatBBox(0, 0, 5, 5), floatBBox(500, 300, 505, 305), floatBBox(20, 0, 28, 5),
          floatBBox(1e5f, -1e5f, 2e5f, 0), floatBBox(980, 585, 990, 590)})
        EXPECT_EQ(Found(grid, q), Walk(sign, q));

    // An object put in the middle shifts every later index; another replaced in place.
    sign.InsertAt(700, Square(502, 302, 1));
    delete sign.GetObj(5);
    sign.SetAt(5, Square(101, 1, 2));
    grid.Sync(sign);
    EXPECT_TRUE(grid.Rebuilt());
    for (const floatBBox& q :
         {floatBBox(500, 300, 505, 305), floatBBox(100, 0, 106, 5), floatBBox(0, 0, 1000, 600)})
        EXPECT_EQ(Found(grid, q), Walk(sign, q));
    CPathObj* passing = Square(1, 1, 1);
    sign.InsertAt(0, passing);
    sign.RemoveAt(0);
    delete passing;
    delete sign.GetObj(3);
    sign.SetAt(3, Square(61, 1, 2));
    grid.Sync(sign);
    EXPECT_FALSE(grid.Rebuilt());
    EXPECT_EQ(grid.Refiled(), 1);
    EXPECT_EQ(Found(grid, floatBBox(61, 1, 62, 2)), Walk(sign, floatBBox(61, 1, 62, 2)));
    sign.DeleteAll();
}

TEST(ObjectGridTest, ObjectsWithoutAUsableBoxAreAlwaysFound) {
    CSign sign;
    FillSheet(sign);
    auto* picture = new CClippedObj; // paints by rules of its own
    AddSquare(picture->m_path, 500, 300, 10);
    picture->m_path.Prepare();
    sign.InsertAt(10, picture);
    sign.InsertAt(20, new CTestObj(0, 0, 1, 1));
    CPathObj* lost = Square(0, 0, 1);
    lost->m_path.ctrlBox.right = std::numeric_limits<float>::quiet_NaN();
    sign.InsertAt(30, lost);
    auto* all = new CGroupObj; // spans the whole grid
    all->m_children.Add(Square(0, 0, 1000));
    all->RefreshBBox();
    sign.Add(all);
    ObjectGrid grid;
    grid.Sync(sign);
    const std::vector<int> far = Found(grid, floatBBox(-50, -50, -40, -40));
    EXPECT_EQ(far, (std::vector<int>{10, 20, 30, sign.GetSize() - 1}));
    const std::vector<int> one = Found(grid, floatBBox(40, 15, 41, 16));
    EXPECT_EQ(one, (std::vector<int>{10, 20, 30, 2 + 50 + 3, sign.GetSize() - 1}));
    sign.DeleteAll();
}

TEST(ObjectGridTest, NoObjectTheClipTestWouldPaintIsMissed) {
    CSign sign;
    // Squares, lines of no height (some with wide outlines) and slivers at fractional places.
    for (int i = 0; i < 300; ++i) {
        const float x = float(i % 20) * 7.3f + 0.17f * float(i % 7);
        const float y = float(i / 20) * 5.9f + 0.11f * float(i % 5);
        if (i % 3 == 0) {
            auto* line = new CPathObj;
            line->m_path.MoveTo({x, y});
            line->m_path.LineTo({x + 4, y});
            line->m_path.ClosePath();
            line->m_path.Prepare();
            line->m_fOutlineWidth = float(i % 4) * 1.5f; // reaching out of the box
            line->m_clrOutline = RGB(0, 0, 0);
            sign.Add(line);
        } else {
            sign.Add(Square(x, y, i % 3 == 1 ? 3.1f : 0.05f));
        }
    }
    ObjectGrid grid;
    grid.Sync(sign);
    // Pixels of odd sizes, y down from an offset origin, as the view maps.
    for (const floatTMatrix& m : {floatTMatrix(3.7f, 0, 0, -3.7f, 0.4f, 400.6f),
                                  floatTMatrix(0.31f, 0, 0, -0.29f, -3.5f, 60.2f),
                                  floatTMatrix(12.5f, 0, 0, 12.5f, -300, -200)}) {
        floatBBox world;
        for (int top = -20; top < 600; top += 37)
            for (int left = -20; left < 600; left += 53) {
                const CRect clip(left, top, left + 41, top + 13);
                ASSERT_TRUE(ObjectGrid::WorldOfDevice(m, clip.left, clip.top, clip.right,
                                                      clip.bottom, 3, world));
                const std::vector<int> found = Found(grid, world);
                for (int i = 0; i < sign.GetSize(); ++i) {
                    if (PaintMissesClip(sign.GetObj(i), m, clip)) continue;
                    ASSERT_TRUE(std::binary_search(found.begin(), found.end(), i))
                        << "object " << i << " in " << left << ',' << top;
                }
            }
    }
    floatBBox world;
    EXPECT_FALSE(ObjectGrid::WorldOfDevice(floatTMatrix(0, 1, -1, 0, 0, 0), 0, 0, 9, 9, 3, world));
    EXPECT_FALSE(ObjectGrid::WorldOfDevice(floatTMatrix(0, 0, 0, 1, 0, 0), 0, 0, 9, 9, 3, world));
    sign.DeleteAll();
}
