// The node tool's drawing: the node markers, the XOR previews of drags and the redraw
// bookkeeping.
#include "node/NodeEditMode.h"

#include <cmath>

#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CEditablePathIterator.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/NodeEdit.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>

#include "node/NodeMarker.h"

namespace {

// This transforms the point, then rounds each coordinate to the nearest pixel, with halves going
// away from zero. For example, 2.5 becomes 3 and −2.5 becomes −3.
POINT ToDevice(const floatTMatrix& m, const floatPoint& p) {
    float x = p.x, y = p.y;
    m.Transform(x, y);
    return POINT{LONG(std::lround(x)), LONG(std::lround(y))};
}

// A member's node kind for its marker: the smooth and symmetric marks of the member that starts
// at the node.
int MarkerKind(std::uint16_t flags) {
    // Symmetric is tested first, so a member marked both symmetric and smooth shows the symmetric
    // marker.
    if (flags & PM_SYMMETRIC) return NodeMarkerSymmetric;
    if (flags & PM_SMOOTH) return NodeMarkerSmooth;
    return NodeMarkerCusp;
}

// f is called for each editable path on a visible layer. A null sheet visits nothing.
template <class F> void ForEachShownPath(CSign* sign, F f) {
    if (sign == nullptr) return;
    for (CEditablePathIterator it(sign); CPathObj* p = it.CurrentPath(); it.Next())
        if (sign->IsLayerVisible(p->GetLayer())) f(p);
}

void DrawMarkerShape(CDC* dc, int x, int y, int half, BOOL filled, int kind) {
    // The hollow-brush selection is given the DC only for an unfilled marker. A filled marker
    // keeps the brush already selected in the DC.
    CGdiSelection hollow(filled ? nullptr : dc, GdiStock{NULL_BRUSH});
    switch (kind) {
    case NodeMarkerSymmetric: {
        // The diamond reaches one pixel further than half. For example, with half = 3, its tips
        // lie 4 pixels from the centre.
        const POINT diamond[4] = {
            {x, y - half - 1}, {x + half + 1, y}, {x, y + half + 1}, {x - half - 1, y}};
        dc->Polygon(diamond, 4);
        break;
    }
    case NodeMarkerSmooth:
        // GDI leaves out the right and bottom edges of the box, so the +2 makes the circle
        // symmetric. For example, with half = 3, the box is x−4 to x+5 and covers pixels x−4 to
        // x+4.
        dc->Ellipse(x - half - 1, y - half - 1, x + half + 2, y + half + 2);
        break;
    case NodeMarkerOpenEnd:
        // An open end gets a square two pixels larger than a cusp's. An unfilled one also gets the
        // inner square, giving a double outline.
        dc->Rectangle(x - half - 2, y - half - 2, x + half + 3, y + half + 3);
        if (!filled) {
            dc->Rectangle(x - half, y - half, x + half + 1, y + half + 1);
        } else {
            // A filled open end draws its outer square again with a hollow brush, so the outline
            // is drawn on top of the fill.
            CGdiSelection outline(dc, GdiStock{NULL_BRUSH});
            dc->Rectangle(x - half - 2, y - half - 2, x + half + 3, y + half + 3);
        }
        break;
    default:
        // A cusp's square covers x−half to x+half inclusive. For example, half = 3 gives 7 pixels.
        dc->Rectangle(x - half, y - half, x + half + 1, y + half + 1);
        break;
    }
}

} // namespace

void DrawNodeMarker(CDC* dc, int x, int y, int half, BOOL filled, int kind) {
    // A white rim one pixel wide on either side of the marker's edge, so that the marker stands
    // out on dark fills and outlines as well as on light ones.
    CPen rim(PS_SOLID, 3, RGB(255, 255, 255));
    {
        CGdiSelection rimSelection(dc, &rim);
        // The rim pass is always hollow and uses the wide white pen. The block ends that pen's
        // selection before the marker is drawn with the DC's own pen and brush.
        DrawMarkerShape(dc, x, y, half, FALSE, kind);
    }
    DrawMarkerShape(dc, x, y, half, filled, kind);
}

void NodeEditMode::DrawPathNodes(CDC* dc, const floatTMatrix& m, CPathObj* obj, BOOL selected) {
    Path& path = obj->m_path;
    for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
        SubPath& sp = path.subPaths[s];
        const int n = sp.members.Filled();
        if (n == 0) continue;
        const bool open = sp.IsOpen();
        // Paths that are not selected get only their open-end markers, drawn below.
        if (selected) {
            // On an open sub-path, member 0 has no member before its start, so that node is drawn
            // as an open end instead. On a closed sub-path, k = 0 wraps to the last member.
            for (int k = open ? 1 : 0; k < n; ++k) {
                PathMember& member = sp.members[std::uint16_t(k)];
                PathMember& before = sp.members[std::uint16_t((k + n - 1) % n)];
                // Flagged members are drawn with their handles on both sides of each node, so a
                // flagged member may be drawn twice.
                if (member.flags & NodeBits::Flagged) Draw(dc, m, member, PD_CURVE | PD_HANDLES);
                if (before.flags & NodeBits::Flagged) Draw(dc, m, before, PD_CURVE | PD_HANDLES);
                const POINT c = ToDevice(m, member.start);
                // A node marker is filled only when the node is selected on both sides: the member
                // starting there has Start and the member ending there has End.
                const BOOL filled =
                    (member.flags & NodeBits::Start) && (before.flags & NodeBits::End);
                DrawNodeMarker(dc, c.x, c.y, 3, filled, MarkerKind(member.flags));
            }
        }
        // The two ends of an open sub-path are marked on every shown path. They are filled only on
        // a selected path whose end bit is set.
        if (open) {
            PathMember& first = sp.members[0];
            PathMember& last = sp.members[std::uint16_t(n - 1)];
            if (selected && (first.flags & NodeBits::Flagged))
                Draw(dc, m, first, PD_CURVE | PD_HANDLES);
            if (selected && (last.flags & NodeBits::Flagged))
                Draw(dc, m, last, PD_CURVE | PD_HANDLES);
            POINT c = ToDevice(m, first.start);
            DrawNodeMarker(dc, c.x, c.y, 3, selected && (first.flags & NodeBits::Start),
                           NodeMarkerOpenEnd);
            c = ToDevice(m, last.end);
            DrawNodeMarker(dc, c.x, c.y, 3, selected && (last.flags & NodeBits::End),
                           NodeMarkerOpenEnd);
        }
    }
}

void NodeEditMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (view == nullptr || m_pSign == nullptr || dc == nullptr) return;
    floatTMatrix m;
    // A given matrix is used as it is. Otherwise the view's world-to-client matrix is used.
    if (matrix) {
        m = *matrix;
    } else {
        view->GetWorldToClientMatrix(m);
    }
    CPen pen(PS_SOLID, 1, DocSettings().SelectionColor);
    CBrush brush(DocSettings().SelectionColor);
    CGdiSelection brushSelection(dc, &brush);
    ForEachShownPath(m_pSign, [&](CPathObj* p) {
        // The selection pen is selected only for selected paths.
        CGdiSelection penSelection(p->m_bSelected ? dc : nullptr, &pen);
        DrawPathNodes(dc, m, p, p->m_bSelected);
    });
    // The brush is put back before the drag preview is repainted, so the preview draws with the
    // DC's own objects.
    brushSelection.Restore();
    // The repaint wiped the preview where it painted: put it back there.
    feedback.Repaint(dc, &m);
    // The base mode draws its own feedback after the node display.
    COleOperatingMode::DrawFeedback(dc, matrix);
}

void NodeEditMode::DrawXorFeedback(CDC* dc, const floatTMatrix& m) {
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // With R2_NOTXORPEN, drawing the same shapes twice restores the pixels. That is how the
    // feedback's toggles show and hide the preview.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    const unsigned flags = PD_CURVE | PD_SELECTION_AWARE;
    switch (dragState) {
    case DragCtrl1:
    case DragCtrl2:
    case DragNode:
        // When prev and cur are the same member, it is drawn once. Under XOR a second draw would
        // erase it.
        if (prev && prev != cur) Draw(dc, m, prevCopy, flags);
        if (cur) Draw(dc, m, curCopy, flags);
        break;
    case DragSegment:
        if (prev) Draw(dc, m, prevCopy, flags);
        if (cur) Draw(dc, m, curCopy, flags);
        if (next) Draw(dc, m, nextCopy, flags);
        break;
    case DragStartEnd:
    case DragEndEnd:
        // End drags also show the member's nodes, so the moving open end is visible.
        if (cur) Draw(dc, m, curCopy, PD_CURVE | PD_NODES);
        break;
    // A selection drag previews moved copies of the flagged members. The stored paths stay
    // untouched until the button is released.
    case DragSelection:
        ForEachShownPath(m_pSign, [&](CPathObj* p) {
            if (!p->m_bSelected) return;
            for (std::uint16_t s = 0; s < p->m_path.subPaths.Filled(); ++s) {
                SubPath copy(p->m_path.subPaths[s]);
                MoveSelectionIn(copy, moveDelta);
                for (std::uint16_t k = 0; k < copy.members.Filled(); ++k)
                    if (copy.members[k].flags & NodeBits::Flagged)
                        Draw(dc, m, copy.members[k], flags);
            }
        });
        break;
    default:
        break;
    }
    // The previous raster operation is restored for later drawing on this DC.
    dc->SetROP2(oldRop);
}

void NodeEditMode::HideFeedback() {
    // The states from DragCtrl1 to DragEndEnd, in the enum's order, use this mode's XOR preview.
    // DragSelection is among them, as ShowFeedback's test shows.
    if (dragState >= DragCtrl1 && dragState <= DragEndEnd) {
        feedback.Hide();
        return;
    }
    COleOperatingMode::HideFeedback();
}

void NodeEditMode::ShowFeedback() {
    if (dragState >= DragCtrl1 && dragState <= DragEndEnd) {
        // A selection drag that has not moved shows nothing. This matches OnMouseMove, so hides
        // and shows stay paired.
        if (!(dragState == DragSelection && moveDelta == floatPoint(0, 0))) feedback.Show();
        return;
    }
    COleOperatingMode::ShowFeedback();
}

void NodeEditMode::InvalidateMarkedNodes() {
    if (view == nullptr) return;
    ForEachShownPath(m_pSign, [&](CPathObj* p) {
        Path& path = p->m_path;
        for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
            SubPath& sp = path.subPaths[s];
            for (std::uint16_t k = 0; k < sp.members.Filled(); ++k) {
                PathMember& member = sp.members[k];
                // Only members marked Changed are redrawn. Each one's control box is invalidated
                // with a 6-pixel margin, and the mark is cleared so the area is not redrawn twice.
                if (!(member.flags & NodeBits::Changed)) continue;
                floatBBox box;
                member.CtrlBBox(box);
                view->InvalidateWorldRect(&box, FALSE, 6);
                member.flags &= std::uint16_t(~NodeBits::Changed);
                // The owning path is also marked changed for the step that will be recorded.
                p->MarkChanged();
            }
        }
    });
}

void NodeEditMode::InvalidateNodeDisplay() {
    if (view == nullptr) return;
    ForEachShownPath(m_pSign, [&](CPathObj* p) {
        Path& path = p->m_path;
        // A selected path shows markers and handles anywhere in its control box, so the whole box
        // is redrawn.
        if (p->m_bSelected) view->InvalidateWorldRect(&path.ctrlBox, FALSE, 6);
        for (std::uint16_t s = 0; s < path.subPaths.Filled(); ++s) {
            SubPath& sp = path.subPaths[s];
            const int n = sp.members.Filled();
            // Unselected paths still show open-end markers, so the two ends of each open sub-path
            // are redrawn as point boxes with a 6-pixel margin.
            if (n == 0 || !sp.IsOpen()) continue;
            const floatPoint& a = sp.members[0].start;
            const floatPoint& b = sp.members[std::uint16_t(n - 1)].end;
            floatBBox boxA(a.x, a.y, a.x, a.y), boxB(b.x, b.y, b.x, b.y);
            view->InvalidateWorldRect(&boxA, FALSE, 6);
            view->InvalidateWorldRect(&boxB, FALSE, 6);
        }
    });
}

void NodeEditMode::FinishNodeEdit(const char* step) {
    // The edit may have removed the hit object from the sheet. In that case the hit is cleared
    // instead of being stamped.
    if (HoldsPath(hitObject)) {
        hitObject->UpdateStamp();
    } else {
        ClearHit();
    }
    // Boxes and clusters follow the edit, so that the next hit sees the new outline.
    CountSelectedPaths(SP_ALL_INVALID);
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    // Members marked Changed during the edit are redrawn before the view updates and the step is
    // recorded.
    InvalidateMarkedNodes();
    if (view) view->UpdateWindow();
    Record(step);
}
