// The node tool's commands: each acts on the last hit or on the node selection and records
// one named undo step; a command that cannot act beeps and records nothing.
#include "node/NodeEditMode.h"

#include <app/ToolOptions.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <model/CEditablePathIterator.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/NodeDelete.h>
#include <pathkit/NodeEdit.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "node/CleanupSheetWindow.h"

// The nine numeric IDs go to OnSwitchSubMode through ON_COMMAND_EX, whose handler gets the ID and
// returns whether it handled it; their update handlers all go to OnUpdateSubMode.
BEGIN_MESSAGE_MAP(NodeEditMode, ToolMode)
ON_COMMAND(NodeIds::ZoomToNodes, OnZoomToNodes)
ON_UPDATE_COMMAND_UI(NodeIds::ZoomToNodes, OnUpdateZoomToNodes)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
ON_COMMAND(NodeIds::InsertPoint, OnInsertPoint)
ON_COMMAND(NodeIds::DeleteNodes, OnDeleteNodes)
ON_COMMAND(NodeIds::Smooth, OnSmoothConnection)
ON_COMMAND(NodeIds::Symmetric, OnSymmetricConnection)
ON_COMMAND(NodeIds::Cusp, OnCuspConnection)
ON_COMMAND(NodeIds::CloseSubPath, OnCloseSubPath)
ON_COMMAND(NodeIds::SelectAllNodes, OnSelectAllNodes)
ON_COMMAND(NodeIds::SmoothNodes, OnSmoothNodes)
ON_COMMAND(NodeIds::MakeCurves, OnMakeCurves)
ON_COMMAND(NodeIds::MakeLines, OnMakeLines)
ON_COMMAND(NodeIds::DeleteLines, OnDeleteLines)
ON_COMMAND(NodeIds::SelectAll, OnSelectAll)
ON_COMMAND(NodeIds::UnselectAll, OnUnselectAll)
ON_COMMAND(NodeIds::LockSelection, OnLockSelection)
ON_COMMAND(NodeIds::UnlockAll, OnUnlockAll)
ON_COMMAND(NodeIds::CornerCreation, OnCornerCreation)
ON_COMMAND(NodeIds::CornerRounding, OnCornerRounding)
ON_COMMAND(NodeIds::SnapToCrossHair, OnSnapToCrossHair)
ON_COMMAND(NodeIds::CrossHairAlongLine, OnCrossHairAlongLine)
ON_COMMAND(NodeIds::ColorChange, OnColorChange)
ON_COMMAND(NodeIds::WidthChange, OnWidthChange)
ON_COMMAND(NodeIds::CleanupConnections, OnCleanupConnections)
ON_COMMAND(NodeIds::CleanupAngles, OnCleanupAngles)
ON_COMMAND(NodeIds::CleanupAlign, OnCleanupAlign)
ON_COMMAND_EX(32842, OnSwitchSubMode)
ON_COMMAND_EX(32837, OnSwitchSubMode)
ON_COMMAND_EX(32838, OnSwitchSubMode)
ON_COMMAND_EX(32839, OnSwitchSubMode)
ON_COMMAND_EX(32849, OnSwitchSubMode)
ON_COMMAND_EX(32841, OnSwitchSubMode)
ON_COMMAND_EX(32850, OnSwitchSubMode)
ON_COMMAND_EX(32789, OnSwitchSubMode)
ON_COMMAND_EX(32892, OnSwitchSubMode)
ON_UPDATE_COMMAND_UI(32842, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32837, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32838, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32839, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32849, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32841, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32850, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32789, OnUpdateSubMode)
ON_UPDATE_COMMAND_UI(32892, OnUpdateSubMode)
END_MESSAGE_MAP()

BOOL NodeEditMode::HitOrFirstSelected() {
    // The members are found again: an edit since the hit may have moved them.
    if (HoldsPath(hitObject) && HitSubPath() != nullptr) {
        ResolveHitMembers();
        return TRUE;
    }
    // Without a usable hit, the first selected node found by CountSelectedNodes becomes a HitStart
    // hit on its member; no selected or flagged nodes, or no position, fails.
    ClearHit();
    CSelectedPathIterator pos(this);
    int s = -1, m = -1;
    CountSelectedNodes(&pos, &s, &m);
    if (m_nSelectedNodes == 0 && CountFlagged() == 0) return FALSE;
    if (pos.CurrentPath() == nullptr || s < 0 || m < 0) return FALSE;
    hitObject = pos.CurrentPath();
    hitSubPath = s;
    hitMember = m;
    hitKind = HitStart;
    ResolveHitMembers();
    return TRUE;
}

// Only a hit on a member, not on a node, can take a new point.
void NodeEditMode::OnInsertPoint() {
    if (!HoldsPath(hitObject) || hitKind != HitMember || !InsertAtHit(0, FALSE)) {
        MessageBeep(0);
        return;
    }
    FinishNodeEdit("Insert point");
}

// With no flagged nodes it beeps and records nothing.
void NodeEditMode::OnDeleteNodes() {
    if (m_pSign == nullptr) return;
    CSelectedPathIterator pos(this);
    int s = -1, m = -1;
    CountSelectedNodes(&pos, &s, &m);
    const int flagged = CountFlagged();
    if (flagged == 0) {
        MessageBeep(0);
        return;
    }
    prev = cur = nullptr;
    // When one sub-path of one path holds all the flags and CountFlagged gives 2, the node is
    // deleted through the hit members; if m does not resolve, the next member is tried, wrapping
    // so m = n-1 goes to 0.
    if (m_nPathsWithNodes == 1 && m_nSubPathsWithNodes == 1 && flagged == 2 && pos.CurrentPath()) {
        hitObject = pos.CurrentPath();
        hitSubPath = s;
        hitMember = m;
        hitKind = HitStart;
        if (!ResolveHitMembers()) {
            const int n = HitSubPath()->members.Filled();
            hitMember = (m + 1) % n;
            if (!ResolveHitMembers()) prev = cur = nullptr;
        }
    }
    SubPath* sp = HitSubPath();
    if (prev && cur && sp) {
        const int n = sp->members.Filled();
        const bool lines = !prev->IsCurve() && !cur->IsCurve();
        // A closed sub-path of straight lines with fewer than four members falls through to the
        // general deletion.
        if (!(lines && sp->IsClosed() && n < 4)) {
            prev->flags |= NodeBits::Changed;
            cur->flags |= NodeBits::Changed;
            InvalidateMarkedNodes();
            int result;
            if (lines) {
                // prev takes cur's end and its Ctrl2 and End flags, and cur is removed; with
                // curIndex 0 and n 5, prevIndex is 4 and the result 3, since removing cur shifts
                // prev down.
                const int prevIndex = (curIndex + n - 1) % n;
                prev->end = prev->ctrl2 = cur->end;
                prev->flags = std::uint16_t((prev->flags & ~(NodeBits::Ctrl2 | NodeBits::End)) |
                                            (cur->flags & (NodeBits::Ctrl2 | NodeBits::End)));
                // A member left with none of NodeBits::All loses its Flagged bit.
                if (!(prev->flags & NodeBits::All))
                    prev->flags &= std::uint16_t(~NodeBits::Flagged);
                sp->members.DeleteAt(std::uint16_t(curIndex), 1);
                result = prevIndex > curIndex ? prevIndex - 1 : prevIndex;
            } else {
                result = DeleteConnectionAt(*sp, unsigned(curIndex));
            }
            prev = cur = next = nullptr;
            // A failed curve deletion beeps and records no step.
            if (result < 0) {
                MessageBeep(0);
                return;
            }
            UpdateConnectionsIn(*sp);
            hitObject->m_path.Validate(SP_ALL_INVALID);
            view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 6);
            FinishNodeEdit("Delete node");
            return;
        }
    }
    InvalidateNodeDisplay();
    // Nodes that DeleteSelectedNodes keeps are counted; any kept one beeps, but the step is still
    // recorded.
    const int kept = DeleteSelectedNodes(1);
    RemoveEmptyParts();
    ClearHit();
    ComputeSelectionBox();
    InvalidateNodeDisplay();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    if (kept > 0) MessageBeep(0);
    Record("Delete nodes");
}

void NodeEditMode::OnSmoothConnection() {
    // Smooth and symmetric differ only in the MK_CONTROL value passed to ChangeConnection.
    if (!HitOrFirstSelected() || !prev || !cur) {
        MessageBeep(0);
        return;
    }
    ChangeConnection(prev, cur, 0);
    HitSubPath()->Invalidate(SP_ALL_INVALID);
    FinishNodeEdit("Connection change");
}

void NodeEditMode::OnSymmetricConnection() {
    if (!HitOrFirstSelected() || !prev || !cur) {
        MessageBeep(0);
        return;
    }
    ChangeConnection(prev, cur, MK_CONTROL);
    HitSubPath()->Invalidate(SP_ALL_INVALID);
    FinishNodeEdit("Connection change");
}

void NodeEditMode::OnCuspConnection() {
    if (!HitOrFirstSelected() || !cur) {
        MessageBeep(0);
        return;
    }
    cur->flags = std::uint16_t((cur->flags & 0xFE7F) | NodeBits::Changed);
    HitSubPath()->Invalidate(SP_ALL_INVALID);
    FinishNodeEdit("Connection change");
}

void NodeEditMode::OnCloseSubPath() {
    // An empty or already closed sub-path, whose first start equals its last end, beeps; otherwise
    // a straight member from the last end back to the first start closes it.
    SubPath* sp = HitOrFirstSelected() ? HitSubPath() : nullptr;
    const int n = sp ? sp->members.Filled() : 0;
    if (sp == nullptr || n == 0 || sp->members[0].start == sp->members[std::uint16_t(n - 1)].end) {
        MessageBeep(0);
        return;
    }
    PathMember closing(sp->members[std::uint16_t(n - 1)].end, sp->members[0].start);
    closing.flags = NodeBits::Changed;
    prev = cur = next = nullptr;
    sp->members.Add(&closing, 1);
    sp->Invalidate(SP_ALL_INVALID);
    hitObject->m_path.Prepare();
    view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 8);
    FinishNodeEdit("Close subpath");
}

void NodeEditMode::OnSelectAllNodes() {
    if (m_pSign == nullptr) return;
    // Each selected path has its node states set, its stamp updated and its box repainted.
    for (CSelectedPathIterator it(this); CPathObj* p = it.CurrentPath(); it.Next()) {
        p->m_path.SetPMState(0x3C08, 0x3C08, 0, 0);
        p->UpdateStamp();
        view->InvalidateWorldRect(&p->m_path.ctrlBox, FALSE, 8);
    }
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    Record("Select all nodes");
}

void NodeEditMode::OnSmoothNodes() {
    InvalidateNodeDisplay();
    LocalSmooth(Options().Node.SmoothTolerance, 0.7853982f);
    FinishNodeEdit("Smooth");
}

void NodeEditMode::OnMakeCurves() {
    InvalidateNodeDisplay();
    ConvertToCurves();
    FinishNodeEdit("Make curves");
}

void NodeEditMode::OnMakeLines() {
    InvalidateNodeDisplay();
    ConvertToLines();
    FinishNodeEdit("Make lines");
}

void NodeEditMode::OnDeleteLines() {
    InvalidateNodeDisplay();
    DeleteSelectedLines();
    RemoveEmptyParts();
    ClearHit();
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    Record("Delete lines");
}

void NodeEditMode::OnSelectAll() {
    if (m_pSign == nullptr) return;
    for (CEditablePathIterator it(m_pSign); CPathObj* p = it.CurrentPath(); it.Next()) {
        // Paths on hidden layers and those already selected are passed over.
        if (!m_pSign->IsLayerVisible(p->GetLayer()) || p->m_bSelected) continue;
        p->Select();
        view->InvalidateWorldRect(&p->m_path.ctrlBox, FALSE, 8);
    }
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    Record("Select all");
    view->UpdateWindow();
}

void NodeEditMode::OnUnselectAll() {
    if (m_pSign == nullptr) return;
    InvalidateNodeDisplay();
    UnselectAllNodes();
    m_pSign->UnselectAll();
    ClearHit();
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    Record("Unselect all");
    view->UpdateWindow();
}

void NodeEditMode::OnLockSelection() {
    if (m_pSign == nullptr) return;
    InvalidateNodeDisplay();
    m_pSign->LockSelection();
    ClearHit();
    FinishNodeEdit("Lock selection");
}

void NodeEditMode::OnUnlockAll() {
    if (m_pSign == nullptr) return;
    m_pSign->UnlockAll();
    view->Invalidate(FALSE);
    Record("Unlock all");
}

void NodeEditMode::OnZoomToNodes() {
    floatBBox box;
    GetSelectedNodesBox(box);
    view->ZoomToBox(box);
}

void NodeEditMode::OnUpdateZoomToNodes(CCmdUI* pCmdUI) {
    CountSelectedPaths(0);
    pCmdUI->Enable(m_nSelectedPaths != 0);
}

void NodeEditMode::OnUndo() {
    CSignDoc* doc = Doc();
    // Nothing happens when there is nothing to undo; after the undo the mode is attached to the
    // sheet again, drags end and the hit is cleared, because the restored objects need not match
    // it.
    if (doc == nullptr || !doc->CanUndo()) return;
    InvalidateNodeDisplay();
    doc->Undo();
    Attach(&doc->m_sheet);
    dragState = DragNone;
    ClearHit();
    InvalidateMarkedNodes();
    // Lets a mode drop its own state after undo or redo, as FreehandMode does with its last
    // stroke.
    OnDesignRestored();
}

void NodeEditMode::OnRedo() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || !doc->CanRedo()) return;
    doc->Redo();
    // Redo rebuilds the mode through SetView, which in FreehandMode also discards any unfinished
    // stroke.
    SetView(view, TRUE);
    OnDesignRestored();
}

// ---- the clean-up sheet

void NodeEditMode::CleanupRedraw() {
    InvalidateMarkedNodes();
    if (view) view->UpdateWindow();
}

void NodeEditMode::SaveUndoStep(const char* name) {
    // The sheet's edits change boxes and node counts the tool keeps.
    if (!HoldsPath(hitObject)) ClearHit();
    // Counts and boxes are brought up to date before the step is recorded.
    CountSelectedPaths(SP_ALL_INVALID);
    ComputeSelectionBox();
    Record(name);
}

CCleanupSheet* NodeEditMode::OpenCleanupSheet() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr) return nullptr;
    // Sent, not posted, so the sheet window exists when it is read below; a sheet that is not open
    // gives null.
    signView->SendMessage(WM_COMMAND, NodeIds::CleanupSheet, 0);
    auto* window = dynamic_cast<CleanupSheetWindow*>(signView->cleanupSheet.get());
    return window != nullptr && window->IsOpen() ? &window->sheet : nullptr;
}

void NodeEditMode::OnCleanupConnections() {
    if (!HitOrFirstSelected() || prev == nullptr || cur == nullptr) {
        MessageBeep(0);
        return;
    }
    // The sheet gets copies of the two members, not pointers into the path.
    const PathMember a = *prev, b = *cur;
    if (CCleanupSheet* sheet = OpenCleanupSheet()) sheet->ShowConnPages(a, b);
}

void NodeEditMode::OnCleanupAngles() {
    if (!HitOrFirstSelected() || cur == nullptr) {
        MessageBeep(0);
        return;
    }
    const PathMember member = *cur;
    if (CCleanupSheet* sheet = OpenCleanupSheet()) sheet->ShowAnglePages(member);
}

void NodeEditMode::OnCleanupAlign() {
    // The click point is copied before the sheet opens, and the align page gets its coordinates.
    const floatPoint at = clickPoint;
    if (CCleanupSheet* sheet = OpenCleanupSheet()) sheet->ShowAlignPage(at.x, at.y);
}
