// The sign view's painting: page, objects layer by layer, guide lines, marked box and
// font-editing guides, through off-screen 24-bit bands.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CWaitCursor.h>
#include <model/ObjectGrid.h>
#include <model/PaintClip.h>
#include <pathkit/PathDraw.h>
#include <rasterkit/CDibDC.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/SheetSettings.h>
#include <support/CPrinterStream.h>
#include <support/PSWriter.h>

#include "view/CSignView.h"
#include "view/FontEditLayout.h"
#include "view/SignViewHooks.h"

namespace {
// Printed pictures pass through the program's colour correction tables.
void Correct(DIBInterface& image, const PrintCorrection& t) {
    image.CMYKCorrection(t.C, t.M, t.Y, t.K);
}

// The largest off-screen band, bytes (3 a pixel).
constexpr long long kBandBytes = 0x100000;

int Truncate(double v) {
    // Clamps to ±1e9 before the int cast so huge or infinite coordinates can't overflow it: 3e9
    // gives 1000000000. NaN fails the first test and gives -1000000000.
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return int(v);
}

CPoint Mapped(const floatTMatrix& m, float x, float y) {
    m.Transform(x, y);
    // Rounds half up through floor(v + 0.5), so 2.5 becomes 3 and -2.5 becomes -2; x and y are
    // local copies, so the caller's values stay unchanged.
    return CPoint(Truncate(std::floor(x + 0.5f)), Truncate(std::floor(y + 0.5f)));
}

// The band's pixels, blue-green-red, for the PostScript image writer.
class BandImage : public PSImageSource {
public:
    // Holds a reference to the band's DIB and does not own it; the DIB must outlive this object.
    explicit BandImage(DIBInterface& dib) : dib_(dib) {}
    int BitmapWidth() override { return dib_.GetWidth(); }
    int BitmapHeight() override { return dib_.GetHeight(); }
    int SourceWidth() override { return dib_.GetWidth(); }
    int SourceHeight() override { return dib_.GetHeight(); }
    void GetPixel(int x, int y, BYTE out[4]) override {
        // The array starts white, and the DIB's red-green-blue is written out in reverse order
        // with a zero fourth byte.
        int rgb[3] = {255, 255, 255};
        dib_.GetPixel(x, y, rgb);
        out[0] = BYTE(rgb[2]);
        out[1] = BYTE(rgb[1]);
        out[2] = BYTE(rgb[0]);
        out[3] = 0;
    }

private:
    DIBInterface& dib_;
};

// The program palette: the built-in 256-colour table; null where none can be made.
CPalette* AppPalette() {
    static CPalette palette;
    // Made once, on the first call; if that attempt fails, every later call also returns null.
    static const bool made = DIBInterface::GetHalfTonePalette(&palette) != 0;
    return made ? &palette : nullptr;
}

bool IsPostScriptPrinter(CDC* pDC) {
    int escape = POSTSCRIPT_PASSTHROUGH;
    // QUERYESCSUPPORT asks the driver whether it knows the pass-through escape; a positive answer
    // means it does.
    return pDC->Escape(QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) >
           0;
}

} // namespace

CPalette* CSignView::GetAppPalette() {
    return AppPalette();
}

PaintContext CSignView::ObjectPaintContext() const {
    return PaintContext(Settings().Doc.Colors, previewPainting);
}

void CSignView::OnDraw(CDC* pDC) {
    if (!initialised) return;
    // The wait cursor shows only while the view does not hold the mouse capture.
    std::optional<CWaitCursor> wait;
    if (GetCapture() != this) wait.emplace();
    const BOOL printing = pDC->IsPrinting();
    // The crosshair is erased before a screen repaint and shown again by ShowCrossHair afterwards.
    if (!printing) EraseCrossHair();

    // All drawing happens between SaveDC and RestoreDC, and the old palette is selected back only
    // after the restore.
    const int saved = pDC->SaveDC();
    CPalette* oldPalette = nullptr;
    if (CPalette* palette = GetAppPalette()) {
        oldPalette = pDC->SelectPalette(palette, TRUE);
        pDC->RealizePalette();
    }
    if (!printing) {
        // Every band paints its own workspace and page; the objects' places are taken once.
        paintingView = true;
        objectGridSynced = false;
        PaintBanded(pDC);
        paintingView = false;
        objectGridSynced = false;
        // A mode's feedback is drawn over the finished bands.
        if (mode) mode->DrawFeedback(pDC, &worldToDevice);
        ShowCrossHair();
        if (dragGuideDrawn) {
            // Put back where the repaint covered it; it stays drawn elsewhere.
            CPoint p;
            WorldToClient(dragGuidePoint.x, dragGuidePoint.y, p);
            const CPoint scroll = GetDeviceScrollPosition();
            CRect client;
            GetClientRect(&client);
            // The point and the client rectangle are both moved by the scroll offset into the
            // paint DC's coordinates.
            p.Offset(scroll);
            client.OffsetRect(scroll);
            DrawGuideLine(pDC, p, dragGuideAngle, client);
        }
        // The grid, guide lines and marked box are drawn last, over everything else.
        if (Sheet().Grid) DrawGrid(pDC);
        if (guideLinesShown) DrawGuideLines(pDC);
        if (markedBoxShown) DrawMarkedBox(pDC, worldToDevice);
    } else {
        PrintPaint(pDC);
    }
    pDC->RestoreDC(saved);
    if (oldPalette != nullptr) pDC->SelectPalette(oldPalette, TRUE);
}

int CSignView::BandRows(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    // Rows per band keep 3 bytes a pixel within kBandBytes. A clip 1000 pixels wide uses 3000
    // bytes a row, giving 1048576 / 3000 = 349 rows. A 300 x 300 clip (270000 bytes) fits in one
    // band.
    if (3LL * w * h <= kBandBytes) return h;
    // A clip box wider than a band's bytes still gets one row at a time.
    return int(std::max(1LL, kBandBytes / (3LL * w)));
}

void CSignView::PaintBanded(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    if (clip.IsRectEmpty()) return;
    const BOOL printing = pDC->IsPrinting();
    // A print paints through printMatrix and the screen through worldToDevice.
    const floatTMatrix& m = printing ? printMatrix : worldToDevice;
    const int rows = BandRows(clip.Width(), clip.Height());
    // No DevicePointScope around the bands: a band holds a megabyte of pixels, so few contours
    // meet two of them, and keeping the points of every contour painted costs more than
    // flattening those few again.
    for (int top = clip.top; top < clip.bottom; top += rows) {
        // The last band is cut at clip.bottom: with a clip 800 high and 349 rows, the bands are
        // 0–349, 349–698 and 698–800.
        const CRect band(clip.left, top, clip.right, std::min(clip.bottom, top + rows));
        PaintBand(pDC, band, m, printing, PrintPreviewFlag);
    }
}

void CSignView::PaintBand(CDC* pDC, const CRect& band, const floatTMatrix& m, BOOL printing,
                          BOOL preview) {
    // Direct PostScript images are used only for a real print, never in the preview, and only on a
    // printer that accepts pass-through.
    const bool postScript = printing && !preview && IsPostScriptPrinter(pDC);
    CDibDC image(pDC, band);
    if (!image.IsValid()) {
        // No memory for this band: it stays unpainted, the others are still drawn.
        if (SkippedBands++ == 0)
            std::fprintf(stderr, "signdesk: a band of the view could not be rendered\n");
        return;
    }
    // A printed band starts white; a screen band gets the workspace and page background.
    if (printing)
        image.FillSolidRect(&band, RGB(255, 255, 255));
    else
        DrawSheetBackground(&image, &m);
    // An active mode draws the content its own way instead of DrawContent.
    if (mode)
        mode->OnDrawContent(&image, &m);
    else
        DrawContent(&image, &m);

    DIBInterface& dib = image.m_DIB;
    // Only printed bands are tested for white. An all-white printed band sends nothing, but a
    // screen band is always copied.
    const bool white = printing && dib.IsFilledWith(255, 255, 255, 0, 0, 0, 0);
    if (postScript) {
        if (white) return;
        Correct(dib, Settings().Print.correction);
        // The band's device corners are mapped back through the inverse matrix, so the PostScript
        // image lands on the band's world area.
        floatTMatrix inverse = m.Inv();
        float x0 = float(band.left), y0 = float(band.top), x1 = float(band.right),
              y1 = float(band.bottom);
        inverse.Transform(x0, y0);
        inverse.Transform(x1, y1);
        floatBBox world(x0, y0, x1, y1);
        BandImage source(dib);
        CPrinterStream stream(pDC, 16382);
        PSWriter ps(stream, m);
        ps.WritePSImage(source, world);
        stream.Flush();
        return;
    }
    if (white) return;
    // Colour correction applies to real prints only, not to the preview.
    if (printing && !preview) Correct(dib, Settings().Print.correction);
    const CRect source(0, 0, dib.GetWidth(), dib.GetHeight());
    dib.Paint(pDC, source, band, SmoothBitmapPaint ? 2 : 1);
}

void CSignView::DrawSheetBackground(CDC* pDC, const floatTMatrix* matrix) {
    // Without OwnPage the base sheet view draws the background.
    if (!OwnPage) {
        COleSheetView::DrawSheetBackground(pDC, matrix);
        return;
    }
    const CSignDoc* doc = GetSignDoc();
    CPoint a = Mapped(*matrix, 0, 0),
           b = Mapped(*matrix, doc ? doc->m_fDocWidth : 0, doc ? doc->m_fDocHeight : 0);
    CRect page(a, b);
    page.NormalizeRect();
    CRect clip;
    pDC->GetClipBox(&clip);
    // The clip grows by one pixel because Rectangle drawn with a null pen leaves the right and
    // bottom edges unpainted.
    clip.right += 1;
    clip.bottom += 1;
    CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
    CBrush workspace(::GetSysColor(COLOR_APPWORKSPACE));
    CBrush* oldBrush = pDC->SelectObject(&workspace);
    pDC->Rectangle(&clip);
    CBrush paper(Sheet().BGColor);
    pDC->SelectObject(&paper);
    pDC->Rectangle(&page);
    pDC->SelectObject(oldBrush);
    // The shadow is a 2-pixel black line along the right and bottom edges, offset 2 pixels down
    // and right.
    CPen shadow(PS_SOLID, 2, RGB(0, 0, 0));
    pDC->SelectObject(&shadow);
    pDC->MoveTo(page.right + 2, page.top + 2);
    pDC->LineTo(page.right + 2, page.bottom + 2);
    pDC->LineTo(page.left + 2, page.bottom + 2);
    pDC->SelectObject(oldPen);
}

void CSignView::DrawContent(CDC* pDC, const floatTMatrix* matrix) {
    DrawSheetObjects(pDC, *matrix, 0);
    if (pDC->IsPrinting()) return;
    CSignDoc* doc = GetSignDoc();
    // Font-editing guides appear only on screen, and only while the document is in font-editing.
    if (doc != nullptr && doc->m_bFontEditing) DrawFontEditGuides(pDC, *matrix);
}

void CSignView::DrawSheetObjects(CDC* pDC, const floatTMatrix& m, int detail) {
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr) return;
    if (detail <= 0) detail = DrawDetail();
    const BOOL printing = pDC->IsPrinting();
    // Outline printing skips both the grid and the clip test, so every object goes through.
    const BOOL outline = printing && OutlinePrinting;
    CSign& sign = doc->m_sheet;
    // Objects that paint nothing into this context's clip box are left out once, before the
    // layers are walked; the grid finds those that may paint into it, in the design's order.
    CRect clip;
    pDC->GetClipBox(&clip);
    std::vector<CSignObj*> shown;
    floatBBox world;
    // The grid is used only when the clip box maps to a world box. PaintMissesClip then drops
    // objects that the grid lists but that paint nothing inside the clip.
    if (!outline &&
        ObjectGrid::WorldOfDevice(m, clip.left, clip.top, clip.right, clip.bottom, 3, world)) {
        if (!objectGrid) objectGrid = std::make_unique<ObjectGrid>();
        if (!objectGridSynced) objectGrid->Sync(sign);
        objectGridSynced = paintingView;
        std::vector<int> found;
        objectGrid->Find(world, found);
        for (int i : found) {
            CSignObj* obj = sign.GetObj(i);
            ++ObjectsVisited;
            if (!PaintMissesClip(obj, m, clip)) shown.push_back(obj);
        }
    } else {
        shown.reserve(std::size_t(sign.GetSize()));
        for (int i = 0; i < sign.GetSize(); ++i) {
            CSignObj* obj = sign.GetObj(i);
            ++ObjectsVisited;
            if (outline || !PaintMissesClip(obj, m, clip)) shown.push_back(obj);
        }
    }
    // Layers run from -127 to 127, skipping empty or hidden ones. An object on NO_LAYER is painted
    // once in every visible, non-empty layer, with that layer passed to it.
    for (int layer = -127; layer <= 127; ++layer) {
        if (sign.GetLayerCount(layer) == 0 || !sign.IsLayerVisible(layer)) continue;
        for (CSignObj* obj : shown) {
            const signed char own = obj->GetLayer();
            if (own != layer && own != NO_LAYER) continue;
            if (outline) {
                OutlinePrint(pDC, m, obj, layer, OutlineDistance);
            } else {
                // Each object paints in its own saved DC state, so one object's pen, brush or clip
                // can't carry over to the next.
                const int saved = pDC->SaveDC();
                obj->Paint(pDC, m, detail, layer, 0, ObjectPaintContext());
                pDC->RestoreDC(saved);
            }
        }
    }
    // The cleanup alignment line is drawn only on screen, with OwnPage off and a cleanup sheet
    // open that reports a line.
    if (printing || OwnPage || !cleanupSheet || !cleanupSheet->IsOpen()) return;
    BOOL horizontal = FALSE;
    float value = 0;
    if (!cleanupSheet->GetAlignmentLine(horizontal, value)) return;
    floatBBox extent;
    doc->GetExtent(extent);
    // A horizontal line spans the extent's width at y = value; a vertical one spans its height at
    // x = value.
    PathMember line = horizontal ? PathMember({extent.left, value}, {extent.right, value})
                                 : PathMember({value, extent.bottom}, {value, extent.top});
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    // XOR drawing lets a second draw of the same line erase it.
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    Draw(pDC, m, line, 2);
    pDC->SetROP2(oldRop);
    pDC->SelectObject(oldPen);
}

void CSignView::DrawGuideLines(CDC* pDC) {
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr || m_hWnd == nullptr) return;
    // DrawWorldGuideLine works in client pixels: take the scroll out of the paint DC.
    const int saved = pDC->SaveDC();
    const CPoint scroll = GetDeviceScrollPosition();
    pDC->OffsetViewportOrg(scroll.x, scroll.y);
    CRect client;
    GetClientRect(&client);
    int index = 0;
    for (const GuideLine& g : doc->m_guideLines) {
        // The guide line being edited is skipped, while index still counts it, so editedGuideLine
        // matches the list position.
        if (index++ == editedGuideLine) continue;
        DrawWorldGuideLine(pDC, floatPoint(g.x, g.y), g.angle, client);
    }
    pDC->RestoreDC(saved);
}

void CSignView::DrawMarkedBox(CDC* pDC, const floatTMatrix& m) {
    const int r = Sheet().MouseSens;
    // NOTXOR drawing, so drawing it twice erases it. It draws the outline, both diagonals, and
    // circles of radius MouseSens at the four corners and at the centre.
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    const CPoint lb = Mapped(m, markedBox.left, markedBox.bottom);
    const CPoint rb = Mapped(m, markedBox.right, markedBox.bottom);
    const CPoint rt = Mapped(m, markedBox.right, markedBox.top);
    const CPoint lt = Mapped(m, markedBox.left, markedBox.top);
    const POINT outline[5] = {lb, rb, rt, lt, lb};
    pDC->Polyline(outline, 5);
    const POINT diagonal1[2] = {lb, rt};
    const POINT diagonal2[2] = {rb, lt};
    pDC->Polyline(diagonal1, 2);
    pDC->Polyline(diagonal2, 2);
    // The centre uses integer halves of the two opposite corners.
    const CPoint centre((lb.x + rt.x) / 2, (lb.y + rt.y) / 2);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    for (const CPoint& c : {lb, rb, rt, lt, centre})
        pDC->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
    pDC->SelectObject(oldBrush);
    pDC->SetROP2(oldRop);
}

void CSignView::DrawFontEditGuides(CDC* pDC, const floatTMatrix& m) {
    const float a = FontEditLayout::A, b = FontEditLayout::B, c = FontEditLayout::C,
                d = FontEditLayout::D;
    const int n = FontEditLayout::N;
    const CSignDoc* doc = GetSignDoc();
    const float width = doc ? doc->m_fDocWidth : 0;
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    CPen base(PS_SOLID, 3, Sheet().GridColor);
    CPen* oldPen = pDC->SelectObject(&base);
    // The line at height a uses a 3-pixel pen and the line at b a 1-pixel pen, both spanning the
    // document's width.
    CPoint p = Mapped(m, 0, a), q = Mapped(m, width, a);
    pDC->MoveTo(p);
    pDC->LineTo(q);
    CPen cap(PS_SOLID, 1, Sheet().GridColor);
    pDC->SelectObject(&cap);
    p = Mapped(m, 0, b);
    q = Mapped(m, width, b);
    pDC->MoveTo(p);
    pDC->LineTo(q);
    CPen cells(PS_DOT, 1, Sheet().GridColor);
    pDC->SelectObject(&cells);
    // n + 1 dotted verticals run from b to a at x = d + i·c; for n = 2 these are d, d + c and d +
    // 2c.
    for (int i = 0; i <= n; ++i) {
        const float x = d + float(i) * c;
        pDC->MoveTo(Mapped(m, x, b));
        pDC->LineTo(Mapped(m, x, a));
    }
    pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}
