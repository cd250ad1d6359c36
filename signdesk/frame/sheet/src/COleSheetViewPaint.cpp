// The sheet view's settings, first update and repaint: page, grid, cross-hair and the guide
// line being dragged out of a ruler.

#include <cmath>

#include <mfc/CClientDC.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <support/BoxTransforms.h>
#include <support/CSheetSizeDlg.h>

#include "sheet/COleOperatingMode.h"
#include "sheet/COleSheetDoc.h"
#include "sheet/COleSheetFrame.h"
#include "sheet/COleSheetView.h"
#include "sheet/FrameworkModes.h"
#include "sheet/SheetSettings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamps to plus or minus 1e9 before the int conversion; NaN fails the first test and gives -1e9,
// as does a tangent near a right angle.
int Truncate(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return int(v);
}

// The two ends of a line through p at angle a (radians, counter-clockwise on the screen)
// on the left and right sides of area.
void AcrossSides(CPoint p, double a, const CRect& area, POINT ends[2]) {
    // Screen y grows downward, so a positive angle rises to the right: p (100,50), a kPi / 4,
    // sides 0 and 200 give (0,150) and (200,-50).
    const double t = std::tan(a);
    ends[0] = {area.left, Truncate(p.y + (p.x - area.left) * t)};
    ends[1] = {area.right, Truncate(p.y + (p.x - area.right) * t)};
}

// The ends on the bottom and top sides, for the line at right angles to angle a.
void AcrossTopBottom(CPoint p, double a, const CRect& area, POINT ends[2]) {
    // x shifts by tan(a) per pixel of y, making this the perpendicular of the line above: p
    // (100,50), a kPi / 4, bottom 200, top 0 give (250,200) and (50,0).
    const double t = std::tan(a);
    ends[0] = {Truncate(p.x + (area.bottom - p.y) * t), area.bottom};
    ends[1] = {Truncate(p.x + (area.top - p.y) * t), area.top};
}

} // namespace

// ---- first update and settings ----

void COleSheetView::OnInitialUpdate() {
    // Guide visibility and the drop target are set up once per view; later calls only reset zoom
    // and mode.
    if (!initialised) {
        guideLinesShown = Sheet().GuideLines;
        if (COleSheetFrame* frame = GetSheetFrame()) frame->AddDropTarget(this);
    }
    // Zoom history emptied and the page fitted.
    zoomTop = -1;
    zoomKind = ZOOM_FIT_PAGE;
    // The current mode is retired, deferred inside a handler, and replaced directly without
    // InstallMode, so no Deactivate or Activate runs.
    RetireMode(mode);
    mode = new COleNoOperationMode;
    mode->SetView(this, TRUE);
    initialised = TRUE;
    CScrollView::OnInitialUpdate();
}

void COleSheetView::OnDestroy() {
    StopAutoScroll();
    // Guide visibility is written back so the settings keep it after the view closes.
    Sheet().GuideLines = guideLinesShown;
    if (COleSheetFrame* frame = GetSheetFrame()) frame->RemoveDropTarget(this);
    CScrollView::OnDestroy();
}

void COleSheetView::OnSheetSettings() {
    CSheetSizeDlg dlg(this);
    dlg.backgroundColor = Sheet().BGColor;
    dlg.gridColor = Sheet().GridColor;
    dlg.lineGrid = Sheet().LineGrid;
    COleSheetDoc* doc = GetSheetDoc();
    // Without a document no dialog is shown.
    if (doc == nullptr) return;
    dlg.sheetWidth = doc->m_fDocWidth;
    dlg.sheetHeight = doc->m_fDocHeight;
    dlg.gridOffsetX = Sheet().GridOffs.x;
    dlg.gridOffsetY = Sheet().GridOffs.y;
    dlg.gridDensityX = Sheet().GridDens.x;
    dlg.gridDensityY = Sheet().GridDens.y;
    SheetSettings& settings = Sheet();
    // Captures the settings by reference; the dialog can call it only while DoModal runs.
    dlg.storeDefault = [&settings](float width, float height) {
        settings.DocWidth = width;
        settings.DocHeight = height;
    };
    // Cancel leaves settings and document unchanged.
    if (dlg.DoModal() != IDOK) return;
    Sheet().BGColor = dlg.backgroundColor;
    Sheet().GridColor = dlg.gridColor;
    Sheet().LineGrid = dlg.lineGrid;
    doc->m_fDocWidth = dlg.sheetWidth;
    doc->m_fDocHeight = dlg.sheetHeight;
    Sheet().GridOffs = floatPoint(dlg.gridOffsetX, dlg.gridOffsetY);
    // Densities pass through UsableSpacing when stored, as DrawGrid does again when reading them.
    Sheet().GridDens = floatPoint(SheetSettings::UsableSpacing(dlg.gridDensityX),
                                  SheetSettings::UsableSpacing(dlg.gridDensityY));
    Invalidate(TRUE);
}

// ---- repaint ----

void COleSheetView::OnDraw(CDC* pDC) {
    if (!initialised) return;
    if (pDC->IsPrinting()) {
        // Printing draws only the content through printMatrix: no background, grid, cross-hair or
        // feedback.
        DrawContent(pDC, &printMatrix);
        return;
    }
    // The XOR cross-hair is erased before painting and shown after, keeping the pair balanced.
    EraseCrossHair();
    DrawSheetBackground(pDC, &worldToDevice);
    if (mode) mode->OnDrawContent(pDC, &worldToDevice);
    if (Sheet().Grid) DrawGrid(pDC);
    if (mode) mode->DrawFeedback(pDC, &worldToDevice);
    ShowCrossHair();
    if (dragGuideDrawn) {
        // Put back where the repaint covered it; it stays drawn elsewhere.
        CPoint p;
        WorldToClient(dragGuidePoint.x, dragGuidePoint.y, p);
        const CPoint scroll = GetDeviceScrollPosition();
        CRect client;
        GetClientRect(&client);
        // CScrollView prepares the paint DC in scrolled logical coordinates, so client points and
        // area are shifted by the scroll.
        p.Offset(scroll);
        client.OffsetRect(scroll);
        DrawGuideLine(pDC, p, dragGuideAngle, client);
    }
}

void COleSheetView::DrawSheetBackground(CDC* pDC, const floatTMatrix* matrix) {
    const COleSheetDoc* doc = GetSheetDoc();
    // The page spans world (0,0) to the document size, empty without a document.
    float x0 = 0, y0 = 0, x1 = doc ? doc->m_fDocWidth : 0, y1 = doc ? doc->m_fDocHeight : 0;
    matrix->Transform(x0, y0);
    matrix->Transform(x1, y1);
    CRect page(Truncate(x0), Truncate(y0), Truncate(x1), Truncate(y1));
    // The matrix may flip y, so the corners are sorted.
    page.NormalizeRect();
    CRect clip;
    pDC->GetClipBox(&clip);
    clip.right += 1;
    clip.bottom += 1;
    pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_APPWORKSPACE));
    pDC->FillSolidRect(&page, Sheet().BGColor);
    CPen shadow(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&shadow);
    // A 2-pixel shadow runs down the right side and along the bottom, offset by 2.
    pDC->MoveTo(page.right + 2, page.top + 2);
    pDC->LineTo(page.right + 2, page.bottom + 2);
    pDC->LineTo(page.left + 2, page.bottom + 2);
    pDC->SelectObject(oldPen);
}

void COleSheetView::DrawGrid(CDC* pDC) {
    // |m11| is pixels per world unit along x; zero or NaN draws no grid.
    const float a = std::fabs(worldToDevice.m11);
    if (!(a > 0)) return;
    const floatPoint offs = Sheet().GridOffs;
    const double densX = SheetSettings::UsableSpacing(Sheet().GridDens.x);
    const double densY = SheetSettings::UsableSpacing(Sheet().GridDens.y);
    // Grid points never closer than four pick distances; always a multiple of the spacing.
    const double minStep = 4.0 * Sheet().UsableMouseSens() / a;
    const double stepX = densX < minStep ? std::ceil(minStep / densX) * densX : densX;
    const double stepY = densY < minStep ? std::ceil(minStep / densY) * densY : densY;
    CRect clip;
    pDC->GetClipBox(&clip);
    // The clip box mapped back to world bounds which indices are visible.
    floatBBox v = TransformRect(worldToDevice.Inv(), clip);
    const COleSheetDoc* doc = GetSheetDoc();
    if (doc == nullptr) return;
    const double docW = doc->m_fDocWidth, docH = doc->m_fDocHeight;
    // The first grid index at or after `from`, never before the origin.
    auto firstIndex = [](double from, double origin, double step) {
        return std::max(0.0, std::ceil((from - origin) / step));
    };
    if (Sheet().LineGrid) {
        CPen pen(PS_SOLID, 1, Sheet().GridColor);
        CPen* oldPen = pDC->SelectObject(&pen);
        const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
        auto line = [&](double xa, double ya, double xb, double yb) {
            float ax = float(xa), ay = float(ya), bx = float(xb), by = float(yb);
            worldToDevice.Transform(ax, ay);
            worldToDevice.Transform(bx, by);
            pDC->MoveTo(Truncate(ax), Truncate(ay));
            pDC->LineTo(Truncate(bx), Truncate(by));
        };
        // Lines stop at the document edge or past the visible side, spanning from the offset to
        // the document's far edge.
        for (double i = firstIndex(v.left, offs.x, stepX);; ++i) {
            const double x = offs.x + i * stepX;
            if (x >= docW || x > v.right) break;
            line(x, offs.y, x, docH);
        }
        for (double i = firstIndex(v.bottom, offs.y, stepY);; ++i) {
            const double y = offs.y + i * stepY;
            if (y >= docH || y > v.top) break;
            line(offs.x, y, docW, y);
        }
        pDC->SetROP2(oldRop);
        pDC->SelectObject(oldPen);
        return;
    }
    // Dots on the drawn spacing counted from the origin, so that partial repaints and
    // scrolling keep every dot where it was.
    const double endX = std::min(docW, double(v.right) + stepX);
    const double endY = std::min(docH, double(v.top) + stepY);
    for (double i = firstIndex(v.left, offs.x, stepX);; ++i) {
        const double x = offs.x + i * stepX;
        if (x >= endX) break;
        for (double j = firstIndex(v.bottom, offs.y, stepY);; ++j) {
            const double y = offs.y + j * stepY;
            if (y >= endY) break;
            float dx = float(x), dy = float(y);
            worldToDevice.Transform(dx, dy);
            pDC->SetPixel(Truncate(dx), Truncate(dy), Sheet().GridColor);
        }
    }
}

// ---- XOR figures ----

void COleSheetView::DrawCrossHair() {
    // Both lines cross the whole client area in XOR, so a second call removes them; crossHairDrawn
    // follows each call.
    if (m_hWnd == nullptr) return;
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CRect client;
    GetClientRect(&client);
    POINT ends[2];
    AcrossSides(crossHairPos, crossHairAngle, client, ends);
    dc.Polyline(ends, 2);
    AcrossTopBottom(crossHairPos, crossHairAngle, client, ends);
    dc.Polyline(ends, 2);
    dc.SetROP2(oldRop);
    dc.SelectObject(oldPen);
    crossHairDrawn = !crossHairDrawn;
}

void COleSheetView::DrawGuideLine(CDC* pDC, CPoint p, double a, const CRect& area) {
    CPen pen(PS_SOLID, 1, Sheet().GridColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    POINT ends[2];
    // Lines under 45 degrees cross the left and right sides; steeper ones cross top and bottom,
    // with kPi / 2 taken off because AcrossTopBottom takes the perpendicular's angle: kPi / 2
    // becomes 0, a vertical line at p.x.
    if (std::fabs(a) < kPi / 4)
        AcrossSides(p, a, area, ends);
    else
        AcrossTopBottom(p, a - kPi / 2, area, ends);
    pDC->Polyline(ends, 2);
    pDC->SetROP2(oldRop);
    pDC->SelectObject(oldPen);
}

void COleSheetView::DrawWorldGuideLine(CDC* pDC, const floatPoint& p, double a, const CRect& area) {
    CPoint c;
    WorldToClient(p.x, p.y, c);
    DrawGuideLine(pDC, c, a, area);
}

void COleSheetView::DrawDragGuide() {
    if (m_hWnd == nullptr) return;
    CPoint p;
    WorldToClient(dragGuidePoint.x, dragGuidePoint.y, p);
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawGuideLine(&dc, p, dragGuideAngle, client);
    // Each call flips the flag, since the second XOR draw removes the line.
    dragGuideDrawn = !dragGuideDrawn;
}

void COleSheetView::InvalidateGuideLine(const floatPoint& p, double angle) {
    if (m_hWnd == nullptr) return;
    CPoint c;
    WorldToClient(p.x, p.y, c);
    CRect client;
    GetClientRect(&client);
    CRect r;
    // Horizontal and vertical guides invalidate a 5-pixel strip around c; other angles invalidate
    // the box spanning the line's ends, without erasing.
    if (angle == 0) {
        r = CRect(client.left, c.y - 2, client.right, c.y + 3);
    } else if (angle == kPi / 2) {
        r = CRect(c.x - 2, client.top, c.x + 3, client.bottom);
    } else {
        POINT ends[2];
        if (std::fabs(angle) < kPi / 4)
            AcrossSides(c, angle, client, ends);
        else
            AcrossTopBottom(c, angle - kPi / 2, client, ends);
        r = CRect(ends[0], ends[1]);
        r.NormalizeRect();
    }
    InvalidateRect(&r, FALSE);
}
