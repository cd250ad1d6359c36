#pragma once
// The perspective tool: four corner handles map the selection's box onto any convex
// quadrilateral. Ctrl moves the horizontal partner corner as a mirror image in x, Shift the
// vertical partner as one in y; a drag that would make the quadrilateral concave, or turn by
// less than 3 degrees at a corner, is refused.

#include <model/CPerspectiveTrans.h>

#include "distort/DistortionMode.h"

class PerspectiveMode : public DistortionMode {
    DECLARE_DYNCREATE(PerspectiveMode)
public:
    PerspectiveMode();
    void ResetHandles() override;
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;
    NonLinearTrans* GetTransform() override { return &trans; }
    int HitHandle(const floatPoint& p) override;
    void GetHandlePoint(int index, floatPoint& out) override;
    BOOL DragHandle() override;

    // Turning at every corner, going 0, 1, 3, 2 around, by at least 3 degrees the same way.
    static BOOL IsConvex(const floatPoint corners[4]);

    CPerspectiveTrans trans;
    // (x min, y min), (x max, y min), (x min, y max), (x max, y max) of the box at rest.
    floatPoint corners[4];
};
