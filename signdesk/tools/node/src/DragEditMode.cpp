/*
 * Sub-modes that act on a run of members. A click on a point or the outline of a selected path,
 * when the sub-mode accepts the hit, fixes the origin and captures the mouse. Each move while
 * captured marks the members between the origin and the pointer as selected and shows them as a
 * thick XOR line. The release hands the marked nodes to ApplyNodeRange. ApplyRange deletes the
 * selected nodes of a given kind, tidies the selection and records one undo step.
 */
#include "node/DragEditMode.h"

#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <pathkit/PathMeasure.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(DragEditMode, NodeEditMode)
IMPLEMENT_DYNCREATE(CurveInterpMode, DragEditMode)
IMPLEMENT_DYNCREATE(LineInterpMode, DragEditMode)
IMPLEMENT_DYNCREATE(IntersectionMode, DragEditMode)

namespace {
// A temporary bit that marks the range inside MarkNodeRange; no member keeps it after the method
// returns.
constexpr std::uint16_t RangeMark = 0x0040;
} // namespace

BOOL DragEditMode::OnLButtonDown(UINT flags, int x, int y) {
    // The origin is cleared first; OnSelectedPathClick sets it again only for an accepted hit on
    // the selected path.
    originObject = nullptr;
    return SelectionClick(flags, x, y);
}

void DragEditMode::OnSelectedPathClick() {
    if (!AcceptsHit()) return;
    originObject = hitObject;
    originSubPath = hitSubPath;
    originMember = hitMember;
    originKind = hitKind;
    rangeFeedback.Forget();
    feedbackHidden = FALSE;
    view->SetCapture();
    captured = TRUE;
}

void DragEditMode::OnMouseMove(UINT, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    HitTestPath(x, y);
    const BOOL accepted = hitObject != nullptr && hitObject->m_bSelected && AcceptsHit();
    ShowCursor(accepted ? NodeCursors::Point : NodeCursors::None);
    // The range is updated only during a drag, and only while the pointer is over an accepted hit.
    if (!captured || originObject == nullptr || !accepted) return;
    rangeFeedback.Hide();
    if (MarkNodeRange()) rangeFeedback.Show();
}

BOOL DragEditMode::MarkNodeRange() {
    // The pointer must stay on the origin's sub-path of a path that is still held; otherwise the
    // old range stays as it is.
    if (originObject == nullptr || hitObject != originObject || hitSubPath != originSubPath ||
        !HoldsPath(originObject))
        return FALSE;
    SubPath* sp = HitSubPath();
    const int n = sp ? int(sp->members.Filled()) : 0;
    if (n == 0 || originMember >= n || hitMember >= n) return FALSE;
    // Every member first loses its selection and range bits; those that had any are flagged as
    // changed so their markers are redrawn.
    const std::uint16_t clear = NodeBits::Flagged | RangeMark | NodeBits::All;
    for (int k = 0; k < n; ++k) {
        PathMember& m = sp->members[std::uint16_t(k)];
        if (m.flags & clear) m.flags = std::uint16_t((m.flags & ~clear) | NodeBits::Changed);
    }
    const bool closed = sp->IsClosed();
    // A node position: the start of member k is k and its end is k+1; on a closed sub-path the end
    // of the last member is position 0. Example: the origin at the start of member 2 and the
    // pointer at the end of member 4 give lo 2 and hi 5, marking members 2, 3 and 4.
    auto position = [&](int member, int kind) {
        int at = kind == HitEnd ? member + 1 : member;
        if (closed && at == n) at = 0;
        return at;
    };
    int lo = position(originMember, originKind), hi = position(hitMember, hitKind);
    if (lo > hi) std::swap(lo, hi);
    for (int k = lo; k < hi; ++k)
        sp->members[std::uint16_t(k)].flags |= RangeMark;
    if (closed) {
        // The shorter way round is taken.
        double marked = 0, unmarked = 0;
        const float accuracy = 2 * sp->accuracy;
        for (int k = 0; k < n; ++k) {
            const PathMember& m = sp->members[std::uint16_t(k)];
            ((m.flags & RangeMark) ? marked : unmarked) += GetPMLength(m, accuracy);
        }
        // When the unmarked members are shorter, every mark flips; with lo equal to hi nothing is
        // marked and nothing flips.
        if (hi > lo && unmarked < marked)
            for (int k = 0; k < n; ++k)
                sp->members[std::uint16_t(k)].flags ^= RangeMark;
    }
    // Range members become fully selected, flagged and changed, and the temporary bit is dropped.
    for (int k = 0; k < n; ++k) {
        PathMember& m = sp->members[std::uint16_t(k)];
        if (!(m.flags & RangeMark)) continue;
        m.flags = std::uint16_t((m.flags & ~RangeMark) | NodeBits::All | NodeBits::Changed |
                                NodeBits::Flagged);
    }
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    return TRUE;
}

void DragEditMode::DrawRange(CDC* dc, const floatTMatrix& m) {
    if (!HoldsPath(originObject)) return;
    Path& path = originObject->m_path;
    if (originSubPath < 0 || originSubPath >= int(path.subPaths.Filled())) return;
    SubPath& sp = path.subPaths[std::uint16_t(originSubPath)];
    CPen pen(PS_SOLID, 4, DocSettings().SelectionColor);
    CGdiSelection penSelection(dc, &pen);
    // With NOTXORPEN, drawing the range a second time restores the pixels.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    for (std::uint16_t k = 0; k < sp.members.Filled(); ++k)
        if (sp.members[k].flags & NodeBits::Flagged) Draw(dc, m, sp.members[k], PD_CURVE);
    dc->SetROP2(oldRop);
}

void DragEditMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    NodeEditMode::DrawFeedback(dc, matrix);
    rangeFeedback.Repaint(dc, matrix);
}

void DragEditMode::HideFeedback() {
    // Feedback hidden for the view's own drawing is remembered, so ShowFeedback brings back only
    // what was shown.
    if (rangeFeedback.IsShown()) {
        rangeFeedback.Hide();
        feedbackHidden = TRUE;
    }
}

void DragEditMode::ShowFeedback() {
    if (feedbackHidden) rangeFeedback.Show();
    feedbackHidden = FALSE;
}

BOOL DragEditMode::OnLButtonUp(UINT, int x, int y) {
    rangeFeedback.Hide();
    feedbackHidden = FALSE;
    if (captured && originObject != nullptr) {
        // The selection count is taken again before ApplyNodeRange acts on the marked nodes.
        CountSelectedNodes(nullptr, nullptr, nullptr);
        ApplyNodeRange();
    }
    if (captured) ::ReleaseCapture();
    captured = FALSE;
    originObject = nullptr;
    bandEnd = CPoint(x, y);
    return TRUE;
}

void DragEditMode::ApplyRange(int kind, const char* step) {
    // Nothing happens, and no undo step is recorded, when no member is flagged.
    if (CountFlagged() == 0) return;
    InvalidateNodeDisplay();
    const int stayed = DeleteSelectedNodes(kind);
    RemoveEmptyParts();
    // The hit is cleared because its members may have been deleted.
    ClearHit();
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateNodeDisplay();
    InvalidateMarkedNodes();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    // A corner whose lines never cross stays: the user hears it.
    if (stayed > 0) MessageBeep(0);
    Record(step);
}
