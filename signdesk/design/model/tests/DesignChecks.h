#pragma once
// Checks every design fixture passes: what loads stores, loads and stores again to the same
// bytes; and a mirror of the whole design is undone and redone to exactly what it was.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "StandInDoc.h"
#include "pathkit/TMatrix.h"

// Loaded as a document loads it (stored serials kept); the archive's cause, -1 when it loads.
inline int LoadDesign(CSign& sign, const Bytes& bytes) {
    KeepSerials keep;
    return ArchiveCause([&] { LoadSign(sign, bytes); });
}

inline void ExpectStoreLoadStoreIsStable(const Bytes& fixture) {
    CSign first;
    ASSERT_EQ(LoadDesign(first, fixture), -1);
    const Bytes stored = StoreSign(first);
    CSign second;
    ASSERT_EQ(LoadDesign(second, stored), -1);
    EXPECT_EQ(StoreSign(second), stored);
}

// The design mirrored as one step: Undo gives back the bytes before it, Redo those after.
inline void ExpectUndoRedoRestores(const Bytes& fixture) {
    StandInDoc doc;
    ASSERT_EQ(LoadDesign(doc.m_sign, fixture), -1);
    doc.Opened();
    const Bytes before = StoreSign(doc.m_sign);
    doc.m_sign.SelectAll();
    const floatTMatrix mirror(-1, 0, 0, 1, 0, 0);
    if (!doc.m_sign.AcceptsTransform(mirror)) return; // refused: nothing to undo
    doc.m_sign.TransformObjects(mirror, 1);
    doc.m_sign.RefreshBounds(1);
    ASSERT_TRUE(doc.RecordStep("Mirror"));
    const Bytes after = StoreSign(doc.m_sign);
    doc.Undo();
    EXPECT_EQ(StoreSign(doc.m_sign), before);
    doc.Redo();
    EXPECT_EQ(StoreSign(doc.m_sign), after);
}
