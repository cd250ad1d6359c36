#include "toolkit/XorFeedback.h"

#include <mfc/CClientDC.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/COleSheetView.h>

XorFeedback::XorFeedback(const COleOperatingMode& owner, Draw draw)
    : owner(owner), draw(std::move(draw)) {}

void XorFeedback::Show() {
    if (shown) return;
    shown = TRUE;
    DrawInView();
}

void XorFeedback::Hide() {
    if (!shown) return;
    shown = FALSE;
    DrawInView();
}

void XorFeedback::Repaint(CDC* dc, const floatTMatrix* matrix) {
    if (shown && matrix != nullptr && draw) draw(dc, *matrix);
}

void XorFeedback::DrawInView() {
    COleSheetView* view = owner.view;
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
