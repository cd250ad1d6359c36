/*
 * Holds a gradient fill made of colour stops on [0, 1] and three frame points: the origin, the
 * axis end and a second axis end. It serves the editor for that fill: reading and writing the
 * record, copying and comparing it, painting it through Render, and the interactive handles.
 * Handles are numbered with the stops first, in stop order; kinds other than Linear add one extra
 * handle, which is the origin for a conical fill and the second axis point for the rest.
 * GetHandlePoint, AxisParameter and MoveHandle share one mapping between a stop position and a
 * place in the frame, so a stop that is dragged or dropped lands where its handle is drawn. Stops
 * are sorted by SortNodes after loading and copying, and IsEqual and GetColorAt walk them in that
 * order.
 */
#include "model/CFountainFill.h"

#include <algorithm>
#include <cmath>

#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <pathkit/NumericToolkit.h>
#include <pathkit/PathDraw.h>
#include <support/BoxTransforms.h>
#include <support/GeometryRecords.h>
#include <win32/wingdi.h>

#include "model/FiniteGeometry.h"
#include "model/ToolGeometry.h"

IMPLEMENT_SERIAL(CFountainFill, CFillObj, 0)

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr UINT KeyShift = 4;   // MK_SHIFT
constexpr UINT KeyControl = 8; // MK_CONTROL

// Small vector helpers. Dot, Len and SquaredDistance widen to double before multiplying, so
// products of large float coordinates keep their precision.
floatPoint Sub(const floatPoint& a, const floatPoint& b) {
    return floatPoint(a.x - b.x, a.y - b.y);
}
floatPoint Add(const floatPoint& a, const floatPoint& b) {
    return floatPoint(a.x + b.x, a.y + b.y);
}
double Dot(const floatPoint& a, const floatPoint& b) {
    return double(a.x) * b.x + double(a.y) * b.y;
}
double Len(const floatPoint& a) {
    return std::hypot(double(a.x), double(a.y));
}
double SquaredDistance(const floatPoint& a, const floatPoint& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}
// The projection parameter of p on a -> b; 0 for a zero-length axis.
double Projection(const floatPoint& a, const floatPoint& b, const floatPoint& p) {
    const floatPoint d = Sub(b, a);
    const double l2 = Dot(d, d);
    return l2 > 0 ? Dot(Sub(p, a), d) / l2 : 0.0;
}

} // namespace

CFountainFill::CFountainFill() = default;

// Starts with two stops, the first colour at 0 and the last at 1. The origin goes to the box
// centre, the axis end to the centre of the bottom edge and the second axis end to the middle of
// the right edge. A box from (0,0) to (10,20) gives origin (5,10), axis (5,0) and axis2 (10,10).
CFountainFill::CFountainFill(const floatBBox& box, COLORREF first, COLORREF last) {
    AddNode(0.0f, first);
    AddNode(1.0f, last);
    const float cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    m_origin = floatPoint(cx, cy);
    m_axis = floatPoint(cx, box.bottom);
    m_axis2 = floatPoint(box.right, cy);
}

CFountainFill::~CFountainFill() = default;

// Writes a version word, the six frame coordinates, then kind, sides and star ratio, then the stop
// count followed by a position and a colour for each stop. Loading reads them back in the same
// order.
void CFountainFill::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << Version;
        ar << m_origin.x << m_origin.y << m_axis.x << m_axis.y << m_axis2.x << m_axis2.y;
        ar << DWORD(m_nKind) << DWORD(m_nSides) << m_fStarRatio;
        ar << DWORD(m_nodes.Filled());
        for (const GradNode& node : m_nodes)
            ar << node.position << DWORD(node.color);
        return;
    }
    WORD version = 0;
    ar >> version;
    // A record from a newer schema is refused rather than read with a layout this code does not
    // know.
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    DWORD kind = 0, sides = 0, count = 0;
    ar >> m_origin >> m_axis >> m_axis2; // finite, or the record is damaged
    ar >> kind >> sides >> m_fStarRatio >> count;
    m_nKind = int(kind);
    m_nSides = int(sides);
    // The count is checked against MaxNodes before anything is sized by it.
    if (count > MaxNodes) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Each stop is a float position and a DWORD colour, 8 bytes. A count larger than what is left
    // in the archive therefore fails here, before Grow reserves room for it.
    ar.RequireBytes(std::uint64_t(count) * 8);
    // Reset drops any stops this object held before loading.
    m_nodes.Reset();
    m_nodes.Grow(std::uint16_t(count));
    for (DWORD i = 0; i < count; ++i) {
        GradNode node{};
        DWORD color = 0;
        ar >> node.position >> color;
        node.color = color;
        // Stops lie on [0, 1]; a position that is not a number goes to the start.
        node.position = std::isnan(node.position) ? 0.0f : std::clamp(node.position, 0.0f, 1.0f);
        m_nodes.Append(node);
    }
    // Positions arrive in archive order, which need not be ascending. The stops are sorted so that
    // GetColorAt, IsEqual and the handle code can rely on ascending positions.
    SortNodes();
}

DWORD CFountainFill::GetMemSize() {
    // Only an unshared fill (reference count 1) reports a size: 8 bytes per stop plus 4, so 3
    // stops give 28. A shared fill reports 0.
    return m_nRefCount == 1 ? DWORD(8 * m_nodes.Filled() + 4) : 0;
}

// Copies the frame, kind, sides, star ratio and stops into a new object. m_nRefCount is not copied
// and stays as the default constructor sets it.
CFillObj* CFountainFill::Clone() {
    auto* pCopy = new CFountainFill;
    pCopy->m_origin = m_origin;
    pCopy->m_axis = m_axis;
    pCopy->m_axis2 = m_axis2;
    pCopy->m_nKind = m_nKind;
    pCopy->m_nSides = m_nSides;
    pCopy->m_fStarRatio = m_fStarRatio;
    pCopy->m_nodes.Grow(m_nodes.Filled());
    for (const GradNode& node : m_nodes)
        pCopy->m_nodes.Append(node);
    pCopy->SortNodes();
    return pCopy;
}

BOOL CFountainFill::IsEqual(const CFillObj* pOther) {
    if (pOther == this) return 1;
    // Matching runtime classes make the static_cast below valid, so an object of a derived class
    // never compares equal to this one.
    if (pOther == nullptr || pOther->GetRuntimeClass() != GetRuntimeClass()) return 0;
    const auto* o = static_cast<const CFountainFill*>(pOther);
    if (o->m_nodes.Filled() != m_nodes.Filled()) return 0;
    auto same = [](const floatPoint& a, const floatPoint& b) { return a.x == b.x && a.y == b.y; };
    if (!same(m_origin, o->m_origin) || !same(m_axis, o->m_axis) || !same(m_axis2, o->m_axis2))
        return 0;
    if (m_nKind != o->m_nKind || m_nSides != o->m_nSides || m_fStarRatio != o->m_fStarRatio)
        return 0;
    // Floats are compared exactly, and stops are paired by index, which relies on both lists being
    // sorted.
    for (std::uint16_t i = 0; i < m_nodes.Filled(); ++i) {
        if (m_nodes[i].position != o->m_nodes[i].position ||
            m_nodes[i].color != o->m_nodes[i].color)
            return 0;
    }
    return 1;
}

void CFountainFill::Transform(const floatTMatrix& m) {
    Gradient::Transform(m);
}

BOOL CFountainFill::StaysFiniteUnder(const floatTMatrix& m) {
    // The fill stays finite only if all three frame points do. Stop positions are not coordinates
    // and are not checked.
    for (const floatPoint& p : {m_origin, m_axis, m_axis2})
        if (!PointStaysFinite(p, m)) return 0;
    return 1;
}

// The row comes from kind and the column from the low four bits of mode, each clamped into 0..4,
// so out-of-range values reuse the first or last row or column. For mode 0x12, mode & 15 is 2, so
// column 2 is read.
float CFountainFill::BandDivisor(int kind, int mode) {
    // One row per kind, one column per paint mode; every row is the same.
    static const int table[5][5] = {{50, 16, 8, 4, 4},
                                    {50, 16, 8, 4, 4},
                                    {50, 16, 8, 4, 4},
                                    {50, 16, 8, 4, 4},
                                    {50, 16, 8, 4, 4}};
    const int row = std::clamp(kind, 0, 4);
    const int column = std::clamp(mode & 15, 0, 4);
    return float(table[row][column]);
}

void CFountainFill::PaintFill(CDC* pDC, const floatTMatrix& m, int mode, const floatBBox& area,
                              const PaintContext&) {
    const float divisor = BandDivisor(m_nKind, mode);
    // m_pDC holds the context only while Render runs and is set back to null afterwards. Draft is
    // set when the low four bits of mode are 0.
    m_pDC = pDC;
    m_bDraft = (mode & 15) == 0 ? 1 : 0;
    Render(m, area, divisor);
    m_pDC = nullptr;
}

int CFountainFill::GetHandleCount() {
    // One handle per stop, plus one more for any kind other than Linear. Three stops on a radial
    // fill give handles 0 to 3, and handle 3 is the second axis point.
    return m_nodes.Filled() + (m_nKind != Linear ? 1 : 0);
}

BOOL CFountainFill::GetHandlePoint(int nHandle, floatPoint& p) {
    const int count = m_nodes.Filled();
    if (nHandle >= 0 && nHandle < count) {
        const double position = m_nodes[std::uint16_t(nHandle)].position;
        // Conical stops sit on the unit circle at angle position × Pi and are carried into the
        // frame by FrameMatrix; position 0.5 starts as (0, 1). Other kinds place the stop along
        // origin → axis, so position 0.25 with origin (0,0) and axis (8,0) gives (2,0).
        if (m_nKind == Conical) {
            float x = float(std::cos(position * Pi)), y = float(std::sin(position * Pi));
            FrameMatrix().Transform(x, y);
            p = floatPoint(x, y);
        } else {
            const floatPoint d = Sub(m_axis, m_origin);
            p = floatPoint(float(m_origin.x + position * d.x), float(m_origin.y + position * d.y));
        }
    } else if (m_nKind == Conical) {
        p = m_origin;
    } else if (m_nKind != Linear) {
        p = m_axis2;
    }
    return 1;
}

// Linear frames run from the top centre down to the bottom centre. Other kinds put the origin at
// the centre, the axis at the middle of the right edge and the second axis at the top centre. With
// bSquare, the second axis length is half the box width instead of half its height, so a box 10
// wide places it 5 above the centre.
void CFountainFill::SetFrame(const floatBBox& box, BOOL bSquare) {
    const float cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    if (m_nKind == Linear) {
        m_origin = floatPoint(cx, box.top);
        m_axis = floatPoint(cx, box.bottom);
        m_axis2 = floatPoint(box.right, box.top);
        return;
    }
    m_origin = floatPoint(cx, cy);
    m_axis = floatPoint(box.right, cy);
    m_axis2 = floatPoint(cx, box.top);
    if (bSquare) m_axis2 = floatPoint(cx, cy + (box.right - box.left) / 2);
}

void CFountainFill::DrawHandles(CDC* pDC, const floatTMatrix& m, int nSelected) {
    const int count = m_nodes.Filled();
    if (pDC == nullptr || count == 0) return;
    // The screen points of the first and last stop handles are kept so the axis line or arc can be
    // drawn between them.
    POINT first{}, last{};
    for (int i = 0; i < count; ++i) {
        floatPoint h;
        GetHandlePoint(i, h);
        const POINT d = TransformToPoint(m, h);
        if (i == 0) first = d;
        last = d;
        // The selected stop gets a square marker of size 6; the others get round markers of size
        // 5.
        if (i == nSelected)
            DrawSquareMarker(pDC, d.x, d.y, 6);
        else
            DrawRoundMarker(pDC, d.x, d.y, 5);
    }
    CPen pen(PS_SOLID, 2, 0);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // A conical fill draws an arc on the circle of radius |axis − origin|, from the first stop to
    // the last, and marks its centre.
    if (m_nKind == Conical) {
        const float r = float(Len(Sub(m_axis, m_origin)));
        floatBBox box(m_origin.x - r, m_origin.y - r, m_origin.x + r, m_origin.y + r);
        CRect rect;
        ::Transform(m, box, rect);
        pDC->Arc(rect.left, rect.top, rect.right, rect.bottom, first.x, first.y, last.x, last.y);
        const POINT c = TransformToPoint(m, m_origin);
        DrawRoundMarker(pDC, c.x, c.y, 5);
    } else {
        pDC->MoveTo(first.x, first.y);
        pDC->LineTo(last.x, last.y);
    }
    // Kinds at or after Radial in the enum also get a black line from the first stop to the second
    // axis point, with a small marker at its end.
    if (m_nKind >= Radial) {
        pDC->SelectStockObject(BLACK_PEN);
        const POINT p2 = TransformToPoint(m, m_axis2);
        pDC->MoveTo(first.x, first.y);
        pDC->LineTo(p2.x, p2.y);
        DrawRoundMarker(pDC, p2.x, p2.y, 3);
    }
    // The old pen is selected back before the CPen goes out of scope, so the context is not left
    // holding a destroyed pen.
    pDC->SelectObject(pOldPen);
}

// Maps a point to a stop position. For a conical fill it is the angle from the axis direction
// divided by Pi, the inverse of GetHandlePoint's position × Pi. For other kinds it is the
// projection on origin → axis, with 0 at the origin and 1 at the axis end.
double CFountainFill::AxisParameter(const floatPoint& p) const {
    if (m_nKind == Conical) {
        const floatPoint a = Sub(m_axis, m_origin), b = Sub(p, m_origin);
        return VectAngle(a.x, a.y, b.x, b.y) / Pi;
    }
    return Projection(m_origin, m_axis, p);
}

KeyHints CFountainFill::HandleKeys(int nHandle) {
    // The cases of MoveHandle, in its order.
    const int n = m_nodes.Filled();
    // Handles outside 0..GetHandleCount()−1 get empty hints, as MoveHandle ignores them.
    if (nHandle < 0 || nHandle >= GetHandleCount()) return {};
    if (nHandle > 0 && nHandle < n - 1) return {1, 0, 0, 0};
    if (m_nKind == Linear) return {1, 1, 0, 0};
    if (m_nKind == Conical) return nHandle == n ? KeyHints{0, 1, 0, 0} : KeyHints{1, 0, 0, 0};
    if (nHandle == 0) return {0, 1, 1, 0};
    if (nHandle == n - 1) return {1, 1, 1, 0};
    return {0, 0, 1, 0};
}

void CFountainFill::MoveHandle(int nHandle, floatPoint& p, double angle, UINT nKeyFlags) {
    const int n = m_nodes.Filled();
    if (nHandle < 0 || nHandle >= GetHandleCount()) return;
    const bool shift = (nKeyFlags & KeyShift) != 0, ctrl = (nKeyFlags & KeyControl) != 0;
    // constrain passes the handle's current point, p and angle to RotatePointAbout. It is called
    // only with Ctrl, and before the handle moves.
    auto constrain = [&](const floatPoint& about) { RotatePointAbout(about.x, about.y, p, angle); };

    if (nHandle > 0 && nHandle < n - 1) {
        // A middle stop: moved along the axis (copied with Shift), removed off it.
        const COLORREF color = m_nodes[std::uint16_t(nHandle)].color;
        const double t = AxisParameter(p);
        if (!shift) m_nodes.DeleteAt(std::uint16_t(nHandle), 1);
        if (t > 0 && t < 1) AddNode(float(t), color);
        return;
    }
    if (m_nKind == Linear) {
        // The Linear end stops are the origin (handle 0) and the axis end. moved is assigned last
        // because Sub(p, moved) must see its old position. With Shift the other end moves by the
        // same offset, so the whole axis is shifted.
        floatPoint& moved = nHandle == 0 ? m_origin : m_axis;
        floatPoint& other = nHandle == 0 ? m_axis : m_origin;
        if (ctrl) constrain(moved);
        if (shift) other = Add(other, Sub(p, moved));
        moved = p;
        return;
    }
    if (m_nKind == Conical) {
        // Handle n is the conical centre. All three frame points move by the same offset, so the
        // circle keeps its size and direction.
        if (nHandle == n) {
            if (ctrl) constrain(m_origin);
            const floatPoint d = Sub(p, m_origin);
            m_axis = Add(m_axis, d);
            m_axis2 = Add(m_axis2, d);
            m_origin = p;
            return;
        }
        // The last stop sits at angle Pi, opposite the axis point, so p is mirrored through the
        // origin to give the axis point: origin (0,0) and p (3,4) give (−3,−4). A single stop is
        // both first and last and is not mirrored.
        if (nHandle == n - 1 && nHandle != 0)
            p = floatPoint(2 * m_origin.x - p.x, 2 * m_origin.y - p.y);
        // With Shift the origin moves with the axis point, so the frame shifts instead of turning.
        if (shift) m_origin = Add(m_origin, Sub(p, m_axis));
        m_axis = p;
        return;
    }
    // Radial, polygon, star.
    if (nHandle == 0) {
        // Shift and Ctrl together move the origin alone; otherwise the whole frame moves with it.
        if (shift && ctrl) {
            m_origin = p;
            return;
        }
        if (ctrl) constrain(m_origin);
        const floatPoint d = Sub(p, m_origin);
        m_axis = Add(m_axis, d);
        m_axis2 = Add(m_axis2, d);
        m_origin = p;
    } else if (nHandle == n - 1) {
        if (shift && ctrl) {
            m_axis = p;
            return;
        }
        // The second axis is rebuilt at right angles to the new axis, with w being the axis
        // direction turned by 90 degrees. Its length is the axis length with Ctrl, the old
        // second-to-first ratio times the new axis length with Shift, and the old second length
        // otherwise. Example with Shift: an axis of 10 and a second axis of 5 give ratio 0.5; a
        // new axis (0,0)–(0,20) gives w (−20,0), so the second axis lands at (−10,0). A
        // zero-length new axis leaves m_axis2 unchanged.
        const double axisLength = Len(Sub(m_axis, m_origin));
        const double secondLength = Len(Sub(m_axis2, m_origin));
        const double ratio = axisLength > 0 ? secondLength / axisLength : 0.0;
        m_axis = p;
        const floatPoint d = Sub(m_axis, m_origin);
        const floatPoint w(-d.y, d.x);
        const double wLength = Len(w);
        if (wLength > 0) {
            const double target = ctrl ? wLength : shift ? ratio * wLength : secondLength;
            const double s = target / wLength;
            m_axis2 = floatPoint(float(m_origin.x + w.x * s), float(m_origin.y + w.y * s));
        }
    } else {
        if (shift && ctrl) {
            m_axis2 = p;
            return;
        }
        // The second axis point only slides along its own direction. p is projected on origin →
        // axis2 and that parameter rescales it, so 1.5 makes it half as long again. If axis2
        // equals the origin, the parameter is 0 and it stays there.
        const double s = Projection(m_origin, m_axis2, p);
        const floatPoint d = Sub(m_axis2, m_origin);
        m_axis2 = floatPoint(float(m_origin.x + s * d.x), float(m_origin.y + s * d.y));
    }
}

// Returns the lowest-numbered stop whose handle lies strictly within tolerance, or −1 if none
// does. Overlapping stops resolve to the first.
int CFountainFill::StopHandleAt(const floatPoint& p, float tolerance) {
    const double t2 = double(tolerance) * tolerance;
    for (int i = 0; i < m_nodes.Filled(); ++i) {
        floatPoint h;
        GetHandlePoint(i, h);
        if (SquaredDistance(h, p) < t2) return i;
    }
    return -1;
}

BOOL CFountainFill::OnAxis(const floatPoint& p, float tolerance) const {
    // The negated comparison also rejects a NaN distance. The projection must then lie in [0, 1],
    // which keeps the point between the two ends.
    if (!(Dist2(m_origin, m_axis, p) < double(tolerance) * tolerance)) return 0;
    const double t = Projection(m_origin, m_axis, p);
    return t >= 0 && t <= 1;
}

BOOL CFountainFill::HitTest(const floatPoint& p, float tolerance) {
    if (StopHandleAt(p, tolerance) >= 0) return 1;
    // A conical fill is hit within tolerance of the circle through the axis point, and only where
    // the cross product with the axis direction is positive, the side the stops span from 0 to Pi.
    if (m_nKind == Conical) {
        const floatPoint a = Sub(m_axis, m_origin), b = Sub(p, m_origin);
        const double cross = double(a.x) * b.y - double(a.y) * b.x;
        return std::fabs(Len(a) - Len(b)) < tolerance && cross > 0;
    }
    return OnAxis(p, tolerance);
}

// A drop on a stop recolours that stop. Otherwise a new stop is added at the drop position, and
// for a non-conical fill only when the point is on the axis. Unlike MoveHandle, positions 0 and 1
// themselves are accepted here.
void CFountainFill::DropColor(const floatPoint& p, float tolerance, COLORREF color) {
    const int stop = StopHandleAt(p, tolerance);
    if (stop >= 0) {
        m_nodes[std::uint16_t(stop)].color = color;
        return;
    }
    if (m_nKind != Conical && !OnAxis(p, tolerance)) return;
    const double t = AxisParameter(p);
    if (t >= 0 && t <= 1) AddNode(float(t), color);
}

COLORREF CFountainFill::GetColorAt(const floatPoint& p, float tolerance) {
    // Non-conical fills answer only near the axis line.
    if (m_nKind != Conical && !(Dist2(m_origin, m_axis, p) < double(tolerance) * tolerance))
        return NO_FILL_COLOR;
    const double t = AxisParameter(p);
    // Only a point strictly between two neighbouring stops gets a colour. A point exactly on a
    // stop, at or beyond either end, or on a fill with fewer than two stops gives NO_FILL_COLOR.
    if (!(t > 0 && t < 1) || m_nodes.Filled() < 2) return NO_FILL_COLOR;
    for (std::uint16_t k = 1; k < m_nodes.Filled(); ++k) {
        const double a = m_nodes[k - 1].position, b = m_nodes[k].position;
        if (!(a < t && t < b)) continue;
        const double f = (t - a) / (b - a);
        const COLORREF ca = m_nodes[k - 1].color, cb = m_nodes[k].color;
        COLORREF result = 0;
        // The low three bytes are blended one at a time and truncated; the top byte stays 0.
        // Halfway from 0x000000 to 0x0000FF, the low byte comes out as 127 from 127.5.
        for (int shift = 0; shift <= 16; shift += 8) {
            const double x = double((ca >> shift) & 0xFF), y = double((cb >> shift) & 0xFF);
            result |= COLORREF(int(x + (y - x) * f) & 0xFF) << shift;
        }
        return result;
    }
    return NO_FILL_COLOR;
}

COLORREF CFountainFill::GetStopColor(int nStop) {
    // An index outside the stops yields NO_FILL_COLOR.
    if (nStop < 0 || nStop >= m_nodes.Filled()) return NO_FILL_COLOR;
    return m_nodes[std::uint16_t(nStop)].color;
}
