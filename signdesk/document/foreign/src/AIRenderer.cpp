// Drawing and measuring Illustrator artwork.
#include "foreign/AIRenderer.h"

#include <cmath>

#include <mfc/CGdiObject.h>
#include <pathkit/PathDraw.h>
#include <win32/DeviceRange.h>
#include <win32/wingdi.h>

COLORREF AIColour(float r, float g, float b) {
    auto byte = [](float v) {
        const float c = v * 255;
        return BYTE(c <= 0 ? 0 : c >= 255 ? 255 : int(c));
    };
    return RGB(byte(r), byte(g), byte(b));
}

// --- CAIRenderer ---

CAIRenderer::CAIRenderer(CDC* pDC, const floatTMatrix* m, InStream* stream, int outputFlag)
    : AIParser(stream), path(Path::DefAccuracy), matrix(m), dc(pDC), output(outputFlag) {}

// Inside a compound path ('*'), painting is deferred so each sub-path's operators add to one path.
int CAIRenderer::BeginGroup(int) {
    if (compound == '*') deferred = 1;
    return 1;
}

// A compound group ends by repeating its last paint operator once on the combined path. Either
// case of a letter picks the same paint, and the path is then started anew.
int CAIRenderer::EndGroup(int) {
    if (compound != '*') return 1;
    deferred = 0;
    switch (lastPaint) {
    case 'f':
    case 'F':
        Fill(0);
        break;
    case 's':
    case 'S':
        Stroke(0);
        break;
    case 'b':
    case 'B':
        FillAndStroke(0);
        break;
    default:
        break;
    }
    path = Path(Path::DefAccuracy);
    return 1;
}

int CAIRenderer::SetFillColor(float r, float g, float b) {
    fillColour = AIColour(r, g, b);
    return 1;
}

int CAIRenderer::SetStrokeColor(float r, float g, float b) {
    strokeColour = AIColour(r, g, b);
    return 1;
}

// Kept until Stroke, which sets it on the device through an escape.
int CAIRenderer::SetLineJoin(int join) {
    lineJoin = join;
    return 1;
}

int CAIRenderer::SetLineCap(int cap) {
    lineCap = cap;
    return 1;
}

// The device length of the width, at least one pixel (also through a mirrored matrix).
int CAIRenderer::SetLineWidth(float width) {
    // The width is taken as the vector (width, 0) through dTransform, and its rounded length
    // becomes the pen. With a scale of 3, width 2 gives 6, mirrored or not; 0.1 at scale 1 rounds
    // to 0 and becomes 1.
    float x = width, y = 0;
    matrix->dTransform(x, y);
    const int w = SdDeviceCoord(std::floor(std::hypot(double(x), double(y)) + 0.5));
    penWidth = w < 1 ? 1 : w;
    return 1;
}

int CAIRenderer::MoveTo(const floatPoint& p) {
    path.MoveTo(p);
    return 1;
}

int CAIRenderer::LineTo(const floatPoint& p, int) {
    path.LineTo(p);
    return 1;
}

int CAIRenderer::CurveTo(const floatPoint& p1, const floatPoint& p2, const floatPoint& p3, int) {
    path.CurveTo(p1, p2, p3);
    return 1;
}

void CAIRenderer::Validate() {
    path.Validate(0x200);
}

int CAIRenderer::Fill(int destroy) {
    // Closes the path even when deferred, so every sub-path of a compound path ends closed.
    path.ClosePath();
    if (deferred) return 1;
    Validate();
    CBrush brush(fillColour);
    // A null pen keeps the fill free of an outline; the previous brush and pen are selected back
    // afterwards.
    CPen none(PS_NULL, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&none);
    ::Paint(dc, *matrix, path, output ? 0x101u : 0x1u);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    if (destroy) path = Path(Path::DefAccuracy);
    return 1;
}

int CAIRenderer::Stroke(int destroy) {
    path.ClosePath();
    if (deferred) return 1;
    Validate();
    // Cap and join go to the device by escape and are set back to the returned old values after
    // painting.
    if (penWidth != 0) {
        CPen pen(PS_SOLID, penWidth, strokeColour);
        CPen* oldPen = dc->SelectObject(&pen);
        int oldCap = 0, oldJoin = 0;
        dc->Escape(SETLINECAP, 4, reinterpret_cast<LPCSTR>(&lineCap), &oldCap);
        dc->Escape(SETLINEJOIN, 4, reinterpret_cast<LPCSTR>(&lineJoin), &oldJoin);
        ::Paint(dc, *matrix, path, output ? 0x102u : 0x2u);
        dc->Escape(SETLINECAP, 4, reinterpret_cast<LPCSTR>(&oldCap), nullptr);
        dc->Escape(SETLINEJOIN, 4, reinterpret_cast<LPCSTR>(&oldJoin), nullptr);
        dc->SelectObject(oldPen);
    }
    if (destroy) path = Path(Path::DefAccuracy);
    return 1;
}

int CAIRenderer::FillAndStroke(int destroy) {
    path.ClosePath();
    if (deferred) return 1;
    // Fill(0) keeps the path, so Stroke paints the same path and then applies destroy.
    Fill(0);
    return Stroke(destroy);
}

// --- CAIPathBuilder ---

CAIPathBuilder::CAIPathBuilder(InStream* stream, floatBBox* target)
    : AIParser(stream), box(target) {}

int CAIPathBuilder::BoundingBox(const floatBBox& b) {
    // Kept for Finish, which may replace the measured extent with it.
    header = b;
    return 1;
}

void CAIPathBuilder::Add(const floatPoint& p) {
    // The first point replaces the box's initial state; at keeps the current point as the start of
    // a following curve.
    if (!first) {
        *box = p;
        first = 1;
    }
    *box += p;
    at = p;
}

int CAIPathBuilder::MoveTo(const floatPoint& p) {
    Add(p);
    return 1;
}

int CAIPathBuilder::LineTo(const floatPoint& p, int) {
    Add(p);
    return 1;
}

int CAIPathBuilder::CurveTo(const floatPoint& p1, const floatPoint& p2, const floatPoint& p3, int) {
    // A curve segment from the current point is built, and the extent AccBBox gives for it is
    // merged into box.
    curve.Fill(at, p3);
    curve.flags = PM_CURVE;
    curve.ctrl1 = p1;
    curve.ctrl2 = p2;
    floatBBox extent;
    curve.AccBBox(extent);
    *box += extent;
    first = 1;
    at = p3;
    return 1;
}

int CAIPathBuilder::Fill(int) {
    // Counts paint operators; Take marks the container painted when any were seen.
    ++painted;
    return 1;
}

int CAIPathBuilder::Stroke(int) {
    ++painted;
    return 1;
}

void CAIPathBuilder::Finish() {
    // The header's box replaces the measured one only if it contains it. A header of 0,0–600,800
    // with drawing in 10,10–500,700 yields the header; one point outside keeps the measured box.
    const floatBBox& m = *box;
    if (header.left <= m.left && m.right <= header.right && header.bottom <= m.bottom &&
        m.top <= header.top)
        *box = header;
}
