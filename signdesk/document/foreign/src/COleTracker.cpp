/*
 * Rectangle tracker for an OLE object's box: the constructor maps the box through the matrix into
 * logical coordinates and keeps its height-to-width ratio, corner drags hold that ratio, and Draw
 * works on a copy converted to device coordinates.
 */
#include "foreign/COleTracker.h"

#include <cmath>

#include <mfc/CDC.h>
#include <pathkit/PathDraw.h>

COleTracker::COleTracker(const floatBBox& box, const floatTMatrix& m, UINT nStyle) {
    floatBBox b = box;
    ::Transform(m, b, m_rect);
    m_rect.NormalizeRect();
    m_nStyle = nStyle;
    const float w = box.right - box.left, h = box.top - box.bottom;
    m_ratio = w != 0 ? std::fabs(double(h) / double(w)) : 1.0;
}

void COleTracker::AdjustRect(int nHandle, LPRECT lpRect) {
    if (lpRect == nullptr) return;
    const double width = double(lpRect->right - lpRect->left);
    // With ratio 0.5, a width of 200 gives a height of 100.
    const LONG height = LONG(std::lround(width * m_ratio));
    if (nHandle == hitTopLeft || nHandle == hitTopRight)
        lpRect->top = lpRect->bottom - height;
    else if (nHandle == hitBottomRight || nHandle == hitBottomLeft)
        lpRect->bottom = lpRect->top + height;
    CRectTracker::AdjustRect(nHandle, lpRect);
}

void COleTracker::Draw(CDC* pDC) const {
    if (pDC == nullptr) return;
    COleTracker device(*this);
    pDC->LPtoDP(&device.m_rect);
    device.CRectTracker::Draw(pDC);
}
