#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "SquarePath.h"
#include "StandInDoc.h"
#include "TestObj.h"
#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CWaitCursor.h"
#include "model/CBackup.h"
#include "model/CFillObj.h"
#include "model/CGroupObj.h"
#include "model/CObjTreeIterator.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/CUndoStep.h"
#include "model/HashBytes.h"
#include "model/UndoList.h"
#include "pathkit/Exceptions.h"

namespace {

CTestObj* Add(StandInDoc& doc, float x, signed char layer = 0) {
    auto* o = new CTestObj(x, 0, x + 1, 1, layer);
    doc.m_sign.Add(o);
    return o;
}

std::vector<DWORD> Serials(CObArray& array) {
    std::vector<DWORD> out;
    for (int i = 0; i < array.GetSize(); ++i)
        out.push_back(static_cast<CSignObj*>(array.GetAt(i))->m_nSerial);
    return out;
}

} // namespace

TEST(HashBytesTest, RunningValueOverFields) {
    DWORD h = 0;
    const BYTE zero = 0;
    HashBytes(&zero, 1, &h);
    EXPECT_EQ(h, 51u); // 17, then (17 << 1) ^ 17
    // Positions restart with each call.
    DWORD twice = 0, once = 0;
    HashBytes(&zero, 1, &twice);
    HashBytes(&zero, 1, &twice);
    const BYTE two[2] = {0, 0};
    HashBytes(two, 2, &once);
    EXPECT_EQ(twice, (51u + 17u) ^ (17u << 1));
    EXPECT_EQ(once, (51u + 17u) ^ (17u << 2));
    // Past 22 bytes the shift starts again at 0: bytes 0..29 from 0.
    BYTE run[30];
    for (int i = 0; i < 30; ++i)
        run[i] = BYTE(i);
    DWORD longRun = 0;
    HashBytes(run, sizeof run, &longRun);
    EXPECT_EQ(longRun, 244915330u);
}

TEST(UndoTest, RecordingTwiceWithoutAChangeGivesZero) {
    StandInDoc doc;
    Add(doc, 0);
    Add(doc, 2);
    const int base = SdWaitCursorCount();
    EXPECT_EQ(doc.RecordStep("Create"), 1);
    EXPECT_EQ(SdWaitCursorCount(), base);
    EXPECT_TRUE(doc.m_bModified);
    ASSERT_EQ(doc.GetStepCount(), 1);
    CUndoStep* step = doc.GetStep(0);
    ASSERT_EQ(step->m_records.GetSize(), 2);
    EXPECT_EQ(step->GetRecord(0)->m_nKind, CBackup::added);
    EXPECT_EQ(step->GetRecord(0)->m_nSize, 0u); // markers carry no snapshot
    EXPECT_EQ(doc.m_baseline.GetSize(), 3);     // two objects and the document record
    EXPECT_EQ(doc.RecordStep("Nothing"), 0);
    EXPECT_EQ(doc.GetStepCount(), 1);
    EXPECT_EQ(doc.m_baseline.GetSize(), 3);
}

TEST(UndoTest, ReorderIsAnAttributeRecordAndUndoPutsItBack) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    CTestObj* b = Add(doc, 2);
    CTestObj* c = Add(doc, 4);
    doc.RecordStep("Create");
    doc.m_sign.RemoveAt(0);
    doc.m_sign.Add(a); // to the front of the stack
    ASSERT_EQ(doc.RecordStep("To front"), 1);
    CUndoStep* step = doc.GetStep(1);
    ASSERT_EQ(step->m_records.GetSize(), 2); // a and b changed their previous sibling
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(step->GetRecord(i)->m_nKind, CBackup::changed);
        EXPECT_EQ(step->GetRecord(i)->m_pData, nullptr);
    }
    doc.Undo();
    EXPECT_EQ(Serials(doc.m_sign), (std::vector<DWORD>{a->m_nSerial, b->m_nSerial, c->m_nSerial}));
    EXPECT_TRUE(doc.CanRedo());
    doc.Redo();
    EXPECT_EQ(Serials(doc.m_sign), (std::vector<DWORD>{b->m_nSerial, c->m_nSerial, a->m_nSerial}));
    doc.Undo();
    EXPECT_EQ(Serials(doc.m_sign), (std::vector<DWORD>{a->m_nSerial, b->m_nSerial, c->m_nSerial}));
}

TEST(UndoTest, UndoingAGroupPutsTheChildrenBackInPlace) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    CTestObj* b = Add(doc, 2);
    CTestObj* c = Add(doc, 4);
    CTestObj* d = Add(doc, 6);
    doc.RecordStep("Create");
    b->Select();
    c->Select();
    doc.m_sign.GroupSelection();
    ASSERT_EQ(doc.RecordStep("Group"), 1);
    doc.Undo();
    EXPECT_EQ(Serials(doc.m_sign),
              (std::vector<DWORD>{a->m_nSerial, b->m_nSerial, c->m_nSerial, d->m_nSerial}));
    EXPECT_EQ(b->m_bSelected, 0); // the selection of the recorded state
    doc.Redo();
    ASSERT_EQ(doc.m_sign.GetSize(), 3);
    ASSERT_TRUE(doc.m_sign.GetObj(2)->IsGroup());
    auto* g = static_cast<CGroupObj*>(doc.m_sign.GetObj(2));
    EXPECT_EQ(Serials(g->m_children), (std::vector<DWORD>{b->m_nSerial, c->m_nSerial}));
}

// Selecting changes nothing of the design: no step, no modified flag, the redo step kept.
TEST(UndoTest, SelectingIsNoStep) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    CTestObj* b = Add(doc, 2);
    doc.RecordStep("Create");
    doc.m_bModified = false;
    a->Select();
    EXPECT_EQ(doc.RecordStep("Selection change"), 0);
    EXPECT_FALSE(doc.m_bModified);
    EXPECT_EQ(doc.GetStepCount(), 1);

    // A change with another selection: the step holds the changed object alone.
    a->m_clrColor = 0x0000FF;
    b->Select();
    ASSERT_EQ(doc.RecordStep("Colour"), 1);
    EXPECT_TRUE(doc.m_bModified);
    ASSERT_EQ(doc.GetStep(1)->m_records.GetSize(), 1);
    EXPECT_EQ(doc.GetStep(1)->GetRecord(0)->m_nSerial, a->m_nSerial);
    doc.Undo();
    EXPECT_EQ(a->m_clrColor, 0u);
    EXPECT_EQ(a->m_bSelected, 1); // selected before the change
    EXPECT_EQ(b->m_bSelected, 1);

    doc.m_bModified = false;
    b->Unselect();
    EXPECT_EQ(doc.RecordStep("Selection change"), 0);
    EXPECT_FALSE(doc.m_bModified);
    ASSERT_TRUE(doc.CanRedo());
    doc.Redo();
    EXPECT_EQ(a->m_clrColor, 0x0000FFu);
    EXPECT_EQ(b->m_bSelected, 0);
}

TEST(UndoTest, DeleteAndUndoRecreatesTheSameObject) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0, 4);
    CTestObj* b = Add(doc, 2, 7);
    Add(doc, 4);
    auto* fill = new CFillObj;
    b->SetFill(fill);
    b->m_fOutlineWidth = 0.7f;
    b->m_clrColor = 0x00FF00;
    b->SetContent(42);
    const DWORD serial = b->m_nSerial;
    doc.RecordStep("Create");
    b->Select();
    doc.m_sign.DeleteSelected();
    EXPECT_EQ(fill->m_nRefCount, 2); // the baseline record and the "Create" marker hold it
    ASSERT_EQ(doc.RecordStep("Delete"), 1);
    doc.m_invalidated.clear();
    doc.Undo();
    ASSERT_EQ(doc.m_sign.GetSize(), 3);
    auto* back = static_cast<CTestObj*>(doc.m_sign.GetObj(1));
    EXPECT_EQ(back->m_nSerial, serial);
    EXPECT_EQ(back->GetRuntimeClass(), RUNTIME_CLASS(CTestObj));
    EXPECT_EQ(back->m_pFill, fill);
    EXPECT_EQ(back->m_fOutlineWidth, 0.7f);
    EXPECT_EQ(back->m_clrColor, 0x00FF00u);
    EXPECT_EQ(back->m_nLayer, 7);
    EXPECT_EQ(back->m_nContent, 42u);
    EXPECT_FLOAT_EQ(back->m_box.left, 2);
    EXPECT_EQ(doc.m_sign.GetObj(0), a);
    EXPECT_EQ(doc.m_sign.GetLayerCount(7), 1u);
    EXPECT_FLOAT_EQ(doc.m_sign.m_bbExtent.right, 5);
    // Its area was redrawn (then the object after it, whose previous sibling changed back),
    // with the wait cursor showing.
    ASSERT_EQ(doc.m_invalidated.size(), 3u);
    EXPECT_FLOAT_EQ(doc.m_invalidated[0].left, 2);
    EXPECT_GT(doc.m_waitDuringApply, 0);
}

TEST(UndoTest, ContentAndSettingsChangesComeBack) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    a->SetContent(1);
    doc.RecordStep("Create");
    a->SetContent(2);
    a->MoveBy(10, 0);
    doc.m_fPageWidth = 297;
    ASSERT_EQ(doc.RecordStep("Edit"), 1);
    CUndoStep* step = doc.GetStep(1);
    ASSERT_EQ(step->m_records.GetSize(), 2); // the object's old snapshot, the settings
    EXPECT_NE(step->GetRecord(0)->m_pData, nullptr);
    EXPECT_TRUE(step->GetRecord(1)->IsKindOf(RUNTIME_CLASS(CDocumentBackup)));
    doc.m_invalidated.clear();
    doc.Undo();
    EXPECT_EQ(a->m_nContent, 1u);
    EXPECT_FLOAT_EQ(a->m_box.left, 0);
    EXPECT_EQ(doc.m_fPageWidth, 210);
    ASSERT_EQ(doc.m_invalidated.size(), 2u); // the old and the new area
    EXPECT_FLOAT_EQ(doc.m_invalidated[0].left, 10);
    EXPECT_FLOAT_EQ(doc.m_invalidated[1].left, 0);
    doc.Redo();
    EXPECT_EQ(a->m_nContent, 2u);
    EXPECT_EQ(doc.m_fPageWidth, 297);
}

// A step with a record that cannot be read (damage that entered it) is applied whole or not
// at all: the design stays as it was, the step is gone and the caller hears of it. Three
// objects moved; the record of the last one has its box made no number.
TEST(UndoTest, AStepThatCannotBeReadLeavesTheDesignAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto damage = [&](CUndoStep* step, float value) {
        Bytes bits(4);
        std::memcpy(bits.data(), &value, 4);
        int damaged = 0;
        for (int r = 0; r < step->m_records.GetSize(); ++r) {
            CBackup* record = step->GetRecord(r);
            BYTE* end = record->m_pData + record->m_nSize;
            BYTE* at = std::search(record->m_pData, end, bits.begin(), bits.end());
            if (record->m_pData != nullptr && at != end) {
                std::memcpy(at, &nan, 4);
                ++damaged;
            }
        }
        return damaged;
    };
    auto cause = [](auto apply) {
        try {
            apply();
        } catch (CArchiveException* e) {
            const int c = e->m_cause;
            e->Delete();
            return c;
        }
        return -1;
    };
    StandInDoc doc;
    for (float x : {0.0f, 2.0f, 4.0f}) {
        auto* square = new CPathObj;
        AddSquare(square->m_path, x, 0, 1);
        square->RefreshBBox();
        doc.m_sign.Add(square);
    }
    doc.RecordStep("Create");
    const Bytes created = StoreSign(doc.m_sign);
    doc.m_sign.TransformObjects(floatTMatrix(1, 0, 0, 1, 100, 0), 0);
    ASSERT_EQ(doc.RecordStep("Move"), 1);
    const Bytes moved = StoreSign(doc.m_sign);

    // Redo: the design stays undone, with nothing to redo; the older steps still fit.
    doc.Undo();
    ASSERT_EQ(StoreSign(doc.m_sign), created);
    ASSERT_EQ(damage(doc.GetRedoStep(), 105), 1);
    EXPECT_EQ(cause([&] { doc.Redo(); }), CArchiveException::badIndex);
    EXPECT_EQ(StoreSign(doc.m_sign), created);
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FLOAT_EQ(doc.m_sign.m_bbExtent.right, 5);
    doc.m_sign.TransformObjects(floatTMatrix(1, 0, 0, 1, 100, 0), 0);
    ASSERT_EQ(doc.RecordStep("Move again"), 1);
    EXPECT_EQ(StoreSign(doc.m_sign), moved);
    doc.Undo();
    EXPECT_EQ(StoreSign(doc.m_sign), created);
    doc.Redo();
    EXPECT_EQ(StoreSign(doc.m_sign), moved);

    // Undo: the design stays moved, and no older step applies to it any more.
    ASSERT_EQ(damage(doc.GetStep(doc.GetStepCount() - 1), 5), 1);
    EXPECT_EQ(cause([&] { doc.Undo(); }), CArchiveException::badIndex);
    EXPECT_EQ(StoreSign(doc.m_sign), moved);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FLOAT_EQ(doc.m_sign.m_bbExtent.right, 105);
}

namespace {
// A test object whose derived state, made good after an undo or redo step, passes the path
// library's limits while asked to.
bool g_limitReached = false;
class CLimitedObj : public CTestObj {
public:
    using CTestObj::CTestObj;
    BOOL UndoStepApplied() override {
        if (g_limitReached) throw LimitCheckError();
        return CTestObj::UndoStepApplied();
    }
};
} // namespace

// An undo or redo that meets the path library's limits leaves the design as it was and the
// list whole: the step is still there to undo (or redo) once the limit is no longer met.
TEST(UndoTest, AStepThatMeetsALibraryLimitStaysAndTheDesignIsAsItWas) {
    StandInDoc doc;
    auto* limited = new CLimitedObj(0, 0, 1, 1);
    doc.m_sign.Add(limited);
    Add(doc, 4);
    doc.RecordStep("Create");
    const Bytes created = StoreSign(doc.m_sign);
    limited->MoveBy(10, 0);
    ASSERT_EQ(doc.RecordStep("Move"), 1);
    const Bytes moved = StoreSign(doc.m_sign);
    const int steps = doc.GetStepCount();

    g_limitReached = true;
    EXPECT_THROW(doc.Undo(), LimitCheckError);
    EXPECT_EQ(StoreSign(doc.m_sign), moved);
    EXPECT_EQ(doc.GetStepCount(), steps);
    g_limitReached = false;
    doc.Undo();
    EXPECT_EQ(StoreSign(doc.m_sign), created);

    g_limitReached = true;
    EXPECT_THROW(doc.Redo(), LimitCheckError);
    EXPECT_EQ(StoreSign(doc.m_sign), created);
    EXPECT_TRUE(doc.CanRedo());
    g_limitReached = false;
    doc.Redo();
    EXPECT_EQ(StoreSign(doc.m_sign), moved);
    EXPECT_EQ(doc.GetStepCount(), steps);
}

// What changed since the newest step and was not recorded goes back: a moved object, one
// added, one taken out; nothing else moves, and the steps stay as they were.
TEST(UndoTest, RevertingPutsBackWhatWasNotRecorded) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    Add(doc, 2);
    CTestObj* c = Add(doc, 4);
    EXPECT_FALSE(doc.RevertToBaseline()) << "nothing recorded: nothing to go back to";
    EXPECT_EQ(doc.m_sign.GetSize(), 3);
    doc.RecordStep("Create");
    a->MoveBy(1, 0);
    ASSERT_EQ(doc.RecordStep("Move"), 1);
    const Bytes recorded = StoreSign(doc.m_sign);
    const DWORD newest = doc.GetNewestStepId();

    EXPECT_FALSE(doc.RevertToBaseline());
    a->MoveBy(5, 5);
    Add(doc, 8);
    doc.m_sign.RemoveAt(doc.m_sign.GetUpperBound() - 1);
    delete c;
    ASSERT_NE(StoreSign(doc.m_sign), recorded);
    EXPECT_TRUE(doc.RevertToBaseline());
    EXPECT_EQ(StoreSign(doc.m_sign), recorded);
    EXPECT_EQ(doc.GetNewestStepId(), newest);
    EXPECT_FALSE(doc.RevertToBaseline());
    doc.Undo();
    EXPECT_FLOAT_EQ(static_cast<CTestObj*>(doc.m_sign.GetObj(0))->m_box.left, 0);
}

TEST(UndoTest, ANewActionDropsTheRedoStep) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    doc.RecordStep("Create");
    a->SetContent(5);
    doc.RecordStep("Edit");
    doc.Undo();
    EXPECT_TRUE(doc.CanRedo());
    a->MoveBy(1, 1);
    doc.RecordStep("Move");
    EXPECT_FALSE(doc.CanRedo());
    doc.Redo(); // nothing
    EXPECT_EQ(a->m_nContent, 0u);
}

TEST(UndoTest, TrimKeepsTheMinimumAndTheRedoStep) {
    {
        StandInDoc doc;
        doc.SetUndoLimits(0, 3);
        CTestObj* a = Add(doc, 0);
        for (int i = 1; i <= 6; ++i) {
            a->SetContent(DWORD(i));
            ASSERT_EQ(doc.RecordStep("Edit"), 1);
            EXPECT_EQ(doc.GetStepCount(), std::min(i, 3));
        }
        // The budget counts every record: a changed object with its snapshot.
        CUndoStep* step = doc.GetStep(2);
        EXPECT_EQ(step->m_nMemSize, 4u + 32u + step->GetRecord(0)->GetMemSize());
        EXPECT_EQ(step->GetRecord(0)->GetMemSize(), step->GetRecord(0)->m_nSize + 88u);
    }
    // With no minimum the step just recorded still stays, so undo and redo still work.
    StandInDoc doc;
    doc.SetUndoLimits(0, 0);
    CTestObj* a = Add(doc, 0);
    doc.RecordStep("Create");
    a->SetContent(9);
    doc.RecordStep("Edit");
    EXPECT_EQ(doc.GetStepCount(), 1);
    doc.Undo();
    EXPECT_EQ(a->m_nContent, 0u);
    ASSERT_TRUE(doc.CanRedo());
    doc.Redo();
    EXPECT_EQ(a->m_nContent, 9u);
}

TEST(UndoTest, RecordsWhoseObjectsOrSiblingsAreGone) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    CTestObj* b = Add(doc, 2);
    doc.RecordStep("Create");
    CObjTreeIterator it(&doc.m_sign);
    it.First();
    it.Next(); // on b
    CSignObjBackup record(b, it, &doc, nullptr);
    EXPECT_EQ(record.m_nPrevSerial, a->m_nSerial);
    // The previous sibling is gone: the object goes to the end of its recorded array.
    doc.m_sign.RemoveAt(0);
    doc.m_sign.InsertAt(1, a);
    // Now b is first and a after it; delete a so b's recorded sibling is missing.
    doc.m_sign.RemoveAt(1);
    const DWORD aSerial = a->m_nSerial;
    delete a;
    auto* c = Add(doc, 4);
    it.First();
    record.m_nPrevSerial = aSerial;
    record.Restore(b, it, &doc);
    EXPECT_EQ(Serials(doc.m_sign), (std::vector<DWORD>{c->m_nSerial, b->m_nSerial}));

    // A changed-record for an object no longer in the design is passed over.
    auto* step = new CUndoStep("Stale", 99);
    CTestObj gone(0, 0, 1, 1);
    CObjTreeIterator it2(&doc.m_sign);
    it2.First();
    auto* stale = new CSignObjBackup(c, it2, &doc, nullptr);
    stale->m_nSerial = gone.m_nSerial;
    step->AddRecord(stale);
    doc.m_steps.Add(step);
    doc.ApplyStep();
    EXPECT_EQ(doc.m_sign.GetSize(), 2);
}

TEST(UndoTest, FindBackupWithAndWithoutHint) {
    StandInDoc doc;
    Add(doc, 0);
    Add(doc, 2);
    Add(doc, 4);
    doc.RecordStep("Create");
    const DWORD s1 = doc.m_sign.GetObj(1)->m_nSerial;
    EXPECT_EQ(FindBackup(doc.m_baseline, s1, -1), 1);
    EXPECT_EQ(FindBackup(doc.m_baseline, s1, 2), 1);  // wraps round to the start
    EXPECT_EQ(FindBackup(doc.m_baseline, 0, -1), -1); // the document record is not searched
    CObArray single;
    EXPECT_EQ(FindBackup(single, s1, -1), -1);
}

TEST(UndoTest, DeletingAGroupAndUndoingRebuildsItWithItsChildren) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    auto* g = new CGroupObj;
    auto* c1 = new CTestObj(2, 0, 3, 1, 1);
    auto* inner = new CGroupObj;
    auto* c2 = new CTestObj(4, 0, 5, 1, 2);
    inner->m_children.Add(c2);
    g->m_children.Add(c1);
    g->m_children.Add(inner);
    doc.m_sign.Add(g);
    CTestObj* b = Add(doc, 8);
    const DWORD sg = g->m_nSerial, s1 = c1->m_nSerial, si = inner->m_nSerial, s2 = c2->m_nSerial;
    doc.RecordStep("Create");
    g->Select();
    doc.m_sign.DeleteSelected();
    ASSERT_EQ(doc.RecordStep("Delete"), 1);
    doc.Undo();
    ASSERT_EQ(doc.m_sign.GetSize(), 3);
    EXPECT_EQ(doc.m_sign.GetObj(0), a);
    EXPECT_EQ(doc.m_sign.GetObj(2), b);
    auto* back = static_cast<CGroupObj*>(doc.m_sign.GetObj(1));
    ASSERT_TRUE(back->IsGroup());
    EXPECT_EQ(back->m_nSerial, sg);
    ASSERT_EQ(Serials(back->m_children), (std::vector<DWORD>{s1, si}));
    auto* backInner = static_cast<CGroupObj*>(back->GetChild(1));
    EXPECT_EQ(Serials(backInner->m_children), (std::vector<DWORD>{s2}));
    EXPECT_FLOAT_EQ(static_cast<CTestObj*>(backInner->GetChild(0))->m_box.left, 4);
    EXPECT_FLOAT_EQ(back->m_bbox.right, 5); // boxes refreshed after the step
    EXPECT_EQ(doc.m_sign.GetLayerCount(2), 1u);
    doc.Redo();
    EXPECT_EQ(doc.m_sign.GetSize(), 2);
}

TEST(UndoTest, UndoingAnUngroupRegroups) {
    StandInDoc doc;
    CTestObj* a = Add(doc, 0);
    CTestObj* b = Add(doc, 2);
    CTestObj* c = Add(doc, 4);
    b->Select();
    c->Select();
    doc.m_sign.GroupSelection();
    const DWORD sg = doc.m_sign.GetObj(1)->m_nSerial;
    doc.m_sign.UnselectAll();
    doc.RecordStep("Create");
    doc.m_sign.GetObj(1)->Select();
    doc.m_sign.UngroupSelection();
    ASSERT_EQ(doc.RecordStep("Ungroup"), 1);
    doc.Undo();
    ASSERT_EQ(doc.m_sign.GetSize(), 2);
    EXPECT_EQ(doc.m_sign.GetObj(0), a);
    auto* g = static_cast<CGroupObj*>(doc.m_sign.GetObj(1));
    ASSERT_TRUE(g->IsGroup());
    EXPECT_EQ(g->m_nSerial, sg);
    EXPECT_EQ(Serials(g->m_children), (std::vector<DWORD>{b->m_nSerial, c->m_nSerial}));
}

namespace {

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const floatTMatrix kMoveAndScale(2, 0, 0, 3, 5, -7);

} // namespace

// Every stored sample that loads, damaged ones too, opened as the document opens it: moved
// and scaled, mirrored (which prepares the paths again) or turned, and undone, it stores its
// own bytes again, and redone the transformed ones.
TEST(UndoTest, StoredDesignsComeBackByteForByte) {
    KeepSerials keep;
    int designs = 0;
    for (const char* folder : {SD_TEST_DATA_DIR "/sign", SD_TEST_DATA_DIR "/damaged"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            for (const floatTMatrix& m : {kMoveAndScale, floatTMatrix(-1, 0, 0, 1, 10, 0),
                                          floatTMatrix(0, 1, -1, 0, 0, 0)}) {
                SCOPED_TRACE(entry.path().filename().string() + ", m11 " + std::to_string(m.m11));
                StandInDoc doc;
                if (ArchiveCause([&] { LoadSign(doc.m_sign, ReadFile(entry.path())); }) != -1)
                    continue;
                doc.Opened();
                const Bytes stored = StoreSign(doc.m_sign);
                doc.m_sign.TransformObjects(m, 0);
                if (doc.RecordStep("Transform") == 0) {
                    // No step: nothing the design stores may have changed (-0.0 becoming
                    // +0.0 is a change).
                    EXPECT_EQ(StoreSign(doc.m_sign), stored);
                    continue;
                }
                ++designs;
                const Bytes transformed = StoreSign(doc.m_sign);
                doc.Undo();
                EXPECT_EQ(StoreSign(doc.m_sign), stored);
                doc.Redo();
                EXPECT_EQ(StoreSign(doc.m_sign), transformed);
            }
        }
    }
    // Designs that store coordinates or matrices that are no numbers are refused, and count
    // for none (undo-shape-placement.bin places a shape by a matrix of NaN).
    EXPECT_GE(designs, 25) << designs;
}

// Undo tells objects apart by serial number: a number a damaged file repeats stays with its
// first object, the others draw new ones, and the design stores the same again.
// A design that repeats a serial (objects put in without their document's numbers) keeps one
// record for it, for the first of its objects: steps stay in step with the design.
TEST(UndoTest, ARepeatedSerialKeepsOneRecord) {
    StandInDoc doc;
    Add(doc, 0);
    EXPECT_EQ(doc.RecordStep("Create"), 1);
    Add(doc, 2);
    Add(doc, 4);
    doc.m_sign.GetObj(2)->m_nSerial = doc.m_sign.GetObj(1)->m_nSerial;
    EXPECT_EQ(doc.RecordStep("Two more"), 1);
    EXPECT_EQ(doc.m_baseline.GetSize(), 3);
    EXPECT_EQ(doc.RecordStep("Nothing"), 0);
    EXPECT_EQ(doc.m_baseline.GetSize(), 3);
}

TEST(UndoTest, SerialsRepeatedInAFileAreMadeUnique) {
    CSign made;
    for (float x : {0.0f, 2.0f, 4.0f})
        made.Add(new CTestObj(x, 0, x + 1, 1));
    auto* group = new CGroupObj;
    group->m_children.Add(new CTestObj(6, 0, 7, 1));
    made.Add(group);
    for (int i = 0; i < 3; ++i)
        made.GetObj(i)->m_nSerial = 77;
    group->GetChild(0)->m_nSerial = 77;
    const Bytes bytes = StoreSign(made);

    KeepSerials keep;
    CSign loaded;
    LoadSign(loaded, bytes);
    std::vector<DWORD> serials = Serials(loaded);
    serials.push_back(static_cast<CGroupObj*>(loaded.GetObj(3))->GetChild(0)->m_nSerial);
    EXPECT_EQ(serials[0], 77u);
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end());
    const Bytes stored = StoreSign(loaded);
    CSign again;
    LoadSign(again, stored);
    EXPECT_EQ(StoreSign(again), stored);
}

// A path object keeps its whole layer word, of which the design uses the low byte; every kind
// of step gives the word back.
TEST(UndoTest, TheWholeLayerWordComesBack) {
    KeepSerials keep;
    StandInDoc doc;
    LoadSign(doc.m_sign, ReadFile(SD_TEST_DATA_DIR "/sign/design-list-layer-high-byte.bin"));
    ASSERT_EQ(doc.m_sign.GetSize(), 1);
    auto* stored = static_cast<CPathObj*>(doc.m_sign.GetObj(0));
    ASSERT_EQ(stored->m_path.layer, 0x6a62);
    EXPECT_EQ(stored->GetLayer(), 0x62);

    struct Case {
        const char* name;
        void (*act)(CSign&);
        LayerWord after;
    };
    const Case cases[] = {
        {"content", [](CSign& s) { s.TransformObjects(kMoveAndScale, 0); }, 0x6a62},
        {"attributes", [](CSign& s) { s.GetObj(0)->SetLayer(-5, 1); }, -5},
        {"removal", [](CSign& s) { s.RemoveAt(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInDoc doc;
        auto* obj = new CPathObj;
        AddSquare(obj->m_path, 0, 0, 1);
        obj->m_path.layer = 0x6a62;
        doc.m_sign.Add(obj);
        doc.RecordStep("Create");
        c.act(doc.m_sign);
        if (doc.m_sign.IsEmpty()) delete obj;
        ASSERT_EQ(doc.RecordStep("Change"), 1);
        doc.Undo();
        ASSERT_EQ(doc.m_sign.GetSize(), 1);
        auto* back = static_cast<CPathObj*>(doc.m_sign.GetObj(0));
        EXPECT_EQ(back->m_path.layer, 0x6a62);
        doc.Redo();
        if (!doc.m_sign.IsEmpty()) {
            EXPECT_EQ(static_cast<CPathObj*>(doc.m_sign.GetObj(0))->m_path.layer, c.after);
        }
    }
}

// The first step grows with the design, not with its square: it writes each object's record
// once, and finds records at a bounded cost per object (a search of the baseline for every
// object would look at much of it each time). The work is counted, not timed. The step after
// it, over the design reversed, finds every record away from where the walk expects it.
TEST(UndoTest, FirstStepGrowsLinearly) {
    struct Cost {
        std::uint64_t objects, bytes, lookedAt, reversedLookedAt;
    };
    auto firstStep = [](int count) {
        StandInDoc doc;
        for (int i = 0; i < count; ++i) {
            auto* obj = new CPathObj;
            AddSquare(obj->m_path, float(i % 100), float(i / 100), 0.5f);
            doc.m_sign.Add(obj);
        }
        const std::uint64_t objects = CBackup::GetSerialisedObjects();
        const std::uint64_t bytes = CBackup::GetSerialisedBytes();
        std::uint64_t lookedAt = CBackup::GetRecordsLookedAt();
        EXPECT_EQ(doc.RecordStep("Open"), 1);
        EXPECT_EQ(doc.m_baseline.GetSize(), count + 1);
        Cost cost{CBackup::GetSerialisedObjects() - objects, CBackup::GetSerialisedBytes() - bytes,
                  CBackup::GetRecordsLookedAt() - lookedAt, 0};
        std::vector<CObject*> reversed;
        for (int i = count - 1; i >= 0; --i)
            reversed.push_back(doc.m_sign.GetAt(i));
        doc.m_sign.RemoveAll();
        for (CObject* obj : reversed)
            doc.m_sign.Add(obj);
        lookedAt = CBackup::GetRecordsLookedAt();
        EXPECT_EQ(doc.RecordStep("Reverse"), 1);
        cost.reversedLookedAt = CBackup::GetRecordsLookedAt() - lookedAt;
        return cost;
    };
    const int counts[] = {1000, 2000, 4000};
    std::vector<Cost> costs;
    for (int count : counts)
        costs.push_back(firstStep(count));
    // Every object's state written once, each the same number of bytes; a few records looked
    // at per object.
    const std::uint64_t perObject = (costs[1].bytes - costs[0].bytes) / 1000;
    for (std::size_t i = 0; i < costs.size(); ++i) {
        SCOPED_TRACE(counts[i]);
        const std::uint64_t more = std::uint64_t(counts[i] - counts[0]);
        EXPECT_EQ(costs[i].objects, costs[0].objects + more);
        EXPECT_EQ(costs[i].bytes, costs[0].bytes + more * perObject);
        EXPECT_LE(costs[i].lookedAt, 8u * std::uint64_t(counts[i]));
        EXPECT_LE(costs[i].reversedLookedAt, 8u * std::uint64_t(counts[i]));
    }
}
