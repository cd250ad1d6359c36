#pragma once
// Undo by difference against a baseline. The baseline holds one full record per object of
// the design, in depth-first order, and the document's settings record last. Recording a
// step compares the design with it and moves what changed into the step; undoing applies the
// newest step and keeps its inverse as the one step that can be redone.
//
// The document derives from this list and supplies what the recorder needs of it (the
// design, its settings, the views and the modified flag) through the hooks below.

#include "mfc/CObArray.h"
#include "pathkit/BBox.h"

class CArchive;
class CSign;
class CSignObj;
class CSignDoc;
class CUndoStep;

class UndoList {
public:
    UndoList() = default;
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // 1 when a step was recorded, 0 when nothing had changed. The selection is no change: the
    // baseline takes it, and a step holds it only for objects that changed otherwise.
    virtual BOOL RecordStep(const char* name);
    // Applies the newest step to the design and deletes it. A record that cannot be read
    // (CArchiveException) leaves the design as the baseline holds it, the step deleted, and
    // the exception goes on; Undo then also drops the older steps, which no longer fit. An
    // error of the path library (RuntimeError) leaves the design as the baseline holds it and
    // the step in its place, for Undo and Redo alike: the list stays whole.
    virtual void ApplyStep();
    virtual BOOL CanUndo();
    virtual void Undo();
    virtual BOOL CanRedo();
    virtual void Redo();
    virtual void Clear();
    // The design made as the newest step left it again: what changed since and was not
    // recorded (a command that stopped halfway) is put back. FALSE when nothing had changed
    // or nothing was ever recorded.
    BOOL RevertToBaseline();
    // After the list's own operations, so that they keep their slots.
    virtual ~UndoList();

    // The document's side.
    virtual CSign& GetUndoSign() = 0;
    virtual void SerializeUndoSettings(CArchive& ar) = 0;
    virtual DWORD GetUndoStateHash() = 0;
    // Redraws a box of the design in every view; null: the whole views.
    virtual void InvalidateUndoBox(const floatBBox* pBox) = 0;
    virtual void SetUndoModified() = 0;
    // Passed to the objects' SerializeState.
    virtual CSignDoc* GetUndoDoc() { return nullptr; }

    // The limits, from the application's settings: the steps are trimmed from the oldest
    // while they account for at least maxUndoMem kilobytes and more than minUndoSteps remain
    // (taken as at least 1). Applied from the next step on.
    void SetUndoLimits(DWORD maxUndoMem, int minUndoSteps);
    DWORD GetMaxUndoMem() const { return m_maxUndoMem; }
    int GetMinUndoSteps() const { return m_minUndoSteps; }

    DWORD GetUndoMemory() const;
    int GetStepCount() const { return m_steps.GetSize(); }
    CUndoStep* GetStep(int i) const;
    CUndoStep* GetRedoStep() const { return m_pRedoStep; }
    // Objects mark themselves when what they store changes (CSignObj::MarkChanged), and a
    // step compares only marked objects' stored bytes. With the check on (the default in
    // builds with assertions), every unmarked object is compared too, and one that differs
    // from its record goes to the handler (null: report it and abort).
    using MissedMarkHandler = void (*)(CSignObj* pObj);
    static void SetChangeMarkCheck(bool bCheck, MissedMarkHandler handler = nullptr);

    // The id of the step the next Undo applies; 0 with none.
    DWORD GetNewestStepId() const;

    CObArray m_baseline;
    CObArray m_steps;
    CUndoStep* m_pRedoStep = nullptr;

private:
    DWORD m_maxUndoMem = 4000;
    int m_minUndoSteps = 1;
    DWORD m_lastStepId = 0;

    void Trim();
    void DeleteStep(CUndoStep* pStep);
    // The design made as the baseline holds it again, after a step failed halfway; true when
    // anything had to be put back.
    bool RestoreBaseline();
};
