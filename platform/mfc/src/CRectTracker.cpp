/*
 * Computes the geometry of a selection rectangle with eight square resize handles, and draws it.
 * The tracked rectangle m_rect is normalized on every use, so inverted corners behave like
 * ordinary ones. Style bits decide whether the handles sit inside or outside the edge, whether the
 * border is solid or dotted, and whether the interior or a surrounding band is hatched. HitTest
 * and Draw both build on GetHandleRect, and Draw also uses GetTrueRect, so what is painted lines
 * up with what is hit.
 */
#include "mfc/CRectTracker.h"

#include <algorithm>

#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "win32/wingdi.h"

// A null source leaves m_rect at its default value.
CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_nStyle(nStyle) {
    if (lpSrcRect != nullptr) m_rect = *lpSrcRect;
}

// Corner handles sit at the corners and edge handles at the edge midpoints, each a square
// m_nHandleSize on a side; a handle code outside the eight yields an empty rectangle.
void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const {
    if (pHandleRect == nullptr) return;
    CRect r = m_rect;
    r.NormalizeRect();
    const int size = m_nHandleSize;
    // Outside handles sit beyond the edge; inside ones within it.
    const int out = (m_nStyle & resizeOutside) ? size : 0;
    const int in = (m_nStyle & resizeOutside) ? 0 : size;
    // Centres the handle on the edge, for example left 0, right 100, size 6 gives midX 47, so the
    // handle spans 47 to 53 around 50.
    const int midX = (r.left + r.right - size) / 2, midY = (r.top + r.bottom - size) / 2;
    // With outside handles and size 6, a left edge at 10 gives lx 4, so the box covers 4 to 10
    // just beyond the edge; with inside handles rx is right minus 6, so the box ends on the right
    // edge.
    const int lx = r.left - out, rx = r.right - in, ty = r.top - out, by = r.bottom - in;
    int x = 0, y = 0;
    switch (nHandle) {
    case hitTopLeft:
        x = lx, y = ty;
        break;
    case hitTopRight:
        x = rx, y = ty;
        break;
    case hitBottomRight:
        x = rx, y = by;
        break;
    case hitBottomLeft:
        x = lx, y = by;
        break;
    case hitTop:
        x = midX, y = ty;
        break;
    case hitRight:
        x = rx, y = midY;
        break;
    case hitBottom:
        x = midX, y = by;
        break;
    case hitLeft:
        x = lx, y = midY;
        break;
    default:
        *pHandleRect = CRect();
        return;
    }
    *pHandleRect = CRect(x, y, x + size, y + size);
}

// Grows the rectangle by the handle size on every side when handles sit outside or a hatched
// border is drawn, so it encloses that band; rect 10,10,50,40 with size 6 becomes 4,4,56,46.
void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const {
    if (lpTrueRect == nullptr) return;
    CRect r = m_rect;
    r.NormalizeRect();
    const int grow = (m_nStyle & (resizeOutside | hatchedBorder)) ? m_nHandleSize : 0;
    r.InflateRect(grow, grow);
    *lpTrueRect = r;
}

// Handles are tested before the body, so a point on a handle that overlaps the rectangle returns
// the handle code; the loop treats codes 0 to 7 as the handle codes GetHandleRect knows.
int CRectTracker::HitTest(CPoint point) const {
    if (m_nStyle & (resizeInside | resizeOutside)) {
        for (int h = 0; h < 8; ++h) {
            CRect handle;
            GetHandleRect(h, &handle);
            if (handle.PtInRect(point)) return h;
        }
    }
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

// The handle argument is ignored. A width strictly between minus and plus the minimum becomes
// exactly plus the minimum: with a minimum cx of 10, left 0 and right 4 becomes right 10, and
// right -5 also becomes right 10. A width of -20 stays unchanged.
void CRectTracker::AdjustRect(int, LPRECT lpRect) {
    if (lpRect == nullptr) return;
    if (lpRect->right - lpRect->left < m_sizeMin.cx && lpRect->right - lpRect->left > -m_sizeMin.cx)
        lpRect->right = lpRect->left + m_sizeMin.cx;
    if (lpRect->bottom - lpRect->top < m_sizeMin.cy && lpRect->bottom - lpRect->top > -m_sizeMin.cy)
        lpRect->bottom = lpRect->top + m_sizeMin.cy;
}

void CRectTracker::Draw(CDC* pDC) const {
    if (pDC == nullptr) return;
    CRect r = m_rect;
    r.NormalizeRect();
    // Saves the DC so that RestoreDC(-1) at the end gives the caller back its map mode, origins,
    // pen and brush.
    pDC->SaveDC();
    // The rectangle is in device units.
    pDC->SetMapMode(MM_TEXT);
    // With MM_TEXT and both origins at zero, logical coordinates equal client pixels.
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SelectStockObject(NULL_BRUSH);
    if (m_nStyle & (solidLine | dottedLine)) {
        // Dotted wins when both line bits are set; a pen width of 0 draws one pixel.
        CPen pen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
        pDC->SelectObject(&pen);
        pDC->Rectangle(r.left, r.top, r.right, r.bottom);
        // Selects a stock pen back in before the local pen goes out of scope, so the DC is not
        // left holding it.
        pDC->SelectStockObject(BLACK_PEN);
    }
    if (m_nStyle & (hatchInside | hatchedBorder)) {
        CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
        pDC->SelectStockObject(NULL_PEN);
        pDC->SelectObject(&hatch);
        if (m_nStyle & hatchInside) {
            // Rectangle with a null pen fills one pixel short on the right and bottom, which the
            // +1 on those edges makes up.
            pDC->Rectangle(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
        } else {
            // Four bands between the true rectangle and the normalized one: top, bottom, left and
            // right.
            CRect outer;
            GetTrueRect(&outer);
            const int s = m_nHandleSize;
            pDC->Rectangle(outer.left, outer.top, outer.right + 1, r.top + 1);
            pDC->Rectangle(outer.left, r.bottom, outer.right + 1, outer.bottom + 1);
            pDC->Rectangle(outer.left, r.top, r.left + 1, r.bottom + 1);
            pDC->Rectangle(r.right, r.top, r.right + s + 1, r.bottom + 1);
        }
        // Selects a stock brush back in before the hatch brush is destroyed.
        pDC->SelectStockObject(NULL_BRUSH);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        // Handles are filled solid with FillRect, so no pen outlines them.
        CBrush black(RGB(0, 0, 0));
        for (int h = 0; h < 8; ++h) {
            CRect handle;
            GetHandleRect(h, &handle);
            pDC->FillRect(&handle, &black);
        }
    }
    pDC->RestoreDC(-1);
}
