#include "output/SheetLie.h"

#include <algorithm>
#include <array>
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

// The paper's corners: the page's top left, top right, bottom right, bottom left.
std::array<floatPoint, 4> PaperCorners(const PaperRect& p) {
    return {floatPoint(p.left, p.top), floatPoint(p.right, p.top), floatPoint(p.right, p.bottom),
            floatPoint(p.left, p.bottom)};
}

// The paper's extent where it lies, in the plot library's millimetres: across the media (x)
// and along it (y).
struct PaperExtent {
    float acrossLo = HUGE_VALF, acrossHi = -HUGE_VALF, alongLo = HUGE_VALF, alongHi = -HUGE_VALF;
};
PaperExtent PaperOnMedia(const SheetLie& lie) {
    PaperExtent e;
    for (floatPoint p : PaperCorners(lie.paper)) {
        lie.pageToPlot.Transform(p.x, p.y);
        e.acrossLo = std::min(e.acrossLo, p.x), e.acrossHi = std::max(e.acrossHi, p.x);
        e.alongLo = std::min(e.alongLo, p.y), e.alongHi = std::max(e.alongHi, p.y);
    }
    return e;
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

// Where the picture in `r` puts the media and the paper: the media's band (its start edge on
// the left where the media is known), the paper's corners (the page's top left, top right,
// bottom right, bottom left) and the marks' registration points, and its pixels per mm.
struct SheetLiePicture {
    RECT band{};
    bool mediaKnown = false;
    // Whether the band reaches the media's edge across at 0 (its top) and at its width.
    bool nearEdgeShown = true, farEdgeShown = true;
    POINT paper[4]{};
    POINT marks[3]{};
    double scale = 0;
};

} // namespace

SheetLie AcceptedSheetLie(CPrintEngine& e, const CutterMedia& media) {
    SheetLie lie;
    lie.pageToPlot = PageToCalibration(e) * DefaultCalibration(e, media);
    DefaultRegistrationPoints(e, lie.marks);
    const bool marks = e.syncMarks == 1 || e.syncMarks == 2;
    for (int i = 0; i < 3; ++i)
        lie.printed[i] = marks && !(e.syncMarks == 2 && i == 0);
    lie.markHalfWidth = e.SyncMarkHalfWidth();
    lie.paper = PaperOnPage(e);
    lie.media = media;
    if (media.across > 0 && media.along > 0) {
        // A hundredth of a millimetre for the float sums that laid it there.
        const float slack = 0.01f;
        const PaperExtent paper = PaperOnMedia(lie);
        lie.fits = paper.acrossLo >= -slack && paper.acrossHi <= media.across + slack &&
                   paper.alongLo >= -slack && paper.alongHi <= media.along + slack;
    }
    return lie;
}

SheetLie MarksLie(const floatPoint marks[3]) {
    SheetLie lie;
    const float top = marks[1].y, height = marks[0].y - marks[1].y;
    lie.pageToPlot = floatTMatrix(1, 0, 0, -1, 0, 2 * top + height);
    for (int i = 0; i < 3; ++i)
        lie.marks[i] = marks[i];
    lie.paper.right = std::max(marks[1].x, marks[2].x);
    lie.paper.bottom = std::max(marks[0].y, marks[1].y);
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
    CString text;
    if (!lie.fits) {
        // Across and along the media, as the paper would lie.
        const PaperExtent paper = PaperOnMedia(lie);
        text.Format(Loaded(IDS_OUT_SHEET_NOT_ON_MEDIA,
                           "The printed paper, %s across the media and %s along it, does not fit "
                           "on this cutter's media (%s by %s): Accept cannot take it. Lay the "
                           "paper on the media and measure its marks with Calibrate."),
                    static_cast<const char*>(Length(paper.acrossHi - paper.acrossLo)),
                    static_cast<const char*>(Length(paper.alongHi - paper.alongLo)),
                    static_cast<const char*>(Length(lie.media.across)),
                    static_cast<const char*>(Length(lie.media.along)));
        return text;
    }
    const CString up = Towards(PageDirectionInFrame(lie, frameToPlot, floatPoint(0, -1)));
    const CString right = Towards(PageDirectionInFrame(lie, frameToPlot, floatPoint(1, 0)));
    // The paper's corner lowest in the frame's X and Y: the one on the media's corner.
    static const UINT cornerIds[4] = {IDS_OUT_CORNER_UPPER_LEFT, IDS_OUT_CORNER_UPPER_RIGHT,
                                      IDS_OUT_CORNER_LOWER_RIGHT, IDS_OUT_CORNER_LOWER_LEFT};
    static const char* const cornerNames[4] = {"upper left", "upper right", "lower right",
                                               "lower left"};
    const auto corners = PaperCorners(lie.paper);
    int low = 0;
    floatPoint at[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = LieInFrame(lie, frameToPlot, corners[i]);
        if (at[i].x + at[i].y < at[low].x + at[low].y) low = i;
    }
    const CString corner = Loaded(cornerIds[low], cornerNames[low]);
    const int mark = FirstPrintedMark(lie);
    // Without marks, the block's lower left corner, where Mark 1 would be.
    const floatPoint check = LieInFrame(lie, frameToPlot, lie.marks[mark ? mark - 1 : 0]);
    if (mark)
        text.Format(Loaded(IDS_OUT_SHEET_LIE,
                           "For Accept, lay the printed paper face up with its %s corner on the "
                           "corner of the media at X %s, Y %s and its edges along the media's "
                           "edges: the top of the page towards %s, its right edge towards %s. "
                           "Mark %d then lies at X %s, Y %s, where the centre lines of its two "
                           "bars cross."),
                    static_cast<const char*>(corner), static_cast<const char*>(Length(at[low].x)),
                    static_cast<const char*>(Length(at[low].y)), static_cast<const char*>(up),
                    static_cast<const char*>(right), mark,
                    static_cast<const char*>(Length(check.x)),
                    static_cast<const char*>(Length(check.y)));
    else
        text.Format(Loaded(IDS_OUT_SHEET_LIE_NO_MARKS,
                           "For Accept, lay the printed paper face up with its %s corner on the "
                           "corner of the media at X %s, Y %s and its edges along the media's "
                           "edges: the top of the page towards %s, its right edge towards %s. "
                           "The lower left corner of the printed block then lies at X %s, Y %s."),
                    static_cast<const char*>(corner), static_cast<const char*>(Length(at[low].x)),
                    static_cast<const char*>(Length(at[low].y)), static_cast<const char*>(up),
                    static_cast<const char*>(right), static_cast<const char*>(Length(check.x)),
                    static_cast<const char*>(Length(check.y)));
    return text;
}

namespace {

SheetLiePicture LayOutSheetLie(const RECT& rect, const SheetLie& lie) {
    SheetLiePicture pic;
    const CRect r(rect);
    const auto corners = PaperCorners(lie.paper);
    // Across the media (the plot library's x) down, along it (its y) to the right: seen from
    // above, which shows a face-up sheet unmirrored.
    const PaperExtent paper = PaperOnMedia(lie);
    float acrossLo = paper.acrossLo, acrossHi = paper.acrossHi;
    const float alongLo = paper.alongLo, alongHi = paper.alongHi;
    const float paperAlong = std::max(1.0f, alongHi - alongLo);
    const float paperAcross = std::max(1.0f, acrossHi - acrossLo);
    pic.mediaKnown = lie.media.across > 0 && lie.media.along > 0;
    // To scale: the media's width, or on a media wider than one and a half papers the stretch
    // of that width by the edge the paper lies at, and its start where the paper lies there.
    // Without a media, a band behind the paper.
    float showFrom = alongLo, bandLo = acrossLo, bandHi = acrossHi;
    if (pic.mediaKnown) {
        const float shown = std::min(lie.media.across, 1.5f * paperAcross);
        bandLo = 0;
        bandHi = lie.media.across;
        if (acrossLo + acrossHi <= lie.media.across) {
            bandHi = std::min(bandHi, std::max(acrossHi, shown));
            pic.farEdgeShown = bandHi >= lie.media.across;
            pic.nearEdgeShown = true;
        } else {
            bandLo = std::max(bandLo, std::min(acrossLo, lie.media.across - shown));
            pic.nearEdgeShown = bandLo <= 0;
            pic.farEdgeShown = true;
        }
        acrossLo = std::min(acrossLo, bandLo);
        acrossHi = std::max(acrossHi, bandHi);
        showFrom = alongLo > paperAlong ? alongLo - paperAlong / 4 : std::min(alongLo, 0.0f);
    }
    const float across = std::max(1.0f, acrossHi - acrossLo);
    const int top = r.top + 4, bottom = r.bottom - 4, left = r.left + 6;
    pic.scale = std::min(double(bottom - top - 1) / across,
                         double(r.Width()) * 0.55 / (alongHi - showFrom + paperAlong * 0.05));
    auto screen = [&](float acrossMm, float alongMm) {
        return POINT{LONG(std::lround(left + (alongMm - showFrom) * pic.scale)),
                     LONG(std::lround(top + (acrossMm - acrossLo) * pic.scale))};
    };
    if (pic.mediaKnown) {
        const POINT start = screen(bandLo, 0), end = screen(bandHi, lie.media.along);
        pic.band = RECT{std::max(LONG(r.left), start.x), start.y,
                        std::min(LONG(r.right), end.x + 1), end.y + 1};
    } else {
        pic.band = RECT{r.left, top, r.right, bottom};
    }
    for (int i = 0; i < 4; ++i) {
        floatPoint p = corners[i];
        lie.pageToPlot.Transform(p.x, p.y);
        pic.paper[i] = screen(p.x, p.y);
    }
    for (int i = 0; i < 3; ++i) {
        floatPoint p = lie.marks[i];
        lie.pageToPlot.Transform(p.x, p.y);
        pic.marks[i] = screen(p.x, p.y);
    }
    return pic;
}

} // namespace

void DrawSheetLie(CDC& dc, const RECT& rect, HFONT font, const SheetLie& lie,
                  const floatTMatrix& frameToPlot) {
    CRect r(rect);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    const int w = r.Width(), h = r.Height();
    if (w < 40 || h < 30) return;
    const SheetLiePicture pic = LayOutSheetLie(rect, lie);
    const double scale = pic.scale;
    const int bandTop = pic.band.top, bandBottom = pic.band.bottom;
    {
        CRect band(pic.band);
        dc.FillSolidRect(&band, RGB(220, 220, 220));
        CPen edge(PS_SOLID, 1, RGB(128, 128, 128));
        CPen* old = dc.SelectObject(&edge);
        // The media's edges, where the picture reaches them.
        if (pic.nearEdgeShown) {
            dc.MoveTo(band.left, band.top);
            dc.LineTo(band.right, band.top);
        }
        if (pic.farEdgeShown) {
            dc.MoveTo(band.left, band.bottom - 1);
            dc.LineTo(band.right, band.bottom - 1);
        }
        // The media's start, where the cutter counts from.
        if (pic.mediaKnown && band.left > r.left) {
            dc.MoveTo(band.left, band.top);
            dc.LineTo(band.left, band.bottom);
        }
        dc.SelectObject(old);
    }
    auto screenDirection = [&](floatPoint d) {
        lie.pageToPlot.dTransform(d.x, d.y);
        const float len = std::hypot(d.x, d.y);
        return len > 0 ? floatPoint(d.y / len, d.x / len) : floatPoint(0, 0);
    };
    // The paper.
    LONG sheetRight = r.left + 6;
    {
        const POINT* c = pic.paper;
        CRect sheet(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y),
                    std::max(c[0].x, c[2].x) + 1, std::max(c[0].y, c[2].y) + 1);
        sheetRight = sheet.right;
        dc.FillSolidRect(&sheet, RGB(255, 255, 255));
        CPen edge(PS_SOLID, 1, RGB(96, 96, 96));
        CPen* old = dc.SelectObject(&edge);
        dc.MoveTo(c[3].x, c[3].y);
        for (int i = 0; i < 4; ++i)
            dc.LineTo(c[i].x, c[i].y);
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
        const POINT at = pic.marks[i];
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
