/*
 * Drags one end of a member away from its node and drops it. A press on a node picks the end to
 * move. The drag moves it on a copy with an XOR preview and a join cursor over open ends. The
 * release writes the copy back, then closes the sub-path, joins it to the open end it landed on,
 * or leaves it broken off. On a node whose two members meet, a plain drag takes the start of the
 * member after it and Ctrl the end of the member before it. Each finished drag is one "Break-Join"
 * undo step.
 */
#include "node/BreakJoinMode.h"

#include <cmath>

#include <mfc/CFrameWnd.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/FragmentArray.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>
#include <win32/user.h>

#include "node/OpenEnds.h"

IMPLEMENT_DYNCREATE(BreakJoinMode, NodeEditMode)

BOOL BreakJoinMode::OnLButtonDown(UINT flags, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    // Each press starts with no drag; every early return below leaves dragState DragNone and
    // dragged null.
    dragState = DragNone;
    dragged = nullptr;
    if (m_pSign == nullptr) return TRUE;
    if (!HitTestSelectedPoint(x, y)) HitTestPath(x, y);
    UnselectAllNodes();
    InvalidateMarkedNodes();
    SubPath* sp = HitSubPath();
    if (sp == nullptr || (hitKind != HitStart && hitKind != HitEnd)) return TRUE;
    const int n = sp->members.Filled();
    if (n == 0 || hitMember < 0 || hitMember >= n) return TRUE;
    // Example: with 5 members, a start hit on member 0 gives before 4 and after 0, and an end hit
    // on member 4 gives before 4 and after 0 by the wrap.
    const int before = hitKind == HitStart ? (hitMember + n - 1) % n : hitMember;
    const int after = hitKind == HitStart ? hitMember : (hitMember + 1) % n;
    // Connected means the node joins two members; otherwise the hit is an open end of the
    // sub-path.
    connected = sp->members[std::uint16_t(before)].end == sp->members[std::uint16_t(after)].start;
    const bool ctrl = (flags & MK_CONTROL) != 0;
    if (connected && ctrl) hitKind = HitEnd;
    // A joined node is broken on the side Ctrl picks; an open end is dragged on the side that was
    // hit.
    const bool dragStart = connected ? !ctrl : hitKind == HitStart;
    draggedIndex = dragStart ? after : before;
    dragState = dragStart ? DragStartEnd : DragEndEnd;
    prev = next = nullptr;
    cur = &sp->members[std::uint16_t(draggedIndex)];
    curCopy = *cur;
    // dragged points into the copy, so moves change only curCopy until the release writes it back.
    dragged = dragStart ? &curCopy.start : &curCopy.end;
    dragOrigin = *dragged;
    view->SetCapture();
    captured = TRUE;
    SetMemberNodeBits(cur, dragStart ? NodeBits::Start : NodeBits::End, 0);
    cur->flags |= NodeBits::Changed;
    InvalidateMarkedNodes();
    view->UpdateWindow();
    // Marking may not move the members; the copy keeps the stored flags.
    curCopy.flags = cur->flags;
    feedback.Toggle();
    return TRUE;
}

void BreakJoinMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    if (!captured || dragged == nullptr) {
        if (!HitTestSelectedPoint(x, y)) HitTestPath(x, y);
        SubPath* sp = HitSubPath();
        UINT cursor = NodeCursors::None;
        if (sp != nullptr && (hitKind == HitStart || hitKind == HitEnd)) {
            const int n = sp->members.Filled();
            const int before = hitKind == HitStart ? (hitMember + n - 1) % n : hitMember;
            const int after = hitKind == HitStart ? hitMember : (hitMember + 1) % n;
            const bool joined =
                sp->members[std::uint16_t(before)].end == sp->members[std::uint16_t(after)].start;
            cursor = joined ? NodeCursors::Break : NodeCursors::Point;
        }
        ShowCursor(cursor);
        (void)flags;
        return;
    }
    feedback.Hide();
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // A point that is not finite leaves the preview where it was; the feedback is still shown
    // again.
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
        const float tol = PointTolerance();
        // The stored point, not the moving copy, is excluded, so the dragged end never finds
        // itself.
        const floatPoint* own = dragState == DragStartEnd ? &cur->start : &cur->end;
        int s = -1;
        CPathObj* owner = nullptr;
        // The own path is searched before the rest of the sheet; here the result only picks the
        // cursor.
        const bool found = FindOpenEndInPath(p, own, tol, hitObject->m_path, &s) != nullptr ||
                           FindOpenEndNear(p, own, tol, m_pSign, &owner, &s) != nullptr;
        ShowCursor(found ? NodeCursors::Join : NodeCursors::Point);
        const floatPoint d(p.x - dragged->x, p.y - dragged->y);
        *dragged = p;
        // The handle next to the moved end moves by the same step, so the curve keeps its
        // direction at that end.
        if (curCopy.IsCurve()) {
            floatPoint& handle = dragState == DragStartEnd ? curCopy.ctrl1 : curCopy.ctrl2;
            handle = floatPoint(handle.x + d.x, handle.y + d.y);
        }
        ShowDelta(floatPoint(p.x - dragOrigin.x, p.y - dragOrigin.y));
    }
    feedback.Toggle();
    bandEnd = CPoint(x, y);
}

BOOL BreakJoinMode::OnLButtonDblClk(UINT flags, int x, int y) {
    // Only a double click that hits a member's start reaches the node tool's handling.
    if (!HitTestPath(x, y) || hitKind != HitStart) return TRUE;
    return NodeEditMode::OnLButtonDblClk(flags, x, y);
}

void BreakJoinMode::Join(CPathObj* owner, int foundSubPath) {
    Path& path = hitObject->m_path;
    Path work;
    // For one object, both sub-paths go into one work path; across objects, the other path's
    // sub-path is added and that path is rebuilt and given a new stamp.
    if (owner == hitObject) {
        work.AddSubPath(path.subPaths[std::uint16_t(hitSubPath)]);
        work.AddSubPath(path.subPaths[std::uint16_t(foundSubPath)]);
        if (connected) work.CollectOpenSubPaths();
    } else {
        work.AddSubPath(path.subPaths[std::uint16_t(hitSubPath)]);
        if (connected) work.CollectOpenSubPaths();
        Path& other = owner->m_path;
        work.AddSubPath(other.subPaths[std::uint16_t(foundSubPath)]);
        other.Clean();
        other.Invalidate(SP_ALL_INVALID);
        other.Prepare();
        owner->UpdateStamp();
    }
    // The work path is joined through a fragment array filled from its selected part, and the
    // result is appended to the hit path, which is then cleaned and rebuilt.
    work.SelectPM(0, 0);
    FragmentArray fragments;
    fragments.FillWithSelected(work);
    Path joined;
    fragments.BuildPath(joined);
    joined.UnSelectPM(0, 0);
    path.Concat(joined);
    path.Clean();
    path.Invalidate(SP_ALL_INVALID);
    path.Prepare();
}

BOOL BreakJoinMode::OnLButtonUp(UINT, int x, int y) {
    // Capture is released on every button-up; only a captured end drag on a path that is still
    // held goes on.
    const BOOL wasCaptured = captured;
    if (captured) ::ReleaseCapture();
    captured = FALSE;
    if (!wasCaptured || (dragState != DragStartEnd && dragState != DragEndEnd) ||
        !HoldsPath(hitObject) || HitSubPath() == nullptr) {
        dragState = DragNone;
        dragged = nullptr;
        return TRUE;
    }
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText("");
    feedback.Hide();
    Path& path = hitObject->m_path;
    view->InvalidateWorldRect(&path.ctrlBox, TRUE, 8);
    SubPath* sp = HitSubPath();
    // The copy is written back first, so drop names the stored point the search measures from.
    WriteBack(cur, curCopy);
    sp->Invalidate(SP_ALL_INVALID);
    floatPoint* drop = dragState == DragStartEnd ? &cur->start : &cur->end;
    const float tol = PointTolerance();
    int found = -1;
    CPathObj* owner = hitObject;
    // The drop point excludes itself, and the hit path is searched before the sheet, so an end of
    // the same path wins.
    floatPoint* end = FindOpenEndInPath(*drop, drop, tol, path, &found);
    if (end == nullptr) end = FindOpenEndNear(*drop, drop, tol, m_pSign, &owner, &found);
    if (end != nullptr && owner == hitObject && found == hitSubPath) {
        // The other end of its own sub-path: it closes.
        *drop = *end;
        path.Invalidate(SP_ALL_INVALID);
        path.Prepare();
    } else if (end != nullptr) {
        *drop = *end;
        Join(owner, found);
        // A join across objects may leave the other object empty, so empty parts are removed.
        if (owner != hitObject) RemoveEmptyParts();
    } else if (connected) {
        path.CollectOpenSubPaths();
        path.Invalidate(SP_ALL_INVALID);
        path.Prepare();
    } else {
        path.Invalidate(SP_ALL_INVALID);
        path.Validate(SP_ALL_INVALID);
    }
    prev = cur = next = nullptr;
    dragged = nullptr;
    if (HoldsPath(hitObject)) view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 8);
    dragState = DragNone;
    bandEnd = CPoint(x, y);
    // The hit object is dropped before the undo step when the edit removed it.
    if (!HoldsPath(hitObject)) hitObject = nullptr;
    FinishNodeEdit("Break-Join");
    // The hit indices are cleared after the step, since members may have moved or merged.
    hitSubPath = hitMember = curIndex = -1;
    return TRUE;
}
