// A step costs what changed, not the design: objects and bytes serialised while recording it
// and bytes it keeps, counted on designs of 200, 2,000 and 20,000 path objects. And objects mark
// themselves: a change made behind the object's back is caught by the check.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "SquarePath.h"
#include "StandInDoc.h"
#include "model/CBackup.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/CUndoStep.h"
#include "model/UndoList.h"

namespace {

// Path objects of a few squares each, in a grid.
void Fill(CSign& sign, int count) {
    for (int i = 0; i < count; ++i) {
        auto* obj = new CPathObj;
        const float x = float(i % 50) * 3, y = float(i / 50) * 3;
        for (int k = 0; k < 3; ++k)
            AddSquare(obj->m_path, x + 0.5f * float(k), y, 0.4f);
        obj->m_path.colour = 0x102030;
        obj->RefreshBBox();
        obj->UpdateStamp();
        sign.Add(obj);
    }
}

struct Cost {
    std::uint64_t serialised = 0; // while recording the step
    std::uint64_t objects = 0;    // whose state was serialised for it
    DWORD kept = 0;               // the step's own size
    std::uint64_t undo = 0;       // serialised by the undo (and its redo step)
    std::uint64_t redo = 0;
};

struct Action {
    const char* name;
    std::function<void(StandInDoc&)> act;
};

// The object at index 7 of the top level, which every action works on.
CPathObj* Target(StandInDoc& doc) {
    return static_cast<CPathObj*>(doc.m_sign.GetObj(7));
}

const Action Actions[] = {
    {"moved", [](StandInDoc& d) { Target(d)->Transform(floatTMatrix(1, 0, 0, 1, 5, 2)); }},
    {"rotated", [](StandInDoc& d) { Target(d)->Transform(floatTMatrix(0, 1, -1, 0, 0, 0)); }},
    {"recoloured", [](StandInDoc& d) { Target(d)->SetColor(0x00FF00); }},
    {"to another layer", [](StandInDoc& d) { Target(d)->SetLayer(3, 1); }},
    {"outline width", [](StandInDoc& d) { Target(d)->m_fOutlineWidth = 0.25f; }},
    {"deleted",
     [](StandInDoc& d) {
         CSignObj* obj = Target(d);
         d.m_sign.RemoveAt(7);
         delete obj;
     }},
    {"added",
     [](StandInDoc& d) {
         auto* obj = new CPathObj;
         AddSquare(obj->m_path, -10, -10, 2);
         obj->RefreshBBox();
         d.m_sign.Add(obj);
     }},
    {"to the front",
     [](StandInDoc& d) {
         CSignObj* obj = Target(d);
         d.m_sign.RemoveAt(7);
         d.m_sign.Add(obj);
     }},
    {"grouped with its neighbour",
     [](StandInDoc& d) {
         d.m_sign.GetObj(7)->Select();
         d.m_sign.GetObj(8)->Select();
         d.m_sign.GroupSelection();
     }},
    {"a node edited",
     [](StandInDoc& d) {
         CPathObj* obj = Target(d);
         obj->m_path.subPaths[0].members[1].start.y += 0.1f;
         obj->m_path.subPaths[0].members[0].end.y += 0.1f;
         obj->UpdateStamp();
     }},
};

Cost Measure(const Action& action, int count, Bytes* before = nullptr, Bytes* after = nullptr) {
    KeepSerials keep;
    StandInDoc doc;
    Fill(doc.m_sign, count);
    doc.Opened();
    // Selecting is no step, and leaves nothing to compare behind it.
    doc.m_sign.GetObj(3)->Select();
    EXPECT_EQ(doc.RecordStep("Select"), 0);
    doc.m_sign.GetObj(3)->Unselect();
    if (before) *before = StoreSign(doc.m_sign);
    action.act(doc);
    Cost cost;
    std::uint64_t start = CBackup::GetSerialisedBytes();
    const std::uint64_t objects = CBackup::GetSerialisedObjects();
    EXPECT_EQ(doc.RecordStep(action.name), 1);
    cost.serialised = CBackup::GetSerialisedBytes() - start;
    cost.objects = CBackup::GetSerialisedObjects() - objects;
    cost.kept = doc.GetStep(doc.GetStepCount() - 1)->m_nMemSize;
    if (after) *after = StoreSign(doc.m_sign);
    start = CBackup::GetSerialisedBytes();
    doc.Undo();
    cost.undo = CBackup::GetSerialisedBytes() - start;
    if (before) {
        EXPECT_EQ(StoreSign(doc.m_sign), *before);
    }
    start = CBackup::GetSerialisedBytes();
    doc.Redo();
    cost.redo = CBackup::GetSerialisedBytes() - start;
    if (after) {
        EXPECT_EQ(StoreSign(doc.m_sign), *after);
    }
    // Nothing is left to record after the redo.
    EXPECT_EQ(doc.RecordStep("Nothing"), 0);
    return cost;
}

// What one object's full record costs.
std::uint64_t OneObjectRecord() {
    StandInDoc doc;
    Fill(doc.m_sign, 1);
    const std::uint64_t start = CBackup::GetSerialisedBytes();
    doc.RecordStep("Open");
    // The object's snapshot and the settings'.
    return CBackup::GetSerialisedBytes() - start;
}

} // namespace

TEST(UndoStepSizeTest, AStepCostsWhatChangedNotTheDesign) {
    const std::uint64_t one = OneObjectRecord();
    ASSERT_GT(one, 100u);
    for (const Action& action : Actions) {
        SCOPED_TRACE(action.name);
        Bytes before, after;
        const Cost small = Measure(action, 200);
        const Cost large = Measure(action, 2000, &before, &after);
        EXPECT_NE(before, after);
        EXPECT_EQ(large.serialised, small.serialised);
        EXPECT_EQ(large.kept, small.kept);
        EXPECT_EQ(large.undo, small.undo);
        EXPECT_EQ(large.redo, small.redo);
        // Two objects' worth at most (a group's new record beside its member's).
        EXPECT_LE(large.serialised, 3 * one);
        EXPECT_LE(large.undo, 4 * one);
        EXPECT_LE(large.redo, 4 * one);
        EXPECT_LE(large.kept, 3 * one + 200);
    }
}

// At 20,000 objects a step, its undo and its redo do the same work as at 200: the objects
// serialised and their bytes. The changed object (compared, then recorded), a group's new
// record beside its members and their neighbour, and the settings.
TEST(UndoStepSizeTest, TheWorkOfAStepIsTheSameAtTwentyThousandObjects) {
    // The marks' check compares every object at every step (uncounted): left out here.
    UndoList::SetChangeMarkCheck(false);
    // A content change, an object gone, one new, and a new group that moves others in order.
    for (const Action& action : Actions) {
        const std::string name = action.name;
        if (name != "moved" && name != "deleted" && name != "added" &&
            name != "grouped with its neighbour")
            continue;
        SCOPED_TRACE(action.name);
        const Cost small = Measure(action, 200);
        const Cost large = Measure(action, 20000);
        EXPECT_EQ(large.objects, small.objects);
        EXPECT_LE(large.objects, 5u);
        EXPECT_EQ(large.serialised, small.serialised);
        EXPECT_EQ(large.kept, small.kept);
        EXPECT_EQ(large.undo, small.undo);
        EXPECT_EQ(large.redo, small.redo);
    }
#ifdef NDEBUG
    UndoList::SetChangeMarkCheck(false);
#else
    UndoList::SetChangeMarkCheck(true);
#endif
}

// Objects that do not change are never serialised again once recorded, however many steps
// follow.
TEST(UndoStepSizeTest, UnchangedObjectsAreNotSerialisedAgain) {
    StandInDoc doc;
    Fill(doc.m_sign, 2000);
    doc.Opened();
    auto* a = static_cast<CPathObj*>(doc.m_sign.GetObj(0));
    const std::uint64_t start = CBackup::GetSerialisedBytes();
    for (int i = 0; i < 20; ++i) {
        a->Transform(floatTMatrix(1, 0, 0, 1, 1, 0));
        ASSERT_EQ(doc.RecordStep("Move"), 1);
    }
    const std::uint64_t perStep = (CBackup::GetSerialisedBytes() - start) / 20;
    EXPECT_LE(perStep, 3 * OneObjectRecord());
}

// An object marked changed that stores what its record holds makes no step.
TEST(UndoStepSizeTest, AMarkedObjectThatStoresTheSameMakesNoStep) {
    StandInDoc doc;
    Fill(doc.m_sign, 20);
    doc.Opened();
    CPathObj* obj = static_cast<CPathObj*>(doc.m_sign.GetObj(4));
    obj->UpdateStamp();
    EXPECT_TRUE(obj->m_bChangeMark);
    EXPECT_EQ(doc.RecordStep("Move"), 0);
    EXPECT_FALSE(obj->m_bChangeMark);
}

// Restored objects are marked: a change made after an undo is recorded, and undoing it gives
// the restored state back.
TEST(UndoStepSizeTest, ChangesAfterAnUndoAreRecorded) {
    KeepSerials keep;
    StandInDoc doc;
    Fill(doc.m_sign, 30);
    doc.Opened();
    const Bytes opened = StoreSign(doc.m_sign);
    auto* obj = static_cast<CPathObj*>(doc.m_sign.GetObj(5));
    obj->Transform(floatTMatrix(2, 0, 0, 2, 0, 0));
    ASSERT_EQ(doc.RecordStep("Scale"), 1);
    doc.Undo();
    ASSERT_EQ(StoreSign(doc.m_sign), opened);
    obj = static_cast<CPathObj*>(doc.m_sign.GetObj(5));
    obj->m_path.subPaths[0].members[0].end.x += 0.05f;
    obj->m_path.subPaths[0].members[1].start.x += 0.05f;
    obj->UpdateStamp();
    ASSERT_EQ(doc.RecordStep("Node"), 1);
    EXPECT_FALSE(doc.CanRedo());
    doc.Undo();
    EXPECT_EQ(StoreSign(doc.m_sign), opened);
}

// The check compares every unmarked object with its record: a change that bypasses the
// object's marking is reported, one object at a time; marked changes are not.
TEST(UndoStepSizeTest, TheCheckReportsAChangeThatWasNotMarked) {
    static std::vector<DWORD> missed;
    missed.clear();
    UndoList::SetChangeMarkCheck(true, [](CSignObj* pObj) { missed.push_back(pObj->m_nSerial); });
    StandInDoc doc;
    Fill(doc.m_sign, 10);
    doc.Opened();
    auto* quiet = static_cast<CPathObj*>(doc.m_sign.GetObj(2));
    auto* marked = static_cast<CPathObj*>(doc.m_sign.GetObj(6));
    quiet->m_path.subPaths[1].members[0].end.x += 1; // the stamp is left as it was
    marked->Transform(floatTMatrix(1, 0, 0, 1, 0, 3));
    doc.RecordStep("Edit");
    EXPECT_EQ(missed, std::vector<DWORD>{quiet->m_nSerial});
#ifdef NDEBUG
    UndoList::SetChangeMarkCheck(false);
#else
    UndoList::SetChangeMarkCheck(true);
#endif
}
