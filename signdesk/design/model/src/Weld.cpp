/*
 * Applies a union, intersect or subtract step between the selected objects and one clicked target
 * in a sign's object list. Click checks the target, then Gather collects the other sources' leaf
 * outlines into a PathUnion, Unite merges them into m_united, and Combine applies the step to a
 * copy of the target held in m_pResult. Only Commit changes the sign's list, and once Gather has
 * run, each failure in Click calls Finish to drop the held state. While the work runs,
 * HandlerScope installs m_pHandler as DefAbortHandler. A group clicked alone under Union is fused
 * into one path instead.
 */
#include "model/Weld.h"

#include <typeinfo>

#include "ObjectLeaves.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/UndoList.h"
#include "pathkit/AbortHandler.h"
#include "pathkit/Exceptions.h"
#include "pathkit/PathUnion.h"

namespace {

// DefAbortHandler for a scope, the previous one put back on every way out.
class HandlerScope {
public:
    // Saves the current handler first; a null pHandler leaves it in place, and the destructor
    // restores the saved one even when an exception leaves the scope.
    explicit HandlerScope(AbortHandler* pHandler) : m_pPrevious(DefAbortHandler) {
        if (pHandler != nullptr) DefAbortHandler = pHandler;
    }
    ~HandlerScope() { DefAbortHandler = m_pPrevious; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    AbortHandler* m_pPrevious;
};

// Compares pointers against the sign's entries; -1 means the object is not among them.
int IndexOf(CSign& sign, CSignObj* pObj) {
    for (int i = 0; i < sign.GetSize(); ++i)
        if (sign.GetObj(i) == pObj) return i;
    return -1;
}

// The outline of a leaf: its path, or what it adds to an empty one.
template <class F> void WithOutline(CSignObj* pLeaf, F&& f) {
    // A leaf without its own path has its outline built into a temporary path, and an empty
    // outline is skipped so nothing empty reaches the union.
    if (Path* pPath = pLeaf->GetPath()) {
        f(*pPath);
        return;
    }
    Path outline;
    pLeaf->AddToPath(outline);
    if (outline.subPaths.Filled()) f(outline);
}

bool HasOpenContours(const Path& path) {
    for (const SubPath& sp : path.subPaths)
        if (sp.members.Filled() && sp.IsOpen()) return true;
    return false;
}

} // namespace

Weld::Weld(CSign& sign, int kind) : m_nKind(kind), m_sign(sign) {}

Weld::~Weld() = default;

// Any kind other than Intersect or Subtract, Union included, names the step "Weld".
const char* Weld::StepName(int kind) {
    switch (kind) {
    case Intersect:
        return "Intersect";
    case Subtract:
        return "Subtract";
    default:
        return "Weld";
    }
}

Weld::Outcome Weld::Click(CSignObj* pClicked) {
    // Missed covers a null, locked or foreign object and is decided before the kind is checked.
    if (pClicked == nullptr || pClicked->m_bLocked || IndexOf(m_sign, pClicked) < 0) return Missed;
    if (m_nKind < Union || m_nKind > Subtract) return Refused;
    // The clicked object counts as selected; it is the target of the others.
    bool others = false;
    // Stops at the first other selected, unlocked object, matching what Gather will take.
    for (int i = 0; i < m_sign.GetSize() && !others; ++i) {
        CSignObj* pObj = m_sign.GetObj(i);
        others = pObj != pClicked && pObj->m_bSelected && !pObj->m_bLocked;
    }
    if (!others) {
        // With no other sources, only Union on a group does anything, by fusing the group's own
        // leaves.
        if (m_nKind == Union && pClicked->IsGroup()) return Fuse(pClicked);
        return Refused;
    }

    // The handler stays in force for all the geometry work and is restored on return or throw.
    HandlerScope scope(m_pHandler);
    try {
        Gather(pClicked);
        // Sources whose outlines gave the union no islands leave nothing to combine with, so the
        // step is refused.
        if (m_union->IslandCount() == 0) {
            Finish();
            return Refused;
        }
        // Combine runs only after Unite returns 0, because it reads m_united.
        if (Unite() != 0 || Combine(pClicked) != 0) {
            Finish();
            return Failed;
        }
    } catch (const LimitCheckError&) {
        // Outlines past the library's limits: the design is as it was, and the caller says why.
        Finish();
        throw;
    } catch (const RangeCheckError&) {
        Finish();
        throw;
    } catch (...) {
        Finish();
        return Aborted;
    }
    Commit(pClicked);
    return Done;
}

// Starts a fresh union and source list on each call. A source is marked open if any of its leaf
// contours is open, so that Commit keeps it rather than deleting it.
int Weld::Gather(CSignObj* pTarget) {
    m_union = std::make_unique<PathUnion>();
    m_sources.clear();
    for (int i = 0; i < m_sign.GetSize(); ++i) {
        CSignObj* pObj = m_sign.GetObj(i);
        if (pObj == pTarget || !pObj->m_bSelected || pObj->m_bLocked) continue;
        Source source{pObj, false};
        ForEachLeaf(pObj, [&](CSignObj* pLeaf) {
            WithOutline(pLeaf, [&](const Path& outline) {
                if (HasOpenContours(outline)) source.open = true;
                m_union->Add(outline);
            });
        });
        m_sources.push_back(source);
    }
    return int(m_sources.size());
}

int Weld::Unite() {
    // m_united is reset even without a union, so a previous step's result never reaches Combine.
    m_united = Path(Path::ValidAccuracy(0));
    if (!m_union) return 0;
    return m_union->Unite(m_united);
}

// Styles the new object from m_defaults, not from the group. On a nonzero code, the unique_ptr
// frees the object and null is returned; on success, the caller owns it.
CSignObj* Weld::FuseLeaves(CSignObj* pObj, int& code) {
    PathUnion leaves;
    ForEachLeaf(
        pObj, [&](CSignObj* pLeaf) { WithOutline(pLeaf, [&](const Path& p) { leaves.Add(p); }); });
    auto pFused = std::make_unique<CPathObj>();
    code = leaves.Unite(pFused->m_path);
    if (code != 0) return nullptr;
    pFused->SetColor(m_defaults.fillColor);
    pFused->SetLayer(char(m_defaults.layer), 0);
    pFused->m_clrOutline = m_defaults.outlineColor;
    pFused->m_fOutlineWidth = m_defaults.outlineWidth;
    pFused->m_bFixedOutlineWidth = 0;
    pFused->RefreshBBox();
    pFused->UpdateStamp();
    return pFused.release();
}

// Only the plain path object: a class of its own may copy or combine its path differently.
bool Weld::GivesContours(CSignObj* pTarget) const {
    // Besides the exact type, the target must be editable and distortable, in normal form with no
    // contour under construction, and at the accuracy m_united has.
    if (m_bKeepTarget || typeid(*pTarget) != typeid(CPathObj)) return false;
    auto* pPathObj = static_cast<CPathObj*>(pTarget);
    const Path& path = pPathObj->m_path;
    return pPathObj->IsEditable() && pPathObj->CanDistort() && path.IsNormal() &&
           !path.building.members.Filled() &&
           path.accuracy == Path::ValidAccuracy(m_united.accuracy);
}

int Weld::CombineGiving(CPathObj* pTarget) {
    // The copy takes the target's attributes while its path is held aside, and no contours.
    Path& own = pTarget->m_path;
    Path held(std::move(own));
    std::unique_ptr<CSignObj> pCopy;
    try {
        pCopy.reset(pTarget->Duplicate());
    } catch (...) {
        // A throwing Duplicate must not leave the target without its path.
        own = held;
        throw;
    }
    own = held;
    m_pResult = std::move(pCopy);
    m_bSameObject = true;
    m_pResult->Unselect();
    Path united(m_united);
    Path other(united);
    // Only copies of m_united are passed, so it stays unchanged. The combined contours go into the
    // copy's path, and stamp and bounds are refreshed whatever the code.
    const int code = CombineNearIslandsTaking(m_nKind, other, own, *m_pResult->GetPath());
    m_pResult->UpdateStamp();
    m_pResult->RefreshBBox();
    return code;
}

int Weld::Combine(CSignObj* pTarget) {
    if (GivesContours(pTarget)) return CombineGiving(static_cast<CPathObj*>(pTarget));
    m_pResult.reset(pTarget->Duplicate());
    m_bSameObject = true;
    // A null Duplicate result returns -1, which Click reports as Failed.
    if (!m_pResult) return -1;
    // The copy's contours are the target's: in normal form when the target's are.
    Path* pOriginal = pTarget->GetPath();
    Path* pCopy = m_pResult->GetPath();
    if (pOriginal && pCopy && pOriginal->IsNormal() && pCopy->accuracy == pOriginal->accuracy &&
        pCopy->subPaths.Filled() == pOriginal->subPaths.Filled())
        pCopy->MarkNormal();
    m_pResult->Unselect();
    // A shape's outline is rebuilt from its parameters (by a copy, a reload, an undo): the
    // combination goes into a path of its own.
    auto* pPathObj = dynamic_cast<CPathObj*>(m_pResult.get());
    if (!m_pResult->CanDistort() || (pPathObj && !pPathObj->IsEditable())) {
        CSignObj* pEditable = m_pResult->GetEditablePath();
        if (pEditable == nullptr) return -1;
        // When the editable object is a new one, the reset frees the duplicate, and m_bSameObject
        // turns false, so Commit does not give it the target's serial.
        if (pEditable != m_pResult.get()) {
            m_pResult.reset(pEditable);
            m_bSameObject = false;
        }
    }
    // A group result under Union is first fused into a single path; no object with a zero code
    // still returns -1.
    if (m_pResult->IsGroup() && m_nKind == Union) {
        int code = 0;
        CSignObj* pFused = FuseLeaves(m_pResult.get(), code);
        if (pFused == nullptr) return code ? code : -1;
        m_pResult.reset(pFused);
        m_bSameObject = false;
    }
    Path united(m_united);
    int code = m_pResult->ApplyBooleanOp(m_nKind, united);
    m_pResult->RefreshBBox();
    return code;
}

// Called only after Combine succeeds. The result is released from m_pResult first, so Finish
// cannot free it.
void Weld::Commit(CSignObj* pTarget) {
    CSignObj* pResult = m_pResult.release();
    const int index = IndexOf(m_sign, pTarget);
    // When the target is kept, the result goes right after it; otherwise the result replaces it at
    // the same index and the target is deleted.
    if (m_bKeepTarget) {
        pTarget->Unselect();
        m_sign.InsertAt(index + 1, pResult);
    } else {
        // The target changed in place keeps its identity.
        if (m_bSameObject) pResult->m_nSerial = pTarget->m_nSerial;
        m_sign.SetAt(index, pResult);
        delete pTarget;
    }
    if (m_bKeepSources) {
        pResult->Unselect();
    } else {
        // Sources are looked up again by pointer because earlier deletions shift indices; open
        // sources stay, deselected.
        for (const Source& s : m_sources) {
            const int i = IndexOf(m_sign, s.pObj);
            if (i < 0) continue;
            if (s.open) {
                s.pObj->Unselect();
            } else {
                ObArrayDeleteAt(m_sign, i, 1);
            }
        }
        pResult->Select();
    }
    // m_pResult is already empty here, so only the union and the sources are dropped.
    Finish();
    RemoveEmptyObjects(m_sign);
    m_sign.RefreshBounds(1);
    m_sign.CountLayerObjects();
    m_sign.UpdateSelection();
    if (m_pUndo != nullptr) m_pUndo->RecordStep(StepName(m_nKind));
}

// Mirrors Click's error handling but calls no Finish, since nothing is kept in members. With
// either keep flag, the group stays, deselected, and the fused path is inserted after it.
Weld::Outcome Weld::Fuse(CSignObj* pGroup) {
    HandlerScope scope(m_pHandler);
    CSignObj* pFused = nullptr;
    try {
        int code = 0;
        pFused = FuseLeaves(pGroup, code);
        if (pFused == nullptr) return Failed;
    } catch (const LimitCheckError&) {
        throw;
    } catch (const RangeCheckError&) {
        throw;
    } catch (...) {
        return Aborted;
    }
    const int index = IndexOf(m_sign, pGroup);
    if (m_bKeepTarget || m_bKeepSources) {
        pGroup->Unselect();
        m_sign.InsertAt(index + 1, pFused);
    } else {
        m_sign.SetAt(index, pFused);
        delete pGroup;
    }
    pFused->Select();
    RemoveEmptyObjects(m_sign);
    m_sign.RefreshBounds(1);
    m_sign.CountLayerObjects();
    m_sign.UpdateSelection();
    if (m_pUndo != nullptr) m_pUndo->RecordStep(StepName(Union));
    return Done;
}

// Calling it again has no further effect, since resetting or clearing an empty member does
// nothing.
void Weld::Finish() {
    m_union.reset();
    m_pResult.reset();
    m_sources.clear();
}
