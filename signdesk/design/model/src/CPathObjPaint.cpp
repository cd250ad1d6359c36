// Drawing and output of path objects: screen and printers (GDI or PostScript), transparency
// masks, metafiles, Illustrator text and coloured paths for cutting and plotting.

#include <cmath>

#include "mfc/CDC.h"
#include "mfc/CGdiObject.h"
#include "mfc/CRect.h"
#include "model/CFillObj.h"
#include "model/CFountainFill.h"
#include "model/CPathObj.h"
#include "model/FillPainting.h"
#include "model/FountainBandWriter.h"
#include "model/PaintClip.h"
#include "pathkit/AIWriter.h"
#include "pathkit/ColorWPFWriter.h"
#include "pathkit/OutStream.h"
#include "pathkit/PathDraw.h"
#include "pathkit/StreamArgs.h"
#include "rasterkit/CDibDC.h"
#include "support/CPrinterStream.h"
#include "support/GeometryRecords.h"
#include "support/PSWriter.h"
#include "win32/DeviceRange.h"

namespace {

// A pen and brush selected into a context for the scope, the previous ones put back.
class SelectedTools {
public:
    explicit SelectedTools(CDC* pDC) : m_pDC(pDC) {}
    // The old tools go back in the destructor body, before the members m_pen and m_brush are
    // destroyed, so the context does not hold them when they go.
    ~SelectedTools() {
        if (m_pOldPen != nullptr) m_pDC->SelectObject(m_pOldPen);
        if (m_pOldBrush != nullptr) m_pDC->SelectObject(m_pOldBrush);
    }
    SelectedTools(const SelectedTools&) = delete;
    SelectedTools& operator=(const SelectedTools&) = delete;

    void Pen(int style, int width, COLORREF color) {
        // m_stock is selected first so that m_pen is out of the context when it is deleted and
        // recreated. The pen that was there before the first call is the one kept for the
        // destructor.
        CPen* pOld = m_pDC->SelectObject(&m_stock);
        if (m_pOldPen == nullptr) m_pOldPen = pOld;
        m_pen.DeleteObject();
        m_pen.CreatePen(style, width, color);
        m_pDC->SelectObject(&m_pen);
    }
    void Brush(COLORREF color) {
        m_brush.DeleteObject();
        // Only the brush replaced by the first call is remembered for restoring.
        m_brush.CreateSolidBrush(color);
        CBrush* pOld = m_pDC->SelectObject(&m_brush);
        if (m_pOldBrush == nullptr) m_pOldBrush = pOld;
    }

private:
    CDC* m_pDC;
    CPen m_stock{PS_SOLID, 1, 0};
    CPen m_pen;
    CBrush m_brush;
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
};

// The length of (d, 0) under the matrix's linear part, rounded to whole pixels, at least 1,
// at most the device range.
int PenWidth(const floatTMatrix& m, float d) {
    // dTransform maps the vector without translation. Under a scale of 2, d = 1.5 gives 3, and
    // floor(3.5) = 3 pixels; d = 0 gives 1.
    float x = d, y = 0;
    m.dTransform(x, y);
    const int w = SdDeviceCoord(std::floor(std::hypot(double(x), double(y)) + 0.5));
    return w < 1 ? 1 : w;
}

bool HasClosed(const Path& path) {
    for (const SubPath& sp : path.subPaths)
        if (!IsOpenOrEmpty(sp)) return true;
    return false;
}

// The pen is always a solid one CreatePen made: a contour goes as polylines.
void StrokeSubPaths(CDC* pDC, const floatTMatrix& m, Path& path, bool open) {
    for (SubPath& sp : path.subPaths)
        if (IsOpenOrEmpty(sp) == open) StrokeContour(pDC, m, sp);
}

} // namespace

void CPathObj::DrawOutline(CDC* pDC, const floatTMatrix& m, COLORREF color) {
    // The shape is painted in one colour: closed parts are filled and open parts stroked with a
    // 1-pixel pen, or the whole path is stroked when it is lines-only.
    SelectedTools tools(pDC);
    tools.Brush(color);
    tools.Pen(PS_SOLID, 1, color);
    if (IsLinesOnly()) {
        ::Paint(pDC, m, m_path, PP_STROKE);
        return;
    }
    ::Paint(pDC, m, m_path, PP_FILL);
    StrokeSubPaths(pDC, m, m_path, true);
}

void CPathObj::DrawMask(CDibDC* pMask, const floatTMatrix& m, int mode) {
    if (pMask == nullptr) return;
    // Without a transparency fill, the mask gets one grey level from m_fTransparency over the
    // shape.
    if (m_pTransparencyFill == nullptr) {
        const BYTE v = TransparencyLevel(m_fTransparency);
        DrawOutline(pMask, m, RGB(v, v, v));
        return;
    }
    // Otherwise the fill is painted into the mask over the path's box. The shape is then drawn in
    // black into a second context over the clip box, and Mask combines the two.
    m_pTransparencyFill->PaintFill(pMask, m, mode, m_path.accBox);
    CRect r;
    pMask->GetClipBox(&r);
    CDibDC coverage(pMask, r);
    if (!coverage.IsValid()) return;
    DrawOutline(&coverage, m, 0);
    pMask->m_DIB.Mask(pMask->m_DIB, coverage.m_DIB, 0, 0, 0, 0, 0, 0);
}

void CPathObj::Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
                     const PaintContext& context) {
    if (GetLayer() != static_cast<signed char>(layer) || m_path.subPaths.Filled() == 0) return;
    CRect clip;
    pDC->GetClipBox(&clip);
    // The control box is widened by OutlineReach before it is tested against the clip box.
    if (PaintBoxMisses(m, m_path.ctrlBox, clip, false, OutlineReach(*this, m))) return;

    const bool postScript = context.WritesPostScript(pDC);
    // DrawTransparent takes over for mode 2 and above with flag 0 into a CDibDC. This happens when
    // the object is transparent, or has a fill that is a texture or is not being written as
    // PostScript.
    if (mode >= 2 && flag == 0 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC)) &&
        (m_fTransparency > 0 || m_pTransparencyFill != nullptr ||
         (m_pFill != nullptr && (IsTextureFill(m_pFill) || !postScript)))) {
        DrawTransparent(static_cast<CDibDC*>(pDC), m, mode, layer);
        return;
    }
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;

    if (postScript) {
        CPrinterStream stream(pDC, 16382);
        PSWriter ps(stream, m);
        stream << "save" << EndLine();
        // A lines-only path is stroked at width 0.1 in its own colour. Otherwise the closed part
        // is clipped even-odd and filled inside the gsave.
        if (IsLinesOnly()) {
            ps.WritePSPath(m_path, 0, 0);
            ps.WritePSColor(m_path.colour);
            ps.WritePSLineWidth(0.1f);
            stream << "stroke" << EndLine();
        } else {
            stream << "gsave" << EndLine();
            if (ps.WritePSPath(m_path, 1, 0)) {
                stream << "eoclip" << EndLine();
                if (m_pFill != nullptr) {
                    // The buffered PostScript is flushed before and after, so the fill's own
                    // output through pDC lands between the clip and what follows.
                    stream.Flush();
                    m_pFill->PaintFill(pDC, m, mode, m_path.accBox, context);
                    stream.Flush();
                } else if (m_path.colour != NO_COLOR) {
                    stream << "gsave" << EndLine();
                    ps.WritePSColor(m_path.colour);
                    stream << "eofill" << EndLine() << "grestore" << EndLine();
                }
                // Inside the clip only the inner half of the double width shows.
                if (outline) {
                    ps.WritePSColor(m_clrOutline);
                    ps.WritePSLineWidth(2 * m_fOutlineWidth);
                    stream << "stroke" << EndLine();
                }
            }
            stream << "grestore" << EndLine();
            // After grestore the clip is gone, and the path written with (0, 1) is stroked at the
            // plain outline width.
            if (ps.WritePSPath(m_path, 0, 1) && outline) {
                ps.WritePSColor(m_clrOutline);
                ps.WritePSLineWidth(m_fOutlineWidth);
                stream << "stroke" << EndLine();
            }
        }
        stream << "restore" << EndLine();
        stream.Flush();
        return;
    }

    SelectedTools tools(pDC);
    // Below mode 2 paths are drawn as wires: a locked path in its outline colour, otherwise curves
    // and lines in their context colours in two passes.
    if (mode < 2) {
        if (m_bLocked) {
            tools.Pen(PS_SOLID, 1, m_clrOutline);
            ::Paint(pDC, m, m_path, PP_STROKE);
            return;
        }
        tools.Pen(PS_SOLID, 1, context.colors.CurveColor);
        ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_CURVES);
        tools.Pen(PS_SOLID, 1, context.colors.LineColor);
        ::Paint(pDC, m, m_path, PP_STROKE | PD_ONLY_LINES);
        return;
    }
    if (IsLinesOnly()) {
        tools.Pen(PS_SOLID, 1, m_path.colour);
        ::Paint(pDC, m, m_path, PP_STROKE);
        return;
    }
    // Open sub-paths show no fill, so they are stroked separately at the end.
    bool hasOpen = false;
    for (const SubPath& sp : m_path.subPaths)
        hasOpen = hasOpen || IsOpenOrEmpty(sp);
    bool saved = false, clipped = false;
    if (m_pFill == nullptr && m_path.colour != NO_COLOR) {
        tools.Brush(m_path.colour);
        ::Paint(pDC, m, m_path, PP_FILL);
    } else if (m_pFill != nullptr) {
        pDC->SaveDC();
        saved = true;
        // clipped makes the outline below skip its own Clip call, since the fill was painted
        // clipped to the shape.
        clipped = true;
        PaintFillClipped(pDC, m, m_path, m_pFill, mode, m_path.accBox, context);
    }
    if (outline) {
        // The pen is twice the outline width so that the clipped inner half matches it. Width 0.5
        // under a scale of 4 gives 4 pixels, which is over 2, so the shape is clipped first; at 2
        // pixels or less the closed sub-paths are stroked unclipped. A failed Clip skips them.
        const int width = PenWidth(m, 2 * m_fOutlineWidth);
        bool draw = true;
        if (width > 2 && !clipped) {
            if (!saved) pDC->SaveDC();
            saved = true;
            draw = Clip(pDC, m, m_path) != 0;
        }
        if (draw && HasClosed(m_path)) {
            tools.Pen(PS_SOLID, width, m_clrOutline);
            StrokeSubPaths(pDC, m, m_path, false);
        }
        // The clip is dropped before the open sub-paths, which are stroked at the plain width with
        // no clip.
        if (saved) pDC->RestoreDC(-1);
        if (hasOpen) {
            tools.Pen(PS_SOLID, PenWidth(m, m_fOutlineWidth), m_clrOutline);
            StrokeSubPaths(pDC, m, m_path, true);
        }
        return;
    }
    if (saved) pDC->RestoreDC(-1);
    if (hasOpen && m_path.colour != NO_COLOR) {
        tools.Pen(PS_SOLID, 1, m_path.colour);
        StrokeSubPaths(pDC, m, m_path, true);
    }
}

void CPathObj::DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int mode, float scale) {
    if (box == nullptr || GetLayer() != static_cast<signed char>(layer) ||
        m_path.subPaths.Filled() == 0) {
        return;
    }
    // BoxTransformation maps the box onto (0, 0)-(W, H) with its top at y = 0; a box 10 wide at
    // scale 1 spans 1000 units.
    const float W = (box->right - box->left) * scale * 100;
    const float H = (box->top - box->bottom) * scale * 100;
    floatTMatrix m;
    m.BoxTransformation(box->left, box->top, box->right, box->bottom, 0, 0, W, H);
    const bool outline = m_fOutlineWidth > 0 && m_clrOutline != NO_COLOR;
    SelectedTools tools(pDC);

    if (mode == 0) {
        // A path with neither a colour nor an outline is still shown, dotted.
        if (m_path.colour == NO_COLOR && m_clrOutline == NO_COLOR) {
            tools.Pen(PS_DOT, 1, 0xFF0000);
            ::Paint(pDC, m, m_path, PP_STROKE | PD_NO_VISIBILITY);
            return;
        }
        if (IsLinesOnly()) {
            tools.Pen(PS_SOLID, 1, m_path.colour);
            ::Paint(pDC, m, m_path, PP_STROKE | PD_NO_VISIBILITY);
            return;
        }
        if (m_path.colour != NO_COLOR && HasClosed(m_path)) {
            tools.Brush(m_path.colour);
            ::Paint(pDC, m, m_path, PP_FILL | PP_NO_CLIP_TEST);
        }
        if (outline) {
            tools.Pen(PS_SOLID, PenWidth(m, m_fOutlineWidth), m_clrOutline);
            // Closed sub-paths are stroked first, then open ones, each wrapped in a Path of its
            // own with fresh boxes.
            for (int open = 0; open < 2; ++open) {
                for (const SubPath& sp : m_path.subPaths) {
                    if (IsOpenOrEmpty(sp) != bool(open)) continue;
                    Path one;
                    SubPath copy(sp);
                    one.AddSubPath(copy);
                    one.RefreshBBoxes();
                    ::Paint(pDC, m, one, PP_STROKE | PD_NO_VISIBILITY);
                }
            }
        } else if (m_path.colour != NO_COLOR) {
            tools.Pen(PS_SOLID, 1, m_path.colour);
            for (SubPath& sp : m_path.subPaths)
                if (IsOpenOrEmpty(sp)) ::Paint(pDC, m, sp, PD_CURVE | PD_ALL_VISIBLE);
        }
        return;
    }

    // In other modes the shape goes through a GDI path. MakePath is called again before each
    // stroke because SelectClipPath and StrokePath use up the current path.
    if (IsLinesOnly()) {
        if (MakePath(pDC, m, m_path, 0, 0)) {
            tools.Pen(PS_SOLID, 1, m_path.colour);
            pDC->StrokePath();
        }
        return;
    }
    const int pen = PenWidth(m, 2 * m_fOutlineWidth);
    // The closed part becomes the clip, ANDed with the existing one, so strokes at the doubled
    // width show only their inner half.
    if (MakePath(pDC, m, m_path, 1, 0)) {
        pDC->SaveDC();
        pDC->SelectClipPath(RGN_AND);
        if (m_pFill != nullptr) {
            tools.Pen(PS_NULL, pen, m_clrOutline);
            m_pFill->PaintFill(pDC, m, 0, m_path.accBox);
            if (outline && MakePath(pDC, m, m_path, 1, 0)) {
                tools.Pen(PS_SOLID, pen, m_clrOutline);
                pDC->StrokePath();
            }
        } else if (m_path.colour != NO_COLOR) {
            tools.Brush(m_path.colour);
            if (outline) {
                if (MakePath(pDC, m, m_path, 1, 0)) {
                    tools.Pen(PS_SOLID, pen, m_clrOutline);
                    pDC->StrokeAndFillPath();
                }
            } else {
                // With a plain colour and no outline, a rectangle over the transformed box,
                // inflated by 100 device units, is filled with a null pen; the clip cuts it to the
                // shape.
                tools.Pen(PS_NULL, 1, 0);
                CRect r;
                floatBBox b = m_path.accBox;
                ::Transform(m, b, r);
                SdInflateDeviceBox(r, 100, 100);
                pDC->Rectangle(&r);
            }
        } else if (outline && MakePath(pDC, m, m_path, 1, 0)) {
            tools.Pen(PS_SOLID, pen, m_clrOutline);
            pDC->StrokePath();
        }
        pDC->RestoreDC(-1);
    }
    // The path built with (0, 1) is stroked when there is an outline, and otherwise discarded with
    // AbortPath.
    if (MakePath(pDC, m, m_path, 0, 1)) {
        if (outline) {
            tools.Pen(PS_SOLID, pen, m_clrOutline);
            pDC->StrokePath();
        } else {
            pDC->AbortPath();
        }
    }
}

void CPathObj::WriteIllustrator(AIWriter& writer, int layer) {
    if (GetLayer() != static_cast<signed char>(layer) || m_path.subPaths.Filled() == 0) return;
    const bool hasColor = m_path.colour != NO_COLOR;
    const bool hasOutline = m_clrOutline != NO_COLOR;
    if (!hasColor && !hasOutline) return;
    const bool outline = hasOutline && m_fOutlineWidth > 0;
    OutStream& out = writer.GetStream();
    // A fountain fill is written as bands. An outline with width is then stroked sub-path by
    // sub-path, and the path colour is not used.
    if (IsFountainFill(m_pFill)) {
        FountainBandWriter bands(m_path, floatTMatrix(), writer);
        bands.Write(*static_cast<CFountainFill*>(m_pFill), m_path.accBox, 2.0f);
        if (outline) {
            writer.SetStrokeColor(long(m_clrOutline));
            writer.SetLineWidth(m_fOutlineWidth);
            for (const SubPath& sp : m_path.subPaths) {
                writer << sp;
                writer.Stroke();
            }
        }
        return;
    }
    out << "*u" << EndLine();
    if (outline) {
        writer.SetStrokeColor(long(m_clrOutline));
        writer.SetLineWidth(m_fOutlineWidth);
    }
    if (hasColor) writer.SetFillColor(long(m_path.colour));
    for (const SubPath& sp : m_path.subPaths) {
        // A closed sub-path uses Fill(0) with both colour and outline, Fill(1) with colour alone,
        // and Stroke with outline alone. Open sub-paths are stroked whenever the outline has a
        // colour, even at zero width.
        if (!IsOpenOrEmpty(sp)) {
            if (!hasColor && !outline) continue;
            writer << sp;
            if (hasColor && outline)
                writer.Fill(0);
            else if (hasColor)
                writer.Fill(1);
            else
                writer.Stroke();
        } else if (hasOutline) {
            writer << sp;
            writer.Stroke();
        }
    }
    out << "*U" << EndLine();
}

BOOL CPathObj::BuildColorPath(ColorWPFWriter& writer, const floatTMatrix& m, int layer, int flags) {
    if (GetLayer() != static_cast<signed char>(layer)) return 1;
    if ((flags & 1) && !m_bFlag1) return 1;
    // The flags are saved because the lines-only branch below can mark m_path itself when no copy
    // was made.
    const std::uint16_t ownFlags = m_path.pathFlags;
    writer.frameColor = m_clrOutline == NO_COLOR ? -1 : int(m_clrOutline);
    writer.frameWidth = m_fOutlineWidth;

    ColorPath copy;
    ColorPath* pGeometry = &m_path;
    // A non-identity matrix or flag 1 works on a closed, transformed copy, which leaves m_path's
    // geometry as it is.
    if (!m.IsIdentMatrix() || (flags & 1)) {
        copy = ColorPath(m_path);
        copy.ClosePath();
        copy.Transform(m);
        copy.Invalidate(SP_ALL_INVALID);
        copy.Prepare();
        pGeometry = &copy;
    }
    // Flag 1 writes the copy as lines only, passed through FilterSubPaths when m_bFlag2 is set.
    // Flag 2 sends fountain fills as bands, and other fills go out as lines only.
    if (flags & 1) {
        copy.pathFlags = std::uint16_t(copy.pathFlags | CP_LINES_ONLY);
        if (m_bFlag2) FilterSubPaths(copy, copy, 0);
        writer.Write(copy);
    } else if (m_pFill == nullptr) {
        writer.Write(*pGeometry);
    } else if (IsFountainFill(m_pFill) && (flags & 2)) {
        FountainBandWriter bands(*pGeometry, m, writer);
        bands.Write(*static_cast<CFountainFill*>(m_pFill), m_path.accBox, 5.0f);
    } else {
        pGeometry->pathFlags = std::uint16_t(pGeometry->pathFlags | CP_LINES_ONLY);
        writer.Write(*pGeometry);
    }
    m_path.pathFlags = ownFlags;
    return 1;
}
