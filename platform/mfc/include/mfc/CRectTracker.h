#pragma once
// A rectangle shown with the framework's tracker look: a dotted or solid border, a hatched
// border or inside, and eight resize handles inside or outside it. Handles are numbered
// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top, 5 right, 6 bottom, 7 left;
// 8 is the inside, -1 outside.

#include "mfc/CRect.h"
#include "mfc/export.h"

class CDC;

class MFC_API CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8
    };

    CRectTracker() = default;
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker() = default;

    // Device units: the rectangle as it stands.
    virtual void Draw(CDC* pDC) const;
    // The rectangle with the handles outside it and the hatched border.
    void GetTrueRect(LPRECT lpTrueRect) const;
    int HitTest(CPoint point) const;
    // Called while handle nHandle is dragged, with the rectangle it gives; keeps it at least
    // m_sizeMin.
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    // The rectangle of one resize handle.
    void GetHandleRect(int nHandle, CRect* pHandleRect) const;

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 4;
    CSize m_sizeMin{4, 4};
};
