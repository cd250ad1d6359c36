/*
 * Show and Hide draw only when the shown flag changes, while Toggle always draws. The repaint
 * paths draw into the DC they are handed rather than into a client DC.
 */
#include "toolkit/XorFeedback.h"

#include <mfc/CClientDC.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/COleSheetView.h>

XorFeedback::XorFeedback(const COleOperatingMode& owner, Draw draw)
    : owner(owner), draw(std::move(draw)) {}

void XorFeedback::Show() {
    if (shown) return;
    shown = TRUE;
    DrawInView(owner, draw);
}

void XorFeedback::Hide() {
    if (!shown) return;
    shown = FALSE;
    DrawInView(owner, draw);
}

void XorFeedback::Toggle() {
    shown = !shown;
    DrawInView(owner, draw);
}

void XorFeedback::Repaint(CDC* dc, const floatTMatrix* matrix) {
    // Only while shown; a null matrix or an empty draw function leaves the repaint untouched.
    if (shown && matrix != nullptr && draw) draw(dc, *matrix);
}

void XorFeedback::ShowIn(CDC* dc, const floatTMatrix& m) {
    shown = TRUE;
    if (draw) draw(dc, m);
}

void XorFeedback::DrawInView(const COleOperatingMode& owner, const Draw& draw) {
    COleSheetView* view = owner.view;
    // Without a view, a window or a draw function, nothing is drawn, even though Show, Hide and
    // Toggle have already changed the flag.
    if (view == nullptr || view->m_hWnd == nullptr || !draw) return;
    CClientDC dc(view);
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    draw(&dc, m);
}

HiddenFeedback::HiddenFeedback(COleOperatingMode& mode) : mode(mode) {
    mode.HideFeedback();
}

HiddenFeedback::~HiddenFeedback() {
    mode.ShowFeedback();
}
