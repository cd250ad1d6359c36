/*
 * Maps the selection box onto a free quadrilateral given by four corner handles: 0 at left-bottom,
 * 1 at right-bottom, 2 at left-top and 3 at right-top. A drag builds a candidate set of corners,
 * moving mirrored partners too with Ctrl and Shift. The candidate is kept only when the
 * quadrilateral stays convex with a clear turn at every corner, and trans then gets the box and
 * the new corners.
 */
#include "distort/PerspectiveMode.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDC.h>
#include <model/ToolGeometry.h>
#include <pathkit/NumericToolkit.h>
#include <sheet/COleSheetView.h>

IMPLEMENT_DYNCREATE(PerspectiveMode, DistortionMode)

namespace {

constexpr int MarkerRadius = 4;
// The least turn at a corner: 3 degrees.
constexpr double MinTurn = -0.05235987755982989;
// Partners of each corner: moved as mirror images with Ctrl (in x) and Shift (in y).
constexpr int HorizontalPartner[4] = {1, 0, 3, 2};
// VerticalPartner pairs the corners that share a side, 0 with 2 and 1 with 3; HorizontalPartner
// pairs those sharing a row.
constexpr int VerticalPartner[4] = {2, 3, 0, 1};

} // namespace

PerspectiveMode::PerspectiveMode() : trans(Path::DefAccuracy, 30, 0, 0) {}

void PerspectiveMode::ResetHandles() {
    // The corners start on the box corners, so at rest the quadrilateral is the box itself.
    corners[0] = baseBox.LB();
    corners[1] = baseBox.RB();
    corners[2] = baseBox.LT();
    corners[3] = baseBox.RT();
    trans.SetCorners(baseBox.left, baseBox.right, baseBox.bottom, baseBox.top, corners[0].x,
                     corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                     corners[3].x, corners[3].y);
}

void PerspectiveMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    for (const floatPoint& c : corners) {
        floatPoint p = c;
        m.Transform(p.x, p.y);
        DrawRoundMarker(dc, int(std::floor(p.x + 0.5f)), int(std::floor(p.y + 0.5f)), MarkerRadius);
    }
}

int PerspectiveMode::HitHandle(const floatPoint& p) {
    const float t = HandleTolerance();
    for (int i = 0; i < 4; ++i)
        if (std::max(std::fabs(p.x - corners[i].x), std::fabs(p.y - corners[i].y)) < t) return i;
    return -1;
}

void PerspectiveMode::GetHandlePoint(int index, floatPoint& out) {
    if (index >= 0 && index < 4) out = corners[index];
}

BOOL PerspectiveMode::IsConvex(const floatPoint c[4]) {
    // Around the quadrilateral: 0, 1, 3, 2.
    static const int ring[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const floatPoint& prev = c[ring[(k + 3) % 4]];
        const floatPoint& at = c[ring[k]];
        const floatPoint& next = c[ring[(k + 1) % 4]];
        const double angle = VectAngle(double(next.x) - at.x, double(next.y) - at.y,
                                       double(at.x) - prev.x, double(at.y) - prev.y);
        // The angle at every corner must be at most MinTurn, so all corners turn the same way by
        // at least 3 degrees; a NaN angle fails too. A corner near the diagonal joining its
        // neighbours turns too little and is refused.
        if (!(angle <= MinTurn)) return FALSE;
    }
    return TRUE;
}

BOOL PerspectiveMode::DragHandle() {
    const int k = draggedHandle;
    if (k < 0 || k > 3 || currentWorld == corners[k]) return FALSE;
    ShowKeyHints(1, 1, 0, 0);
    // dx, dy is the move of the dragged corner.
    const float dx = currentWorld.x - corners[k].x, dy = currentWorld.y - corners[k].y;
    floatPoint moved[4] = {corners[0], corners[1], corners[2], corners[3]};
    moved[k] = currentWorld;
    if (mouseFlags & MK_CONTROL) {
        floatPoint& h = moved[HorizontalPartner[k]];
        // Ctrl mirrors the move in x for the partner in the same row: dragging corner 0 from (0,
        // 0) to (-10, -5) moves corner 1 from (100, 0) to (110, -5).
        h = floatPoint(h.x - dx, h.y + dy);
    }
    if (mouseFlags & MK_SHIFT) {
        floatPoint& v = moved[VerticalPartner[k]];
        // Shift mirrors it in y for the partner on the same side: in the same drag, corner 2 goes
        // from (0, 100) to (-10, 105).
        v = floatPoint(v.x + dx, v.y - dy);
    }
    // A result that is not convex is dropped whole; the corners and trans keep their values.
    if (!IsConvex(moved)) return FALSE;
    std::copy(moved, moved + 4, corners);
    trans.SetCorners(baseBox.left, baseBox.right, baseBox.bottom, baseBox.top, corners[0].x,
                     corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                     corners[3].x, corners[3].y);
    return TRUE;
}
