// Objects turned into their editable path form before a distortion, and the unit circle that
// arcs and envelopes are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PathArea.h"
#include "TestObj.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "model/CShapeObj.h"
#include "model/CSign.h"
#include "model/UnitCircle.h"

namespace {

// Stands in for lettering: its editable form is a separate object made on request.
class CConvertibleObj : public CTestObj {
public:
    explicit CConvertibleObj(CSignObj* pForm) : CTestObj(0, 0, 10, 10), m_pForm(pForm) {}
    CSignObj* GetEditablePath() override { return m_pForm.release(); }
    std::unique_ptr<CSignObj> m_pForm;
};

CPathObj* SquarePathObj(float x, float size) {
    auto* o = new CPathObj;
    o->m_path.Append(PC_MOVETO, x, 0);
    o->m_path.Append(x + size, 0);
    o->m_path.Append(x + size, size);
    o->m_path.Append(x, size);
    o->m_path.ClosePath();
    o->m_path.Prepare();
    o->RefreshBBox();
    return o;
}

template <class T> T* AddSelected(CSign& sign, T* o, bool selected = true) {
    if (selected) o->Select();
    sign.Add(o);
    return o;
}

} // namespace

TEST(EditablePathTest, LetteringAndShapesBecomePathsAtTheirPlace) {
    CSign sign;
    CPathObj* letters = SquarePathObj(20, 5);
    AddSelected(sign, new CConvertibleObj(letters));
    auto* untouched = AddSelected(sign, new CConvertibleObj(SquarePathObj(0, 1)), false);
    auto* shape = AddSelected(sign, new CRegShapeObj);
    shape->m_nShapeKind = CRegShapeObj::Star;
    shape->m_nCorners = 5;
    shape->m_matrix = floatTMatrix(10, 0, 0, 10, 50, 50);
    shape->RebuildShape();
    const double starArea = SignedArea(shape->m_path);
    CPathObj* path = AddSelected(sign, SquarePathObj(0, 3)); // already editable: kept as is
    auto* plain = AddSelected(sign, new CTestObj(0, 0, 1, 1)); // no editable form: kept

    sign.ReplaceSelectionByEditablePaths();

    ASSERT_EQ(sign.GetSize(), 5);
    EXPECT_EQ(sign.GetObj(0), letters);
    EXPECT_TRUE(letters->m_bSelected);
    EXPECT_EQ(sign.GetObj(1), untouched);
    ASSERT_NE(untouched->m_pForm, nullptr); // an unselected object is not asked
    CSignObj* fromShape = sign.GetObj(2);
    EXPECT_NE(fromShape, static_cast<CSignObj*>(shape));
    ASSERT_TRUE(fromShape->IsKindOf(RUNTIME_CLASS(CPathObj)));
    EXPECT_FALSE(fromShape->IsKindOf(RUNTIME_CLASS(CShapeObj)));
    EXPECT_TRUE(fromShape->m_bSelected);
    EXPECT_NEAR(SignedArea(static_cast<CPathObj*>(fromShape)->m_path), starArea, 1e-3);
    ASSERT_NE(fromShape->GetBBox(), nullptr);
    EXPECT_NEAR(fromShape->GetBBox()->top, 60, 1e-4);
    EXPECT_EQ(sign.GetObj(3), path);
    EXPECT_EQ(sign.GetObj(4), plain);
    EXPECT_EQ(sign.m_nSelected, 4u);
    EXPECT_EQ(sign.m_nFirstSelected, 0);
}

TEST(EditablePathTest, GroupsLeftEmptyAreRemovedButOnlyAmongTheSelection) {
    CSign sign;
    // A group whose only member converts to nothing drawable.
    auto* outer = new CGroupObj;
    auto* inner = new CGroupObj;
    inner->m_children.Add(new CConvertibleObj(new CPathObj));
    outer->m_children.Add(inner);
    outer->RefreshBBox();
    AddSelected(sign, outer);
    // Lettering whose form is empty.
    AddSelected(sign, new CConvertibleObj(new CPathObj));
    // An empty path that is not selected stays: this pass only tidies what it touched.
    CPathObj* idle = AddSelected(sign, new CPathObj, false);
    // A group keeping one drawable member loses only the empty one.
    auto* mixed = new CGroupObj;
    mixed->m_children.Add(new CConvertibleObj(SquarePathObj(0, 2)));
    mixed->m_children.Add(new CConvertibleObj(new CPathObj));
    mixed->RefreshBBox();
    AddSelected(sign, mixed);

    sign.ReplaceSelectionByEditablePaths();

    ASSERT_EQ(sign.GetSize(), 2);
    EXPECT_EQ(sign.GetObj(0), idle);
    ASSERT_EQ(sign.GetObj(1), mixed);
    ASSERT_EQ(mixed->m_children.GetSize(), 1);
    EXPECT_TRUE(mixed->GetChild(0)->IsKindOf(RUNTIME_CLASS(CPathObj)));
    EXPECT_EQ(sign.m_nSelected, 1u);
    EXPECT_EQ(sign.m_nFirstSelected, 1);
}

TEST(EditablePathTest, UnitCircleFromOneCounterClockwise) {
    Path path(0.01f);
    path.Append(PC_MOVETO, 5, 5); // earlier contents go
    path.Append(6, 6);
    MakeUnitCircle(path);
    EXPECT_EQ(path.accuracy, 0.01f);
    ASSERT_EQ(path.subPaths.Filled(), 1);
    const SubPath& sp = path.subPaths[0];
    EXPECT_TRUE(sp.IsClosed());
    ASSERT_EQ(sp.members.Filled(), 4);
    EXPECT_EQ(sp.members[0].start, floatPoint(1, 0));
    const floatPoint ends[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        const PathMember& m = sp.members[i];
        EXPECT_TRUE(m.IsCurve());
        EXPECT_EQ(m.end, ends[i]);
        for (int k = 0; k <= 32; ++k) {
            floatPoint p;
            m.GetPointAt(std::uint32_t(double(PM_PARAM_ONE) * k / 32), p);
            EXPECT_NEAR(std::hypot(double(p.x), double(p.y)), 1, 3e-4) << i << ' ' << k;
        }
    }
    // Counter-clockwise: a positive area of about pi.
    EXPECT_NEAR(SignedArea(path), 3.14159265, 2e-3);
}
