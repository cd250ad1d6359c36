/*
 * Records a control's press and release points, with its key flags joined to the button. Drag
 * messages go to targetWnd, or else to the parent, with the flags in wParam and the control's
 * handle in lParam.
 */
#include "support/CtrlDragSource.h"

CWnd* CtrlDragSource::DragTarget(const CWnd& self) const {
    return targetWnd ? targetWnd : self.GetParent();
}

void CtrlDragSource::SendToTarget(CWnd& self, UINT message) {
    if (CWnd* target = DragTarget(self))
        target->SendMessage(message, WPARAM(dragFlags), reinterpret_cast<LPARAM>(self.m_hWnd));
}

void CtrlDragSource::RecordPress(UINT flags, CPoint point, UINT button) {
    pressPoint = POINT{point.x, point.y};
    dragged = 0;
    dragFlags = std::uint32_t(flags | button);
}

void CtrlDragSource::RecordRelease(UINT flags, CPoint point, UINT button) {
    releasePoint = POINT{point.x, point.y};
    dblClicked = 0;
    dragFlags = std::uint32_t(flags | button);
}
