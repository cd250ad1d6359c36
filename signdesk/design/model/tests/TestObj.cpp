/*
 * A test design object that is a box on a layer with a colour and a content number. One helper
 * serialises those fields, and both Serialize and SerializeState use it, so file saves and undo
 * snapshots hold the same data. HitTest and the paint methods count their calls so tests can check
 * how often they ran. Transform, SetContent and MoveBy call UpdateStamp after their change so the
 * undo code sees the object as changed.
 */
#include "TestObj.h"

#include "mfc/CArchive.h"
#include "mfc/CDC.h"

IMPLEMENT_SERIAL(CTestObj, CSignObj, 1)

CTestObj::CTestObj(float left, float bottom, float right, float top, signed char layer,
                   COLORREF color)
    : m_box(left, bottom, right, top), m_nLayer(layer), m_clrColor(color) {}

// Fields are written as left, right, bottom, top, layer, colour, content and must be read back in
// that order. Colour and content pass through DWORD temporaries so the stored width stays fixed
// whatever their own types are.
static void SerializeBoxAndContent(CArchive& ar, CTestObj& o) {
    if (ar.IsStoring()) {
        ar << o.m_box.left << o.m_box.right << o.m_box.bottom << o.m_box.top << o.m_nLayer
           << DWORD(o.m_clrColor) << DWORD(o.m_nContent);
    } else {
        DWORD color, content;
        ar >> o.m_box.left >> o.m_box.right >> o.m_box.bottom >> o.m_box.top >> o.m_nLayer >>
            color >> content;
        o.m_clrColor = color;
        o.m_nContent = content;
    }
}

void CTestObj::Serialize(CArchive& ar) {
    CSignObj::Serialize(ar);
    SerializeBoxAndContent(ar, *this);
}

// This writes the same fields as Serialize after the base state, so an undo snapshot restores the
// box, layer, colour and content.
void CTestObj::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    CSignObj::SerializeState(ar, pDoc);
    SerializeBoxAndContent(ar, *this);
}

// The counter goes up on every query, even a miss. Only an unlocked object on exactly the queried
// layer can be hit, and then only when the point lies in the box within the tolerance.
CSignObj* CTestObj::HitTest(floatPoint& p, int layer, float tolerance, int, int) {
    ++m_nHitQueries;
    if (layer != m_nLayer || m_bLocked) return nullptr;
    return m_box.IsInside(p, tolerance) ? this : nullptr;
}

BOOL CTestObj::SetLayer(char layer, int) {
    m_nLayer = static_cast<signed char>(layer);
    return 1;
}

BOOL CTestObj::SetColor(COLORREF color) {
    m_clrColor = color;
    return 1;
}

// The identity matrix returns before the stamp moves, so it records no change. Only two corners
// are mapped: a shift by (5, 2) takes (0, 0, 10, 10) to (5, 2, 15, 12).
void CTestObj::Transform(const floatTMatrix& m) {
    if (m.IsIdentMatrix()) return;
    float x1 = m_box.left, y1 = m_box.bottom, x2 = m_box.right, y2 = m_box.top;
    m.Transform(x1, y1);
    m.Transform(x2, y2);
    m_box = floatBBox(x1, y1, x2, y2);
    CSignObj::Transform(m);
    UpdateStamp();
}

// The copy takes the base attributes and the box, layer, colour and content. The path pointer and
// the call counters start fresh.
CSignObj* CTestObj::Duplicate() {
    auto* pCopy = new CTestObj;
    pCopy->CopyAttributes(this);
    pCopy->m_box = m_box;
    pCopy->m_bHasBox = m_bHasBox;
    pCopy->m_nLayer = m_nLayer;
    pCopy->m_clrColor = m_clrColor;
    pCopy->m_nContent = m_nContent;
    return pCopy;
}

void CTestObj::SetContent(DWORD content) {
    m_nContent = content;
    UpdateStamp();
}

void CTestObj::MoveBy(float dx, float dy) {
    m_box.left += dx;
    m_box.right += dx;
    m_box.bottom += dy;
    m_box.top += dy;
    UpdateStamp();
}

// With m_bUntidy set, the raster operation, viewport origin and clip are changed and left that way
// for the caller.
void CTestObj::Paint(CDC* pDC, const floatTMatrix&, int, int, int, const PaintContext&) {
    ++m_nPaints;
    if (m_bUntidy) {
        pDC->SetROP2(R2_NOT);
        pDC->SetViewportOrg(7, 3);
        pDC->IntersectClipRect(0, 0, 1, 1);
    }
}

void CTestObj::PaintOutline(CDC* pDC, const floatTMatrix& m, int arg) {
    ++m_nOutlinePaints;
    CSignObj::PaintOutline(pDC, m, arg);
}
