/*
 * Lets a slider also act as a drag source. Moves inside the slider track its thumb as usual; only
 * moves outside the client area while captured count as a drag and notify the target, and a
 * release after a drag sends a drop. A release with no drag posts the slider's command to its drag
 * target, carrying the slider's window for a left release and zero for a right one.
 */
#include "support/CDragSlider.h"

BEGIN_MESSAGE_MAP(CDragSlider, CSliderCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CDragSlider::OnLButtonDown(UINT nFlags, CPoint point) {
    RecordPress(nFlags, point, MK_LBUTTON);
    Default(); // the slider moves its thumb and captures the mouse
}

void CDragSlider::OnRButtonDown(UINT nFlags, CPoint point) {
    RecordPress(nFlags, point, MK_RBUTTON);
    // Right presses get no default handling, so capture is taken here to receive the moves and the
    // release.
    SetCapture();
}

void CDragSlider::OnLButtonDblClk(UINT nFlags, CPoint point) {
    pressPoint = releasePoint = POINT{point.x, point.y};
    dblClicked = 1;
    dragFlags = std::uint32_t(nFlags | MK_LBUTTON);
    Default();
}

void CDragSlider::OnMouseMove(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Leaving the client area while captured turns thumb tracking into a drag, and the thumb stops
    // following the pointer.
    if (::GetCapture() == m_hWnd && !client.PtInRect(point)) {
        dragged = 1;
        SendToTarget(*this, WM_CTRLDRAGOVER);
        return;
    }
    Default(); // thumb tracking
}

void CDragSlider::OnLButtonUp(UINT nFlags, CPoint point) {
    RecordRelease(nFlags, point, MK_LBUTTON);
    // The default release runs first so the slider finishes its own tracking before a drop or
    // command is sent.
    Default();
    if (dragged) {
        SendToTarget(*this, WM_CTRLDROP);
        dragged = 0;
    } else if (CWnd* target = DragTarget(*this)) {
        target->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CDragSlider::OnRButtonUp(UINT nFlags, CPoint point) {
    ::ReleaseCapture();
    RecordRelease(nFlags, point, MK_RBUTTON);
    if (dragged) {
        SendToTarget(*this, WM_CTRLDROP);
        dragged = 0;
    } else if (CWnd* target = DragTarget(*this)) {
        target->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), 0);
    }
}
