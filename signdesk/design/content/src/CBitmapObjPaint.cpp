// Drawing bitmap objects: bitmap contexts through the texture painter, PostScript printers
// as an image, other devices stretched; the outline and the contour display; the context menu.
#include <cmath>
#include <filters/FilterIds.h>
#include <filters/FilterPlugins.h>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CRect.h>
#include <model/CPathObj.h>
#include <model/Gradient.h>
#include <pathkit/PathDraw.h>
#include <pathkit/StreamArgs.h>
#include <rasterkit/CDibDC.h>
#include <rasterkit/TexturePaint.h>
#include <support/CPrinterStream.h>
#include <support/CopyMenuItem.h>
#include <support/PSWriter.h>
#include <win32/DeviceRange.h>

#include "content/CBitmapObj.h"

namespace {

// The device width of a document length, at least one pixel.
int PenWidth(const floatTMatrix& m, float d) {
    // The length is laid along x and mapped with dTransform, and the mapped vector's length,
    // rounded half up, is the width. A length mapping to (3, 4) gives 5. Lengths that map below
    // half a pixel, zero included, still give a 1-pixel pen.
    float x = d, y = 0;
    m.dTransform(x, y);
    const int w = SdDeviceCoord(std::floor(std::hypot(double(x), double(y)) + 0.5));
    return w < 1 ? 1 : w;
}

// A solid pen selected for the scope.
class ScopedPen {
public:
    ScopedPen(CDC* pDC, int width, COLORREF color) : m_pDC(pDC), m_pen(PS_SOLID, width, color) {
        m_pOld = pDC->SelectObject(&m_pen);
    }
    // The old pen goes back in the destructor body, which runs before m_pen is destroyed, so the
    // context never keeps a deleted pen selected.
    ~ScopedPen() {
        if (m_pOld != nullptr) m_pDC->SelectObject(m_pOld);
    }

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld;
};

// Only closed, non-empty subpaths are stroked, so open strokes inside the path get no outline.
void StrokeClosed(CDC* pDC, const floatTMatrix& m, Path& path, unsigned flags) {
    for (SubPath& sp : path.subPaths)
        if (!IsOpenOrEmpty(sp)) Paint(pDC, m, sp, flags);
}

// The picture's pixels for the PostScript image writer.
class DibImage : public PSImageSource {
public:
    explicit DibImage(CDib& dib) : m_dib(dib) {}
    int BitmapWidth() override { return m_dib.GetWidth(); }
    int BitmapHeight() override { return m_dib.GetHeight(); }
    int SourceWidth() override { return m_dib.GetWidth(); }
    int SourceHeight() override { return m_dib.GetHeight(); }
    void GetPixel(int x, int y, BYTE out[4]) override {
        // The writer's rows run from the bottom of the picture up.
        BYTE bgr[3] = {255, 255, 255};
        // Flipping the row makes the writer's y = 0 read the picture's last row, height - 1.
        m_dib.GetRGB(x, m_dib.GetHeight() - 1 - y, bgr);
        out[0] = bgr[0];
        out[1] = bgr[1];
        out[2] = bgr[2];
        out[3] = 0;
    }

private:
    CDib& m_dib;
};

// The picture's pixel rectangle onto the image box (pixel (0, 0) at the box's top left), then m.
floatTMatrix PictureMatrix(const CDib& dib, const floatBBox& box, const floatTMatrix& m) {
    floatTMatrix t;
    t.BoxTransformation(0, 0, float(dib.GetWidth()), float(dib.GetHeight()), box.left, box.top,
                        box.right, box.bottom);
    t *= m;
    return t;
}

} // namespace

void CBitmapObj::Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
                       const PaintContext& context) {
    // The layer argument is compared after narrowing to signed char. A null context or an object
    // without content draws nothing.
    if (pDC == nullptr || GetLayer() != static_cast<signed char>(layer) || !HasContent()) return;
    CRect box;
    ::Transform(m, *GetBBox(), box);
    box.NormalizeRect();
    CRect clip;
    pDC->GetClipBox(&clip);
    CRect visible;
    // A box with zero width or height, or one wholly outside the clip box, draws nothing. visible,
    // the on-screen part, later limits the texture fill.
    if (box.Width() == 0 || box.Height() == 0 || !visible.IntersectRect(&box, &clip)) return;

    // mode still carries the 0x80 mask bit here. So on a DIB context with flag 0, a masked mode
    // such as 0x81 also goes whole to DrawTransparent.
    if (mode >= 2 && flag == 0 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC))) {
        DrawTransparent(static_cast<CDibDC*>(pDC), m, mode, layer);
        return;
    }
    const bool useMask = (mode & 0x80) != 0;
    mode &= 0x7F;
    CDib& picture = useMask && !bitmap->mask.IsEmpty() ? bitmap->mask : bitmap->image;
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;

    // save and restore bracket the clip, colour and width changes so they do not carry into later
    // PostScript. eoclip follows only when the path was written.
    if (context.WritesPostScript(pDC)) {
        CPrinterStream stream(pDC, 16382);
        PSWriter ps(stream, m);
        stream << "save" << EndLine();
        if (ps.WritePSPath(m_path, 0, 0)) stream << "eoclip" << EndLine();
        DibImage image(picture);
        ps.WritePSImage(image, m_bbClip);
        if (outline) {
            ps.WritePSColor(m_clrOutline);
            // Clipped to the path, only the inner half of the centred stroke shows, so doubling
            // keeps the visible band at the outline width.
            ps.WritePSLineWidth(2 * m_fOutlineWidth);
            stream << "stroke" << EndLine();
        }
        stream << "restore" << EndLine();
        stream.Flush();
        return;
    }

    if (mode >= 1) {
        pDC->SaveDC();
        // Mode 1 fills without clipping to the path and never calls Clip. Higher modes fill only
        // when Clip returns nonzero.
        const bool clipped = mode == 1 || Clip(pDC, m, m_path) != 0;
        if (clipped && mode <= 5 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC))) {
            // The filter quality comes from the mode: mask drawing and modes 1 and 2 use 2, mode 3
            // uses 6, mode 4 uses 10 and mode 5 uses 18.
            const int quality = useMask ? 2 : mode == 3 ? 6 : mode == 4 ? 10 : mode == 5 ? 18 : 2;
            floatTMatrix t = PictureMatrix(picture, m_bbClip, m);
            CRect target = visible;
            // Target and matrix shift by the same viewport origin, so they stay aligned while the
            // fill lands in the DIB's own coordinates.
            const CPoint origin = pDC->GetViewportOrg();
            target.OffsetRect(origin.x, origin.y);
            t.Translate(float(origin.x), float(origin.y));
            TexturePaint(picture, t, target, static_cast<CDibDC*>(pDC)->m_DIB, quality);
        }
        if (mode >= 2 && outline) {
            const int width = PenWidth(m, 2 * m_fOutlineWidth);
            // A pen of one or two pixels drops the clip, since a clipped thin line would lose half
            // its width. The restore is followed by a new save so the RestoreDC below still has a
            // state to pop.
            if (width <= 2) {
                pDC->RestoreDC(-1);
                pDC->SaveDC();
            }
            ScopedPen pen(pDC, width, m_clrOutline);
            StrokeClosed(pDC, m, m_path, PP_STROKE);
        }
        pDC->RestoreDC(-1);
    }
    // Modes 0 and 1 add a 1-pixel wireframe: the PD_ONLY_CURVES pass in the curve colour, then
    // PD_ONLY_LINES in the line colour. The inner braces put the first pen back before the second
    // is selected.
    if (mode <= 1) {
        {
            ScopedPen pen(pDC, 1, context.colors.CurveColor);
            ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_CURVES);
        }
        ScopedPen pen(pDC, 1, context.colors.LineColor);
        ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_LINES);
    }
}

void CBitmapObj::DrawGdiPath(CDC* pDC, const floatBBox* area, int layer, int clip, float scale) {
    if (pDC == nullptr || area == nullptr || GetLayer() != static_cast<signed char>(layer) ||
        !HasContent())
        return;
    // The area's top left maps to (0, 0), at 100 units per scaled document unit. An area 10 wide
    // at scale 1 gives W = 1000.
    const float W = (area->right - area->left) * scale * 100;
    const float H = (area->top - area->bottom) * scale * 100;
    floatTMatrix m;
    m.BoxTransformation(area->left, area->top, area->right, area->bottom, 0, 0, W, H);
    CRect target;
    ::Transform(m, m_bbClip, target);
    target.NormalizeRect();
    const int width = PenWidth(m, 2 * m_fOutlineWidth);
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;
    CDib& image = bitmap->image;
    const CRect source(0, 0, image.GetWidth(), image.GetHeight());
    if (clip) {
        // SelectClipPath uses up the GDI path, so the path is built again before stroking. A path
        // that cannot be built draws nothing at all.
        if (!MakePath(pDC, m, m_path, 0, 0)) return;
        pDC->SaveDC();
        pDC->SelectClipPath(RGN_AND);
        image.Paint(pDC, source, target, 0);
        if (outline && MakePath(pDC, m, m_path, 0, 0)) {
            ScopedPen pen(pDC, width, m_clrOutline);
            pDC->StrokePath();
        }
        pDC->RestoreDC(-1);
        return;
    }
    // Without clipping, the whole picture is stretched onto the clip box's rectangle and the
    // outline is stroked over it.
    image.Paint(pDC, source, target, 0);
    if (outline) {
        ScopedPen pen(pDC, width, m_clrOutline);
        ::Paint(pDC, m, m_path, PP_STROKE | PD_NO_VISIBILITY);
    }
}

void CBitmapObj::ExtendContextMenu(CMenu* pMenu) {
    if (pMenu == nullptr) return;
    pMenu->AppendMenu(MF_SEPARATOR);
    // Each item comes from the first of the two menus that holds it with a text.
    CMenu shapes, main;
    const bool haveShapes = shapes.LoadMenu(105) != 0, haveMain = main.LoadMenu(103) != 0;
    // An id found in neither menu, or one looked up when neither menu loads, adds no item.
    for (UINT id : {32872u, 32854u, 33044u, 33069u, 33070u}) {
        CString text;
        if (haveShapes && shapes.GetMenuString(id, text, MF_BYCOMMAND) > 0)
            CopyMenuItem(&shapes, pMenu, id);
        else if (haveMain && main.GetMenuString(id, text, MF_BYCOMMAND) > 0)
            CopyMenuItem(&main, pMenu, id);
    }
    // The image filter commands, grouped by category, in a pop-up shown only when it holds
    // one.
    CMenu filters;
    if (!filters.CreatePopupMenu()) return;
    BuildFilterMenu(&filters, ID_FILTER_FIRST);
    if (filters.GetMenuItemCount() == 0) return;
    CString title;
    title.LoadString(IDS_FILTER_POPUP);
    // Detach hands the pop-up's handle to pMenu, so the filters object's destructor leaves the
    // menu alive.
    pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(filters.Detach()), title);
}
