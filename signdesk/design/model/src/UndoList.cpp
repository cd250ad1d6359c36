#include "model/UndoList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "BackupIndex.h"
#include "mfc/CMemFile.h"
#include "mfc/CWaitCursor.h"
#include "model/CBackup.h"
#include "model/CGroupObj.h"
#include "model/CObjTreeIterator.h"
#include "model/COwnedObArray.h"
#include "model/CSign.h"
#include "model/CUndoStep.h"
#include "pathkit/Exceptions.h"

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
    const std::uint64_t bytes = CBackup::GetSerialisedBytes();
    const std::uint64_t objects = CBackup::GetSerialisedObjects();
    const bool differs = record.m_nStamp != pObj->m_nSavedStamp ||
                         record.IsContentChanged(pObj, pDoc, &scratch) != 0;
    CBackup::SetSerialisedBytes(bytes);
    CBackup::SetSerialisedObjects(objects);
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
    // New records, for the baseline, and their markers for the step, in the design's order.
    std::vector<CSignObjBackup*> added, markers;
    // Per baseline record, whether an object of the design holds its serial; and what the
    // step takes for a changed one, with the record that replaces it in the baseline (if any).
    std::vector<bool> matched;
    struct Change {
        int at;
        CBackup* pForStep;
        CSignObjBackup* pReplacement;
    };
    std::vector<Change> changes;
    // The design's order as baseline indices (>= 0) and new records (-1 - k), kept once the
    // walk leaves the baseline's order.
    std::vector<int> order;
    bool inOrder = true;
    auto cleanUp = [&] {
        for (CSignObjBackup* p : added)
            delete p;
        for (CSignObjBackup* p : markers)
            delete p;
        // A content change's record for the step is still the baseline's; an attribute
        // change's is a record of its own.
        for (const Change& c : changes) {
            if (c.pReplacement != nullptr)
                delete c.pReplacement;
            else
                delete c.pForStep;
        }
    };
    try {
        if (m_baseline.IsEmpty()) m_baseline.Add(new CDocumentBackup(this, &scratch));
        const int end = m_baseline.GetSize() - 1; // the document record stays last
        matched.assign(std::size_t(end), false);

        // One walk: each object takes its stamp and is compared with its record, found where
        // the walk expects it while the design keeps the baseline's order, else by serial.
        std::optional<BackupIndex> index;
        std::unordered_set<DWORD> addedSerials;
        int next = 0; // where the walk expects the next object's record
        int hint = -1;
        int walked = 0; // objects given a place in the baseline
        CObjTreeIterator it(&sign);
        for (it.First(); !it.IsDone(); it.Next()) {
            CSignObj* pObj = it.Current();
            if (pObj == nullptr) continue;
            pObj->StoreStamp();
            int found = -1;
            if (next < end) CBackup::CountRecordsLookedAt(1);
            if (next < end && RecordAt(m_baseline, next)->m_nSerial == pObj->m_nSerial) {
                found = next;
            } else {
                if (!index) index.emplace(m_baseline);
                found = index->Find(pObj->m_nSerial, hint);
            }
            // A serial repeated in the design: its first object holds the record.
            if (found >= 0 && matched[std::size_t(found)]) continue;
            if (found < 0 && !addedSerials.insert(pObj->m_nSerial).second) continue;
            if (found != next && inOrder) {
                inOrder = false;
                order.reserve(std::size_t(end) + 16);
                for (int k = 0; k < walked; ++k)
                    order.push_back(k);
            }
            ++walked;
            if (found < 0) {
                // Added: a full record into the baseline, a marker into the step.
                added.push_back(nullptr);
                added.back() = new CSignObjBackup(pObj, it, this, &scratch);
                markers.push_back(nullptr);
                markers.back() = new CSignObjBackup(pObj, it, this, nullptr);
                markers.back()->m_nKind = CBackup::added;
                order.push_back(-int(added.size()));
                pObj->m_bChangeMark = false;
                continue;
            }
            if (!inOrder) order.push_back(found);
            matched[std::size_t(found)] = true;
            hint = found;
            next = found + 1;

            // An unmarked object stores what its record holds: its stamp is compared (cheap),
            // its bytes are not. Attributes are compared as they are, and an object whose
            // attributes changed is compared in full, as some store them in their content.
            auto* pRecord = static_cast<CSignObjBackup*>(RecordAt(m_baseline, found));
            const bool attributes = pRecord->AttributesDiffer(pObj, it);
            const bool marked = pObj->m_bChangeMark || attributes;
            if (!marked && CheckingChangeMarks()) CheckUnmarked(this, *pRecord, pObj, scratch);
            const bool content =
                pRecord->IsContentChanged(pObj, this, marked ? &scratch : nullptr) != 0;
            pObj->m_bChangeMark = false;
            if (content) {
                changes.push_back({found, pRecord, nullptr});
                changes.back().pReplacement = new CSignObjBackup(pObj, it, this, &scratch);
            } else if (attributes) {
                // Attributes or position only: the baseline takes the new ones, the step
                // keeps the old ones.
                auto* pOld = new CSignObjBackup(pObj, it, this, nullptr);
                pOld->SwapAttributes(*pRecord);
                changes.push_back({found, pOld, nullptr});
            } else if (pRecord->m_bSelected != pObj->m_bSelected) {
                // Selecting is no change of the design: the baseline takes the new selection.
                pRecord->m_bSelected = pObj->m_bSelected;
            }
        }
        // Records left over at the end: removed objects.
        if (inOrder && walked != end) {
            inOrder = false;
            for (int k = 0; k < walked; ++k)
                order.push_back(k);
        }

        // The step: the added objects' markers, then the removed and changed objects' records
        // in the baseline's order, then the settings' record.
        for (CSignObjBackup*& pMarker : markers) {
            pStep->AddRecord(pMarker);
            pMarker = nullptr;
        }
        markers.clear();
        std::sort(changes.begin(), changes.end(),
                  [](const Change& a, const Change& b) { return a.at < b.at; });
        std::size_t c = 0;
        for (int i = 0; i < end; ++i) {
            if (!matched[std::size_t(i)]) {
                auto* pRecord = RecordAt(m_baseline, i);
                pRecord->m_nKind = CBackup::removed;
                pStep->AddRecord(pRecord);
                m_baseline.SetAt(i, nullptr);
                continue;
            }
            if (c == changes.size() || changes[c].at != i) continue;
            Change& change = changes[c++];
            if (change.pReplacement != nullptr) m_baseline.SetAt(i, change.pReplacement);
            change.pReplacement = nullptr;
            CBackup* pForStep = change.pForStep;
            change.pForStep = nullptr;
            pStep->AddRecord(pForStep);
        }
        changes.clear();
        // The baseline follows the design's depth-first order.
        if (!inOrder) {
            CObArray records;
            records.SetSize(int(order.size()) + 1);
            for (std::size_t k = 0; k < order.size(); ++k) {
                const int at = order[k];
                CObject* pRecord = at >= 0 ? m_baseline.GetAt(at) : added[std::size_t(-1 - at)];
                records.SetAt(int(k), pRecord);
            }
            records.SetAt(int(order.size()), m_baseline.GetAt(end));
            m_baseline.RemoveAll();
            m_baseline.Append(records);
            added.clear();
        }

        auto* pDocRecord =
            static_cast<CDocumentBackup*>(RecordAt(m_baseline, m_baseline.GetUpperBound()));
        if (pDocRecord->IsChanged(this, &scratch)) {
            m_baseline.RemoveAt(m_baseline.GetUpperBound());
            pStep->AddRecord(pDocRecord);
            m_baseline.Add(new CDocumentBackup(this, &scratch));
        }
    } catch (...) {
        cleanUp();
        delete pStep;
        throw;
    }

    if (pStep->m_records.IsEmpty()) {
        delete pStep;
        return 0;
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
    } catch (const RuntimeError&) {
        // The path library's limits, met while the step's objects were made: the step is
        // sound and stays the newest, and the design is put back as it was.
        m_steps.Add(pStep);
        RestoreBaseline();
        throw;
    } catch (...) {
        delete pStep;
        // A record that cannot be read: nothing of the step stays half applied.
        RestoreBaseline();
        throw;
    }
    delete pStep;
    sign.CountLayerObjects();
    if (extentChanged) sign.RefreshBounds(1);
}

BOOL UndoList::RevertToBaseline() {
    // Without a baseline nothing was recorded to go back to.
    return !m_baseline.IsEmpty() && RestoreBaseline();
}

bool UndoList::RestoreBaseline() {
    CSign& sign = GetUndoSign();
    CMemFile scratch(1024);
    std::unordered_set<DWORD> recorded;
    const int end = m_baseline.GetSize() - 1; // the document record is last
    CObjTreeIterator it(&sign);
    it.First();
    bool changed = false;
    // In the baseline's depth-first order, so that parents and earlier siblings are in place
    // before the objects that stand on them.
    for (int i = 0; i < end; ++i) {
        auto* pRecord = static_cast<CSignObjBackup*>(RecordAt(m_baseline, i));
        recorded.insert(pRecord->m_nSerial);
        CSignObj* pObj = FindObjectBySerial(pRecord->m_nSerial, it);
        if (pObj != nullptr && !pRecord->IsChanged(pObj, it, this, &scratch)) continue;
        changed = true;
        if (pObj != nullptr) InvalidateUndoBox(pObj->GetBBox());
        pObj = pRecord->Restore(pObj, it, this);
        if (pObj != nullptr) InvalidateUndoBox(pObj->GetBBox());
    }
    // What the step put in and the baseline does not hold.
    for (it.First(); !it.IsDone();) {
        CSignObj* pObj = it.Current();
        if (pObj == nullptr || recorded.count(pObj->m_nSerial) != 0) {
            it.Next();
            continue;
        }
        changed = true;
        InvalidateUndoBox(pObj->GetBBox());
        CObArray* pArray;
        int index;
        it.GetPosition(nullptr, nullptr, &index, &pArray);
        pArray->RemoveAt(index);
        delete pObj;
        it.First();
    }
    if (end >= 0) {
        auto* pDocRecord = static_cast<CDocumentBackup*>(RecordAt(m_baseline, end));
        if (pDocRecord->IsChanged(this, &scratch)) {
            pDocRecord->Restore(this);
            changed = true;
        }
    }
    for (it.First(); !it.IsDone(); it.Next())
        if (CSignObj* pObj = it.Current()) pObj->UndoStepApplied();
    sign.CountLayerObjects();
    sign.RefreshBounds(1);
    return changed;
}

BOOL UndoList::CanUndo() {
    return !m_steps.IsEmpty();
}

void UndoList::Undo() {
    if (m_steps.IsEmpty()) return;
    try {
        ApplyStep();
    } catch (const RuntimeError&) {
        throw; // the step stayed, and the older ones still fit the design
    } catch (...) {
        // The older steps were recorded against the state the failed step would have brought.
        for (int i = 0; i < m_steps.GetSize(); ++i)
            DeleteStep(GetStep(i));
        m_steps.RemoveAll();
        throw;
    }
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
    CUndoStep* pRedo = m_pRedoStep;
    m_steps.Add(pRedo);
    m_pRedoStep = nullptr;
    try {
        ApplyStep();
    } catch (const RuntimeError&) {
        // The step stayed: it is the one to redo again.
        if (!m_steps.IsEmpty() && GetStep(m_steps.GetUpperBound()) == pRedo) {
            m_steps.RemoveAt(m_steps.GetUpperBound());
            m_pRedoStep = pRedo;
        }
        throw;
    }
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
