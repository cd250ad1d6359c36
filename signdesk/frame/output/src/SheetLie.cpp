#include "output/SheetLie.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CRect.h>
#include <settings/CUnit.h>
#include <win32/wingdi.h>

#include "output/CPrintEngine.h"
#include "output/OutputIds.h"
#include "output/PrintCut.h"

namespace {

CString Loaded(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id)) text = fallback;
    return text;
}

// A length in the user's unit, one decimal.
CString Length(float mm) {
    CString text;
    text.Format("%.1f %s", double(MmToCurrentUnit(mm)), AppUnit.GetName());
    return text;
}

// A direction of the frame (its X for axis 0, Y for 1) as a direction of the page.
floatPoint FrameAxisOnPage(const SheetLie& lie, const floatTMatrix& frameToPlot, int axis) {
    float x = axis == 0 ? 1.0f : 0.0f, y = axis == 0 ? 0.0f : 1.0f;
    frameToPlot.dTransform(x, y);
    lie.pageToPlot.Inv().dTransform(x, y);
    return floatPoint(x, y);
}

// The frame's axis that a page direction runs along: 0 X, 1 Y; sign +1 towards higher values.
struct FrameDirection {
    int axis, sign;
};
FrameDirection PageDirectionInFrame(const SheetLie& lie, const floatTMatrix& frameToPlot,
                                    floatPoint d) {
    lie.pageToPlot.dTransform(d.x, d.y);
    frameToPlot.Inv().dTransform(d.x, d.y);
    if (std::fabs(d.x) >= std::fabs(d.y)) return {0, d.x >= 0 ? 1 : -1};
    return {1, d.y >= 0 ? 1 : -1};
}

// "from Mark 2 towards Mark 3": a page direction against the marks (page y down: Mark 1 below
// Mark 2, Mark 3 right of it). Without Mark 1, up and down the page run between Mark 2 and the
// printed design below it.
CString DirectionAgainstMarks(const SheetLie& lie, floatPoint d) {
    int from, to;
    if (std::fabs(d.x) >= std::fabs(d.y)) {
        from = d.x >= 0 ? 2 : 3;
        to = d.x >= 0 ? 3 : 2;
    } else {
        from = d.y < 0 ? 1 : 2;
        to = d.y < 0 ? 2 : 1;
        if (!lie.printed[0])
            return d.y < 0
                       ? Loaded(IDS_OUT_AXIS_FROM_DESIGN, "from the printed design towards Mark 2")
                       : Loaded(IDS_OUT_AXIS_TO_DESIGN, "from Mark 2 towards the printed design");
    }
    CString text;
    text.Format(Loaded(IDS_OUT_AXIS_MARKS, "from Mark %d towards Mark %d"), from, to);
    return text;
}

CString Towards(FrameDirection d) {
    CString text;
    text.Format(d.sign > 0 ? Loaded(IDS_OUT_TOWARDS_HIGHER, "higher %s")
                           : Loaded(IDS_OUT_TOWARDS_LOWER, "lower %s"),
                d.axis == 0 ? "X" : "Y");
    return text;
}

void DrawArrow(CDC& dc, POINT from, POINT to) {
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    if (len < 1) return;
    const double ux = dx / len, uy = dy / len, h = 4;
    // The head: two strokes back from the tip, square to each other.
    for (int side : {-1, 1}) {
        dc.MoveTo(to.x, to.y);
        dc.LineTo(int(std::lround(to.x - h * ux + side * h * uy)),
                  int(std::lround(to.y - h * uy - side * h * ux)));
    }
}

} // namespace

SheetLie AcceptedSheetLie(CPrintEngine& e) {
    SheetLie lie;
    lie.pageToPlot = PageToCalibration(e) * DefaultCalibration(e);
    DefaultRegistrationPoints(e, lie.marks);
    const bool marks = e.syncMarks == 1 || e.syncMarks == 2;
    for (int i = 0; i < 3; ++i)
        lie.printed[i] = marks && !(e.syncMarks == 2 && i == 0);
    lie.markHalfWidth = e.SyncMarkHalfWidth();
    lie.pageWidth = e.mediaWidth;
    lie.pageHeight = e.mediaHeight;
    return lie;
}

SheetLie MarksLie(const floatPoint marks[3]) {
    SheetLie lie;
    const float top = marks[1].y, height = marks[0].y - marks[1].y;
    lie.pageToPlot = floatTMatrix(1, 0, 0, -1, 0, 2 * top + height);
    for (int i = 0; i < 3; ++i)
        lie.marks[i] = marks[i];
    lie.pageWidth = std::max(marks[1].x, marks[2].x);
    lie.pageHeight = std::max(marks[0].y, marks[1].y);
    return lie;
}

int FirstPrintedMark(const SheetLie& lie) {
    for (int i = 0; i < 3; ++i)
        if (lie.printed[i]) return i + 1;
    return 0;
}

floatPoint LieInFrame(const SheetLie& lie, const floatTMatrix& frameToPlot, floatPoint p) {
    lie.pageToPlot.Transform(p.x, p.y);
    frameToPlot.Inv().Transform(p.x, p.y);
    return p;
}

CString AxesAgainstMarks(const SheetLie& lie, const floatTMatrix& frameToPlot) {
    CString text;
    text.Format(
        Loaded(IDS_OUT_AXES, "X runs %s and Y %s"),
        static_cast<const char*>(DirectionAgainstMarks(lie, FrameAxisOnPage(lie, frameToPlot, 0))),
        static_cast<const char*>(DirectionAgainstMarks(lie, FrameAxisOnPage(lie, frameToPlot, 1))));
    return text;
}

CString SheetLieText(const SheetLie& lie, const floatTMatrix& frameToPlot) {
    const CString up = Towards(PageDirectionInFrame(lie, frameToPlot, floatPoint(0, -1)));
    const CString right = Towards(PageDirectionInFrame(lie, frameToPlot, floatPoint(1, 0)));
    const int mark = FirstPrintedMark(lie);
    // Without marks, the block's lower left corner, where Mark 1 would be.
    const floatPoint at = LieInFrame(lie, frameToPlot, lie.marks[mark ? mark - 1 : 0]);
    CString text;
    if (mark)
        text.Format(Loaded(IDS_OUT_SHEET_LIE,
                           "For Accept, lay the printed sheet face up with its left edge along "
                           "the media: the top of the page towards %s and its right edge "
                           "towards %s, with Mark %d at X %s, Y %s, where the centre lines of "
                           "its two bars cross."),
                    static_cast<const char*>(up), static_cast<const char*>(right), mark,
                    static_cast<const char*>(Length(at.x)), static_cast<const char*>(Length(at.y)));
    else
        text.Format(Loaded(IDS_OUT_SHEET_LIE_NO_MARKS,
                           "For Accept, lay the printed sheet face up with its left edge along "
                           "the media: the top of the page towards %s and its right edge "
                           "towards %s, with the lower left corner of the printed block at X %s, "
                           "Y %s."),
                    static_cast<const char*>(up), static_cast<const char*>(right),
                    static_cast<const char*>(Length(at.x)), static_cast<const char*>(Length(at.y)));
    return text;
}

void DrawSheetLie(CDC& dc, const RECT& rect, HFONT font, const SheetLie& lie,
                  const floatTMatrix& frameToPlot) {
    CRect r(rect);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    const int w = r.Width(), h = r.Height();
    if (w < 40 || h < 30) return;
    // Seen from above: along the media (the plot library's y) to the right, across it (its x)
    // down, which shows a face-up sheet unmirrored. The media is a band not drawn to scale:
    // the sheet's left edge lies along its near edge, where the page's x starts.
    const int bandTop = r.top + 4, bandBottom = r.bottom - 4;
    {
        CRect band(r.left, bandTop, r.right, bandBottom);
        dc.FillSolidRect(&band, RGB(220, 220, 220));
        CPen edge(PS_SOLID, 1, RGB(128, 128, 128));
        CPen* old = dc.SelectObject(&edge);
        dc.MoveTo(r.left, bandTop);
        dc.LineTo(r.right, bandTop);
        dc.MoveTo(r.left, bandBottom);
        dc.LineTo(r.right, bandBottom);
        dc.SelectObject(old);
    }
    // The page's corners where the sheet lies, in the plot library's millimetres.
    const floatPoint pageCorners[4] = {
        {0, 0}, {lie.pageWidth, 0}, {lie.pageWidth, lie.pageHeight}, {0, lie.pageHeight}};
    float acrossMin = 1e30f, acrossMax = -1e30f, alongMin = 1e30f, alongMax = -1e30f;
    for (floatPoint p : pageCorners) {
        lie.pageToPlot.Transform(p.x, p.y);
        acrossMin = std::min(acrossMin, p.x), acrossMax = std::max(acrossMax, p.x);
        alongMin = std::min(alongMin, p.y), alongMax = std::max(alongMax, p.y);
    }
    const float across = std::max(1.0f, acrossMax - acrossMin);
    const float along = std::max(1.0f, alongMax - alongMin);
    const float scale =
        std::min(float(bandBottom - bandTop) * 0.8f / across, float(w) * 0.55f / along);
    const int left = r.left + 6, top = bandTop + 1;
    auto screen = [&](floatPoint page) {
        lie.pageToPlot.Transform(page.x, page.y);
        return POINT{LONG(std::lround(left + (page.y - alongMin) * scale)),
                     LONG(std::lround(top + (page.x - acrossMin) * scale))};
    };
    auto screenDirection = [&](floatPoint d) {
        lie.pageToPlot.dTransform(d.x, d.y);
        const float len = std::hypot(d.x, d.y);
        return len > 0 ? floatPoint(d.y / len, d.x / len) : floatPoint(0, 0);
    };
    // The sheet.
    LONG sheetRight = left;
    {
        POINT c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = screen(pageCorners[i]);
        CRect sheet(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y),
                    std::max(c[0].x, c[2].x) + 1, std::max(c[0].y, c[2].y) + 1);
        sheetRight = sheet.right;
        dc.FillSolidRect(&sheet, RGB(255, 255, 255));
        CPen edge(PS_SOLID, 1, RGB(96, 96, 96));
        CPen* old = dc.SelectObject(&edge);
        dc.MoveTo(c[3].x, c[3].y);
        for (const POINT& p : c)
            dc.LineTo(p.x, p.y);
        dc.SelectObject(old);
    }
    HGDIOBJ oldFont = font ? dc.SelectObject(HGDIOBJ(font)) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    // The marks: an L of two bars from each registration point, its number in the L's corner,
    // and the point to measure, where the bars' centre lines cross, in red.
    const int arm = std::max(7, int(std::lround(2 * CPrintEngine::MarkSize * scale)));
    for (int i = 0; i < 3; ++i) {
        if (!lie.printed[i]) continue;
        const floatPoint arms = CPrintEngine::SyncMarkArms(i + 1);
        const POINT at = screen(lie.marks[i]);
        const floatPoint a = screenDirection(floatPoint(arms.x, 0));
        const floatPoint b = screenDirection(floatPoint(0, arms.y));
        CPen bar(PS_SOLID, 2, RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&bar);
        dc.MoveTo(int(std::lround(at.x + a.x * arm)), int(std::lround(at.y + a.y * arm)));
        dc.LineTo(at.x, at.y);
        dc.LineTo(int(std::lround(at.x + b.x * arm)), int(std::lround(at.y + b.y * arm)));
        dc.SelectObject(old);
        CRect dot(at.x - 1, at.y - 1, at.x + 2, at.y + 2);
        dc.FillSolidRect(&dot, RGB(220, 0, 0));
        const floatPoint in = screenDirection(arms);
        const char digit = char('1' + i);
        dc.TextOut(int(std::lround(at.x + in.x * 9)), int(std::lround(at.y + in.y * 9 + 4)), &digit,
                   1);
    }
    // The frame's axes, in blue, from one point in the free stretch of media right of the sheet,
    // each with its name beyond its tip.
    floatPoint axis[2];
    for (int k = 0; k < 2; ++k) {
        float x = k == 0 ? 1.0f : 0.0f, y = k == 0 ? 0.0f : 1.0f;
        frameToPlot.dTransform(x, y);
        const float len = std::hypot(x, y);
        axis[k] = len > 0 ? floatPoint(y / len, x / len) : floatPoint(0, 0);
    }
    const int freeLeft = int(sheetRight) + 6, freeRight = r.right - 4;
    const int freeWidth = std::max(20, freeRight - freeLeft), freeHeight = bandBottom - bandTop;
    const int label = 10;
    const int length = std::max(8, std::min(freeWidth, freeHeight) / 2 - label);
    double reach[4] = {0, 0, 0, 0}; // left, right, up, down
    for (const floatPoint& a : axis) {
        reach[0] = std::max(reach[0], -double(a.x) * (length + label));
        reach[1] = std::max(reach[1], double(a.x) * (length + label));
        reach[2] = std::max(reach[2], -double(a.y) * (length + label));
        reach[3] = std::max(reach[3], double(a.y) * (length + label));
    }
    const POINT origin{
        LONG(std::lround(freeLeft + reach[0] + (freeWidth - reach[0] - reach[1]) / 2)),
        LONG(std::lround(bandTop + reach[2] + (freeHeight - reach[2] - reach[3]) / 2))};
    CPen blue(PS_SOLID, 1, RGB(0, 0, 200));
    CPen* oldPen = dc.SelectObject(&blue);
    dc.SetTextColor(RGB(0, 0, 200));
    for (int k = 0; k < 2; ++k) {
        const POINT tip{LONG(std::lround(origin.x + axis[k].x * length)),
                        LONG(std::lround(origin.y + axis[k].y * length))};
        DrawArrow(dc, origin, tip);
        const char name = k == 0 ? 'X' : 'Y';
        dc.TextOut(int(std::lround(tip.x + axis[k].x * 7)),
                   int(std::lround(tip.y + axis[k].y * 7 + 4)), &name, 1);
    }
    dc.SelectObject(oldPen);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
}
