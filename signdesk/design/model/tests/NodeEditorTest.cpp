// Node operations on the path objects of a sheet: which objects take part, counting and
// hit tests, undo of a node move, and the clean-up selections.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ModelTestSupport.h"
#include "model/CEditablePathIterator.h"
#include "model/CGroupObj.h"
#include "model/CNodeEditor.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/HashBytes.h"
#include "model/UndoList.h"
#include "pathkit/NodeEdit.h"

namespace {

// Builds four line members, from (x0, 0) round to (x0, 0) again, so every count below comes in
// fours. When pObj is given, the geometry goes into that object instead of a new CPathObj; that is
// how the sheet gets a CConstantPath of the same shape. UpdateStamp runs after the layer and box
// are set, so the stamp is taken from the finished object.
CPathObj* NewSquare(float x0, float s, signed char layer = 1, CPathObj* pObj = nullptr) {
    CPathObj* o = pObj ? pObj : new CPathObj;
    Path& p = o->m_path;
    p.MoveTo({x0, 0});
    p.LineTo({x0 + s, 0});
    p.LineTo({x0 + s, s});
    p.LineTo({x0, s});
    p.LineTo({x0, 0});
    p.ClosePath();
    p.Prepare();
    o->SetLayer(layer, 0);
    o->RefreshBBox();
    o->UpdateStamp();
    return o;
}

void SelectAllNodes(CPathObj* o) {
    // Marks every member of every sub-path with PM_ALL_SEL. The stamp is renewed because it
    // follows node selection as well as geometry.
    o->m_path.SetPMState(PM_ALL_SEL, PM_ALL_SEL, 0, 0);
    o->UpdateStamp();
}

// The object's record as documents hold it.
Bytes Record(CPathObj* o) {
    // The store runs inside a shared-object table scope, as StoreSign does. The inner block closes
    // and destroys the archive before the length is read, so everything the archive buffered has
    // reached the memory file.
    CSharedObjTableScope scope;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        o->Serialize(ar);
        ar.Close();
    }
    Bytes out(std::size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

// A sheet with one object of each kind the node tools must tell apart.
struct Sheet {
    CSign sign;
    CPathObj* plain;         // selected, visible: takes part
    CPathObj* locked;        // selected but locked
    CConstantPath* constant; // selected but not editable
    CPathObj* hidden;        // selected, on a hidden layer
    CPathObj* idle;          // not selected, on the hidden layer
    CPathObj* grouped;       // selected, inside a group

    // Squares of side 10 start every 20 mm from x = 0, so plain covers 0..10 and grouped covers
    // 100..110. hidden and idle go on layer 5, the others on layer 1. The group is added to the
    // sheet instead of grouped itself, and the group is never marked selected.
    Sheet() {
        plain = NewSquare(0, 10);
        locked = NewSquare(20, 10);
        // NewSquare returns the filled object as a CPathObj*, so the pointer is cast back to the
        // CConstantPath it was made as.
        constant = static_cast<CConstantPath*>(NewSquare(40, 10, 1, new CConstantPath));
        hidden = NewSquare(60, 10, 5);
        idle = NewSquare(80, 10, 5);
        grouped = NewSquare(100, 10);
        auto* group = new CGroupObj;
        group->m_children.Add(grouped);
        for (CSignObj* o : {static_cast<CSignObj*>(plain), static_cast<CSignObj*>(locked),
                            static_cast<CSignObj*>(constant), static_cast<CSignObj*>(hidden),
                            static_cast<CSignObj*>(idle), static_cast<CSignObj*>(group)})
            sign.Add(o);
        // idle is the only path left without the selected mark.
        for (CPathObj* o : {plain, locked, static_cast<CPathObj*>(constant), hidden, grouped})
            o->m_bSelected = 1;
        locked->m_bLocked = 1;
        // Layer 5 is hidden and the layer counts are refreshed after the last Add. Every test in
        // this file calls CountLayerObjects after its changes and before Attach.
        sign.SetLayerVisible(5, 0);
        sign.CountLayerObjects();
        // Every path starts with all its nodes selected, including the paths the tools must
        // ignore. This lets the tests show which marks the editor clears and which it leaves.
        for (CPathObj* o : All())
            SelectAllNodes(o);
    }
    // This order fixes the indices of the before records in the move test. The group itself is not
    // in the list.
    std::vector<CPathObj*> All() { return {plain, locked, constant, hidden, idle, grouped}; }
};

// Walks from the iterator's current position until CurrentPath gives null, so the iterator is left
// at its end. A test that goes on must reposition it, as Last() does below.
std::vector<CPathObj*> Walk(CEditablePathIterator& it) {
    std::vector<CPathObj*> out;
    for (; CPathObj* p = it.CurrentPath(); it.Next())
        out.push_back(p);
    return out;
}

} // namespace

TEST(NodeEditorTest, IteratorsSkipLockedConstantAndHidden) {
    Sheet s;
    CEditablePathIterator editable(&s.sign);
    // The editable walk drops locked and constant. It keeps both objects on the hidden layer,
    // selected or not, and reaches grouped through its group, all in the sheet's order.
    EXPECT_EQ(Walk(editable), (std::vector<CPathObj*>{s.plain, s.hidden, s.idle, s.grouped}));
    CNodeEditor editor;
    editor.Attach(&s.sign);
    CSelectedPathIterator selected(&editor);
    // Tied to the editor, the walk keeps only selected paths on visible layers: hidden sits on
    // layer 5, and idle is not selected.
    EXPECT_EQ(Walk(selected), (std::vector<CPathObj*>{s.plain, s.grouped}));
    // Backwards the same objects.
    selected.Last();
    EXPECT_EQ(selected.CurrentPath(), s.grouped);
    selected.Prev();
    EXPECT_EQ(selected.CurrentPath(), s.plain);
    selected.Prev();
    EXPECT_EQ(selected.CurrentPath(), nullptr);
}

TEST(NodeEditorTest, OperationsReachOnlyTheSelectedEditablePaths) {
    Sheet s;
    CNodeEditor editor;
    editor.Attach(&s.sign);
    // Two paths of four members each give 8 nodes and one sub-path each. The box runs from plain's
    // left at 0 to grouped's right at 110.
    EXPECT_EQ(editor.m_nSelectedPaths, 2u);
    EXPECT_EQ(editor.m_nSelectedNodes, 8u);
    EXPECT_EQ(editor.m_nSubPathsWithNodes, 2u);
    EXPECT_EQ(editor.m_nPathsWithNodes, 2u);
    EXPECT_TRUE(s.plain->m_path.HasSelection());
    // Attach has cleared the node marks of the locked path. The selected hidden path keeps its
    // marks, as the last check shows.
    EXPECT_FALSE(s.locked->m_path.HasSelection());
    EXPECT_FLOAT_EQ(editor.m_accBox.left, 0);
    EXPECT_FLOAT_EQ(editor.m_accBox.right, 110);

    std::vector<Bytes> before;
    for (CPathObj* o : s.All())
        before.push_back(Record(o));
    // A move by (1, 2) takes plain's left from 0 to 1 and grouped's bottom from 0 to 2. The record
    // comparison below shows that no other path's bytes change.
    editor.MoveSelection(floatPoint(1, 2));
    EXPECT_FLOAT_EQ(s.plain->m_path.accBox.left, 1);
    EXPECT_FLOAT_EQ(s.grouped->m_path.accBox.bottom, 2);
    const std::vector<CPathObj*> all = s.All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool takesPart = all[i] == s.plain || all[i] == s.grouped;
        EXPECT_EQ(Record(all[i]) != before[i], takesPart) << i;
    }

    // Touch also reaches unselected paths on hidden layers, never a selected hidden one.
    for (CPathObj* o : all)
        for (SubPath& sp : o->m_path.subPaths)
            for (PathMember& m : sp.members)
                m.flags &= std::uint16_t(~PM_CHANGED);
    // PM_CHANGED was cleared on every member just before this call, so any bit counted afterwards
    // was set by Touch.
    editor.Touch(0, 0);
    // A path counts as touched only when all four of its members carry PM_CHANGED.
    auto touched = [](CPathObj* o) { return o->m_path.Count(PM_CHANGED, PM_CHANGED) == 4; };
    EXPECT_TRUE(touched(s.plain));
    EXPECT_TRUE(touched(s.idle));
    EXPECT_FALSE(touched(s.hidden));
    EXPECT_FALSE(touched(s.locked));
    EXPECT_FALSE(touched(s.constant));

    // UnselectAllNodes reaches only the paths that take part. The count drops to 0, while the
    // selected path on the hidden layer keeps its 4 marked members.
    editor.UnselectAllNodes();
    EXPECT_EQ(editor.CountSelectedNodes(nullptr, nullptr, nullptr), 0u);
    EXPECT_FALSE(s.plain->m_path.HasSelection());
    EXPECT_EQ(s.hidden->m_path.Count(PM_ALL_SEL, PM_ALL_SEL), 4u);
}

TEST(NodeEditorTest, CountReportsTheFirstSelectedMember) {
    Sheet s;
    CNodeEditor editor;
    editor.Attach(&s.sign);
    // With every mark cleared, two members of grouped are marked by hand, so grouped is the only
    // path with nodes.
    editor.UnselectAllNodes();
    PathMember& m = s.grouped->m_path.subPaths[0].members[2];
    m.flags |= PM_ALL_SEL;
    s.grouped->m_path.subPaths[0].members[3].flags |= PM_ALL_SEL;
    CSelectedPathIterator pos(&editor);
    int sub = -1, member = -1;
    // The count is 2. The position, sub-path and member come back as those of the first marked
    // member: grouped, 0 and 2. This call also refreshes m_nPathsWithNodes.
    EXPECT_EQ(editor.CountSelectedNodes(&pos, &sub, &member), 2u);
    EXPECT_EQ(pos.CurrentPath(), s.grouped);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(member, 2);
    EXPECT_EQ(editor.m_nPathsWithNodes, 1u);
    EXPECT_TRUE(s.grouped->m_path.HasSelection());
    EXPECT_FALSE(s.plain->m_path.HasSelection());

    floatBBox box;
    // Members 2 and 3 run from (110, 10) to (100, 10) and on to (100, 0), so their box spans x
    // from 100 to 110.
    editor.GetSelectedNodesBox(box);
    EXPECT_FLOAT_EQ(box.left, 100);
    EXPECT_FLOAT_EQ(box.right, 110);
}

TEST(NodeEditorTest, HitTestsTakeTheTopmostVisiblePath) {
    // Three identical squares sit on layers 1, 2 and 3, with layer 3 hidden. The checks show that
    // the layer decides which square is on top, not the order of Add, and that a hidden layer
    // never wins.
    CSign sign;
    CPathObj* below = NewSquare(0, 10, 1);
    CPathObj* above = NewSquare(0, 10, 2);
    CPathObj* hiddenTop = NewSquare(0, 10, 3);
    sign.Add(above); // added first, but on a higher layer
    sign.Add(below);
    sign.Add(hiddenTop);
    sign.SetLayerVisible(3, 0);
    sign.CountLayerObjects();
    CNodeEditor editor;
    editor.Attach(&sign);

    floatPoint p(10.05f, 5);
    unsigned sub = 9, member = 9;
    std::uint32_t param = 0;
    // (10.05, 5) lies 0.05 from the right edge, inside the tolerance of 0.1. (15, 5) lies 5 away
    // and hits nothing.
    EXPECT_EQ(editor.HitTest(p, 0.1f, &sub, &member, &param), above);
    EXPECT_EQ(sub, 0u);
    floatPoint inside(5, 5);
    EXPECT_EQ(editor.FindPathContaining(inside), above);
    floatPoint outside(15, 5);
    EXPECT_EQ(editor.HitTest(outside, 0.1f, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(editor.FindPathContaining(outside), nullptr);

    // Control points: selected members of selected paths only.
    floatPoint corner(10.02f, 0.01f);
    int hitSub = -1, hitMember = -1, which = -1;
    // No path is marked selected yet, so no control point is found, even though the corner is
    // within 0.05 of (10, 0).
    EXPECT_EQ(editor.HitControlPoint(corner, 0.05f, &hitSub, &hitMember, &which), nullptr);
    below->m_bSelected = 1;
    SelectAllNodes(below);
    // Once below is selected and its nodes are marked, it is found although above lies over it.
    // which tells whether the member's start (0) or its end was hit; either way the point is (10,
    // 0).
    EXPECT_EQ(editor.HitControlPoint(corner, 0.05f, &hitSub, &hitMember, &which), below);
    const PathMember& hit = below->m_path.subPaths[0].members[std::uint16_t(hitMember)];
    const floatPoint& at = which == 0 ? hit.start : hit.end;
    EXPECT_FLOAT_EQ(at.x, 10);
    EXPECT_FLOAT_EQ(at.y, 0);
}

TEST(NodeEditorTest, HitMemberPointOrder) {
    // HitMemberPoint returns 0 for the start, 1 for the end, 2 and 3 for the first and second
    // control points, and -1 for no hit or a null member. The points are tried in that order, so
    // at tolerance 0.6 the point (0.5, 0), which is 0.5 from both ends, gives the start. line
    // copies the curve's control points, but without PM_CURVE they are never tested.
    PathMember curve(floatPoint(0, 0), floatPoint(1, 0));
    curve.flags = PM_CURVE;
    curve.ctrl1 = floatPoint(0, 5);
    curve.ctrl2 = floatPoint(1, 5);
    PathMember line = curve;
    line.flags = 0;
    const struct {
        floatPoint p;
        const PathMember* m;
        int expected;
    } rows[] = {
        {{0.5f, 0}, &curve, 0},    // start and end both within 0.6: the start wins
        {{0.9f, 0.1f}, &curve, 1}, // the end
        {{0.1f, 5}, &curve, 2},    {{1, 4.6f}, &curve, 3},
        {{0.1f, 5}, &line, -1}, // a line has no control points
        {{0.5f, 2}, &curve, -1},   {{0, 0}, nullptr, -1},
    };
    // After the table comes one more case: a point 0.5 from the start in x and in y hits at
    // tolerance 0.5. The test is per axis with bounds included, even though the straight-line
    // distance is about 0.71.
    for (const auto& row : rows)
        EXPECT_EQ(HitMemberPoint(row.p, 0.6f, row.m), row.expected) << row.p.x << "," << row.p.y;
    // Within the tolerance in x and in y, bounds included.
    EXPECT_EQ(HitMemberPoint(floatPoint(0.5f, 0.5f), 0.5f, &line), 0);
}

namespace {

// The document's side of undo for one sheet.
class NodeDoc : public UndoList {
public:
    // Every UndoList hook except GetUndoSign does nothing, and the state hash is fixed at 0. The
    // sheet is the only state this document hands over.
    CSign& GetUndoSign() override { return m_sign; }
    void SerializeUndoSettings(CArchive&) override {}
    DWORD GetUndoStateHash() override { return 0; }
    void InvalidateUndoBox(const floatBBox*) override {}
    void SetUndoModified() override {}
    CSign m_sign;
};

} // namespace

TEST(NodeEditorTest, NodeMoveUndoneByteExact) {
    NodeDoc doc;
    CPathObj* o = NewSquare(0, 10);
    o->m_bSelected = 1;
    doc.m_sign.Add(o);
    doc.m_sign.CountLayerObjects();
    // The first step records the sheet before any node is touched, so the later Undo has a state
    // to return to.
    doc.RecordStep("Create");
    const Bytes before = Record(o);

    CNodeEditor editor;
    editor.Attach(&doc.m_sign);
    // Only the corner (10, 0) lies in the box from (9, -1) to (11, 1). The two members meeting
    // there give the count of 2.
    editor.SelectNodesIn(floatBBox(9, -1, 11, 1), 0); // the corner (10, 0)
    ASSERT_EQ(editor.CountSelectedNodes(nullptr, nullptr, nullptr), 2u);
    editor.MoveSelection(floatPoint(3, -2));
    // RecordStep returns 1 here, as asserted, once the moved nodes have changed the sheet.
    ASSERT_EQ(doc.RecordStep("Move nodes"), 1);

    doc.Undo();
    // The object is looked up through the sheet after Undo and Redo instead of reusing o, so the
    // check does not depend on o still being at index 0. Its record, node flags included, matches
    // byte for byte the one taken before Attach.
    auto* back = static_cast<CPathObj*>(doc.m_sign.GetObj(0));
    EXPECT_EQ(Record(back), before);
    doc.Redo();
    back = static_cast<CPathObj*>(doc.m_sign.GetObj(0));
    EXPECT_NE(Record(back), before);
}

namespace {

// A closed contour: a right-angled corner between two lines at (10, 0), two corners between a
// curve and a line, and an open polyline whose only qualifying corner is at (20, 1).
CPathObj* CornerShapes(CSign& sign) {
    // Sub-path 0 has lines as members 0 and 1 and the curve back to (0, 0) as member 2. Sub-path 1
    // runs through (30, 0), (40, 0), (50, 1) and (50, 11); its first turn is about 5.7 degrees,
    // its second about 84. The object is marked selected so the editor treats it as a selected
    // path.
    auto* o = new CPathObj;
    Path& p = o->m_path;
    p.MoveTo({0, 0});
    p.LineTo({10, 0});
    p.LineTo({10, 10});
    p.CurveTo({5, 12}, {0, 5}, {0, 0});
    p.ClosePath();
    p.MoveTo({30, 0});
    p.LineTo({40, 0});
    p.LineTo({50, 1});
    p.LineTo({50, 11});
    p.ClosePath();
    o->RefreshBBox();
    o->UpdateStamp();
    o->m_bSelected = 1;
    sign.Add(o);
    sign.CountLayerObjects();
    return o;
}

} // namespace

TEST(NodeEditorTest, RoundCornersSelectsTheLinesOfRightAngles) {
    CSign sign;
    CPathObj* o = CornerShapes(sign);
    CNodeEditor editor;
    editor.Attach(&sign);
    const DWORD stamp = o->m_nStamp;
    // The angles are passed as radians; deg is one degree in radians.
    const float deg = float(std::numbers::pi / 180);
    // With the last argument 0 the call only marks members. The geometry stays as it is until the
    // call below with 1.
    editor.RoundCorners(150 * deg, 30 * deg, 0);
    const SubPath& closed = o->m_path.subPaths[0];
    // Both lines of the right angle at (10, 0) are marked. The curve is not, although it meets a
    // line at (10, 10) and at (0, 0).
    EXPECT_EQ(closed.members[0].flags & PM_ALL_SEL, PM_ALL_SEL);
    EXPECT_EQ(closed.members[1].flags & PM_ALL_SEL, PM_ALL_SEL);
    EXPECT_EQ(closed.members[2].flags & PM_ALL_SEL, 0); // the curve's corners are left alone
    EXPECT_TRUE(closed.members[0].IsChanged());
    const SubPath& open = o->m_path.subPaths[1];
    // (40, 0) turns by less than 30 degrees; the free ends make no corner.
    EXPECT_EQ(open.members[0].flags & PM_ALL_SEL, 0);
    EXPECT_EQ(open.members[1].flags & PM_ALL_SEL, PM_ALL_SEL);
    EXPECT_EQ(open.members[2].flags & PM_ALL_SEL, PM_ALL_SEL);
    // Marking members changes their flags, so the stamp is renewed.
    EXPECT_NE(o->m_nStamp, stamp);

    // Applied, the two selected lines meet in an arc instead of the corner.
    editor.RoundCorners(0, 2, 1);
    // After rounding, the contour has more than its former 3 members, and no member ends at the
    // old corner (10, 0).
    const SubPath& rounded = o->m_path.subPaths[0];
    EXPECT_GT(rounded.members.Filled(), 3);
    for (const PathMember& m : rounded.members)
        EXPECT_FALSE(m.end.x == 10 && m.end.y == 0);
}

TEST(NodeEditorTest, SelectMembersByShapeTests) {
    CSign sign;
    CPathObj* o = CornerShapes(sign);
    CNodeEditor editor;
    editor.Attach(&sign);
    // Gives the indices of the marked members in one sub-path.
    auto selected = [&](int sub) {
        std::vector<int> out;
        const SubPath& sp = o->m_path.subPaths[std::uint16_t(sub)];
        for (std::uint16_t i = 0; i < sp.members.Filled(); ++i)
            if (sp.members[i].IsPMSelected()) out.push_back(i);
        return out;
    };
    // Every test off: every member.
    editor.SelectMembersByShape(0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    // With every test off, a last argument of 1 marks all three members of sub-path 0.
    EXPECT_EQ(selected(0), (std::vector<int>{0, 1, 2}));
    // The same call with a last argument of 0 leaves none marked.
    editor.SelectMembersByShape(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(selected(0).empty());
    // Horizontal members within 1 degree, 5 mm or longer.
    editor.SelectMembersByShape(1, 0, 0.0175f, 1, 5, 100, 0, 0, 0, 1);
    // The lines (0, 0)-(10, 0) and (30, 0)-(40, 0) are horizontal and 10 long. (40, 0)-(50, 1) is
    // about 5.7 degrees off, so it is not taken.
    EXPECT_EQ(selected(0), (std::vector<int>{0}));
    EXPECT_EQ(selected(1), (std::vector<int>{0}));
    // Curves that spin.
    editor.SelectMembersByShape(0, 0, 0, 0, 0, 0, 1, 0.1f, 4, 1);
    // The curve at 2 is added, while the line at 0 stays marked from the horizontal pass.
    EXPECT_EQ(selected(0), (std::vector<int>{0, 2}));
}
