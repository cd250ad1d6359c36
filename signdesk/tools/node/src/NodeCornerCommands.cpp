// The node tool's commands on one corner or one line: sharp and round corners, turning a line
// or a handle onto the cross-hair, the cross-hair along a line; and the palette's colour and
// width on the one selected object.
#include "node/NodeEditMode.h"

#include <app/ToolOptions.h>
#include <cmath>
#include <numbers>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/CornerEdit.h>
#include <pathkit/NodeEdit.h>
#include <pathkit/NumericToolkit.h>
#include <pathkit/Path.h>
#include <pathkit/PathQueries.h>
#include <pathkit/SubPath.h>
#include <pathkit/SubPathArc.h>
#include <sheet/COleSheetView.h>
#include <win32/user.h>

namespace {

// Pi in double precision; every angle in this file is in radians.
constexpr double Pi = std::numbers::pi;

floatPoint Minus(const floatPoint& a, const floatPoint& b) {
    return {a.x - b.x, a.y - b.y};
}

// v turned about the origin by angle (radians, counter-clockwise).
floatPoint Turned(const floatPoint& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // For example, v = (1, 0) turned by Pi/2 gives c = 0 and s = 1, so the result is (1·0 − 0·1,
    // 1·1 + 0·0) = (0, 1).
    return {float(v.x * c - v.y * s), float(v.x * s + v.y * c)};
}

// The turn that brings v onto the nearest of the directions axis + k * 90 degrees.
double TurnToNearestAxis(const floatPoint& v, double axis) {
    // A zero vector has no direction, so it needs no turn.
    if (v.x == 0 && v.y == 0) return 0;
    const double quarter = Pi / 2;
    const double off = std::atan2(double(v.y), double(v.x)) - axis;
    // off is v's angle measured from the axis, and the turn snaps it to the nearest whole quarter.
    // For example, with axis 0 and v at 100°, off/90° is 1.11, which rounds to 1, so the turn is
    // 90° − 100° = −10°.
    return std::round(off / quarter) * quarter - off;
}

double Length(const floatPoint& v) {
    return std::hypot(double(v.x), double(v.y));
}

// v scaled to length (unchanged when v has none).
floatPoint ScaledTo(const floatPoint& v, double length) {
    // The factor is length / l on each coordinate, so the direction is kept and only the size
    // changes.
    const double l = Length(v);
    if (l == 0) return v;
    return {float(v.x * length / l), float(v.y * length / l)};
}

// Where the line through a along da crosses the line through b along db.
bool Crossing(const floatPoint& a, const floatPoint& da, const floatPoint& b, const floatPoint& db,
              floatPoint& out) {
    double x = 0, y = 0;
    // a + s da = b + t db
    if (!SolveLin2(da.x, -db.x, da.y, -db.y, b.x - a.x, b.y - a.y, x, y)) return false;
    // Only s is needed: the crossing is a + s·da. t would give the same point from b's side.
    out = floatPoint(float(a.x + x * da.x), float(a.y + x * da.y));
    // A result that is infinite or NaN is refused even when the solve reported success.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The foot of c on the line through the member, as its parameter (0 for a member of no length).
double FootParameter(const PathMember& m, const floatPoint& c) {
    const floatPoint d = Minus(m.end, m.start);
    const double l2 = double(d.x) * d.x + double(d.y) * d.y;
    if (l2 == 0) return 0;
    // This is the dot product of (c − start) with d, divided by |d|². Values below 0 or above 1
    // lie beyond the member's ends. For example, from (0,0) to (10,0) with c = (5,3), this gives
    // 50/100 = 0.5.
    return ((c.x - m.start.x) * double(d.x) + (c.y - m.start.y) * double(d.y)) / l2;
}

} // namespace

void NodeEditMode::OnCornerCreation() {
    // The command needs a resolved hit with a current member (cur). Otherwise it beeps and changes
    // nothing.
    SubPath* sp = HitOrFirstSelected() ? HitSubPath() : nullptr;
    if (sp == nullptr || cur == nullptr) {
        MessageBeep(0);
        return;
    }
    // The count is taken before CreateCornerAt changes the member array. The wrap test below uses
    // this old count.
    const int n = sp->members.Filled();
    const int index = curIndex;
    // A negative result from CreateCornerAt means no corner was made.
    if (CreateCornerAt(*sp, unsigned(index)) < 0) {
        MessageBeep(0);
        return;
    }
    // The member array was edited, so these member pointers are dropped rather than reused.
    prev = cur = next = nullptr;
    for (int k = 0; k < int(sp->members.Filled()); ++k) {
        // The neighbours and what took the member's place are redrawn.
        const int d = std::abs(k - index);
        // d ≥ n − 1 catches the neighbour across the wrap. For example, with n = 6 and index 0,
        // member k = 5 has d = 5, so it is marked too.
        if (d <= 1 || d >= n - 1) sp->members[std::uint16_t(k)].flags |= NodeBits::Changed;
    }
    // The sub-path's cached data is invalidated before the path revalidates it. The control box
    // must be current before it is redrawn.
    sp->Invalidate(SP_ALL_INVALID);
    hitObject->m_path.Validate(SP_ALL_INVALID);
    view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 6);
    FinishNodeEdit("Corner creation");
}

void NodeEditMode::OnCornerRounding() {
    if (!HitOrFirstSelected() || hitKind == HitNone) {
        MessageBeep(0);
        return;
    }
    SubPath* sp = HitSubPath();
    BOOL done = FALSE;
    // When both prev and cur are set, a node between two members was resolved, and the corner at
    // that node is rounded with the radius from the tool options.
    if (prev && cur) {
        // The selection marks are cleared and Changed is set before InvalidateMarkedNodes. This
        // redraws the area where the old marks were drawn.
        prev->flags &= std::uint16_t(~NodeBits::Flagged);
        cur->flags &= std::uint16_t(~NodeBits::Flagged);
        prev->flags |= NodeBits::Changed;
        cur->flags |= NodeBits::Changed;
        InvalidateMarkedNodes();
        view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 6);
        // RoundCornerAt reports success with a nonzero result.
        done = RoundCornerAt(*sp, unsigned(curIndex), Options().Node.CornerRadius) != 0;
    } else if (hitKind == HitMember && cur) {
        // A hit on a straight line with no node replaces that line by an arc tangent to its two
        // neighbours.
        done = RoundLineCorner();
    }
    // The pointers are cleared whether or not rounding succeeded, because the member array may
    // have changed.
    prev = cur = next = nullptr;
    if (!done) {
        MessageBeep(0);
        return;
    }
    sp->Invalidate(SP_ALL_INVALID);
    hitObject->m_path.Validate(SP_ALL_INVALID);
    view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 6);
    FinishNodeEdit("Corner rounding");
}

BOOL NodeEditMode::RoundLineCorner() {
    SubPath* sp = HitSubPath();
    const int n = sp ? int(sp->members.Filled()) : 0;
    // The line and both neighbours must exist and be distinct, which needs at least four members.
    // curIndex must also lie inside the array.
    if (n <= 3 || curIndex < 0 || curIndex >= n) return FALSE;
    // The neighbours wrap around the array. For example, with n = 5 and curIndex 0, pi is 4 and ni
    // is 1.
    const int pi = (curIndex + n - 1) % n, ni = (curIndex + 1) % n;
    const PathMember P = sp->members[std::uint16_t(pi)];
    const PathMember M = sp->members[std::uint16_t(curIndex)];
    const PathMember N = sp->members[std::uint16_t(ni)];
    // Only three straight lines are handled. The bisectors and feet below assume straight members.
    if (P.IsCurve() || M.IsCurve() || N.IsCurve()) return FALSE;
    // The three must follow one another (not across the gap of an open sub-path).
    if (!(P.end == M.start) || !(M.end == N.start)) return FALSE;
    // The centre lies on both bisectors of the corners at M's ends.
    floatPoint dm = Minus(M.end, M.start), dn = Minus(N.end, N.start);
    // Only the directions matter here. A fixed length keeps the turned vectors of a usable size,
    // however short the lines are.
    if (Length(dm) > 0) dm = ScaledTo(dm, 30);
    if (Length(dn) > 0) dn = ScaledTo(dn, 30);
    const floatPoint b1 = Turned(dm, (Pi - Angle(P, M)) / 2);
    const floatPoint b2 = Turned(dn, (Pi - Angle(M, N)) / 2);
    floatPoint c;
    // Two bisectors that do not cross, for example parallel ones, give no centre.
    if (!Crossing(M.start, b1, M.end, b2, c)) return FALSE;
    const double tP = FootParameter(P, c), tN = FootParameter(N, c);
    // A foot before P's start or past N's end would put the tangent point outside the neighbours,
    // so such a corner is refused.
    if (tP < 0 || tN > 1) return FALSE;
    // The tangent points are the feet of the centre on P and on N. P will end at tp and N will
    // start at tn.
    const floatPoint tp(float(P.start.x + tP * (P.end.x - P.start.x)),
                        float(P.start.y + tP * (P.end.y - P.start.y)));
    const floatPoint tn(float(N.start.x + tN * (N.end.x - N.start.x)),
                        float(N.start.y + tN * (N.end.y - N.start.y)));
    const float r = float(Length(Minus(tp, c)));
    // Writing !(r > 0) also refuses a NaN radius.
    if (!(r > 0) || !std::isfinite(r)) return FALSE;
    // The arc runs from TP to TN on the corner's side: through the direction of the foot of
    // C on M (TP and TN may lie opposite each other, where either way round is as short).
    const floatPoint u = Minus(tp, c), w = Minus(tn, c);
    const double tM = FootParameter(M, c);
    const floatPoint f = Minus(floatPoint(float(M.start.x + tM * (M.end.x - M.start.x)),
                                          float(M.start.y + tM * (M.end.y - M.start.y))),
                               c);
    const double from = std::atan2(double(u.y), double(u.x));
    auto ccw = [](const floatPoint& a, const floatPoint& b) {
        const double t = VectAngle(a.x, a.y, b.x, b.y);
        return t < 0 ? t + 2 * Pi : t;
    };
    // sweep is the counter-clockwise angle from u to w. If f lies beyond it, the arc must go the
    // other way round. For example, sweep 90° with f at 270° becomes −270°, running clockwise
    // through f.
    double sweep = ccw(u, w);
    if (ccw(u, f) > sweep) sweep -= 2 * Pi;
    SubPath arc;
    Arc(c, r, float(from), float(from + sweep), arc);
    const int added = arc.members.Filled();
    // An arc with no members means there is nothing to put in M's place.
    if (added == 0) return FALSE;
    // The arc's ends are pinned to tp and tn. This way they meet P's new end and N's new start
    // exactly, not at Arc's recomputed points.
    arc.members[0].start = tp;
    arc.members[std::uint16_t(added - 1)].end = tn;
    arc.SetPMState(NodeBits::All | NodeBits::Flagged, 0, 0, 0);
    for (int k = 0; k < added; ++k)
        arc.members[std::uint16_t(k)].flags |= PM_SMOOTH | PM_CHANGED;
    PathMember& p = sp->members[std::uint16_t(pi)];
    PathMember& nn = sp->members[std::uint16_t(ni)];
    // P is a line, so its second control point stays on its new end.
    p.end = p.ctrl2 = tp;
    p.flags |= PM_CHANGED;
    nn.start = nn.ctrl1 = tn;
    // N's start becomes smooth because the arc now joins it along the same tangent.
    nn.flags |= PM_SMOOTH | PM_CHANGED;
    // This runs before the array changes, so the marked members are redrawn where they are now.
    InvalidateMarkedNodes();
    // P, M and N were copied before this point, so deleting M and inserting the arc members at its
    // index leaves nothing pointing at the old slots.
    sp->members.DeleteAt(std::uint16_t(curIndex), 1);
    sp->members.InsertAt(std::uint16_t(curIndex), &arc.members[0], std::uint16_t(added));
    return TRUE;
}

void NodeEditMode::OnSnapToCrossHair() {
    if (!HitOrFirstSelected() || hitKind == HitNone) {
        MessageBeep(0);
        return;
    }
    SubPath* sp = HitSubPath();
    const int n = sp->members.Filled();
    const double axis = view->crossHairAngle;
    // For a line hit, the whole line turns about the clicked point onto the nearest cross-hair
    // axis, and its neighbours' ends follow it.
    if (hitKind == HitMember) {
        PathMember& m = sp->members[std::uint16_t(curIndex)];
        // A curve has no single direction to turn, so it is refused.
        if (m.IsCurve()) {
            MessageBeep(0);
            return;
        }
        const bool closed = sp->IsClosed();
        // On an open sub-path, the first member has nothing before it and the last has nothing
        // after it. On a closed one, the indices wrap.
        PathMember* before =
            closed || curIndex > 0 ? &sp->members[std::uint16_t((curIndex + n - 1) % n)] : nullptr;
        PathMember* after =
            closed || curIndex + 1 < n ? &sp->members[std::uint16_t((curIndex + 1) % n)] : nullptr;
        // In a one-member closed sub-path, both wrapped neighbours are the member itself, and
        // those are dropped.
        if (before == &m) before = nullptr;
        if (after == &m) after = nullptr;
        // The line turns about the clicked point, not about its middle.
        floatPoint pivot;
        m.GetPointAt(hitParam, pivot);
        // The turn is measured from end to start. Opposite directions snap to the same axis, so
        // the sign does not matter.
        const double turn = TurnToNearestAxis(Minus(m.start, m.end), axis);
        const floatPoint s = Turned(Minus(m.start, pivot), turn);
        const floatPoint e = Turned(Minus(m.end, pivot), turn);
        // The line's control points are kept on its ends.
        m.start = m.ctrl1 = floatPoint(pivot.x + s.x, pivot.y + s.y);
        m.end = m.ctrl2 = floatPoint(pivot.x + e.x, pivot.y + e.y);
        m.flags |= NodeBits::Changed;
        if (before) {
            // A curved neighbour's handle moves by the same offset as its end, which keeps its
            // shape near the join. A straight neighbour's control point simply stays on its end.
            const floatPoint d = Minus(m.start, before->end);
            before->end = m.start;
            if (before->IsCurve())
                before->ctrl2 = {before->ctrl2.x + d.x, before->ctrl2.y + d.y};
            else
                before->ctrl2 = m.start;
            before->flags |= NodeBits::Changed;
        }
        if (after) {
            const floatPoint d = Minus(m.end, after->start);
            after->start = m.end;
            if (after->IsCurve())
                after->ctrl1 = {after->ctrl1.x + d.x, after->ctrl1.y + d.y};
            else
                after->ctrl1 = m.end;
            after->flags |= NodeBits::Changed;
        }
        UpdateConnectionsIn(*sp);
    } else {
        // A handle or node turn needs the members on both sides of the node.
        if (prev == nullptr || cur == nullptr) {
            MessageBeep(0);
            return;
        }
        int kind = hitKind;
        // A node hit is treated as a hit on its outgoing handle. The node is made smooth, so the
        // incoming handle is brought opposite.
        if (kind == HitStart || kind == HitEnd) {
            cur->flags |= PM_SMOOTH;
            kind = HitCtrl1;
        }
        if (kind == HitCtrl1) {
            floatPoint v = Minus(cur->ctrl1, cur->start);
            v = Turned(v, TurnToNearestAxis(v, axis));
            cur->ctrl1 = {cur->start.x + v.x, cur->start.y + v.y};
            // For a smooth node, the other handle is set opposite the turned one and keeps its own
            // length. For example, if v becomes (10, 0) and prev's handle is 5 long, prev->ctrl2
            // becomes end − (5, 0).
            if (cur->IsSmooth() && prev->IsCurve()) {
                const floatPoint h = ScaledTo(v, Length(Minus(prev->ctrl2, prev->end)));
                prev->ctrl2 = {prev->end.x - h.x, prev->end.y - h.y};
            }
        } else {
            // For a second-handle hit, the handle that ends prev is turned, and cur's first handle
            // follows when the node is smooth and cur is a curve.
            floatPoint v = Minus(prev->ctrl2, prev->end);
            v = Turned(v, TurnToNearestAxis(v, axis));
            prev->ctrl2 = {prev->end.x + v.x, prev->end.y + v.y};
            if (cur->IsSmooth() && cur->IsCurve()) {
                const floatPoint h = ScaledTo(v, Length(Minus(cur->ctrl1, cur->start)));
                cur->ctrl1 = {cur->start.x - h.x, cur->start.y - h.y};
            }
        }
        prev->flags |= NodeBits::Changed;
        cur->flags |= NodeBits::Changed;
    }
    prev = cur = next = nullptr;
    sp->Invalidate(SP_ALL_INVALID);
    hitObject->m_path.Validate(SP_ALL_INVALID);
    view->InvalidateWorldRect(&hitObject->m_path.ctrlBox, TRUE, 6);
    FinishNodeEdit("Snap to crosshair");
}

void NodeEditMode::OnCrossHairAlongLine() {
    if (!HitOrFirstSelected() || cur == nullptr) {
        MessageBeep(0);
        return;
    }
    // The cross-hair takes cur's direction from start to end. A member whose two ends coincide has
    // no direction.
    const floatPoint d = Minus(cur->end, cur->start);
    if (d.x == 0 && d.y == 0) {
        MessageBeep(0);
        return;
    }
    // The cross-hair has four axes: its angle is kept within a quarter turn of zero.
    double a = std::atan2(double(d.y), double(d.x));
    // This subtracts the nearest whole quarter turn. For example, a line at 100° gives 100/90 =
    // 1.11, which rounds to 1, so the angle is 10°.
    a -= std::round(a / (Pi / 2)) * (Pi / 2);
    // The old cross-hair is erased before the angle changes, so it is removed where it was drawn.
    // It is then shown at the new angle.
    view->EraseCrossHair();
    view->crossHairAngle = a;
    view->ShowCrossHair();
}

namespace {

// The one selected object of the sheet; null with none, and a beep with more.
CSignObj* OnlySelected(CSign& sheet) {
    CSignObj* found = nullptr;
    CObjTreeIterator it(&sheet);
    // The whole object tree is walked, so a selected object inside a group is found as well.
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* obj = it.Current();
        if (obj == nullptr || !obj->m_bSelected) continue;
        // A second selected object ends the search with no result.
        if (found != nullptr) {
            MessageBeep(0);
            return nullptr;
        }
        found = obj;
    }
    return found;
}

} // namespace

void NodeEditMode::OnColorChange() {
    CSignDoc* doc = Doc();
    // The frame is needed for the palette bar's change flags. Without a frame or a document,
    // nothing is done.
    auto* frame = view ? DYNAMIC_DOWNCAST(CSignFrame, view->GetParentFrame()) : nullptr;
    if (doc == nullptr || frame == nullptr) return;
    CSignObj* obj = OnlySelected(doc->m_sheet);
    if (obj == nullptr) return;
    // Only the parts the palette changed are applied, each taken from the default colour in the
    // settings.
    if (frame->paletteBar.fillChanged) obj->SetColor(Settings().DefaultFillColor);
    if (frame->paletteBar.outlineChanged) obj->SetOutlineColor(Settings().DefaultOutlineColor);
    // The stamp is updated, the document refreshes its selected objects, and then the change is
    // recorded as a step.
    obj->UpdateStamp();
    doc->UpdateSelectedObjects();
    Record("Color change");
}

void NodeEditMode::OnWidthChange() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CSignObj* obj = OnlySelected(doc->m_sheet);
    if (obj == nullptr) return;
    // The width always comes from the settings' default width, so no frame is needed here.
    obj->m_fOutlineWidth = Settings().DefaultWidth;
    obj->UpdateStamp();
    doc->UpdateSelectedObjects();
    Record("Width change");
}
