/*
 * Holds the placed design's size, position, quarter turn and mirror on the media, and maps between
 * millimetres and display pixels through displayMatrix. It also turns mouse input into moving,
 * sizing or panning. A left press on a handle sets dragMode (2 move, 3 size), a right press starts
 * a pan (1) when panning is allowed, and MouseMove applies whichever drag is in progress. Each
 * drag step is measured from lastX/lastY, which every drag updates. Content size and scale are
 * tied together: setScale derives the size from the bounds, and getScale reads the ratio back.
 */
#include "plot/Layout.h"

#include <algorithm>
#include <cstdlib>

#include <mfc/CWinApp.h>
#include <win32/resource.h>
#include <win32/user.h>

// The pick distance in pixels, in x and in y, around a handle.
int Layout::handleSize = 4;
// Pixels of empty space added on each side of the drawing when the scroll range is worked out.
int Layout::margin = 14;

namespace {
// Looked up in the current resource module first; HandCursor falls back to the system's hand
// cursor.
constexpr WORD HandCursorId = 2517;
}

Layout::Layout()
    : contentW(90), contentH(160), spacing(5), contentX(0), contentY(0), copies(1), mediaWidth(210),
      mediaLength(297), leftMargin(15), bottomMargin(15), rightMargin(5), topMargin(35), mirror(0),
      rotation(0), scale(1), zoom(1), reserved{0, 0, 0, 0}, dragMode(0), scrollX(0), scrollY(0),
      lastX(0), lastY(0), panAllowed(0) {}

Layout::~Layout() = default;

// The base returns fixed values; PlotJob defines its own getMaxWidth, getMaxHeight, getBounds,
// getPageLength and notifyTileChange.
float Layout::getMaxWidth() {
    return 10;
}
float Layout::getMaxHeight() {
    return 10;
}
void Layout::getBounds(floatBBox&) {}
void Layout::notifyTileChange(int) {}
float Layout::getPageLength() {
    return 0;
}

// Turns 1 and 3 are quarter turns, so width and height swap: a 90 × 160 content turned once is 160
// wide.
float Layout::getContentWidth() const {
    return rotation == 1 || rotation == 3 ? contentH : contentW;
}
float Layout::getContentHeight() const {
    return rotation == 1 || rotation == 3 ? contentW : contentH;
}

float Layout::getScale() {
    floatBBox b;
    getBounds(b);
    // A design without width (a lone vertical line) is measured by its height.
    if (b.right - b.left > 0) return contentW / (b.right - b.left);
    if (b.top - b.bottom > 0) return contentH / (b.top - b.bottom);
    return 1;
}

// The inverse of getScale: bounds 45 wide at s 2 give a contentW of 90, and getScale then returns
// 90 / 45 = 2.
void Layout::setScale(float s) {
    floatBBox b;
    getBounds(b);
    scale = s;
    contentW = (b.right - b.left) * s;
    contentH = s * (b.top - b.bottom);
}

void Layout::setDisplayRect(CRect& rect) {
    displayRect = rect;
}

CPoint Layout::MMtoDisplay(floatPoint& p) {
    float x = p.x, y = p.y;
    displayMatrix.Transform(x, y);
    auto pixel = [](float v) {
        // Truncated toward zero, kept inside the int range; no number gives 0.
        return v == v ? int(std::clamp(v, -1.0e9f, 1.0e9f)) : 0;
    };
    return CPoint(pixel(x), pixel(y));
}

floatPoint Layout::DisplayToMM(CPoint& p) {
    float x = float(p.x), y = float(p.y);
    displayMatrix.Inv().Transform(x, y);
    return floatPoint(x, y);
}

// A length of n pixels in millimetres, taken as the absolute x after the inverse display matrix.
float Layout::GetPixelSize(int n) {
    float x = float(n), y = float(n);
    displayMatrix.Inv().dTransform(x, y);
    return std::abs(x);
}

// Example: a drawing 500 px wide plus 2 × 14 margin, shown in 400 px, scrolls 128 px; if the
// drawing fits, the range is 0.
int Layout::ScrollRange(bool horizontal) const {
    const int drawing = horizontal ? drawingRect.Width() : drawingRect.Height();
    const int shown = horizontal ? displayRect.Width() : displayRect.Height();
    return std::max(drawing + 2 * margin - shown, 0);
}

int Layout::findHandle(CPoint p) {
    auto near = [](int px, int py, int hx, int hy) {
        return std::abs(px - hx) <= handleSize && std::abs(py - hy) <= handleSize;
    };
    // The bottom-right sizing handle is tested first, so it wins over the centre move handle when
    // a small content brings the two within reach: 1 sizes, 0 moves, -1 hits nothing.
    if (near(p.x, p.y, contentRect.right, contentRect.bottom)) return 1;
    if (near(p.x, p.y, (contentRect.left + contentRect.right) / 2,
             (contentRect.top + contentRect.bottom) / 2))
        return 0;
    return -1;
}

// The mirror flips x about the content width before the turn, and the result is moved to (x, y).
// flag chooses between the two quarter-turn matrices for turns 1 and 3.
floatTMatrix Layout::getContentMatrix(float x, float y, int flag) {
    floatTMatrix m;
    if (mirror) m = floatTMatrix(-1, 0, 0, 1, contentW, 0);
    floatTMatrix turn;
    switch (rotation) {
    case 0:
        break;
    case 1:
        turn =
            flag ? floatTMatrix(0, -1, 1, 0, 0, contentW) : floatTMatrix(0, 1, -1, 0, contentH, 0);
        break;
    case 2:
        turn = floatTMatrix(-1, 0, 0, -1, contentW, contentH);
        break;
    case 3:
        turn =
            flag ? floatTMatrix(0, 1, -1, 0, contentH, 0) : floatTMatrix(0, -1, 1, 0, 0, contentW);
        break;
    // Any other value is reset to no turn, so the stored rotation is corrected as a side effect.
    default:
        rotation = 0;
        break;
    }
    m *= turn;
    m *= floatTMatrix(1, 0, 0, 1, x, y);
    return m;
}

floatPoint Layout::MouseDelta(const CPoint& p) {
    float dx = float(p.x - lastX), dy = float(p.y - lastY);
    displayMatrix.Inv().dTransform(dx, dy);
    return floatPoint(dx, dy);
}

HCURSOR Layout::HandCursor() {
    HCURSOR hand = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(HandCursorId));
    return hand ? hand : LoadCursorA(nullptr, IDC_HAND);
}

// Without capture, this only picks the cursor for the handle under the pointer.
void Layout::MouseMove(MouseTracker& tracker) {
    CPoint p = tracker.point;
    if (!tracker.captured) {
        switch (findHandle(p)) {
        case 0:
            tracker.cursor = LoadCursorA(nullptr, IDC_SIZEALL);
            break;
        case 1:
            tracker.cursor = LoadCursorA(nullptr, IDC_SIZENWSE);
            break;
        default:
            tracker.cursor = LoadCursorA(nullptr, IDC_ARROW);
            break;
        }
        return;
    }
    switch (dragMode) {
    case 2: {
        floatPoint d = MouseDelta(p);
        contentX = std::min(getMaxWidth() - 1, std::max(contentX + d.x, leftMargin));
        contentY = std::min(getMaxHeight() - 1, std::max(contentY + d.y, bottomMargin));
        lastX = p.x;
        lastY = p.y;
        notifyTileChange(0);
        break;
    }
    case 3: {
        floatPoint d = MouseDelta(p);
        float w = getContentWidth();
        // The new scale grows with the dragged width: a width of 90 dragged 9 mm wider at scale 1
        // gives 1.1. The scale is kept at 0.1 or more.
        float s = w > 0 ? (w + d.x) * scale / w : scale;
        setScale(s > 0.1f ? s : 0.1f);
        lastX = p.x;
        lastY = p.y;
        notifyTileChange(0);
        break;
    }
    case 1:
        Pan(tracker);
        break;
    default:
        break;
    }
}

// Dragging right scrolls left. The scroll position stays between 0 and ScrollRange, and the window
// is scrolled by the old minus the new position.
void Layout::Pan(MouseTracker& tracker) {
    CPoint p = tracker.point;
    int x = std::clamp(scrollX + lastX - p.x, 0, ScrollRange(true));
    int y = std::clamp(scrollY + lastY - p.y, 0, ScrollRange(false));
    if (x != scrollX || y != scrollY) {
        int dx = scrollX - x, dy = scrollY - y;
        scrollX = x;
        scrollY = y;
        if (tracker.hwnd) {
            ScrollWindowEx(tracker.hwnd, dx, dy, nullptr, nullptr, nullptr, nullptr,
                           SW_INVALIDATE | SW_ERASE);
            UpdateWindow(tracker.hwnd);
        }
    }
    lastX = p.x;
    lastY = p.y;
}

// Whatever is under the pointer replaces the drag mode, including a pan in progress.
void Layout::LeftButtonDown(MouseTracker& tracker) {
    lastX = tracker.point.x;
    lastY = tracker.point.y;
    switch (findHandle(tracker.point)) {
    case 0:
        dragMode = 2;
        break;
    case 1:
        dragMode = 3;
        break;
    default:
        dragMode = 0;
        break;
    }
}

void Layout::LeftButtonUp(MouseTracker& tracker) {
    tracker.cursor = dragMode == 1 ? HandCursor() : LoadCursorA(nullptr, IDC_ARROW);
    dragMode = 0;
}

// A pan starts only when no other drag is running and panning is allowed.
void Layout::RightButtonDown(MouseTracker& tracker) {
    if (dragMode != 0 || !panAllowed) return;
    lastX = tracker.point.x;
    lastY = tracker.point.y;
    dragMode = 1;
    tracker.cursor = HandCursor();
}

void Layout::RightButtonUp(MouseTracker& tracker) {
    if (dragMode != 1) return;
    tracker.cursor = LoadCursorA(nullptr, IDC_ARROW);
    dragMode = 0;
}
