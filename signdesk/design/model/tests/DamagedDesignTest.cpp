// Damaged designs kept as fixtures: each loads, paints at any zoom (inside a group as alone)
// and, transformed, stores what loads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "DesignChecks.h"
#include "ModelTestSupport.h"
#include "SquarePath.h"
#include "model/CFountainFill.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "model/CShapeObj.h"
#include "model/FiniteGeometry.h"
#include "rasterkit/CDibDC.h"
#include "win32/GdiTesting.h"

namespace {

Bytes Fixture(const char* name) {
    std::ifstream in(std::string(SD_TEST_DATA_DIR "/damaged/") + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the object paints alone, and inside a group of its own.
void ExpectTheGroupDrawsItsMember(CSignObj* pObj, const floatTMatrix& m, int mode) {
    CDibDC alone(40, 30), grouped(40, 30);
    ASSERT_TRUE(alone.IsValid() && grouped.IsValid());
    alone.m_DIB.Clear(0xFF);
    grouped.m_DIB.Clear(0xFF);
    pObj->Paint(&alone, m, mode, pObj->GetLayer(), 0);
    CGroupObj group;
    group.m_children.Add(pObj);
    group.RefreshBBox();
    group.Paint(&grouped, m, mode, pObj->GetLayer(), 0);
    group.m_children.RemoveAll(); // the design still owns it
    EXPECT_EQ(SdGdiReadDC(grouped.m_hDC).pixels, SdGdiReadDC(alone.m_hDC).pixels)
        << "mode " << mode << ", scale " << m.m11;
}

// Boxes that reach the device range's end when painted (from -1000 km to 1000 km, at any
// zoom, also one that is no number): each object paints inside a group as alone, and,
// transformed, even beyond every range, the design stores what loads again.
TEST(DamagedDesignTest, BoxesPastTheDeviceRangePaintAtAnyZoomAndTransform) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CSign sign;
    for (float at : {-1e6f, 0.0f}) {
        auto* path = new CPathObj;
        AddSquare(path->m_path, at, at, 1e6f);
        path->m_clrOutline = RGB(0, 0, 0);
        path->m_fOutlineWidth = 0.5f;
        path->SetLayer(1, 1);
        path->RefreshBBox();
        sign.Add(path);
    }
    for (const floatTMatrix& m :
         {floatTMatrix(), floatTMatrix(1e6f, 0, 0, -1e6f, 20, 15),
          floatTMatrix(1e30f, 0, 0, 1e30f, 0, 0), floatTMatrix(nan, 0, 0, nan, 0, 0)})
        for (int mode = 0; mode <= 3; ++mode)
            for (int i = 0; i < sign.GetSize(); ++i)
                ExpectTheGroupDrawsItsMember(sign.GetObj(i), m, mode);
    for (const floatTMatrix& m :
         {floatTMatrix(0, 2, -2, 0, 5, 5), floatTMatrix(1e30f, 0, 0, 1e30f, 0, 0)}) {
        sign.TransformObjects(m, 0);
        const Bytes transformed = StoreSign(sign);
        CSign again;
        EXPECT_EQ(ArchiveCause([&] { LoadSign(again, transformed); }), -1);
    }
}

// Files that store coordinates that are no numbers (the fuzzer's NaN members and boxes): each
// is refused with the archive's cause, and nothing of it is kept.
TEST(DamagedDesignTest, NonFiniteCoordinatesAreRefused) {
    for (const char* name :
         {"r4-design-list-path-nan-coordinates.bin", "r4-design-list-group-outline-box.bin",
          "r4-design-list-filled-path-huge.bin", "design-list-group-box-overflow.bin",
          "design-list-nan-pen-width.bin"}) {
        CSign sign;
        EXPECT_EQ(LoadDesign(sign, Fixture(name)), CArchiveException::badIndex) << name;
        EXPECT_EQ(sign.GetSize(), 0) << name;
    }
}

// A stored matrix member that is no finite number is damage as a coordinate is: whatever the
// matrix places becomes no number, and the design would store what does not load.
TEST(DamagedDesignTest, MatricesThatAreNoFiniteNumbersAreRefused) {
    auto* shape = new CRegShapeObj;
    shape->m_matrix = floatTMatrix(3.5f, 0.25f, -0.25f, 3.5f, 1234.5f, -543.25f);
    shape->RebuildShape();
    shape->RefreshBBox();
    CSign sign;
    sign.Add(shape);
    const Bytes stored = StoreSign(sign);
    const float members[6] = {3.5f, 0.25f, -0.25f, 3.5f, 1234.5f, -543.25f};
    Bytes record(sizeof members);
    std::memcpy(record.data(), members, sizeof members);
    const auto at = std::search(stored.begin(), stored.end(), record.begin(), record.end());
    ASSERT_NE(at, stored.end());
    CSign back;
    ASSERT_EQ(LoadDesign(back, stored), -1);
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t member = 0; member < 6; ++member)
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            Bytes damaged = stored;
            std::memcpy(&damaged[std::size_t(at - stored.begin()) + 4 * member], &bad, 4);
            CSign again;
            EXPECT_EQ(LoadDesign(again, damaged), CArchiveException::badIndex) << member;
            EXPECT_EQ(again.GetSize(), 0) << member;
        }
}

// A mirror that would take a design past the float range is refused where it is accepted:
// nothing that is no finite number enters the design, so Undo and Redo give back what was.
TEST(DamagedDesignTest, TransformsBeyondTheFloatRangeAreRefused) {
    CSign sign;
    auto* path = new CPathObj;
    AddSquare(path->m_path, 0, 0, 3e38f);
    path->RefreshBBox();
    sign.Add(path);
    sign.SelectAll();
    EXPECT_TRUE(sign.AcceptsTransform(floatTMatrix(-1, 0, 0, 1, 0, 0)));
    EXPECT_FALSE(sign.AcceptsTransform(floatTMatrix(2, 0, 0, 2, 0, 0)));
    EXPECT_FALSE(sign.AcceptsTransform(floatTMatrix(1, 0, 0, 1, 3e38f, 0)));
    // Applied all the same, it leaves the geometry where it is.
    sign.TransformObjects(floatTMatrix(2, 0, 0, 2, 0, 0), 0);
    CSign back;
    EXPECT_EQ(LoadDesign(back, StoreSign(sign)), -1);
    EXPECT_EQ(path->m_path.ctrlBox.right, 3e38f);
}

// Parts beside the box: a shape's placement, a fill's points, the fill of a group's member.
// Under each case's transform the box stays finite and the part would not, so the design
// refuses it; half the size is taken. A shape transformed all the same is left as it is.
TEST(DamagedDesignTest, TransformsTakingAnyPartPastTheFloatRangeAreRefused) {
    const auto filledSquare = [] {
        auto* path = new CPathObj;
        AddSquare(path->m_path, 0, 0, 10);
        auto* fill = new CFountainFill(floatBBox(0, 0, 10, 10), RGB(255, 0, 0), RGB(0, 0, 255));
        fill->Transform(floatTMatrix(1, 0, 0, 1, 3e38f, 0));
        path->SetFill(fill);
        path->RefreshBBox();
        return path;
    };
    const floatTMatrix twice(2, 0, 0, 2, 0, 0);
    const struct {
        const char* what;
        std::function<CSignObj*()> make;
        floatTMatrix m;
    } cases[] = {
        // Its corners lie at x = +-0.87 times the placement's 3e38.
        {"the placement of a triangle",
         [] {
             auto* shape = new CRegShapeObj;
             shape->m_nShapeKind = CRegShapeObj::Polygon;
             shape->m_nCorners = 3;
             shape->m_matrix = floatTMatrix(3e38f, 0, 0, 1, 0, 0);
             shape->RebuildShape();
             return shape;
         },
         floatTMatrix(1.2f, 0, 0, 1.2f, 0, 0)},
        {"the points of a fill", filledSquare, twice},
        {"the fill of a group's member",
         [&] {
             auto* group = new CGroupObj;
             group->m_children.Add(filledSquare());
             group->RefreshBBox();
             return group;
         },
         twice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSign sign;
        CSignObj* obj = c.make();
        sign.Add(obj);
        sign.SelectAll();
        ASSERT_NE(obj->GetBBox(), nullptr);
        EXPECT_TRUE(BoxStaysFinite(*obj->GetBBox(), c.m));
        EXPECT_TRUE(sign.AcceptsTransform(floatTMatrix(0.5f, 0, 0, 0.5f, 0, 0)));
        EXPECT_FALSE(sign.AcceptsTransform(c.m));
        if (!obj->IsKindOf(RUNTIME_CLASS(CShapeObj))) continue;
        const Bytes before = StoreSign(sign);
        sign.TransformObjects(c.m, 1);
        EXPECT_EQ(StoreSign(sign), before);
    }
}

// A group's outline at 5000 pixels a millimetre: a box from -1000 km to 1000 km is wider on
// the device than an int holds, and painting the outline took its width before clipping.
TEST(DamagedDesignTest, GroupOutlinesPaintAtStrongZoom) {
    CSign sign;
    auto* group = new CGroupObj;
    for (float at : {-1e6f, 0.0f}) {
        auto* path = new CPathObj;
        AddSquare(path->m_path, at, at, 1e6f);
        path->m_clrOutline = RGB(0, 0, 0);
        path->RefreshBBox();
        group->m_children.Add(path);
    }
    group->RefreshBBox();
    sign.Add(group);
    for (float zoom : {1.0f, 5000.0f, 1e30f})
        for (const floatTMatrix& m :
             {floatTMatrix(zoom, 0, 0, -zoom, 20, 15), floatTMatrix(0, zoom, zoom, 0, -3, 7)}) {
            CDibDC canvas(40, 30);
            ASSERT_TRUE(canvas.IsValid());
            group->PaintOutline(&canvas, m, 0);
            group->Paint(&canvas, m, 1, group->GetLayer(), 0);
        }
    const Bytes stored = StoreSign(sign);
    ExpectStoreLoadStoreIsStable(stored);
    ExpectUndoRedoRestores(stored);
}

// A filled path reaching 3e38 drawn once onto 64 x 64 pixels at 4 pixels a millimetre: its
// clip region is made for the rows that can be seen, not for the 2^21 rows the region range
// holds. Two zigzags of 198 members each, every member crossing every row.
TEST(DamagedDesignTest, HugeFilledPathsCostWhatTheDeviceShows) {
    CSign sign;
    auto* path = new CPathObj;
    for (float shift : {0.0f, 7.0f}) {
        Path& p = path->m_path;
        const auto at = [shift](int k) {
            return floatPoint(shift + 11.0f * float(k - 99), k % 2 ? 3e38f : -3e38f);
        };
        p.MoveTo(at(0));
        for (int k = 1; k < 198; ++k)
            p.LineTo(at(k));
        p.LineTo(at(0));
        p.ClosePath();
    }
    path->m_path.Prepare();
    path->SetFill(new CFountainFill(floatBBox(-10, -10, 10, 10), RGB(255, 0, 0), RGB(0, 0, 255)));
    path->RefreshBBox();
    sign.Add(path);
    CDibDC canvas(64, 64);
    ASSERT_TRUE(canvas.IsValid());
    SdGdiResetRegionRows();
    path->Paint(&canvas, floatTMatrix(4, 0, 0, -4, 32, 32), 2, path->GetLayer(), 0);
    EXPECT_GT(SdGdiRegionRows(), 0);
    EXPECT_LE(SdGdiRegionRows(), 64 * 16);
    const Bytes stored = StoreSign(sign);
    ExpectStoreLoadStoreIsStable(stored);
    ExpectUndoRedoRestores(stored);
}

} // namespace
