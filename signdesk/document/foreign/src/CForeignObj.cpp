// Foreign content objects: their records, drawing on screens and printers, silhouettes,
// raster copies and the context menu.
#include "foreign/CForeignObj.h"

#include <cmath>
#include <cstdint>

#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <model/TMatrixRecord.h>
#include <pathkit/PathDraw.h>
#include <pathkit/StreamArgs.h>
#include <rasterkit/CDibDC.h>
#include <shared/SharedObjRef.h>
#include <support/CopyMenuItem.h>
#include <win32/DeviceRange.h>

#include "ContentRaster.h"

IMPLEMENT_DYNAMIC(CForeignObj, CClippedObj)

namespace {

// The device width of twice the outline width (x component through m), at least 1.
int OutlinePenWidth(const floatTMatrix& m, float outline) {
    // Only the x component after dTransform is measured; for outline 0.3 through a matrix scaling
    // x by 2, x is 1.2 and the width is floor(1.7) = 1.
    float x = 2 * outline, y = 0;
    m.dTransform(x, y);
    const int w = SdDeviceCoord(std::floor(std::fabs(double(x)) + 0.5));
    return w < 1 ? 1 : w;
}

// Selects a solid pen for its own lifetime. The destructor body puts the previous pen back before
// the member pen is destroyed, so the pen is never deleted while still selected; a failed
// selection restores nothing.
class ScopedPen {
public:
    ScopedPen(CDC* pDC, int width, COLORREF color) : m_pDC(pDC), m_pen(PS_SOLID, width, color) {
        m_pOld = pDC->SelectObject(&m_pen);
    }
    ~ScopedPen() {
        if (m_pOld != nullptr) m_pDC->SelectObject(m_pOld);
    }

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld;
};

// Open or empty subpaths are skipped, so only closed outlines get the outline pen.
void StrokeClosed(CDC* pDC, const floatTMatrix& m, Path& path, unsigned flags) {
    for (SubPath& sp : path.subPaths)
        if (!IsOpenOrEmpty(sp)) Paint(pDC, m, sp, flags);
}

} // namespace

CForeignObj::~CForeignObj() {
    // Drops the content so the shared object is released with this object.
    Hold(nullptr);
}

void CForeignObj::Hold(CSharedObj* p) {
    // Every change of content in this class passes through ReplaceShared on m_pContent, including
    // the release to null.
    ReplaceShared(m_pContent, p);
}

void CForeignObj::SetSharedContent(CSharedObj* pContent) {
    // Null content, or content that IsOwnContent rejects, is ignored and the current content
    // stays.
    if (pContent != nullptr && IsOwnContent(pContent)) Hold(pContent);
}

// NormalizeRect orders the corners, since a matrix that flips y gives a top below the bottom.
CRect CForeignObj::DeviceRect(const floatTMatrix& m) {
    CRect r;
    ::Transform(m, m_bbClip, r);
    r.NormalizeRect();
    return r;
}

void CForeignObj::Serialize(CArchive& ar) {
    CClippedObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Schema;
        StoreTMatrix(ar, m_contentMatrix);
        WriteSharedObjRef(ar, m_pContent);
        return;
    }
    // Loading: a schema above Schema is refused; schema 2 or later reads the matrix and a shared
    // content reference of this object's kind; older records build fresh content and read it
    // inline after the matrix.
    WORD schema = 0;
    ar >> schema;
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The old content is dropped before reading, so a failed read leaves the object without it.
    Hold(nullptr);
    if (schema >= 2) {
        LoadTMatrix(ar, m_contentMatrix);
        CSharedObj* content = ReadSharedObjRef(ar);
        if (content == nullptr || !IsOwnContent(content))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        Hold(content);
        return;
    }
    Hold(NewContent());
    LoadTMatrix(ar, m_contentMatrix);
    LoadInlineContent(ar);
}

void CForeignObj::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    CClippedObj::SerializeState(ar, pDoc);
    if (ar.IsStoring())
        StoreTMatrix(ar, m_contentMatrix);
    else
        LoadTMatrix(ar, m_contentMatrix);
}

bool CForeignObj::StaysFinite(const floatTMatrix& m) const {
    // Both the transformed clip box and the combined content matrix must stay finite; a content
    // matrix already scaled by 1e30 and scaled again by 1e30 overflows float to infinity and is
    // refused.
    if (!ClipBoxStaysFinite(m)) return false;
    floatTMatrix content = m_contentMatrix;
    content *= m;
    for (float v : {content.m11, content.m12, content.m21, content.m22, content.dx, content.dy})
        if (!std::isfinite(v)) return false;
    return true;
}

BOOL CForeignObj::AcceptsTransform(const floatTMatrix& m) {
    // Only axis-aligned scalings that keep everything finite are offered.
    return IsAxisScale(m) && StaysFinite(m) ? 1 : 0;
}

void CForeignObj::Transform(const floatTMatrix& m) {
    // A non-finite result skips the whole transform, so the clip box and the content matrix never
    // get out of step.
    if (!StaysFinite(m)) return;
    CClippedObj::Transform(m);
    m_contentMatrix *= m;
}

CSignObj* CForeignObj::Duplicate() {
    // CreateObject makes an object of this object's own class; the copy holds the same content
    // rather than a new one, and the stamp is updated last, after the attributes are copied.
    auto* copy = static_cast<CForeignObj*>(GetRuntimeClass()->CreateObject());
    if (copy == nullptr) return nullptr;
    copy->Hold(m_pContent);
    copy->m_contentMatrix = m_contentMatrix;
    static_cast<Path&>(copy->m_path) = Path(m_path);
    copy->m_path.colour = m_path.colour;
    copy->m_path.layer = m_path.layer;
    copy->m_path.pathFlags = m_path.pathFlags;
    copy->m_bbClip = m_bbClip;
    copy->SetLayer(char(GetLayer()), 0);
    copy->RefreshBBox();
    copy->CopyAttributes(this);
    copy->UpdateStamp();
    return copy;
}

void CForeignObj::Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
                        const PaintContext& context) {
    // Nothing is drawn on other layers or when the device rectangle misses the clip box.
    if (pDC == nullptr || GetLayer() != static_cast<signed char>(layer)) return;
    const CRect device = DeviceRect(m);
    CRect clip, visible;
    pDC->GetClipBox(&clip);
    if (!visible.IntersectRect(&device, &clip) || visible.Width() == 0 || visible.Height() == 0)
        return;
    // Transparent objects drawn in mode 2 or above into a DIB go through DrawTransparent instead.
    if (mode >= 2 && flag == 0 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC)) &&
        (m_fTransparency > 0 || m_pTransparencyFill != nullptr)) {
        DrawTransparent(static_cast<CDibDC*>(pDC), m, mode, layer);
        return;
    }
    // PostScript printers clip with the contour themselves; the content that the driver
    // writes after the pass-through stays inside it.
    const bool psClip = BeginPostScriptClip(pDC, m, m_path, context);
    if (mode >= 1) {
        pDC->SaveDC();
        // Mode 1 draws the content without clipping to the contour.
        const bool clipped = mode == 1 || psClip || Clip(pDC, m, m_path) != 0;
        if (clipped && IsLoaded()) DrawContent(pDC, m, device, 0);
        const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;
        if (mode >= 2 && outline) {
            const int width = OutlinePenWidth(m, m_fOutlineWidth);
            // A thin pen is drawn whole; a thick one shows its inner half inside the clip.
            if (width <= 2) {
                // Restoring and saving again drops the contour clip while leaving a saved state
                // for the final RestoreDC.
                pDC->RestoreDC(-1);
                pDC->SaveDC();
            }
            ScopedPen pen(pDC, width, m_clrOutline);
            StrokeClosed(pDC, m, m_path, PP_STROKE);
        }
        pDC->RestoreDC(-1);
    }
    // In modes up to 1 the contour is drawn in the view's colours, curves and lines separately.
    if (mode <= 1) {
        {
            ScopedPen pen(pDC, 1, context.colors.CurveColor);
            ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_CURVES);
        }
        ScopedPen pen(pDC, 1, context.colors.LineColor);
        ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_LINES);
    }
    if (psClip) EndPostScriptClip(pDC);
}

void CForeignObj::DrawOutlineOnLayer(CDC* pDC, const floatTMatrix& m, int layer) {
    if (pDC == nullptr || GetLayer() != static_cast<signed char>(layer) ||
        m_path.subPaths.Filled() == 0 || !IsLoaded())
        return;
    // R2_BLACK turns every drawn pixel black; RestoreDC brings back the caller's raster operation.
    pDC->SaveDC();
    pDC->SetROP2(R2_BLACK);
    DrawSilhouette(pDC, m, DeviceRect(m));
    pDC->RestoreDC(-1);
}

// Output into a device whose origin is the area's top-left corner, 100 units a millimetre
// times the scale.
void CForeignObj::DrawGdiPath(CDC* pDC, const floatBBox* area, int layer, int clip, float scale) {
    if (pDC == nullptr || area == nullptr || GetLayer() != static_cast<signed char>(layer)) return;
    // For an area 200 by 100 mm at scale 0.5, W is 10000 and H is 5000; BoxTransformation maps the
    // top-left corner to 0,0, so y grows downward.
    const float W = (area->right - area->left) * scale * 100;
    const float H = (area->top - area->bottom) * scale * 100;
    floatTMatrix d;
    d.BoxTransformation(area->left, area->top, area->right, area->bottom, 0, 0, W, H);
    const CRect device = DeviceRect(d);
    const int width = OutlinePenWidth(d, m_fOutlineWidth);
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;
    if (clip) {
        // Without a contour path nothing is drawn. The path is made again for the outline because
        // SelectClipPath consumes it.
        if (!MakePath(pDC, d, m_path, 1, 0)) return;
        pDC->SaveDC();
        pDC->SelectClipPath(RGN_AND);
        if (IsLoaded()) DrawContent(pDC, d, device, 1);
        if (outline && MakePath(pDC, d, m_path, 1, 0)) {
            ScopedPen pen(pDC, width, m_clrOutline);
            pDC->StrokePath();
        }
        pDC->RestoreDC(-1);
        return;
    }
    if (IsLoaded()) DrawContent(pDC, d, device, 1);
    if (outline) {
        ScopedPen pen(pDC, width, m_clrOutline);
        ::Paint(pDC, d, m_path, PP_STROKE | PD_NO_VISIBILITY);
    }
}

// The content drawn into a picture of about the options' work memory in kilobytes of 24-bit
// pixels, with its silhouette as the mask.
CSignObj* CForeignObj::GetRasterCopy(const RasterCopyOptions& options) {
    if (!IsLoaded()) return nullptr;
    return RasterCopyOf(m_bbClip, GetLayer(), options,
                        [this](CDC* pDC, const floatTMatrix& m, const CRect& device) {
                            // The content always reports success to RasterCopyOf.
                            DrawContent(pDC, m, device, 1);
                            return true;
                        });
}

void CForeignObj::ExtendContextMenu(CMenu* pMenu) {
    if (pMenu == nullptr) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    CMenu shapes;
    // If menu 105 fails to load, only the separator is added.
    if (!shapes.LoadMenu(105)) return;
    for (UINT id : {32872u, 32854u, 32869u})
        CopyMenuItem(&shapes, pMenu, id);
}
