#pragma once
// The resize tracker of an OLE object: its box in device units through the view matrix,
// keeping the box's aspect ratio while a corner handle is dragged.

#include <mfc/CRectTracker.h>
#include <pathkit/BBox.h>
#include <pathkit/TMatrix.h>

class COleTracker : public CRectTracker {
public:
    COleTracker(const floatBBox& box, const floatTMatrix& m, UINT nStyle);

    // Handles 0 and 1 move the top, 2 and 3 the bottom, to keep height / width.
    void AdjustRect(int nHandle, LPRECT lpRect) override;
    // m_rect in logical units of pDC, drawn in device units.
    void Draw(CDC* pDC) const override;

    double m_ratio = 1.0;
};
