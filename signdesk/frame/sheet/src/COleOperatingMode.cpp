/*
 * The base operating mode: a left-button press starts a rubber band, which is drawn in XOR in a
 * client DC while the view holds the capture. On release, the band's normalised rectangle goes to
 * OnTrackRect. Extent, control-drag and key-hint calls go to the view given by SetView (or to its
 * document), with FALSE or an empty box while there is none. bandDrawn records whether the band is
 * on screen; each drawing toggles it, and HideFeedback and ShowFeedback use it to take the band
 * off and put it back around a repaint.
 */
#include "sheet/COleOperatingMode.h"

#include <mfc/CClientDC.h>
#include <mfc/CGdiObject.h>

#include "sheet/COleSheetDoc.h"
#include "sheet/COleSheetView.h"

IMPLEMENT_DYNCREATE(COleOperatingMode, CCmdTarget)

floatBBox& COleOperatingMode::GetExtent(floatBBox& out) {
    // Without a view or a sheet document, the extent is an empty box.
    COleSheetDoc* doc = view ? view->GetSheetDoc() : nullptr;
    if (doc != nullptr) return doc->GetExtent(out);
    out = floatBBox();
    return out;
}

BOOL COleOperatingMode::ViewHasCapture() const {
    // A view with no window handle never counts as holding the capture, so no band is tracked for
    // it.
    return view != nullptr && view->m_hWnd != nullptr && ::GetCapture() == view->m_hWnd;
}

BOOL COleOperatingMode::OnLButtonDown(UINT, int x, int y) {
    // Both corners start at the press point, so the first move draws the band from there.
    bandStart = bandEnd = CPoint(x, y);
    if (view) view->SetCapture();
    captured = TRUE;
    return TRUE;
}

BOOL COleOperatingMode::OnLButtonUp(UINT flags, int x, int y) {
    bandEnd = CPoint(x, y);
    // A rectangle is reported only while the view still holds the capture; after a lost capture
    // the release reports nothing.
    if (ViewHasCapture()) {
        // Pressed at (50, 40) and released at (10, 90), the rectangle is (10, 40, 50, 90),
        // whichever way the drag went.
        CRect rect(std::min(bandStart.x, bandEnd.x), std::min(bandStart.y, bandEnd.y),
                   std::max(bandStart.x, bandEnd.x), std::max(bandStart.y, bandEnd.y));
        OnTrackRect(flags, &rect);
    }
    // OnTrackRect may have ended a temporary mode; it is deleted only after this handler.
    ::ReleaseCapture();
    captured = FALSE;
    return TRUE;
}

void COleOperatingMode::OnMouseMove(UINT, int x, int y) {
    if (!ViewHasCapture()) return;
    // The old outline is drawn again to erase it, since a second XOR drawing restores the pixels.
    if (bandDrawn) DrawRubberBand();
    bandEnd = CPoint(x, y);
    DrawRubberBand();
}

void COleOperatingMode::OnTrackRect(UINT, const CRect*) {
    // The base has no use for the rectangle; it only takes the band off the screen.
    if (bandDrawn) DrawRubberBand();
}

void COleOperatingMode::HideFeedback() {
    // This acts only during a drag, and the bandDrawn test keeps repeated calls from toggling the
    // band back on.
    if (captured && bandDrawn) DrawRubberBand();
}

void COleOperatingMode::ShowFeedback() {
    if (captured && !bandDrawn) DrawRubberBand();
}

void COleOperatingMode::OnDrawContent(CDC* dc, const floatTMatrix* matrix) {
    if (view) view->DrawContent(dc, matrix);
}

void COleOperatingMode::DrawFeedback(CDC* dc, const floatTMatrix*) {
    // The repaint wiped the band where it painted; drawing it into the paint DC (clipped to
    // what was painted) puts it back there and leaves it drawn elsewhere.
    if (bandDrawn && view) DrawBandOutline(dc, view->GetDeviceScrollPosition());
}

BOOL COleOperatingMode::OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) {
    return view ? view->OnCtrlDragEnter(sender, flags, x, y) : FALSE;
}

BOOL COleOperatingMode::OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) {
    return view ? view->OnCtrlDragLeave(sender, flags, x, y) : FALSE;
}

BOOL COleOperatingMode::OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) {
    return view ? view->OnCtrlDragOver(sender, flags, x, y) : FALSE;
}

BOOL COleOperatingMode::OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) {
    return view ? view->OnCtrlDrop(sender, flags, x, y) : FALSE;
}

void COleOperatingMode::SetView(COleSheetView* sheetView, BOOL) {
    view = sheetView;
}

void COleOperatingMode::DrawBandOutline(CDC* dc, CPoint offset) const {
    CPen pen(PS_DOT, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // R2_NOTXORPEN makes a second identical drawing undo the first, which the erase-by-redraw in
    // OnMouseMove and OnTrackRect relies on.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    const POINT outline[5] = {{bandStart.x + offset.x, bandStart.y + offset.y},
                              {bandEnd.x + offset.x, bandStart.y + offset.y},
                              {bandEnd.x + offset.x, bandEnd.y + offset.y},
                              {bandStart.x + offset.x, bandEnd.y + offset.y},
                              {bandStart.x + offset.x, bandStart.y + offset.y}};
    dc->Polyline(outline, 5);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
}

void COleOperatingMode::ShowKeyHints(BOOL shift, BOOL ctrl, BOOL shiftCtrl, BOOL alt) {
    if (view != nullptr) view->ShowKeyHints(shift, ctrl, shiftCtrl, alt);
}

void COleOperatingMode::DrawRubberBand() {
    if (view == nullptr || view->m_hWnd == nullptr) return;
    CClientDC dc(view);
    // A client DC works in client coordinates, so no offset is needed, unlike the paint DC in
    // DrawFeedback, which gets the scroll position.
    DrawBandOutline(&dc, CPoint(0, 0));
    bandDrawn = !bandDrawn;
}
