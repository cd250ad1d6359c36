/*
 * Runs the node tool's mouse and key handling on the sheet's editable paths. A click is tested
 * first against control points of selected paths, then against outlines and, in filled views, path
 * insides. The hit is stored as object, sub-path, member, parameter and kind, and
 * ResolveHitMembers turns it into the prev/cur/next member pointers the handlers work on. A press
 * selects nodes or objects and may start a drag. Moves edit copies of the touched members, shown
 * as XOR feedback, and the release writes those copies back or moves the flagged selection, then
 * refreshes boxes and records a step. Edits follow one order: mark members Changed, invalidate,
 * change them, mark again, invalidate, record.
 */
#include "node/NodeEditMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <app/ModePrompts.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CMenu.h>
#include <model/CEditablePathIterator.h>
#include <model/CPathObj.h>
#include <model/CShapeObj.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <pathkit/NodeEdit.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <pathkit/TMatrix.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <view/CSignView.h>
#include <view/SignViewHooks.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(NodeEditMode, ToolMode)

namespace {

// The outline hit's tolerance in pixels.
constexpr float kOutlinePixels = 4.0f;

// HitMemberPoint's order (start, end, first control, second control) to the hit kinds.
int KindOfMemberPoint(int which) {
    // The order is start, end, first control, second control. Any other value gives HitNone.
    static constexpr int kinds[4] = {HitStart, HitEnd, HitCtrl1, HitCtrl2};
    return which >= 0 && which < 4 ? kinds[which] : HitNone;
}

// Whether a is painted above b: a higher layer, or on the same layer later in the sheet.
bool PaintedAbove(CSign* sign, CPathObj* a, CPathObj* b) {
    // A higher layer number is painted above. On the same layer, the path met later by the
    // iterator is above, so meeting a first means a is below b.
    if (a->GetLayer() != b->GetLayer()) return a->GetLayer() > b->GetLayer();
    for (CEditablePathIterator it(sign); CPathObj* p = it.CurrentPath(); it.Next()) {
        if (p == a) return false;
        if (p == b) return true;
    }
    // When neither path is met, a is not taken to be above b.
    return false;
}

} // namespace

NodeEditMode::~NodeEditMode() {
    // The toolbar controls made in Activate are destroyed here as well as in Deactivate.
    DestroyToolBarControls();
}

float NodeEditMode::PointTolerance() const {
    // A thousandth of a pixel keeps a point exactly at the distance from being lost to rounding.
    return (float(view->Sheet().UsableMouseSens()) + 1e-3f) / Scale();
}

float NodeEditMode::OutlineTolerance() const {
    // For example, 4 pixels at scale 2 give an outline tolerance of 2 units.
    return kOutlinePixels / Scale();
}

float NodeEditMode::SnapTolerance() const {
    return float(view->Sheet().SnapProximity) / Scale();
}

SubPath* NodeEditMode::HitSubPath() const {
    // A negative or stale sub-path index gives null, for example after an edit has shortened the
    // sub-path list.
    if (!hitObject || hitSubPath < 0) return nullptr;
    Path& path = hitObject->m_path;
    if (hitSubPath >= int(path.subPaths.Filled())) return nullptr;
    return &path.subPaths[std::uint16_t(hitSubPath)];
}

BOOL NodeEditMode::HoldsPath(CPathObj* obj) {
    // This is a linear scan of the editable paths. It checks that a remembered hit object is still
    // on the sheet before it is used.
    if (obj == nullptr || m_pSign == nullptr) return FALSE;
    for (CEditablePathIterator it(m_pSign); CPathObj* p = it.CurrentPath(); it.Next())
        if (p == obj) return TRUE;
    return FALSE;
}

void NodeEditMode::ClearHit() {
    hitObject = nullptr;
    shapeHit = FALSE;
    // −1 marks no sub-path, member or current index.
    hitSubPath = hitMember = curIndex = -1;
    hitKind = HitNone;
    insideHit = FALSE;
    prev = cur = next = nullptr;
}

void NodeEditMode::Record(const char* step) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // The node tools set node bits and path states in place, in many places: every editable
    // path is compared in full at their steps.
    for (CEditablePathIterator it(&doc->m_sheet); CPathObj* p = it.CurrentPath(); it.Next())
        p->MarkChanged();
    doc->RecordStep(step);
}

// ---- lifecycle ----

void NodeEditMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    // The base mode takes the view first. The sheet is then attached, and any drag or hit from an
    // earlier view is dropped.
    COleOperatingMode::SetView(sheetView, fresh);
    CSignDoc* doc = Doc();
    Attach(doc ? &doc->m_sheet : nullptr);
    dragState = DragNone;
    ClearHit();
    if (m_pSign == nullptr) return;
    // Node selections left from earlier use are cleared, and their area is redrawn.
    UnselectAllNodes();
    InvalidateMarkedNodes();
}

void NodeEditMode::Activate() {
    // The cleanup sheet is targeted at this mode only when the view is a CSignView that has one.
    if (auto* signView = dynamic_cast<CSignView*>(view))
        if (signView->cleanupSheet) signView->cleanupSheet->SetTarget(this);
    CreateToolBarControls();
    InvalidateNodeDisplay();
    ShowToolBarValues();
}

void NodeEditMode::Deactivate(COleOperatingMode* nextMode) {
    DestroyToolBarControls();
    RefreshSign();
    // A following node mode redraws the nodes itself. Any other mode needs the node display
    // invalidated so the markers disappear.
    if (nextMode == nullptr || !nextMode->IsKindOf(RUNTIME_CLASS(NodeEditMode)))
        InvalidateNodeDisplay();
}

// ---- hits ----

BOOL NodeEditMode::HitTestSelectedPoint(int x, int y) {
    // The hit state is reset first, so a miss leaves no object behind.
    hitKind = HitNone;
    hitObject = nullptr;
    insideHit = FALSE;
    shapeHit = FALSE;
    if (m_pSign == nullptr) return FALSE;
    // The boxes and clusters are recounted so the test sees the paths as they are now. Only
    // selected paths show control points that can be hit.
    CountSelectedPaths(SP_CTRLBOX_INVALID | SP_CLUSTERS_INVALID);
    if (m_nSelectedPaths == 0) return FALSE;
    view->ClientToWorld(x, y, clickPoint);
    floatPoint p = clickPoint;
    int s = -1, m = -1, which = -1;
    CPathObj* obj = HitControlPoint(p, PointTolerance(), &s, &m, &which);
    if (obj == nullptr) return FALSE;
    hitObject = obj;
    hitSubPath = s;
    hitMember = m;
    hitKind = KindOfMemberPoint(which);
    // A point hit has no position along a member.
    hitParam = 0;
    return TRUE;
}

BOOL NodeEditMode::HitTestPath(int x, int y) {
    insideHit = FALSE;
    hitObject = nullptr;
    hitKind = HitNone;
    if (m_pSign == nullptr) return FALSE;
    view->ClientToWorld(x, y, clickPoint);
    const float tol = OutlineTolerance();
    floatPoint p = clickPoint;
    unsigned s = 0, m = 0;
    std::uint32_t param = 0;
    CPathObj* outline = HitTest(p, tol, &s, &m, &param);
    CPathObj* inside = nullptr;
    // Insides are tested only at a Detail of 2 or more.
    if (DocSettings().Detail >= 2) {
        floatPoint q = clickPoint;
        inside = FindPathContaining(q);
    }
    // An outline within reach wins over the inside of a path painted below it: around a sharp
    // tip most of the reach lies outside the path, often on the object underneath.
    if (outline != nullptr && inside != nullptr && inside != outline &&
        PaintedAbove(m_pSign, outline, inside))
        inside = nullptr;
    // A different object whose inside was hit wins. It is a hit without a sub-path or member.
    if (inside != nullptr && inside != outline) {
        hitObject = inside;
        insideHit = TRUE;
        hitSubPath = hitMember = -1;
    } else if (outline != nullptr) {
        hitObject = outline;
        insideHit = inside != nullptr;
        hitSubPath = int(s);
        hitMember = int(m);
        hitParam = param;
        const PathMember& member =
            outline->m_path.subPaths[std::uint16_t(s)].members[std::uint16_t(m)];
        // A point of the hit member within reach makes this a point hit. Otherwise the member
        // itself was hit.
        const int which = HitMemberPoint(clickPoint, tol, &member);
        hitKind = which >= 0 ? KindOfMemberPoint(which) : HitMember;
        if (hitKind != HitMember) insideHit = FALSE;
        if (hitKind == HitMember) insideHit = FALSE;
    }
    // A shape is not node-edited, and a click on one must not reach the path beneath it.
    floatPoint q = clickPoint;
    // The top object at the click is tested separately. A shape there blocks the path hit even
    // when a path was found beneath it.
    CSignObj* top = m_pSign->HitTest(q, tol, DocSettings().Detail, 0);
    const BOOL onShape = top != nullptr && top->IsKindOf(RUNTIME_CLASS(CShapeObj));
    // A shape, a miss or a locked object clears the hit. shapeHit is kept so TellShapeHit can
    // prompt.
    if (onShape || hitObject == nullptr || hitObject->m_bLocked) {
        ClearHit();
        shapeHit = onShape;
        return FALSE;
    }
    return TRUE;
}

void NodeEditMode::TellShapeHit() {
    // The message is set only when the shape state has changed since it was last told.
    if (view == nullptr || shapeHit == shapeTold) return;
    shapeTold = shapeHit;
    // Told before and now beside the shape: the tool's own prompt again.
    CString text;
    text.LoadString(shapeHit ? NodeIds::ShapeHasNoNodes : ModePromptFor(this).stringId);
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

BOOL NodeEditMode::ResolveHitMembers() {
    prev = cur = next = nullptr;
    curIndex = -1;
    SubPath* sp = HitSubPath();
    if (sp == nullptr || hitMember < 0 || hitKind == HitNone) return FALSE;
    const int n = sp->members.Filled();
    if (n == 0 || hitMember >= n) return FALSE;
    int index = hitMember;
    // A second-handle or end hit belongs to the node at the start of the next member. For example,
    // with n = 4, the end of member 3 wraps to index 0.
    if (hitKind == HitCtrl2 || hitKind == HitEnd) index = (index + 1) % n;
    curIndex = index;
    cur = &sp->members[std::uint16_t(index)];
    // A member hit keeps only cur. There is no node to pair it with.
    if (hitKind == HitMember) return FALSE;
    prev = &sp->members[std::uint16_t((index + n - 1) % n)];
    // The members do not join here, as at an open sub-path's end. The side the hit does not belong
    // to is dropped.
    if (!(prev->end == cur->start)) {
        if (hitKind == HitStart || hitKind == HitCtrl1) {
            prev = nullptr;
        } else {
            cur = nullptr;
        }
    }
    // TRUE means the node is fully selected: the member ending there has End and the member
    // starting there has Start.
    return prev && cur && (prev->flags & NodeBits::End) && (cur->flags & NodeBits::Start);
}

void NodeEditMode::SetMemberNodeBits(PathMember* member, std::uint16_t bits, int mode) {
    if (member == nullptr) return;
    const std::uint16_t before = member->flags;
    std::uint16_t f = before;
    // Mode 0 sets the bits and Flagged, and mode 1 clears both. Any other mode toggles the bits.
    if (mode == 0) {
        f |= bits | NodeBits::Flagged;
    } else if (mode == 1) {
        f &= std::uint16_t(~(bits | NodeBits::Flagged));
    } else {
        if (f & bits) {
            f &= std::uint16_t(~bits);
        } else {
            f |= bits;
        }
        // When toggling, Flagged follows whether any of the All bits remain set.
        if (f & NodeBits::All) {
            f |= NodeBits::Flagged;
        } else {
            f &= std::uint16_t(~NodeBits::Flagged);
        }
    }
    // An unchanged member is not redrawn or recounted.
    if (f == before) return;
    member->flags = f;
    floatBBox box;
    member->CtrlBBox(box);
    if (view) view->InvalidateWorldRect(&box, FALSE, 8);
    CountSelectedNodes(nullptr, nullptr, nullptr);
}

void NodeEditMode::SelectHitNode(int mode, BOOL resolve) {
    if (resolve) ResolveHitMembers();
    // A member hit selects both of its ends. A node hit selects the handles and ends on both sides
    // of the node.
    if (hitKind == HitMember) {
        SetMemberNodeBits(cur, NodeBits::Start | NodeBits::End, mode);
        return;
    }
    SetMemberNodeBits(prev, NodeBits::Ctrl2 | NodeBits::End, mode);
    SetMemberNodeBits(cur, NodeBits::Start | NodeBits::Ctrl1, mode);
}

BOOL NodeEditMode::IsHitNodeSelected() {
    if (hitObject == nullptr || !hitObject->m_bSelected) return FALSE;
    // Only start and end hits on a selected object count. ResolveHitMembers also sets the member
    // pointers used afterwards.
    if (hitKind != HitStart && hitKind != HitEnd) return FALSE;
    return ResolveHitMembers();
}

int NodeEditMode::CountFlagged() {
    // Members are counted, not nodes. A selected node flags the member before it and the one after
    // it, so one node counts 2, while a selected line counts 1.
    int n = 0;
    for (CSelectedPathIterator it(this); CPathObj* p = it.CurrentPath(); it.Next()) {
        Path& path = p->m_path;
        for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s)
            n += int(path.subPaths[s].Count(NodeBits::Flagged, NodeBits::Flagged));
    }
    return n;
}

void NodeEditMode::ConstrainToCrossHair(floatPoint& point, const floatPoint& origin) const {
    RotatePointAbout(origin.x, origin.y, point, view ? view->crossHairAngle : 0.0);
}

// ---- mouse ----

BOOL NodeEditMode::OnLButtonDown(UINT flags, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    dragState = DragNone;
    if (m_pSign == nullptr) return TRUE;
    CountSelectedPaths(SP_CTRLBOX_INVALID | SP_CLUSTERS_INVALID);
    // The earlier hit object counts only if it is still on the sheet and something is selected.
    CPathObj* previous = m_nSelectedPaths != 0 && HoldsPath(hitObject) ? hitObject : nullptr;
    const BOOL previousSelected = previous != nullptr && previous->m_bSelected;
    ShowKeyHints(1, 1, 0, 0);
    // Control points of selected paths take precedence over outlines.
    if (!HitTestSelectedPoint(x, y)) HitTestPath(x, y);
    TellShapeHit();
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool sameSelected = hitObject != nullptr && hitObject == previous && previousSelected;
    bool selectNode = false;
    if (!shift) {
        // A press on an already selected node keeps the node selection, so a drag moves every
        // selected node.
        if (IsHitNodeSelected()) {
            selectNode = true;
        } else {
            // A press on another object redraws the node display, because that object's markers
            // change.
            if (!sameSelected) InvalidateNodeDisplay();
            UnselectAllNodes();
            InvalidateMarkedNodes();
        }
    }
    if (!selectNode) {
        if (flags & MK_CONTROL) m_pSign->UnselectAll();
        if (shift) {
            if (hitObject == nullptr) return TRUE;
            // With Shift, a press on an unselected object or off any point toggles the object's
            // selection and starts no drag.
            if (!hitObject->m_bSelected || hitKind == HitNone) {
                InvalidateNodeDisplay();
                hitObject->ToggleSelect();
                InvalidateNodeDisplay();
                ComputeSelectionBox();
                view->UpdateWindow();
                Record("Selection change");
                return TRUE;
            }
        } else {
            if (hitObject == nullptr) {
                ComputeSelectionBox();
                view->UpdateWindow();
                Record("Selection change");
                return TRUE;
            }
            // A new object, or a press off its points, selects the object, clears its nodes and
            // ends here.
            hitObject->Select();
            if (!sameSelected || hitKind == HitNone) {
                hitObject->m_path.UnSelectPM(0, 0);
                hitObject->UpdateStamp();
                InvalidateNodeDisplay();
                ComputeSelectionBox();
                view->UpdateWindow();
                Record("Selection change");
                return TRUE;
            }
        }
    }
    // Shift toggles the hit node (mode 2); otherwise the hit node is selected (mode 0).
    SelectHitNode(shift ? 2 : 0, TRUE);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    if (shift) {
        hitObject->UpdateStamp();
        Record("Selection change");
        return TRUE;
    }
    // The mouse is captured so the drag keeps its moves and release outside the view.
    view->SetCapture();
    captured = TRUE;
    StartDrag();
    return TRUE;
}

// Starts like OnLButtonDown, but it never keeps node selections or starts drags. A point hit on an
// already selected object goes to OnSelectedPathClick instead.
BOOL NodeEditMode::SelectionClick(UINT flags, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    dragState = DragNone;
    if (m_pSign == nullptr) return TRUE;
    CountSelectedPaths(SP_CTRLBOX_INVALID | SP_CLUSTERS_INVALID);
    CPathObj* previous = m_nSelectedPaths != 0 && HoldsPath(hitObject) ? hitObject : nullptr;
    const BOOL previousSelected = previous != nullptr && previous->m_bSelected;
    ShowKeyHints(1, 1, 0, 0);
    if (!HitTestSelectedPoint(x, y)) HitTestPath(x, y);
    TellShapeHit();
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool sameSelected = hitObject != nullptr && hitObject == previous && previousSelected;
    if (!shift) {
        if (!sameSelected) InvalidateNodeDisplay();
        UnselectAllNodes();
        InvalidateMarkedNodes();
    }
    if (flags & MK_CONTROL) m_pSign->UnselectAll();
    if (shift) {
        if (hitObject == nullptr || (hitObject->m_bSelected && hitKind != HitNone)) return TRUE;
        hitObject->ToggleSelect();
        InvalidateNodeDisplay();
    } else if (hitObject != nullptr) {
        hitObject->Select();
        if (sameSelected && hitKind != HitNone) {
            OnSelectedPathClick();
            return TRUE;
        }
        hitObject->m_path.UnSelectPM(0, 0);
        hitObject->UpdateStamp();
        if (!sameSelected) InvalidateNodeDisplay();
    }
    ComputeSelectionBox();
    view->UpdateWindow();
    Record("Selection change");
    return TRUE;
}

void NodeEditMode::StartDrag() {
    SubPath* sp = HitSubPath();
    if (sp == nullptr) return;
    const int n = sp->members.Filled();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    const int flagged = CountFlagged();
    next = nullptr;
    // A first-handle drag needs the member that starts at the node. A second-handle drag needs the
    // one that ends there.
    if (hitKind == HitCtrl1 && cur != nullptr) {
        dragState = DragCtrl1;
        dragOrigin = cur->ctrl1;
    } else if (hitKind == HitCtrl2 && prev != nullptr) {
        dragState = DragCtrl2;
        dragOrigin = prev->ctrl2;
    } else if (hitKind == HitMember && cur != nullptr && cur->IsCurve() && flagged == 1) {
        dragState = DragSegment;
        dragOrigin = clickPoint;
        prev = next = nullptr;
        const bool closed = sp->IsClosed();
        if (n >= 2) {
            // A neighbour follows only across a smooth node: prev when cur's start is smooth, and
            // next when its own start is smooth.
            if (cur->IsSmooth() && (curIndex > 0 || closed))
                prev = &sp->members[std::uint16_t((curIndex + n - 1) % n)];
            if (curIndex + 1 < n || closed) {
                PathMember* after = &sp->members[std::uint16_t((curIndex + 1) % n)];
                if (after->IsSmooth()) next = after;
            }
        }
        // Curved neighbours have their handles at the joins flagged so they show in the preview.
        if (prev && prev->IsCurve()) SetMemberNodeBits(prev, NodeBits::Ctrl2 | NodeBits::End, 0);
        if (next && next->IsCurve()) SetMemberNodeBits(next, NodeBits::Start | NodeBits::Ctrl1, 0);
        SetMemberNodeBits(cur, NodeBits::All, 0);
    } else if (flagged == 1 && sp->IsOpen() && hitKind == HitStart && curIndex == 0 && cur) {
        dragState = DragStartEnd;
        prev = nullptr;
        dragOrigin = cur->start;
    } else if (flagged == 1 && sp->IsOpen() && hitKind == HitEnd && cur == nullptr &&
               prev == &sp->members[std::uint16_t(n - 1)]) {
        dragState = DragEndEnd;
        cur = prev;
        prev = nullptr;
        dragOrigin = cur->end;
    } else if (cur != nullptr || prev != nullptr) {
        dragState = DragSelection;
        moveDelta = floatPoint(0, 0);
        dragOrigin = cur ? cur->start : prev->end;
        // Two flagged members around the hit node mean exactly that node is selected, so it is
        // dragged with its handles and smoothing.
        if (flagged == 2 && (hitKind == HitStart || hitKind == HitEnd) && prev && cur) {
            dragState = DragNode;
            dragOrigin = cur->start;
        }
    }
    // The copies are what the drag edits and previews. The stored members change only on release.
    if (prev) prevCopy = *prev;
    if (cur) curCopy = *cur;
    if (next) nextCopy = *next;
    // A selection drag shows its preview only once it has moved. The other drags show theirs at
    // once.
    if (dragState != DragNone && dragState != DragSelection) feedback.Toggle();
}

void NodeEditMode::ShowDelta(const floatPoint& d) {
    char text[64];
    // For example, d = (1.5, −2) shows "dX=1.500  dY=-2.000".
    std::snprintf(text, sizeof text, "dX=%-.3f  dY=%-.3f", double(d.x), double(d.y));
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

void NodeEditMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    if (dragState == DragBand) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
        COleOperatingMode::OnMouseMove(flags, x, y);
        return;
    }
    // Without a captured drag, the move is only hover.
    if (!captured || dragState == DragNone) {
        // Hover: the cursor and the key hints follow what lies under the pointer.
        if (HitTestSelectedPoint(x, y) || HitTestPath(x, y)) {
            ShowCursor(insideHit && hitKind == HitNone ? NodeCursors::Inside
                       : hitKind == HitMember          ? NodeCursors::Outline
                                                       : NodeCursors::Point);
            ShowKeyHints(1, 1, 0, 0);
        } else {
            ShowCursor(NodeCursors::None);
            ShowKeyHints(0, 1, 0, 0);
        }
        return;
    }
    if (dragState != DragSegment) ShowKeyHints(0, 1, 0, 0);
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // The dragged point follows the mouse from where it was, not onto the pixel's point: a drag
    // back to the press leaves it exactly in place.
    if (dragState != DragSegment)
        p = floatPoint(dragOrigin.x + (p.x - clickPoint.x), dragOrigin.y + (p.y - clickPoint.y));
    const bool ctrl = (flags & MK_CONTROL) != 0;
    CSignDoc* doc = Doc();
    // The hit object is passed to SnapPoint as an integer, so it is excluded from the snapping.
    const INT_PTR exclude = reinterpret_cast<INT_PTR>(hitObject);
    // The old preview is hidden before the copies change and toggled back on after. Under XOR, the
    // two must stay paired.
    feedback.Hide();
    floatPoint status;
    switch (dragState) {
    case DragCtrl1:
    case DragCtrl2: {
        const floatPoint node = cur ? cur->start : prev->end;
        if (ctrl) ConstrainToCrossHair(p, node);
        // When prev and cur differ, ControlPointEdit moves the handle on both members. Its last
        // argument picks the handle: 1 for the first, 0 for the second.
        if (prev && cur && prev != cur) {
            ControlPointEdit(prevCopy, curCopy, p, dragState == DragCtrl1 ? 1 : 0);
        } else if (prev && cur) {
            ControlPointEdit(curCopy, curCopy, p, dragState == DragCtrl1 ? 1 : 0);
        } else if (cur) {
            curCopy.ctrl1 = p;
        } else if (prev) {
            prevCopy.ctrl2 = p;
        }
        status = floatPoint(p.x - dragOrigin.x, p.y - dragOrigin.y);
        break;
    }
    case DragSegment: {
        if (ctrl) ConstrainToCrossHair(p, clickPoint);
        // The copy restarts from the stored member at each move, so deltas do not build up.
        curCopy = *cur;
        const floatPoint d(p.x - clickPoint.x, p.y - clickPoint.y);
        EditCurve(curCopy, double(hitParam) / 2147483648.0, d);
        // Smooth neighbours are adjusted so their handles line up with the reshaped curve's new
        // handles.
        if (prev) {
            prevCopy = *prev;
            const floatPoint c1 = curCopy.ctrl1;
            ControlPointEdit(prevCopy, curCopy, c1, 1);
        }
        if (next) {
            nextCopy = *next;
            const floatPoint c2 = curCopy.ctrl2;
            ControlPointEdit(curCopy, nextCopy, c2, 0);
        }
        status = d;
        break;
    }
    case DragNode: {
        const floatPoint node = cur->start;
        if (ctrl) ConstrainToCrossHair(p, node);
        if (doc) doc->SnapPoint(&p, SnapTolerance(), exclude);
        // d is measured from the stored node. Straight-line handles are not shifted, because a
        // line's control points are not moved here.
        const floatPoint d(p.x - node.x, p.y - node.y);
        prevCopy.end = curCopy.start = floatPoint(node.x + d.x, node.y + d.y);
        if (prev->IsCurve()) prevCopy.ctrl2 = floatPoint(prev->ctrl2.x + d.x, prev->ctrl2.y + d.y);
        if (cur->IsCurve()) curCopy.ctrl1 = floatPoint(cur->ctrl1.x + d.x, cur->ctrl1.y + d.y);
        if (cur->IsSmooth()) MakeSmoothConnection(prevCopy, curCopy);
        status = d;
        break;
    }
    case DragSelection: {
        const floatPoint node = dragOrigin;
        if (ctrl) ConstrainToCrossHair(p, node);
        if (doc) doc->SnapPoint(&p, SnapTolerance(), exclude);
        // A selection drag only stores the offset. MoveSelection applies it on release.
        moveDelta = floatPoint(p.x - node.x, p.y - node.y);
        status = moveDelta;
        break;
    }
    case DragStartEnd:
    case DragEndEnd: {
        if (ctrl) ConstrainToCrossHair(p, cur->start);
        if (doc) doc->SnapPoint(&p, SnapTolerance(), exclude);
        curCopy = *cur;
        if (dragState == DragStartEnd) {
            const floatPoint d(p.x - cur->start.x, p.y - cur->start.y);
            curCopy.start = p;
            if (cur->IsCurve()) curCopy.ctrl1 = floatPoint(cur->ctrl1.x + d.x, cur->ctrl1.y + d.y);
        } else {
            const floatPoint d(p.x - cur->end.x, p.y - cur->end.y);
            curCopy.end = p;
            if (cur->IsCurve()) curCopy.ctrl2 = floatPoint(cur->ctrl2.x + d.x, cur->ctrl2.y + d.y);
        }
        status = floatPoint(p.x - dragOrigin.x, p.y - dragOrigin.y);
        break;
    }
    default:
        break;
    }
    // The toggle matches the hide above, except for an unmoved selection drag, which ShowFeedback
    // also leaves hidden.
    if (dragState != DragSelection || !(moveDelta == floatPoint(0, 0))) feedback.Toggle();
    ShowDelta(status);
    bandEnd = CPoint(x, y);
}

void NodeEditMode::WriteBack(PathMember* stored, PathMember& copy) {
    if (stored == nullptr) return;
    // The old area is redrawn before the copy replaces the member. The mark set after the copy
    // leaves the new area for the next InvalidateMarkedNodes.
    copy.flags |= NodeBits::Changed;
    stored->flags |= NodeBits::Changed;
    InvalidateMarkedNodes();
    *stored = copy;
    stored->flags |= NodeBits::Changed;
}

BOOL NodeEditMode::OnLButtonUp(UINT flags, int x, int y) {
    // A band drag ends in the base mode, which selects nodes through OnTrackRect.
    if (dragState == DragBand) {
        COleOperatingMode::OnLButtonUp(flags, x, y);
        Record("Selection change");
        dragState = DragNone;
        return TRUE;
    }
    if (captured) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText("");
        ::ReleaseCapture();
        captured = FALSE;
        const bool filled = DocSettings().Detail >= 2;
        // In filled views a move changes fills beyond the members' boxes, so the whole selection
        // box is redrawn before and after.
        if (filled) view->InvalidateWorldRect(&m_ctrlBox, TRUE, 6);
        feedback.Hide();
        SubPath* sp = HitSubPath();
        switch (dragState) {
        case DragCtrl1:
        case DragCtrl2:
        case DragNode:
        case DragSegment:
        case DragStartEnd:
        case DragEndEnd:
            // A single member that is both prev and cur is written back once.
            if (prev == cur) {
                WriteBack(cur, curCopy);
            } else {
                WriteBack(prev, prevCopy);
                WriteBack(cur, curCopy);
            }
            if (dragState == DragSegment) WriteBack(next, nextCopy);
            InvalidateMarkedNodes();
            if (sp) sp->Invalidate(SP_ALL_INVALID);
            break;
        case DragSelection:
            // An unmoved selection drag writes nothing.
            if (!(moveDelta == floatPoint(0, 0))) {
                Touch(NodeBits::Flagged, NodeBits::Flagged);
                InvalidateMarkedNodes();
                MoveSelection(moveDelta);
            }
            break;
        default:
            break;
        }
        if (HoldsPath(hitObject)) hitObject->UpdateStamp();
        CountSelectedPaths(SP_ALL_INVALID);
        ComputeSelectionBox();
        if (filled) view->InvalidateWorldRect(&m_ctrlBox, TRUE, 6);
        InvalidateMarkedNodes();
        view->UpdateWindow();
        // A press that started no drag records no step.
        if (dragState != DragNone) Record("Point move");
    }
    bandEnd = CPoint(x, y);
    dragState = DragNone;
    return TRUE;
}

void NodeEditMode::ChangeConnection(PathMember* a, PathMember* b, UINT flags) {
    a->flags |= NodeBits::Changed;
    b->flags |= NodeBits::Changed;
    InvalidateMarkedNodes();
    // Ctrl alone makes the connection symmetric, Ctrl with Shift masks b's flags with the
    // constant, and any other keys make it smooth.
    if ((flags & (MK_CONTROL | MK_SHIFT)) == MK_CONTROL) {
        MakeSymmetricConnection(*a, *b);
    } else if ((flags & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT)) {
        b->flags &= 0xFE7F;
    } else {
        MakeSmoothConnection(*a, *b);
    }
    a->flags |= NodeBits::Changed;
    b->flags |= NodeBits::Changed;
}

BOOL NodeEditMode::InsertAtHit(UINT flags, BOOL applyConnection) {
    SubPath* sp = HitSubPath();
    // Only a hit on a member, with a valid index, can be split.
    if (sp == nullptr || hitKind != HitMember || hitMember < 0 ||
        hitMember >= int(sp->members.Filled()))
        return FALSE;
    PathMember& member = sp->members[std::uint16_t(hitMember)];
    member.flags |= NodeBits::Changed;
    InvalidateMarkedNodes();
    PathMember copy = member;
    PathMember first, second;
    // Cutting the copy at hitParam gives the two halves. Their outer ends are then pinned to the
    // copy's ends, and they share one middle point.
    copy.Cut(0, hitParam, first, nullptr, nullptr);
    copy.Cut(hitParam, PM_PARAM_ONE, second, nullptr, nullptr);
    first.start = copy.start;
    second.end = copy.end;
    second.start = first.end;
    first.flags = std::uint16_t(copy.flags | NodeBits::Changed);
    second.flags = first.flags;
    // A split curve joins smoothly but not symmetrically. A split line has a plain corner.
    if (copy.IsCurve()) {
        second.flags = std::uint16_t((second.flags | PM_SMOOTH) & ~PM_SYMMETRIC);
    } else {
        second.flags = std::uint16_t(second.flags & ~(PM_SMOOTH | PM_SYMMETRIC));
    }
    if (applyConnection) ChangeConnection(&first, &second, flags);
    prev = cur = next = nullptr;
    // The first half is inserted before the member, which moves to hitMember + 1, and the second
    // half overwrites it. For example, at hitMember 2, the halves end up at 2 and 3.
    sp->members.InsertAt(std::uint16_t(hitMember), &first, 1);
    sp->members[std::uint16_t(hitMember + 1)] = second;
    sp->Invalidate(SP_ALL_INVALID);
    hitObject->m_path.Validate(SP_ALL_INVALID);
    hitObject->UpdateStamp();
    return TRUE;
}

BOOL NodeEditMode::OnLButtonDblClk(UINT flags, int x, int y) {
    // A double click ends any capture or drag left from the first click.
    if (captured) {
        ::ReleaseCapture();
        captured = FALSE;
    }
    feedback.Hide();
    dragState = DragNone;
    if (!HitTestPath(x, y)) return TRUE;
    SelectHitNode(0, TRUE);
    // A node with members on both sides changes its connection according to the keys.
    if ((hitKind == HitStart || hitKind == HitEnd) && prev && cur) {
        ChangeConnection(prev, cur, flags);
        if (SubPath* sp = HitSubPath()) sp->Invalidate(SP_ALL_INVALID);
        hitObject->m_path.Validate(SP_ALL_INVALID);
        hitObject->UpdateStamp();
        Record("Connection change");
    } else if (hitKind == HitMember) {
        if (InsertAtHit(flags, TRUE)) Record("Insert point");
    }
    CountSelectedPaths(SP_ALL_INVALID);
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    return TRUE;
}

BOOL NodeEditMode::OnRButtonDown(UINT flags, int x, int y) {
    // Right press with the left button held starts a band selection, and only when no drag is
    // running.
    if (flags & MK_LBUTTON) {
        if (!CanBandSelect()) {
            MessageBeep(0);
        } else if (dragState == DragNone) {
            COleOperatingMode::OnLButtonDown(flags, x, y);
            dragState = DragBand;
        }
        return TRUE;
    }
    if (m_pSign == nullptr) return TRUE;
    CMenu menu;
    if (!menu.LoadMenu(NodeIds::PopupMenu)) return TRUE;
    if (!HitTestSelectedPoint(x, y) && !HitTestPath(x, y)) {
        CountSelectedNodes(nullptr, nullptr, nullptr);
    } else {
        ShowKeyHints(0, 1, 0, 0);
        // Unless the hit is already a fully selected node or Ctrl is held, the hit object and node
        // become the only selection before the menu opens.
        if (!ResolveHitMembers() && !(flags & MK_CONTROL)) {
            InvalidateNodeDisplay();
            UnselectAllNodes();
            hitObject->Select();
            hitObject->m_path.UnSelectPM(0, 0);
            hitObject->UpdateStamp();
            SelectHitNode(0, FALSE);
            InvalidateNodeDisplay();
            view->UpdateWindow();
        }
    }
    CMenu* popup = menu.GetSubMenu(NodeIds::NodePopup);
    if (popup == nullptr) return TRUE;
    if (hitObject == nullptr) HitOrFirstSelected();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    const int flagged = CountFlagged();
    auto enable = [&](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED); };
    if (m_nSelectedPaths != 0) enable(NodeIds::SelectAllNodes);
    // One flagged member is a selected line or curve. The line commands need a member hit on a
    // straight member.
    if (flagged == 1 && cur != nullptr) {
        enable(NodeIds::CleanupAngles);
        enable(NodeIds::CornerCreation);
        if (hitKind == HitMember) enable(NodeIds::InsertPoint);
        if (hitKind == HitMember && !cur->IsCurve()) {
            enable(NodeIds::CrossHairAlongLine);
            enable(NodeIds::SnapToCrossHair);
            enable(NodeIds::CornerRounding);
        }
    }
    // Two flagged members with prev and cur set mean one selected node.
    if (flagged == 2 && prev && cur) {
        enable(NodeIds::CleanupConnections);
        enable(NodeIds::CornerRounding);
        if (prev->IsCurve() || cur->IsCurve()) {
            enable(NodeIds::Smooth);
            enable(NodeIds::Symmetric);
            enable(NodeIds::Cusp);
        }
        if (hitKind == HitCtrl1 || hitKind == HitCtrl2) enable(NodeIds::SnapToCrossHair);
    }
    // The alignment page takes the clicked point.
    if (hitObject != nullptr) enable(NodeIds::CleanupAlign);
    SubPath* sp = HitSubPath();
    // CloseSubPath is offered only when the first start and the last end differ, or when the
    // sub-path is empty.
    if (flagged > 0 && sp != nullptr &&
        (sp->members.Filled() == 0 ||
         !(sp->members[0].start == sp->members[std::uint16_t(sp->members.Filled() - 1)].end)))
        enable(NodeIds::CloseSubPath);
    if (flagged > 0) {
        enable(NodeIds::DeleteNodes);
        enable(NodeIds::MakeCurves);
        enable(NodeIds::MakeLines);
        enable(NodeIds::DeleteLines);
    }
    if (flagged >= 2) enable(NodeIds::SmoothNodes);
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    popup->TrackPopupMenu(0, screen.x, screen.y, view);
    return TRUE;
}

void NodeEditMode::OnTrackRect(UINT flags, const CRect* rect) {
    COleOperatingMode::OnTrackRect(flags, rect);
    if (m_pSign == nullptr || rect == nullptr) return;
    CountSelectedPaths(SP_CTRLBOX_INVALID | SP_CLUSTERS_INVALID);
    if (m_nSelectedPaths == 0) return;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!shift) UnselectAllNodes();
    // A rectangle no more than 2 pixels across is taken as a click at its top-left corner. For
    // example, a 2 × 1 rectangle selects the node there.
    if (std::max(rect->Width(), rect->Height()) > 2) {
        floatPoint a, b;
        view->ClientToWorld(rect->left, rect->top, a);
        view->ClientToWorld(rect->right, rect->bottom, b);
        SelectNodesIn(floatBBox(a.x, a.y, b.x, b.y), shift ? 1 : 0);
    } else if (HitTestPath(rect->left, rect->top)) {
        SelectHitNode(shift ? 2 : 0, TRUE);
        hitObject->UpdateStamp();
    }
    CountSelectedNodes(nullptr, nullptr, nullptr);
    InvalidateMarkedNodes();
    view->UpdateWindow();
}

// ---- keys ----

void NodeEditMode::OnKeyDown(UINT key, UINT, UINT) {
    // Keys during a press or drag beep, except the Shift and Ctrl keys held for constraints.
    if (captured || dragState != DragNone) {
        if (key != VK_SHIFT && key != VK_CONTROL) MessageBeep(0);
        return;
    }
    CountSelectedNodes(nullptr, nullptr, nullptr);
    const int flagged = CountFlagged();
    // The commands that need a node selection run only when the flagged count allows: at least one
    // member for curves and lines, and at least two for smoothing.
    switch (key) {
    case 32:
        view->PostMessage(WM_COMMAND, 32796, 0);
        break;
    case 46:
        OnDeleteNodes();
        break;
    case 67:
    case 99:
        if (flagged > 0) OnMakeCurves();
        break;
    case 76:
    case 108:
        if (flagged > 0) OnMakeLines();
        break;
    case 83:
    case 115:
        if (flagged >= 2) OnSmoothNodes();
        break;
    case 107:
        OnSelectAllNodes();
        break;
    default:
        break;
    }
}
