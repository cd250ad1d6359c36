#include "model/UndoList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "BackupIndex.h"
#include "mfc/CMemFile.h"
#include "mfc/CWaitCursor.h"
#include "model/CBackup.h"
#include "model/CGroupObj.h"
#include "model/CObjTreeIterator.h"
#include "model/COwnedObArray.h"
#include "model/CSign.h"
#include "model/CUndoStep.h"

void UndoList::SetUndoLimits(DWORD maxUndoMem, int minUndoSteps) {
    m_maxUndoMem = maxUndoMem;
    m_minUndoSteps = minUndoSteps;
}

namespace {

CBackup* RecordAt(CObArray& baseline, int i) {
    return static_cast<CBackup*>(baseline.GetAt(i));
}

bool SameBox(const floatBBox* a, const floatBBox* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->left == b->left && a->right == b->right && a->bottom == b->bottom && a->top == b->top;
}

void ReportMissedMark(CSignObj* pObj) {
    std::fprintf(stderr,
                 "undo: object %u (%s) changed what it stores without marking itself changed\n",
                 unsigned(pObj->m_nSerial), pObj->GetRuntimeClass()->m_lpszClassName);
    std::abort();
}

#ifdef NDEBUG
bool g_checkMarks = false;
#else
bool g_checkMarks = true;
#endif
UndoList::MissedMarkHandler g_missedMark = ReportMissedMark;

bool CheckingChangeMarks() {
    return g_checkMarks;
}

// An unmarked object must store exactly what its record holds. The comparison is the check's
// own and is not counted among the bytes a step serialises.
void CheckUnmarked(UndoList* pDoc, CSignObjBackup& record, CSignObj* pObj, CFile& scratch) {
    const std::uint64_t counted = CBackup::GetSerialisedBytes();
    const bool differs = record.m_nStamp != pObj->m_nSavedStamp ||
                         record.IsContentChanged(pObj, pDoc, &scratch) != 0;
    CBackup::SetSerialisedBytes(counted);
    if (differs) g_missedMark(pObj);
}

} // namespace

void UndoList::SetChangeMarkCheck(bool bCheck, MissedMarkHandler handler) {
    g_checkMarks = bCheck;
    g_missedMark = handler != nullptr ? handler : ReportMissedMark;
}

UndoList::~UndoList() {
    Clear();
}

CUndoStep* UndoList::GetStep(int i) const {
    return static_cast<CUndoStep*>(m_steps.GetAt(i));
}

void UndoList::DeleteStep(CUndoStep* pStep) {
    delete pStep;
}

DWORD UndoList::GetUndoMemory() const {
    DWORD total = 0;
    for (int i = 0; i < m_steps.GetSize(); ++i)
        total += GetStep(i)->m_nMemSize;
    return total;
}

BOOL UndoList::RecordStep(const char* name) {
    CWaitCursor wait;
    CSign& sign = GetUndoSign();
    auto* pStep = new CUndoStep(name, ++m_lastStepId);
    CMemFile scratch(1024);
    try {
        if (m_baseline.IsEmpty()) m_baseline.Add(new CDocumentBackup(this, &scratch));

        CObjTreeIterator it(&sign);
        for (it.First(); !it.IsDone(); it.Next()) {
            if (CSignObj* pObj = it.Current()) pObj->StoreStamp();
        }

        // Added objects: a full record into the baseline, a marker into the step. The baseline
        // follows the design's order, so a walk in step with it finds the records in place; the
        // index by serial is built at the first object whose record is elsewhere or missing.
        std::optional<BackupIndex> index;
        int next = 0; // where the walk expects the next object's record
        int hint = -1;
        for (it.First(); !it.IsDone(); it.Next()) {
            CSignObj* pObj = it.Current();
            if (pObj == nullptr) continue;
            if (next < m_baseline.GetSize() - 1 &&
                RecordAt(m_baseline, next)->m_nSerial == pObj->m_nSerial) {
                hint = next++;
                continue;
            }
            if (!index) index.emplace(m_baseline);
            const int found = index->Find(pObj->m_nSerial, hint);
            if (found >= 0) {
                hint = found;
                next = found + 1;
                continue;
            }
            const int at = m_baseline.GetSize() - 1;
            m_baseline.InsertAt(at, new CSignObjBackup(pObj, it, this, &scratch));
            index->Inserted(pObj->m_nSerial, at);
            hint = at;
            auto* pMarker = new CSignObjBackup(pObj, it, this, nullptr);
            pMarker->m_nKind = CBackup::added;
            pStep->AddRecord(pMarker);
            pObj->m_bChangeMark = false;
        }

        // Removed and changed objects, in baseline order.
        it.First();
        for (int i = 0; i < m_baseline.GetSize() - 1;) {
            auto* pRecord = static_cast<CSignObjBackup*>(RecordAt(m_baseline, i));
            CSignObj* pObj = FindObjectBySerial(pRecord->m_nSerial, it);
            if (pObj == nullptr) {
                m_baseline.RemoveAt(i);
                pRecord->m_nKind = CBackup::removed;
                pStep->AddRecord(pRecord);
                continue;
            }
            // An unmarked object stores what its record holds: its stamp is compared (cheap),
            // its bytes are not. Attributes are compared as they are, and an object whose
            // attributes changed is compared in full, as some store them in their content.
            const bool marked = pObj->m_bChangeMark || pRecord->AttributesDiffer(pObj, it);
            if (!marked && CheckingChangeMarks()) CheckUnmarked(this, *pRecord, pObj, scratch);
            const bool content =
                pRecord->IsContentChanged(pObj, this, marked ? &scratch : nullptr) != 0;
            if (content || pRecord->IsChanged(pObj, it)) {
                if (!content) {
                    // Selecting is no change of the design: the baseline takes the new
                    // selection and only what else changed makes a step.
                    const BYTE wasSelected = pRecord->m_bSelected;
                    pRecord->m_bSelected = pObj->m_bSelected;
                    if (!pRecord->IsChanged(pObj, it)) {
                        pObj->m_bChangeMark = false;
                        ++i;
                        continue;
                    }
                    pRecord->m_bSelected = wasSelected;
                    // Attributes or position only: the baseline takes the new ones, the step
                    // keeps the old ones.
                    auto* pOld = new CSignObjBackup(pObj, it, this, nullptr);
                    pOld->SwapAttributes(*pRecord);
                    pStep->AddRecord(pOld);
                } else {
                    m_baseline.SetAt(i, new CSignObjBackup(pObj, it, this, &scratch));
                    pStep->AddRecord(pRecord);
                }
            }
            pObj->m_bChangeMark = false;
            ++i;
        }

        const int last = m_baseline.GetSize() - 1;
        auto* pDocRecord = static_cast<CDocumentBackup*>(RecordAt(m_baseline, last));
        if (pDocRecord->IsChanged(this, &scratch)) {
            m_baseline.RemoveAt(last);
            pStep->AddRecord(pDocRecord);
            m_baseline.Add(new CDocumentBackup(this, &scratch));
        }
    } catch (...) {
        delete pStep;
        throw;
    }

    if (pStep->m_records.IsEmpty()) {
        delete pStep;
        return 0;
    }

    // The baseline follows the design's depth-first order.
    CObjTreeIterator it(&sign);
    int n = 0;
    for (it.First(); !it.IsDone() && n < m_baseline.GetSize(); it.Next()) {
        CSignObj* pObj = it.Current();
        if (pObj == nullptr) continue;
        if (RecordAt(m_baseline, n)->m_nSerial != pObj->m_nSerial) {
            const int found = FindBackup(m_baseline, pObj->m_nSerial, n);
            if (found >= 0) {
                CObject* pRecord = m_baseline.GetAt(found);
                m_baseline.RemoveAt(found);
                m_baseline.InsertAt(n, pRecord);
            }
        }
        ++n;
    }

    m_steps.Add(pStep);
    Trim();
    SetUndoModified();
    return 1;
}

DWORD UndoList::GetNewestStepId() const {
    return m_steps.IsEmpty() ? 0 : GetStep(m_steps.GetUpperBound())->m_nId;
}

void UndoList::Trim() {
    // At least one step stays: the one just recorded.
    const int keep = std::max(m_minUndoSteps, 1);
    const std::uint64_t limit = std::uint64_t(m_maxUndoMem) * 1024;
    while (GetUndoMemory() >= limit && m_steps.GetSize() > keep) {
        DeleteStep(GetStep(0));
        m_steps.RemoveAt(0);
    }
    DeleteStep(m_pRedoStep);
    m_pRedoStep = nullptr;
}

void UndoList::ApplyStep() {
    if (m_steps.IsEmpty()) return;
    CWaitCursor wait;
    CSign& sign = GetUndoSign();
    CUndoStep* pStep = GetStep(m_steps.GetUpperBound());
    m_steps.RemoveAt(m_steps.GetUpperBound());

    bool extentChanged = false;
    CObjTreeIterator it(&sign);
    it.First();
    try {
        for (int r = 0; r < pStep->m_records.GetSize(); ++r) {
            CBackup* pRecord = pStep->GetRecord(r);
            if (pRecord->IsKindOf(RUNTIME_CLASS(CDocumentBackup))) {
                static_cast<CDocumentBackup*>(pRecord)->Restore(this);
                continue;
            }
            auto* pBackup = static_cast<CSignObjBackup*>(pRecord);
            switch (pBackup->m_nKind) {
            case CBackup::changed: {
                CSignObj* pObj = FindObjectBySerial(pBackup->m_nSerial, it);
                if (pObj == nullptr) break; // nothing to put back
                floatBBox before;
                const floatBBox* pBefore = pObj->GetBBox();
                if (pBefore != nullptr) {
                    before = *pBefore;
                    InvalidateUndoBox(&before);
                }
                pObj = pBackup->Restore(pObj, it, this);
                const floatBBox* pAfter = pObj->GetBBox();
                if (pAfter != nullptr) InvalidateUndoBox(pAfter);
                if (!SameBox(pBefore ? &before : nullptr, pAfter)) extentChanged = true;
                break;
            }
            case CBackup::added: {
                CSignObj* pObj = FindObjectBySerial(pBackup->m_nSerial, it);
                if (pObj == nullptr) break;
                InvalidateUndoBox(pObj->GetBBox());
                CObArray* pArray;
                int index;
                it.GetPosition(nullptr, nullptr, &index, &pArray);
                pArray->RemoveAt(index);
                if (pObj->IsGroup()) {
                    auto* pGroup = static_cast<CGroupObj*>(pObj);
                    for (int c = 0; c < pGroup->m_children.GetSize(); ++c)
                        pArray->InsertAt(index + c, pGroup->m_children.GetAt(c));
                    pGroup->m_children.RemoveAll();
                }
                delete pObj;
                it.First();
                extentChanged = true;
                break;
            }
            case CBackup::removed: {
                CSignObj* pObj = pBackup->Restore(nullptr, it, this);
                if (pObj != nullptr && !pObj->IsGroup()) {
                    if (const floatBBox* pBox = pObj->GetBBox()) InvalidateUndoBox(pBox);
                }
                extentChanged = true;
                break;
            }
            default:
                break;
            }
        }
    } catch (...) {
        delete pStep;
        throw;
    }
    delete pStep;
    // Derived state (a text's placed characters) is made good once the whole step is in.
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        if (pObj == nullptr) continue;
        const floatBBox* pBefore = pObj->GetBBox();
        const floatBBox before = pBefore != nullptr ? *pBefore : floatBBox();
        if (!pObj->UndoStepApplied()) continue;
        if (pBefore != nullptr) InvalidateUndoBox(&before);
        if (const floatBBox* pAfter = pObj->GetBBox()) InvalidateUndoBox(pAfter);
        extentChanged = true;
    }
    sign.CountLayerObjects();
    if (extentChanged) sign.RefreshBounds(1);
}

BOOL UndoList::CanUndo() {
    return !m_steps.IsEmpty();
}

void UndoList::Undo() {
    if (m_steps.IsEmpty()) return;
    ApplyStep();
    // Only a step recorded now is the inverse of what was undone; an older pending step no
    // longer fits the design either way.
    DeleteStep(m_pRedoStep);
    m_pRedoStep = nullptr;
    if (RecordStep("For Redo") == 1) {
        m_pRedoStep = GetStep(m_steps.GetUpperBound());
        m_steps.RemoveAt(m_steps.GetUpperBound());
    }
}

BOOL UndoList::CanRedo() {
    return m_pRedoStep != nullptr;
}

void UndoList::Redo() {
    if (m_pRedoStep == nullptr) return;
    m_steps.Add(m_pRedoStep);
    m_pRedoStep = nullptr;
    ApplyStep();
    RecordStep("For Redo");
}

void UndoList::Clear() {
    ObArrayTruncate(m_baseline, 0);
    for (int i = 0; i < m_steps.GetSize(); ++i)
        DeleteStep(GetStep(i));
    m_steps.RemoveAll();
    DeleteStep(m_pRedoStep);
    m_pRedoStep = nullptr;
}
