/*
 * Maps points through a projective warp fitted to four corner points that are given relative to an
 * axis-aligned box. SetCorners must succeed first. It stores the box and, with the corners
 * expressed in box units, fills three coefficient triples: one for x, one for y and one for a
 * shared denominator. TransformPoint evaluates each coordinate as a ratio of linear terms in the
 * point's box units. Transform applies TransformPoint to every point of a sub-path.
 */
#include "model/CPerspectiveTrans.h"

#include <cmath>

namespace {
// SetCorners refuses boxes thinner than this in either direction.
constexpr double kMinExtent = 0.0001;
// Points whose shared denominator is smaller than this in size are left where they are.
constexpr double kMinDenominator = 0.0001;
} // namespace

CPerspectiveTrans::CPerspectiveTrans(float accuracy, int stepFactor, int fitA, int fitB)
    : NonLinearTrans(accuracy, stepFactor, fitA, fitB) {}

int CPerspectiveTrans::SetCorners(float x0, float x1, float y0, float y1, float q0x, float q0y,
                                  float q1x, float q1y, float q2x, float q2y, float q3x,
                                  float q3y) {
    // The box is stored only once both extents pass the check, so a refused call (return 0) keeps
    // the previous warp intact.
    const double W = double(x1) - x0, H = double(y1) - y0;
    // Also refuses NaN extents.
    if (!(std::fabs(W) >= kMinExtent) || !(std::fabs(H) >= kMinExtent)) return 0;
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
    m_width = W;
    m_height = H;
    // The corners in units of the box.
    const double a0 = (q0x - double(x0)) / W, b0 = (q0y - double(y0)) / H;
    const double a1 = (q1x - double(x0)) / W, b1 = (q1y - double(y0)) / H;
    const double a2 = (q2x - double(x0)) / W, b2 = (q2y - double(y0)) / H;
    const double a3 = (q3x - double(x0)) / W, b3 = (q3y - double(y0)) / H;

    // Each mapped coordinate is (v·Cv + u·Cu + C1) / (v·dv + u·du + d1); the x, y and denominator
    // triples below are all built from the same eight box-unit corner values.
    const double t1 = (b3 - b0) * a2 * a1, t2 = (b1 - b2) * a3 * a0;
    const double t3 = (b3 - b1) * a2 * a0, t4 = (b2 - b3) * a1 * a0;
    m_xv = (b0 - b1) * a3 * a2 + t4 + t2 + t1;
    m_xu = (b2 - b0) * a3 * a1 - t1 + t3 + t2;
    m_x1c = -t2 - t3 - t4;

    const double s1 = (a2 - a1) * b3 * b0, s2 = (a3 - a0) * b2 * b1;
    const double s3 = (a1 - a3) * b2 * b0, s4 = (a3 - a2) * b1 * b0;
    m_yv = (a1 - a0) * b3 * b2 + s1 - s2 + s4;
    m_yu = (a0 - a2) * b3 * b1 + s3 + s2 + s1;
    m_y1c = -s1 - s4 - s3;

    const double e1 = b2 * a1 - b1 * a2, e2 = b1 * a3 - b3 * a1;
    const double e3 = b0 * a3 - b3 * a0, e4 = b3 * a2 - b2 * a3;
    m_dv = b1 * a0 - b0 * a1 + e4 + e3 + e1;
    m_du = b0 * a2 - b2 * a0 + e2 + e1 - e3;
    m_d1 = -e1 - e2 - e4;
    return 1;
}

void CPerspectiveTrans::TransformPoint(floatPoint& p) {
    // With no stored extent the point stays unchanged.
    if (m_width == 0 || m_height == 0) return;
    const double u = (p.x - double(m_x0)) / m_width;
    const double v = (p.y - double(m_y0)) / m_height;
    const double D = v * m_dv + u * m_du + m_d1;
    // Where the denominator vanishes, or is NaN, the ratio is undefined, so the point keeps its
    // place.
    if (!(std::fabs(D) >= kMinDenominator)) return;
    // The result is taken from box units back to document units.
    p.x = float(m_x0 + m_width * (v * m_xv + u * m_xu + m_x1c) / D);
    p.y = float(m_y0 + m_height * (v * m_yv + u * m_yu + m_y1c) / D);
}

void CPerspectiveTrans::Transform(SubPath& sp) {
    const std::uint16_t n = sp.members.Filled();
    if (!n) return;
    for (std::uint16_t i = 0; i < n; ++i) {
        PathMember& m = sp.members[i];
        TransformPoint(m.start);
        // Each member's start is warped once and copied into the previous member's end, so joined
        // members stay joined exactly.
        if (i > 0) sp.members[std::uint16_t(i - 1)].end = m.start;
        if (m.IsCurve()) {
            TransformPoint(m.ctrl1);
            TransformPoint(m.ctrl2);
        }
    }
    // The last end has no following start to copy from, so it is warped on its own.
    TransformPoint(sp.members[std::uint16_t(n - 1)].end);
    // Cached data derived from the old points is marked stale.
    sp.Invalidate(SP_ALL_INVALID);
}
