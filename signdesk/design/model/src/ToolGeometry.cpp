/*
 * Helpers for editing tools: snapping a point about a centre onto the nearest quarter turn from an
 * angle, square and round markers reaching s on each side, and an inclusive range-overlap test.
 */
#include "model/ToolGeometry.h"

#include <cmath>

#include <mfc/CDC.h>
#include <pathkit/NumericToolkit.h>

void RotatePointAbout(float cx, float cy, floatPoint& p, double angle) {
    const double vx = double(p.x) - cx, vy = double(p.y) - cy;
    const double length = std::hypot(vx, vy);
    if (!(length > 0) || !std::isfinite(angle)) return;
    const double rel = VectAngle(std::cos(angle), std::sin(angle), vx, vy);
    const double c = std::cos(rel), s = std::sin(rel);
    double direction = angle;
    // The larger of the cosine and sine of rel picks the quarter: rel 30° keeps the angle, and rel
    // 100° gives the angle plus 90°, always at the point's own distance.
    if (std::fabs(c) >= std::fabs(s))
        direction += c >= 0 ? 0.0 : M_PI;
    else
        direction += s > 0 ? M_PI / 2 : -M_PI / 2;
    p.x = float(cx + length * std::cos(direction));
    p.y = float(cy + length * std::sin(direction));
}

void DrawSquareMarker(CDC* pDC, int x, int y, int s) {
    pDC->Rectangle(x - s, y - s, x + s, y + s);
}

void DrawRoundMarker(CDC* pDC, int x, int y, int s) {
    pDC->Ellipse(x - s, y - s, x + s, y + s);
}

BOOL RangesOverlap(const floatRange& a, const floatRange& b) {
    return a.high >= b.low && a.low <= b.high ? 1 : 0;
}
