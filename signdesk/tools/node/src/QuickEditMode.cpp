/*
 * One-click node-tool sub-modes that act on a selected path. A mouse move hit-tests the path and
 * sets the cursor from HitAccepted. It also keeps a copy of the accepted member drawn as a
 * highlight. A click re-tests at the click point, selects that member's nodes and runs a node
 * command through QuickAction. Each sub-mode picks which hits count by overriding AcceptsHit, and
 * highlightHidden lets HideFeedback and ShowFeedback remove and restore the highlight around other
 * drawing.
 */
#include "node/QuickEditMode.h"

#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>

IMPLEMENT_DYNCREATE(QuickEditMode, NodeEditMode)
IMPLEMENT_DYNCREATE(CornerMode, QuickEditMode)
IMPLEMENT_DYNCREATE(CornerRoundingMode, QuickEditMode)
IMPLEMENT_DYNCREATE(LineSnappingMode, QuickEditMode)
IMPLEMENT_DYNCREATE(LineDeletingMode, QuickEditMode)

BOOL QuickEditMode::HitAccepted() {
    // A hit counts only on a selected object, with a sub-path index inside its range and a member
    // found; then the sub-mode's AcceptsHit decides.
    if (hitObject == nullptr || !hitObject->m_bSelected || hitSubPath < 0 ||
        hitSubPath >= int(hitObject->m_path.subPaths.Filled()) || hitMember < 0)
        return FALSE;
    return AcceptsHit();
}

void QuickEditMode::DrawHighlight(CDC* dc, const floatTMatrix& m) {
    CPen pen(PS_SOLID, 4, DocSettings().SelectionColor);
    CGdiSelection penSelection(dc, &pen);
    // With NOTXORPEN, drawing the same member twice leaves the pixels as they were before.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    Draw(dc, m, highlighted, PD_CURVE);
    dc->SetROP2(oldRop);
}

void QuickEditMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    NodeEditMode::DrawFeedback(dc, matrix);
    // The repaint wiped the highlight where it painted: put it back there.
    highlightFeedback.Repaint(dc, matrix);
}

void QuickEditMode::EraseHighlight() {
    highlightFeedback.Hide();
    // Clearing the flag keeps a later ShowFeedback from bringing back a highlight that was
    // dropped.
    highlightHidden = FALSE;
}

void QuickEditMode::HideFeedback() {
    if (highlightFeedback.IsShown()) {
        highlightFeedback.Hide();
        // Set only when something was shown, so ShowFeedback restores only what this call took
        // away.
        highlightHidden = TRUE;
    }
}

void QuickEditMode::ShowFeedback() {
    if (highlightHidden) {
        highlightFeedback.Show();
        highlightHidden = FALSE;
    }
}

void QuickEditMode::Deactivate(COleOperatingMode* next) {
    EraseHighlight();
    NodeEditMode::Deactivate(next);
}

void QuickEditMode::OnMouseMove(UINT, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    HitTestPath(x, y);
    const BOOL accepted = HitAccepted();
    ShowCursor(accepted ? NodeCursors::Point : NodeCursors::None);
    // underMember stays -1 unless the hit was accepted, and QuickAction reads -1 as no target.
    const int member = accepted ? hitMember : -1;
    PathMember* now = nullptr;
    if (accepted) now = &HitSubPath()->members[std::uint16_t(member)];
    // The highlight is compared by what it shows: a member drawn before an edit may have moved.
    const bool same = now != nullptr && highlightFeedback.IsShown() &&
                      highlighted.flags == now->flags && highlighted.start == now->start &&
                      highlighted.end == now->end && highlighted.ctrl1 == now->ctrl1 &&
                      highlighted.ctrl2 == now->ctrl2;
    // Any other target, or none, erases the old highlight first; highlighted is a copy, so it
    // still draws what was on screen after the path has changed.
    if (!same) {
        EraseHighlight();
        if (now != nullptr) {
            highlighted = *now;
            highlightFeedback.Show();
        }
    }
    underMember = member;
    ShowKeyHints(0, 0, 0, 0);
}

BOOL QuickEditMode::OnLButtonDown(UINT flags, int x, int y) {
    EraseHighlight();
    return SelectionClick(flags, x, y);
}

BOOL QuickEditMode::QuickAction(UINT flags, int x, int y, void (NodeEditMode::*command)()) {
    // Re-tests at the click point, so a click with no earlier move still finds its member.
    OnMouseMove(flags, x, y);
    if (underMember < 0) {
        EraseHighlight();
        return SelectionClick(flags, x, y);
    }
    // Only the hit member's nodes end up selected, and the marked nodes are invalidated and
    // painted before the command runs.
    UnselectAllNodes();
    EraseHighlight();
    PathMember* member = &HitSubPath()->members[std::uint16_t(underMember)];
    SetMemberNodeBits(member, NodeBits::All, 0);
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    // The command acts on the highlighted member, whichever of its points was hit.
    hitKind = HitMember;
    (this->*command)();
    underMember = -1;
    return TRUE;
}

BOOL CornerMode::OnLButtonDown(UINT flags, int x, int y) {
    return QuickAction(flags, x, y, &CornerMode::OnCornerCreation);
}

BOOL LineSnappingMode::AcceptsHit() {
    if (hitKind != HitMember) return FALSE;
    return !HitSubPath()->members[std::uint16_t(hitMember)].IsCurve();
}

BOOL LineSnappingMode::OnLButtonDown(UINT flags, int x, int y) {
    return QuickAction(flags, x, y, &LineSnappingMode::OnSnapToCrossHair);
}

BOOL LineDeletingMode::AcceptsHit() {
    return hitKind == HitMember;
}

BOOL LineDeletingMode::OnLButtonDown(UINT flags, int x, int y) {
    return QuickAction(flags, x, y, &LineDeletingMode::OnDeleteLines);
}

BOOL CornerRoundingMode::AcceptsHit() {
    // A node hit is always accepted; on a member, only a line is, never a curve.
    if (hitKind != HitMember) return TRUE;
    return !HitSubPath()->members[std::uint16_t(hitMember)].IsCurve();
}

// This sub-mode draws no highlight and leaves underMember alone; only the cursor follows the hit.
void CornerRoundingMode::OnMouseMove(UINT, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    HitTestPath(x, y);
    ShowCursor(HitAccepted() ? NodeCursors::Point : NodeCursors::None);
}

BOOL CornerRoundingMode::OnLButtonDown(UINT flags, int x, int y) {
    OnMouseMove(flags, x, y);
    if (!HitAccepted()) return SelectionClick(flags, x, y);
    UnselectAllNodes();
    // Selects just the hit node, not QuickAction's whole member, before OnCornerRounding runs.
    SelectHitNode(0, TRUE);
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    OnCornerRounding();
    return TRUE;
}
