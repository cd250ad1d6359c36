// Snapping, guide lines and the display and undo commands.

#include <cmath>

#include <mfc/CCmdUI.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>

#include "doc/CSignDoc.h"
#include "doc/ISignDocFrame.h"
#include "doc/SignDocSettings.h"
#include "doc/Snapping.h"

namespace {

// Both OnDetail and OnUpdateDetail use this mapping, so the check mark follows the level that was
// set: outline 0, fill 1, full 3, and any other ID 2.
int DetailOf(UINT nID) {
    switch (nID) {
    case SignDocIds::DetailOutline:
        return 0;
    case SignDocIds::DetailFill:
        return 1;
    case SignDocIds::DetailFull:
        return 3;
    default:
        return 2;
    }
}

// Returns 0 when no frame is registered, so a Take command then stores 0.
COLORREF PaletteColor() {
    return CSignDoc::Frame ? CSignDoc::Frame->GetPaletteColor() : 0;
}

} // namespace

// Tries nodes, then outlines, then guide lines, each only when its setting is on, and stops at the
// first that snaps. q starts as p, so a snapper that moves only some points still leaves q
// complete.
BOOL CSignDoc::SnapToDesign(const floatPoint& p, floatPoint& q, float tolerance, INT_PTR flags,
                            BOOL guides) {
    // Written as a negation so that a NaN tolerance is refused as well as zero and negatives; q is
    // then left untouched.
    if (!(tolerance > 0)) return FALSE;
    q = p;
    if (DocSettings().SnapToCorners && SnapToNearestNode(m_sheet, q, tolerance, flags)) return TRUE;
    if (DocSettings().SnapToObject && SnapToObjectOutline(m_sheet, q, tolerance, flags))
        return TRUE;
    if (guides && DocSettings().SnapToGuideLines && SnapToGuides(m_guideLines, q, tolerance))
        return TRUE;
    return FALSE;
}

BOOL CSignDoc::SnapPoint(floatPoint* p, float tolerance, INT_PTR flags) {
    if (p == nullptr) return FALSE;
    floatPoint q;
    if (SnapToDesign(*p, q, tolerance, flags)) {
        *p = q;
        return TRUE;
    }
    // When nothing in the design is within reach, or the tolerance is not positive, the base
    // class's snapping decides.
    return COleSheetDoc::SnapPoint(p, tolerance, flags);
}

// Used by AddGuideLine after the new line is already in m_guideLines; with guides on, the point
// would snap to that line at distance 0.
BOOL CSignDoc::SnapPointPastGuides(floatPoint* p, float tolerance, INT_PTR flags) {
    if (p == nullptr) return FALSE;
    floatPoint q;
    if (SnapToDesign(*p, q, tolerance, flags, FALSE)) {
        *p = q;
        return TRUE;
    }
    return COleSheetDoc::SnapPoint(p, tolerance, flags);
}

// Only x is taken from the snapped point, so y keeps the caller's value; SnapY does the same for
// y.
BOOL CSignDoc::SnapX(floatPoint* p, float tolerance, INT_PTR flags) {
    if (p == nullptr) return FALSE;
    floatPoint q;
    if (SnapToDesign(*p, q, tolerance, flags)) {
        p->x = q.x;
        return TRUE;
    }
    return COleSheetDoc::SnapX(p, tolerance, flags);
}

BOOL CSignDoc::SnapY(floatPoint* p, float tolerance, INT_PTR flags) {
    if (p == nullptr) return FALSE;
    floatPoint q;
    if (SnapToDesign(*p, q, tolerance, flags)) {
        p->y = q.y;
        return TRUE;
    }
    return COleSheetDoc::SnapY(p, tolerance, flags);
}

// Appends the guide line, then snaps its anchor to the design and stores the snapped anchor back
// into that last entry before recording an undo step.
BOOL CSignDoc::AddGuideLine(const floatPoint* p, double angle) {
    if (p == nullptr) return FALSE;
    GuideLine* g = m_guideLines.Append();
    g->x = p->x;
    g->y = p->y;
    g->angle = angle;
    // Without an active view there is no zoom: only the grid snaps.
    float tolerance = 0;
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (auto* view = frame ? dynamic_cast<COleSheetView*>(frame->GetActiveView()) : nullptr) {
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        const float zoom = std::fabs(m.m11);
        // Converts the view's proximity to design units: with SnapProximity 8 and a zoom of 2, the
        // tolerance is 4. fabs keeps a flipped axis from giving a negative zoom.
        if (zoom > 0) tolerance = float(Sheet().SnapProximity) / zoom;
    }
    floatPoint anchor(g->x, g->y);
    // With tolerance 0, SnapToDesign refuses at once and only the base class's SnapPoint acts.
    SnapPointPastGuides(&anchor, tolerance, 0);
    GuideLine& last = m_guideLines[std::uint16_t(m_guideLines.Filled() - 1)];
    last.x = anchor.x;
    last.y = anchor.y;
    RecordStep("Add guideline");
    return TRUE;
}

void CSignDoc::OnDetail(UINT nID) {
    DocSettings().Detail = DetailOf(nID);
    UpdateAllViews(nullptr);
}

void CSignDoc::OnUpdateDetail(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(DocSettings().Detail == DetailOf(pCmdUI->m_nID));
}

void CSignDoc::OnEditUndo() {
    if (CanUndo()) Undo();
}

void CSignDoc::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanUndo());
}

void CSignDoc::OnEditRedo() {
    if (CanRedo()) Redo();
}

void CSignDoc::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanRedo());
}

void CSignDoc::OnTakeCurveColor() {
    DocSettings().Colors.CurveColor = PaletteColor();
    // Views are redrawn only at detail levels 0 and 1; at the other levels the new color is stored
    // without a redraw.
    if (DocSettings().Detail < 2) UpdateAllViews(nullptr);
}

void CSignDoc::OnTakeLineColor() {
    DocSettings().Colors.LineColor = PaletteColor();
    if (DocSettings().Detail < 2) UpdateAllViews(nullptr);
}

void CSignDoc::OnTakeTraceColor() {
    DocSettings().Colors.TraceBGColor = PaletteColor();
}

void CSignDoc::OnTakeSelectionColor() {
    DocSettings().SelectionColor = PaletteColor();
    UpdateAllViews(nullptr);
}

// Each snap toggle flips its setting, which SnapToDesign reads on its next call; the matching
// update handler shows the setting as a check mark.
void CSignDoc::OnSnapToObject() {
    DocSettings().SnapToObject = !DocSettings().SnapToObject;
}

void CSignDoc::OnUpdateSnapToObject(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(DocSettings().SnapToObject);
}

void CSignDoc::OnSnapToGuideLines() {
    DocSettings().SnapToGuideLines = !DocSettings().SnapToGuideLines;
}

void CSignDoc::OnUpdateSnapToGuideLines(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(DocSettings().SnapToGuideLines);
}

void CSignDoc::OnSnapToCorners() {
    DocSettings().SnapToCorners = !DocSettings().SnapToCorners;
}

void CSignDoc::OnUpdateSnapToCorners(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(DocSettings().SnapToCorners);
}
