/*
 * A fill that tiles a shared bitmap over an area, placed by three points: an origin and the end
 * points onto which the bitmap's right and top edges map. Serialization, cloning and equality
 * carry those points, a tile mode and a reference-counted bitmap. PaintFill builds the
 * bitmap-to-device matrix from the points. It then paints straight into DIB contexts, or renders a
 * reduced image that is stretched or written as PostScript for other devices. Handle methods
 * expose and drag the three points under Shift and Control; colour methods read and replace the
 * first and last colour-table entries through handles 0 and 1.
 */
#include "model/CTextureFill.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <pathkit/PathDraw.h>
#include <pathkit/StreamArgs.h>
#include <rasterkit/CDibDC.h>
#include <rasterkit/TexturePaint.h>
#include <shared/CSharedBmp.h>
#include <support/BoxTransforms.h>
#include <support/CPrinterStream.h>
#include <support/GeometryRecords.h>
#include <win32/wingdi.h>

#include "PostScriptText.h"
#include "model/FiniteGeometry.h"
#include "model/Gradient.h"
#include "model/ToolGeometry.h"
#include "shared/SharedObjRef.h"

IMPLEMENT_SERIAL(CTextureFill, CFillObj, 0)

namespace {

// Bit masks for the Shift and Control keys in MoveHandle's key flags.
constexpr UINT KeyShift = 4;
constexpr UINT KeyControl = 8;

// COLORREF keeps red in the low byte, so the palette entry is repacked as red, green shifted by 8
// and blue shifted by 16.
COLORREF ToColorRef(const RGBQUAD& q) {
    return COLORREF(q.rgbRed) | (COLORREF(q.rgbGreen) << 8) | (COLORREF(q.rgbBlue) << 16);
}

floatPoint Sub(const floatPoint& a, const floatPoint& b) {
    return floatPoint(a.x - b.x, a.y - b.y);
}
floatPoint Add(const floatPoint& a, const floatPoint& b) {
    return floatPoint(a.x + b.x, a.y + b.y);
}
double Len(const floatPoint& a) {
    return std::hypot(double(a.x), double(a.y));
}

} // namespace

CTextureFill::CTextureFill() = default;

// A null name counts as empty. With bMarked the key ends in "[*]", which is added only if the name
// lacks it. A bitmap already in the shared list under that key is reused; otherwise a new shared
// bitmap is made for the key.
CTextureFill::CTextureFill(const char* fileName, BOOL bMarked) {
    std::string key = fileName != nullptr ? fileName : "";
    const std::string marker = "[*]";
    const bool marked = key.size() >= marker.size() &&
                        key.compare(key.size() - marker.size(), marker.size(), marker) == 0;
    if (bMarked && !marked) key += marker;
    const int found = CSharedBmp::FindByName(key.c_str());
    SetBitmap(found >= 0 ? static_cast<CSharedBmp*>(SharedBitmapList().GetAt(found))
                         : new CSharedBmp(key.c_str()));
}

CTextureFill::~CTextureFill() {
    ReleaseShared(m_pBitmap);
}

void CTextureFill::SetBitmap(CSharedBmp* pBitmap) {
    ReplaceShared(m_pBitmap, pBitmap);
}

// Record: version word, origin, x axis and y axis as six floats, tile mode, bitmap reference. On
// loading, a newer version or a reference to anything but a CSharedBmp throws; a null bitmap is
// accepted.
void CTextureFill::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << Version;
        ar << m_origin.x << m_origin.y << m_xAxis.x << m_xAxis.y << m_yAxis.x << m_yAxis.y;
        ar << m_nTileMode;
        WriteSharedObjRef(ar, m_pBitmap);
        return;
    }
    WORD version = 0;
    ar >> version;
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> m_origin >> m_xAxis >> m_yAxis; // finite, or the record is damaged
    ar >> m_nTileMode;
    CSharedObj* pObj = ReadSharedObjRef(ar);
    if (pObj != nullptr && !pObj->IsKindOf(RUNTIME_CLASS(CSharedBmp)))
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    SetBitmap(static_cast<CSharedBmp*>(pObj));
}

DWORD CTextureFill::GetMemSize() {
    // A fill held by any count of references other than one reports 0; otherwise it reports 4 plus
    // the bitmap's size, or 4 with no bitmap.
    if (m_nRefCount != 1) return 0;
    return 4 + (m_pBitmap != nullptr ? m_pBitmap->GetMemSize() : 0);
}

// The copy shares the bitmap object rather than its pixels, and takes its own reference through
// SetBitmap.
CFillObj* CTextureFill::Clone() {
    auto* pCopy = new CTextureFill;
    pCopy->m_origin = m_origin;
    pCopy->m_xAxis = m_xAxis;
    pCopy->m_yAxis = m_yAxis;
    pCopy->m_nTileMode = m_nTileMode;
    pCopy->SetBitmap(m_pBitmap);
    return pCopy;
}

// Needs the same class, exactly equal floats in all three points, the same tile mode and the very
// same bitmap object, so distinct bitmaps with equal pixels compare unequal.
BOOL CTextureFill::IsEqual(const CFillObj* pOther) {
    if (pOther == this) return 1;
    if (pOther == nullptr || pOther->GetRuntimeClass() != GetRuntimeClass()) return 0;
    const auto* o = static_cast<const CTextureFill*>(pOther);
    auto same = [](const floatPoint& a, const floatPoint& b) { return a.x == b.x && a.y == b.y; };
    return same(m_origin, o->m_origin) && same(m_xAxis, o->m_xAxis) && same(m_yAxis, o->m_yAxis) &&
                   m_nTileMode == o->m_nTileMode && m_pBitmap == o->m_pBitmap
               ? 1
               : 0;
}

// The axes are end points, not directions, so all three are transformed as points and move
// together under a translation.
void CTextureFill::Transform(const floatTMatrix& m) {
    m.Transform(m_origin.x, m_origin.y);
    m.Transform(m_xAxis.x, m_xAxis.y);
    m.Transform(m_yAxis.x, m_yAxis.y);
}

BOOL CTextureFill::StaysFiniteUnder(const floatTMatrix& m) {
    for (const floatPoint& p : {m_origin, m_xAxis, m_yAxis})
        if (!PointStaysFinite(p, m)) return 0;
    return 1;
}

void CTextureFill::PaintFill(CDC* pDC, const floatTMatrix& m, int mode, const floatBBox& area,
                             const PaintContext& context) {
    if (pDC == nullptr || m_pBitmap == nullptr || m_pBitmap->image.IsEmpty()) return;
    CDib& texture = m_pBitmap->image;
    floatTMatrix T;
    const floatPoint o(0, 0), w(float(texture.GetWidth()), 0), h(0, float(texture.GetHeight()));
    // The bitmap's corners (0,0), (width,0) and (0,height) go to origin, x axis and y axis; a
    // frame that yields no matrix paints nothing. E.g. a 100x50 bitmap with origin (10,10), x axis
    // (210,10) and y axis (10,110) is scaled by 2 both ways and moved by (10,10).
    if (!MatrixFromThreePoints(T, o, w, h, m_origin, m_xAxis, m_yAxis)) return;
    // Combined with the view matrix, T takes bitmap pixels to device coordinates.
    T *= m;
    floatBBox box = area;
    CRect r;
    ::Transform(m, box, r);

    // DIB contexts are painted in place, limited to the part of the area inside the clip box.
    if (pDC->IsKindOf(RUNTIME_CLASS(CDibDC))) {
        auto* pDibDC = static_cast<CDibDC*>(pDC);
        int flags;
        // Modes 0 to 2 pass the tile mode alone; 3, 4 and 5 add the bits 4, 8 and 16; any other
        // mode paints nothing.
        switch (mode) {
        case 0:
        case 1:
        case 2:
            flags = int(m_nTileMode);
            break;
        case 3:
            flags = int(m_nTileMode) | 4;
            break;
        case 4:
            flags = int(m_nTileMode) | 8;
            break;
        case 5:
            flags = int(m_nTileMode) | 16;
            break;
        default:
            return;
        }
        CRect clip;
        pDC->GetClipBox(&clip);
        CRect visible;
        if (!visible.IntersectRect(&r, &clip) || visible.IsRectEmpty()) return;
        // Rectangle and matrix are shifted by the viewport origin so that they address the DIB's
        // pixels.
        const CPoint origin = pDC->GetViewportOrg();
        visible.OffsetRect(origin.x, origin.y);
        T.Translate(float(origin.x), float(origin.y));
        TexturePaint(texture, T, visible, pDibDC->m_DIB, flags);
        return;
    }

    // Printers and other devices: the texture at a reduced resolution, then stretched.
    const bool postScript = context.WritesPostScript(pDC);
    // PostScript gets a third of the device resolution, other devices a tenth; e.g. a 3000x1500
    // area becomes a 1000x500 image for PostScript, 300x150 otherwise.
    const double s = postScript ? 0.333333 : 0.1;
    const int width = int(r.Width() * s), height = int(r.Height() * s);
    // An area that shrinks below one pixel in either direction paints nothing.
    if (width < 1 || height < 1) return;
    CDibDC image(width, height);
    if (!image.IsValid()) return;
    // Scaled first, then shifted, so the area's top-left corner lands on the image's origin.
    T.Scale(float(s), float(s));
    T.Translate(float(-r.left * s), float(-r.top * s));
    TexturePaint(texture, T, CRect(0, 0, width, height), image.m_DIB, int(m_nTileMode));
    if (postScript) {
        PaintPostScriptImage(pDC, m, image.m_DIB, area);
        return;
    }
    // The reduced image is stretched back over the whole device rectangle.
    image.m_DIB.Paint(pDC, 0, 0, width, height, r.left, r.top, r.Width(), r.Height(), 0);
}

void CTextureFill::PaintPostScriptImage(CDC* pDC, const floatTMatrix& m, DIBInterface& image,
                                        const floatBBox& area) {
    CPrinterStream out(pDC, 16382);
    // Between save and restore, graphics state that WritePSImage changes does not outlast the
    // image.
    out << "save" << EndLine();
    WritePSImage(out, m, image, area);
    out << "restore" << EndLine();
    out.Flush();
}

int CTextureFill::GetHandleCount() {
    return 3;
}

// Handle 0 is the origin, 1 the x axis end, 2 the y axis end; other numbers fail and leave p
// unchanged.
BOOL CTextureFill::GetHandlePoint(int nHandle, floatPoint& p) {
    switch (nHandle) {
    case 0:
        p = m_origin;
        return 1;
    case 1:
        p = m_xAxis;
        return 1;
    case 2:
        p = m_yAxis;
        return 1;
    default:
        return 0;
    }
}

// Origin at bottom-left, x axis end at bottom-right, y axis end at top-left. With bSquare the y
// axis is as long as the box is wide: left 0, right 40, bottom 0, top 10 gives a y axis end of
// (0,40).
void CTextureFill::SetFrame(const floatBBox& box, BOOL bSquare) {
    m_origin = floatPoint(box.left, box.bottom);
    m_xAxis = floatPoint(box.right, box.bottom);
    m_yAxis = floatPoint(box.left, box.top);
    if (bSquare) m_yAxis = floatPoint(box.left, box.bottom + (box.right - box.left));
}

void CTextureFill::DrawHandles(CDC* pDC, const floatTMatrix& m, int nSelected) {
    if (pDC == nullptr) return;
    const POINT p0 = TransformToPoint(m, m_origin), p1 = TransformToPoint(m, m_xAxis);
    const POINT p2 = TransformToPoint(m, m_yAxis);
    // The fourth corner of the parallelogram is x axis plus y axis minus origin.
    const POINT p3 = TransformToPoint(m, Sub(Add(m_xAxis, m_yAxis), m_origin));
    CPen pen(PS_SOLID, 2, 0);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(p0.x, p0.y);
    pDC->LineTo(p1.x, p1.y);
    // Handle 0 or 1 gets a square marker when selected, a round one otherwise. The
    // origin-to-x-axis edge uses a 2-pixel pen and the rest the black stock pen; the old pen is
    // restored at the end.
    if (nSelected == 0)
        DrawSquareMarker(pDC, p0.x, p0.y, 6);
    else
        DrawRoundMarker(pDC, p0.x, p0.y, 5);
    if (nSelected == 1)
        DrawSquareMarker(pDC, p1.x, p1.y, 5);
    else
        DrawRoundMarker(pDC, p1.x, p1.y, 5);
    pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(p0.x, p0.y);
    pDC->LineTo(p2.x, p2.y);
    pDC->LineTo(p3.x, p3.y);
    pDC->LineTo(p1.x, p1.y);
    DrawRoundMarker(pDC, p2.x, p2.y, 3);
    pDC->SelectObject(pOldPen);
}

// One set of hints each for handles 0 to 2; other numbers get default hints.
KeyHints CTextureFill::HandleKeys(int nHandle) {
    switch (nHandle) {
    case 0:
        return {0, 0, 1, 0};
    case 1:
        return {1, 1, 1, 0};
    case 2:
        return {0, 1, 1, 0};
    default:
        return {};
    }
}

void CTextureFill::MoveHandle(int nHandle, floatPoint& p, double angle, UINT nKeyFlags) {
    const bool shift = (nKeyFlags & KeyShift) != 0, ctrl = (nKeyFlags & KeyControl) != 0;
    switch (nHandle) {
    case 0: {
        // Shift and Control together move any handle alone to p.
        if (shift && ctrl) {
            m_origin = p;
            return;
        }
        // Otherwise handle 0 drags the whole frame. Under Control, p first goes to
        // RotatePointAbout with the old origin and the angle.
        if (ctrl) RotatePointAbout(m_origin.x, m_origin.y, p, angle);
        const floatPoint d = Sub(p, m_origin);
        m_xAxis = Add(m_xAxis, d);
        m_yAxis = Add(m_yAxis, d);
        m_origin = p;
        return;
    }
    case 1: {
        if (shift && ctrl) {
            m_xAxis = p;
            return;
        }
        // Handle 1: the x axis end goes to p and the y axis is rebuilt at a quarter turn from it,
        // w = (-dy, dx). Its length is the new x length under Control, the old y/x ratio times it
        // under Shift, or the old y length otherwise. E.g. old lengths 100 and 50 with a new x
        // length of 200 give 200, 100 or 50.
        const double axisLength = Len(Sub(m_xAxis, m_origin));
        const double secondLength = Len(Sub(m_yAxis, m_origin));
        const double ratio = axisLength > 0 ? secondLength / axisLength : 0.0;
        m_xAxis = p;
        const floatPoint d = Sub(m_xAxis, m_origin);
        const floatPoint w(-d.y, d.x);
        const double wLength = Len(w);
        // A new x axis of zero length leaves the y axis as it was.
        if (wLength > 0) {
            const double target = ctrl ? wLength : shift ? ratio * wLength : secondLength;
            const double s = target / wLength;
            m_yAxis = floatPoint(float(m_origin.x + w.x * s), float(m_origin.y + w.y * s));
        }
        return;
    }
    case 2: {
        if (shift && ctrl) {
            m_yAxis = p;
            return;
        }
        // Handle 2: p is projected onto the y axis line, so only the axis length changes. E.g.
        // origin (0,0), y axis (0,10) and p (7,30) give (0,30); a zero-length axis stays on the
        // origin.
        const floatPoint d = Sub(m_yAxis, m_origin), v = Sub(p, m_origin);
        const double l2 = double(d.x) * d.x + double(d.y) * d.y;
        const double s = l2 > 0 ? (double(v.x) * d.x + double(v.y) * d.y) / l2 : 0.0;
        m_yAxis = floatPoint(float(m_origin.x + s * d.x), float(m_origin.y + s * d.y));
        return;
    }
    default:
        return;
    }
}

bool CTextureFill::GetColors(COLORREF& first, COLORREF& last) const {
    // Fails with no bitmap, no colour table, or a bit depth that gives no palette entries.
    if (m_pBitmap == nullptr || !m_pBitmap->HasColorTable()) return false;
    const CDib& image = m_pBitmap->image;
    const RGBQUAD* table = image.GetColorTab();
    const int entries = DIBInterface::GetNoPaletteEntries(image.GetBitsPerPixel());
    if (table == nullptr || entries < 1) return false;
    first = ToColorRef(table[0]);
    last = ToColorRef(table[entries - 1]);
    return true;
}

// The tolerance bounds the larger of |dx| and |dy| itself, not its square.
int CTextureFill::HandleNear(const floatPoint& p, float tolerance) const {
    // Only handles 0 and 1 are tested, origin first, so handle 0 wins when both are in range; -1
    // means neither.
    auto near = [&](const floatPoint& h) {
        return std::max(std::fabs(double(p.x) - h.x), std::fabs(double(p.y) - h.y)) <= tolerance;
    };
    if (near(m_origin)) return 0;
    if (near(m_xAxis)) return 1;
    return -1;
}

BOOL CTextureFill::HitTest(const floatPoint& p, float tolerance) {
    COLORREF first, last;
    // Only fills whose bitmap has a colour table can be hit.
    if (!GetColors(first, last)) return 0;
    return HandleNear(p, tolerance) >= 0 ? 1 : 0;
}

void CTextureFill::DropColor(const floatPoint& p, float tolerance, COLORREF color) {
    COLORREF first, last;
    if (!GetColors(first, last)) return;
    // Near handle 0 the colour replaces the first entry, near handle 1 the last. Away from both,
    // the unchanged pair is still passed to SetTransientPalette.
    const int handle = HandleNear(p, tolerance);
    if (handle == 0)
        first = color;
    else if (handle == 1)
        last = color;
    m_pBitmap->image.SetTransientPalette(first, last);
}

COLORREF CTextureFill::GetColorAt(const floatPoint& p, float tolerance) {
    COLORREF first, last;
    if (!GetColors(first, last)) return NO_FILL_COLOR;
    const int handle = HandleNear(p, tolerance);
    // Away from both handles, or without a colour table, the result is NO_FILL_COLOR.
    return handle == 0 ? first : handle == 1 ? last : NO_FILL_COLOR;
}

COLORREF CTextureFill::GetStopColor(int nStop) {
    COLORREF first, last;
    if (!GetColors(first, last)) return NO_FILL_COLOR;
    // Stop 0 is the first entry, stop 1 the last; any other stop gives NO_FILL_COLOR.
    return nStop == 0 ? first : nStop == 1 ? last : NO_FILL_COLOR;
}
