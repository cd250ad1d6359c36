/*
 * Computes where and how large the design sits on the page and handles the mouse that moves,
 * scales or pans it. The scale sets designWidth and designHeight from the design box. GetPlacement
 * builds a matrix from mirror, quarter turn and position. previewMatrix converts between page
 * millimetres and preview pixels in both directions. The fit, fill and centre commands set
 * position, scale, gap or copies from the media and margins. The mouse handlers share one tracking
 * state and a press point: 0 idle, 1 panning, 2 moving, 3 scaling.
 */
#include "output/CPageLayout.h"

#include <algorithm>
#include <cmath>
#include <win32/resource.h>
#include <win32/user.h>

void CPageLayout::SetScale(float s) {
    // A NaN fails `s > 0`, so zero, negative, NaN and infinite scales all leave the layout
    // unchanged.
    if (!(s > 0) || !std::isfinite(s)) return;
    scale = s;
    floatBBox box;
    GetBox(box);
    // For example, a box 80 wide at scale 1.5 gives designWidth 120.
    designWidth = (box.right - box.left) * s;
    designHeight = (box.top - box.bottom) * s;
}

void CPageLayout::GetPlacement(floatTMatrix& out, float x, float y, int sense) {
    float w = designWidth;
    float h = designHeight;
    out.IdentMatrix();
    // Mirroring maps x to w - x, so the mirrored design keeps the same 0..w span.
    if (mirror) out = floatTMatrix(-1, 0, 0, 1, w, 0);
    // An out-of-range rotation is reset in the member itself, not just ignored for this call.
    if (rotation < 0 || rotation > 3) rotation = 0;
    const floatTMatrix turnA(0, 1, -1, 0, h, 0);
    const floatTMatrix turnB(0, -1, 1, 0, 0, w);
    // `sense` swaps which turn rotations 1 and 3 use; ForEachCopy always passes 1.
    switch (rotation) {
    case 1:
        out *= sense ? turnB : turnA;
        break;
    case 2:
        out *= floatTMatrix(-1, 0, 0, -1, w, h);
        break;
    case 3:
        out *= sense ? turnA : turnB;
        break;
    default:
        break;
    }
    // The translation comes last, so (x, y) places the design after it has been mirrored and
    // turned.
    out *= floatTMatrix(1, 0, 0, 1, x, y);
}

POINT CPageLayout::PageToPreview(const floatPoint& p) const {
    float x = p.x;
    float y = p.y;
    previewMatrix.Transform(x, y);
    // Rounds half up to whole pixels: 2.5 becomes 3 and -2.5 becomes -2.
    return POINT{LONG(std::floor(x + 0.5f)), LONG(std::floor(y + 0.5f))};
}

floatPoint CPageLayout::PreviewToPage(POINT p) const {
    float x = float(p.x);
    float y = float(p.y);
    previewMatrix.Inv().Transform(x, y);
    return floatPoint(x, y);
}

float CPageLayout::PreviewLengthToPage(int pixels) const {
    float x = float(pixels);
    float y = float(pixels);
    // dTransform leaves out the translation, so this converts a pixel distance to a length. At 4
    // pixels per millimetre, 10 pixels gives 2.5.
    previewMatrix.Inv().dTransform(x, y);
    return std::fabs(x);
}

floatBBox CPageLayout::PageBoxToPreview(const floatBBox& box) const {
    float x1 = box.left, y1 = box.bottom, x2 = box.right, y2 = box.top;
    previewMatrix.Transform(x1, y1);
    previewMatrix.Transform(x2, y2);
    return floatBBox(x1, y1, x2, y2);
}

RECT CPageLayout::PageBoxToPreviewRect(const floatBBox& box) const {
    floatBBox b = PageBoxToPreview(box);
    // The corners are truncated toward zero here, not rounded as in PageToPreview.
    return RECT{LONG(b.left), LONG(b.bottom), LONG(b.right), LONG(b.top)};
}

void CPageLayout::FitToPage(float copyMargin) {
    floatBBox box;
    GetBox(box);
    float bw = box.right - box.left;
    float bh = box.top - box.bottom;
    // An empty design has nothing to fit.
    if (!(bw > 0) && !(bh > 0)) return;
    xPosition = leftMargin;
    yPosition = topMargin;
    scale = 1.0f;
    designWidth = bw;
    designHeight = bh;
    float a = mediaWidth - leftMargin - rightMargin;
    float b = mediaHeight - topMargin - bottomMargin;
    float m = 2 * copyMargin;
    float lw = GetLayoutWidth();
    float lh = GetLayoutHeight();
    // A line has one side only: it is fitted along that side.
    bool byHeight = lh > 0 && (!(lw > 0) || lw / lh < a / b);
    // Leaves both copy margins and 1 mm spare. With b 277, copyMargin 5 and lh 200, s =
    // (277-10-1)/200 = 1.33.
    float s = byHeight ? (b - m - 1.0f) / lh : (a - m - 1.0f) / lw;
    SetScale(s);
}

void CPageLayout::ActualSize() {
    floatBBox box;
    GetBox(box);
    scale = 1.0f;
    designWidth = box.right - box.left;
    designHeight = box.top - box.bottom;
}

void CPageLayout::CentreVertically() {
    // Centres the block in the usable height, then keeps it below the top margin and above the
    // bottom margin. Media 297 with margins 10 and a block 100 gives 10+(277-100)/2 = 98.5. A
    // block taller than the usable height is pushed up by the second test, above the top margin.
    yPosition = topMargin + (mediaHeight - topMargin - bottomMargin - blockHeight) / 2;
    if (yPosition < topMargin) yPosition = topMargin;
    if (yPosition + blockHeight > mediaHeight - bottomMargin)
        yPosition = mediaHeight - bottomMargin - blockHeight;
}

void CPageLayout::CentreHorizontally() {
    xPosition = leftMargin + (mediaWidth - leftMargin - rightMargin - blockWidth) / 2;
    // Only the left margin limits the horizontal position; the right margin is not checked.
    if (xPosition < leftMargin) xPosition = leftMargin;
}

void CPageLayout::MoveToMarginCorner() {
    xPosition = leftMargin;
    yPosition = topMargin;
}

void CPageLayout::FillPage(float copyMargin) {
    float m = 2 * copyMargin;
    float cw = GetLayoutWidth() + m;
    float ch = GetLayoutHeight() + m;
    float a = mediaWidth - leftMargin - rightMargin;
    float b = mediaHeight - topMargin - bottomMargin;
    if (!(cw > 0) || !(ch > 0)) return;
    // Whole copies per row and column, each copy including both copy margins.
    int nx = int(a / cw);
    int ny = int(b / ch);
    if (nx < 1 || ny < 1) return;
    // The spare space is split into nx+1 equal gaps, and the smaller of the two directions is used
    // for both. With a 190 and cw 60, nx is 3 and gx = (190-180)/4 = 2.5.
    float gx = (a - float(nx) * cw) / float(nx + 1);
    float gy = (b - float(ny) * ch) / float(ny + 1);
    gap = std::min(gx, gy);
    copies = nx * ny;
    // The block is nx copies with nx-1 gaps, centred in the usable width; rows are centred the
    // same way.
    xPosition = leftMargin + (a - ((gap + cw) * float(nx) - gap)) / 2;
    yPosition = topMargin + (b - ((gap + ch) * float(ny) - gap)) / 2;
}

int CPageLayout::HitTest(int x, int y) const {
    // The bottom-right corner of designRect is tested before the centre, so on a tiny rectangle
    // where both are near, scaling wins. The results are 1 for the corner, 0 for the centre and -1
    // for neither.
    if (std::abs(x - designRect.right) <= HitTolerance &&
        std::abs(y - designRect.bottom) <= HitTolerance)
        return 1;
    int cx = (designRect.left + designRect.right) / 2;
    int cy = (designRect.top + designRect.bottom) / 2;
    if (std::abs(x - cx) <= HitTolerance && std::abs(y - cy) <= HitTolerance) return 0;
    return -1;
}

void CPageLayout::OnButtonDown(POINT p) {
    pressPoint = p;
    int hit = HitTest(p.x, p.y);
    // Centre starts a move (2), the corner starts a scale (3), and anything else leaves the state
    // idle.
    trackingState = hit == 0 ? 2 : hit == 1 ? 3 : 0;
}

void CPageLayout::OnButtonUp() {
    // Releasing the left button during a pan also ends the pan, but the hand cursor stays.
    cursor = trackingState == 1 ? MAKEINTRESOURCE(HandCursor) : IDC_ARROW;
    trackingState = 0;
}

void CPageLayout::OnPanDown(POINT p) {
    // Panning starts only from the idle state and only when panningAllowed is set.
    if (trackingState != 0 || !panningAllowed) return;
    pressPoint = p;
    trackingState = 1;
    cursor = MAKEINTRESOURCE(HandCursor);
}

void CPageLayout::OnPanUp() {
    if (trackingState != 1) return;
    cursor = IDC_ARROW;
    trackingState = 0;
}

int CPageLayout::MaxScrollX() const {
    // The page's right edge plus a scroll margin on each side, less the matrix offset and the view
    // width, never below 0.
    return std::max(0, int(pageRect.right + 2 * ScrollMargin - previewMatrix.dx -
                           float(previewRect.right - previewRect.left)));
}

int CPageLayout::MaxScrollY() const {
    return std::max(0, int(pageRect.bottom + 2 * ScrollMargin - previewMatrix.dy -
                           float(previewRect.bottom - previewRect.top)));
}

bool CPageLayout::OnMouseMove(POINT p, bool buttonDown) {
    // With no button held, hovering only sets the cursor for the handle under it and reports no
    // change.
    if (!buttonDown || trackingState == 0) {
        if (!buttonDown) {
            int hit = HitTest(p.x, p.y);
            cursor = hit == 0 ? IDC_SIZEALL : hit == 1 ? IDC_SIZENWSE : IDC_ARROW;
        }
        return false;
    }
    // The drag is measured in page millimetres from the previous event. pressPoint moves on each
    // step, so each move adds only the latest part of the drag.
    floatPoint from = PreviewToPage(pressPoint);
    floatPoint to = PreviewToPage(p);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    switch (trackingState) {
    case 2:
        // The lower bound is the margin and the upper is usable size less 1 mm. The max keeps the
        // upper bound from falling below the lower, which std::clamp requires.
        xPosition =
            std::clamp(xPosition + dx, leftMargin, std::max(leftMargin, UsableWidth() - 1.0f));
        yPosition =
            std::clamp(yPosition + dy, topMargin, std::max(topMargin, UsableHeight() - 1.0f));
        pressPoint = p;
        UpdateLayout(0);
        return true;
    case 3: {
        float l = GetLayoutWidth();
        // A design without width cannot be scaled by its width.
        if (!(l > 0)) return false;
        // The new width equals the old width plus dx. For a layout 100 wide at scale 1, dragging
        // 20 mm gives scale 1.2, and the scale is never below 0.001.
        SetScale(std::max(0.001f, (l + dx) * scale / l));
        pressPoint = p;
        UpdateLayout(0);
        return true;
    }
    case 1: {
        // Scrolling moves against the mouse: dragging 10 pixels right lowers scrollX by 10, within
        // 0 and the maximum.
        int nx = std::clamp(scrollX + int(pressPoint.x - p.x), 0, MaxScrollX());
        int ny = std::clamp(scrollY + int(pressPoint.y - p.y), 0, MaxScrollY());
        bool changed = nx != scrollX || ny != scrollY;
        scrollX = nx;
        scrollY = ny;
        pressPoint = p;
        return changed;
    }
    default:
        return false;
    }
}
