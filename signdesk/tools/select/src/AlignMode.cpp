/*
 * The alignment tool, a selection tool whose option-bar buttons align the selected objects against
 * a reference box: the selection box, or the page when ToPage is on. The kind last applied stays
 * active and shows markers at the middles of the reference edges it aligns to. Dragging a marker
 * moves that edge on its one axis, snapped, and previews each object where the alignment would put
 * it. The release applies the alignment again against the moved box. activeAlignment is shared by
 * every path and falls back to -1 after a page alignment, an ordinary press or an empty selection,
 * which hides the markers.
 */
#include "select/AlignMode.h"

#include <algorithm>
#include <cmath>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CSign.h>
#include <sheet/SheetSettings.h>
#include <support/BoxTransforms.h>
#include <toolkit/HandleInk.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "select/Alignment.h"

IMPLEMENT_DYNCREATE(AlignMode, SelectMode)

BOOL AlignMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The index of nID in AlignIds::Kinds, or -1 when it is not an alignment kind; a later equal
    // entry would win.
    int kind = -1;
    for (int k = 0; k < alignment::KindCount; ++k)
        if (AlignIds::Kinds[k] == nID) kind = k;
    if (kind >= 0 || nID == AlignIds::ToPage) {
        if (nCode == CN_COMMAND) {
            // A non-null handler info is the framework asking whether a handler exists, so TRUE is
            // answered without acting.
            if (pHandlerInfo == nullptr) {
                if (kind >= 0) {
                    OnAlign(kind);
                } else {
                    OnToggleToPage();
                }
            }
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->Enable(TRUE);
            // A kind's button is checked while it is the active alignment; the ToPage button shows
            // the page switch.
            ui->SetCheck(kind >= 0 ? activeAlignment == kind : toPage);
            return TRUE;
        }
    }
    return SelectMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void AlignMode::BuildToolBar() {
    if (auto* signView = dynamic_cast<CSignView*>(view))
        signView->LoadModeToolBar(AlignIds::ToolBar);
}

void AlignMode::UpdateSizeFields(const floatBBox*) {
    CSignDoc* doc = Doc();
    // The box is unused here; an empty selection clears the active alignment so no markers remain.
    if (doc && doc->m_sheet.m_nSelected == 0) activeAlignment = -1;
}

floatBBox AlignMode::GetReferenceBox() {
    if (toPage) {
        const CSignDoc* page = Doc();
        const float w = page ? page->m_fDocWidth : 0, h = page ? page->m_fDocHeight : 0;
        // min and max keep left ≤ right for any page size; a width of -10 gives left -10 and right
        // 0.
        return floatBBox(std::min(0.0f, w), std::min(0.0f, h), std::max(0.0f, w),
                         std::max(0.0f, h));
    }
    CSignDoc* doc = Doc();
    return doc ? doc->m_sheet.m_bbSelection : floatBBox();
}

void AlignMode::ApplyAlignment(int kind, const floatBBox& reference) {
    CSignDoc* doc = Doc();
    // UpdateSelection gives the selected count; with none, no step is recorded.
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    doc->UpdateSelectedObjects();
    alignment::Apply(doc->m_sheet, kind, reference);
    Finish("Align");
}

void AlignMode::OnAlign(int kind) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    activeAlignment = kind;
    ApplyAlignment(kind, GetReferenceBox());
    // Against the page the alignment is applied once and leaves no markers to drag.
    if (toPage) activeAlignment = -1;
}

void AlignMode::OnToggleToPage() {
    toPage = !toPage;
    // The switch applies the active alignment again against the new reference box.
    if (activeAlignment >= 0) ApplyAlignment(activeAlignment, GetReferenceBox());
    if (toPage) activeAlignment = -1;
}

namespace {

// The markers an alignment shows, by kind: left, top, right, bottom, then the centre and
// distribution kinds across (left and right) and up (top and bottom).
bool MarkerShown(int kind, int marker) {
    // Kind 0 (left) shows only marker 7, the left edge's middle; kinds 4, 6 and 8 show markers 5
    // and 7.
    switch (kind) {
    case 0:
        return marker == 7;
    case 1:
        return marker == 4;
    case 2:
        return marker == 5;
    case 3:
        return marker == 6;
    case 4:
    case 6:
    case 8:
        return marker == 5 || marker == 7;
    case 5:
    case 7:
    case 9:
        return marker == 4 || marker == 6;
    default:
        return false;
    }
}

// The middles of the top, right, bottom and left edges: markers 4-7.
void MarkerPoints(const floatBBox& b, floatPoint (&points)[4]) {
    const float mx = (b.left + b.right) / 2, my = (b.bottom + b.top) / 2;
    points[0] = {mx, b.top};
    points[1] = {b.right, my};
    points[2] = {mx, b.bottom};
    points[3] = {b.left, my};
}

} // namespace

int AlignMode::HitHandle(floatPoint& p) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0 || activeAlignment < 0 || toPage) return -1;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    // A selection box without width or height has no markers.
    if (!(b.right > b.left) || !(b.top > b.bottom)) return -1;
    // Twice the handle size in pixels, turned into world units by the view's scale; handleSize 4
    // and Scale() 2 give 4. The test below is a square around each marker, not a circle.
    const float s = 2.0f * float(handleSize) / Scale();
    floatPoint points[4];
    MarkerPoints(b, points);
    for (int i = 0; i < 4; ++i)
        if (MarkerShown(activeAlignment, 4 + i) &&
            std::max(std::fabs(p.x - points[i].x), std::fabs(p.y - points[i].y)) <= s)
            return 4 + i;
    return -1;
}

void AlignMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0 || toPage) return;
    // toPage returned above, so this is the selection box.
    const floatBBox b = GetReferenceBox();
    auto client = [&](floatPoint p) {
        m.Transform(p.x, p.y);
        return CPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    };
    const CPoint a = client({b.left, b.top}), c = client({b.right, b.bottom});
    // NOTXOR drawing makes a second identical call erase the first.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    // Rectangle leaves out its right and bottom edge, hence the +1; min and max order the corners
    // because the world-to-client matrix may flip y.
    dc->Rectangle(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x) + 1,
                  std::max(a.y, c.y) + 1);
    brushSelection.Restore();
    penSelection.Restore();
    dc->SetROP2(oldRop);
    if (activeAlignment >= 0) {
        HandleInk ink(dc);
        floatPoint points[4];
        MarkerPoints(b, points);
        for (int i = 0; i < 4; ++i) {
            if (!MarkerShown(activeAlignment, 4 + i)) continue;
            const CPoint q = client(points[i]);
            dc->Rectangle(q.x - handleSize, q.y - handleSize, q.x + handleSize, q.y + handleSize);
        }
    }
}

BOOL AlignMode::OnLButtonDown(UINT flags, int x, int y) {
    // With the right button or Shift held, the press is always left to the selection tool.
    if (!(flags & (MK_RBUTTON | MK_SHIFT)) && Doc() != nullptr) {
        floatPoint p;
        view->ClientToWorld(x, y, p);
        const int marker = HitHandle(p);
        if (marker >= 4) {
            hitHandle = marker;
            dragMatrix.IdentMatrix();
            SetDragState(DragResize);
            view->SetCapture();
            captured = TRUE;
            dragStart = p;
            // Draws the dotted outline of the dragged box for the first time.
            feedback.Toggle();
            return TRUE;
        }
    }
    const BOOL result = SelectMode::OnLButtonDown(flags, x, y);
    // Any press that is not a marker grab ends the alignment's markers.
    activeAlignment = -1;
    return result;
}

void AlignMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc || dragState != DragResize) {
        SelectMode::OnMouseMove(flags, x, y);
        return;
    }
    // A marker follows the pointer on its one axis; no key changes that.
    ShowKeyHints(0, 0, 0, 0);
    StartTimer();
    feedback.Hide();
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // SnapProximity in pixels turned into world units at the view's scale.
    const float tolSnap = float(view->Sheet().SnapProximity) / Scale();
    // Top and bottom markers snap on y only, left and right on x only.
    if (hitHandle == 4 || hitHandle == 6) {
        doc->SnapY(&p, tolSnap, 1);
    } else {
        doc->SnapX(&p, tolSnap, 1);
    }
    // The dragged edge follows, never past the opposite one.
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    float left = b.left, bottom = b.bottom, right = b.right, top = b.top;
    // The default case is marker 7. A top marker dragged to y 5 under a bottom at 10 gives top 10,
    // a box of zero height.
    switch (hitHandle) {
    case 4:
        top = std::max(bottom, p.y);
        break;
    case 5:
        right = std::max(left, p.x);
        break;
    case 6:
        bottom = std::min(top, p.y);
        break;
    default:
        left = std::min(right, p.x);
        break;
    }
    // dragMatrix maps the selection box onto the dragged box; the dotted outline is drawn under
    // it.
    dragMatrix.BoxTransformation(b.left, b.bottom, b.right, b.top, left, bottom, right, top);
    feedback.Toggle();
}

void AlignMode::SetDragState(int state) {
    // The preview depends on dragState and shownMatrix, so it is erased before they change and
    // drawn again after; otherwise the XOR trace of the old preview would stay on screen.
    if (handlesShown) ToggleFeedback(FALSE, TRUE);
    dragState = state;
    shownMatrix.IdentMatrix();
    if (handlesShown) ToggleFeedback(FALSE, TRUE);
}

void AlignMode::EndMarkerDrag() {
    StopTimer();
    feedback.Hide();
    SetDragState(DragNone);
    ::ReleaseCapture();
    captured = FALSE;
}

BOOL AlignMode::OnLButtonUp(UINT flags, int x, int y) {
    if (dragState != DragResize) return SelectMode::OnLButtonUp(flags, x, y);
    // Kept before the drag ends, because dragMatrix returns to identity just below.
    const floatTMatrix moved = dragMatrix;
    EndMarkerDrag();
    dragMatrix.IdentMatrix();
    CSignDoc* doc = Doc();
    if (doc && !moved.IsIdentMatrix() && activeAlignment >= 0) {
        // The alignment again, against the moved edge.
        floatBBox changed = doc->m_sheet.m_bbSelection;
        // The selection box under the drag: the same box with the dragged edge moved.
        TransformBBox(moved, changed);
        ApplyAlignment(activeAlignment, changed);
    }
    return TRUE;
}

void AlignMode::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Space during a marker drag stops it without moving anything.
    if (key == VK_SPACE && dragState == DragResize) {
        // Nothing moves; a later release records "No operation".
        EndMarkerDrag();
        dragMatrix.IdentMatrix();
        return;
    }
    SelectMode::OnKeyDown(key, repeat, flags);
}

void AlignMode::DrawPreview(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || dragState != DragResize || activeAlignment < 0) {
        SelectMode::DrawPreview(dc, m);
        return;
    }
    CSign& sheet = doc->m_sheet;
    floatBBox reference = sheet.m_bbSelection;
    // The reference is the selection box under shownMatrix, the matrix the preview is drawn under
    // now, so the preview lags the pointer until the timer catches it up.
    TransformBBox(shownMatrix, reference);
    const std::vector<CSignObj*> objects = alignment::SelectedWithBoxes(sheet);
    std::vector<floatBBox> boxes;
    boxes.reserve(objects.size());
    for (CSignObj* obj : objects)
        boxes.push_back(*obj->GetBBox());
    // One move per object, paired by index; the loop below stops at the shorter list.
    const std::vector<floatPoint> moves = alignment::Moves(activeAlignment, reference, boxes);
    const bool detailed = DocSettings().Detail >= 2;
    // Dotted and NOTXOR in detailed display with no drag shown yet; otherwise solid, in the
    // selection colour under XOR.
    const int style = detailed && shownMatrix.IsIdentMatrix() ? PS_DOT : PS_SOLID;
    CPen pen(style, 1, detailed ? RGB(0, 0, 0) : DocSettings().SelectionColor);
    CGdiSelection penSelection(dc, &pen);
    const int oldRop = dc->SetROP2(detailed ? R2_NOTXORPEN : R2_XORPEN);
    for (std::size_t i = 0; i < objects.size() && i < moves.size(); ++i)
        objects[i]->PaintOutline(dc, floatTMatrix(1, 0, 0, 1, moves[i].x, moves[i].y) * m, 0);
    dc->SetROP2(oldRop);
}
