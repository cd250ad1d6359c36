#include "output/PrintCut.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <mfc/CWinApp.h>
#include <pathkit/Path.h>
#include <plot/CutSession.h>
#include <plot/Plotter.h>
#include <support/BoxTransforms.h>
#include <win32/user.h>

#include "output/CPrintEngine.h"
#include "output/OutputIds.h"

void DefaultRegistrationPoints(CPrintEngine& e, floatPoint points[3]) {
    float l = e.xPosition, t = e.yPosition, w = e.blockWidth, h = e.blockHeight;
    points[0] = floatPoint(l, t + h);
    points[1] = floatPoint(l, t);
    points[2] = floatPoint(l + w, t);
}

int JogStep(float stepMM, bool ctrl, bool shift) {
    if (!(stepMM > 0)) return 0;
    int step = int(std::lround(10.0 / double(stepMM)));
    if (ctrl) step /= 10;
    if (shift) step /= 10;
    return step;
}

LONG JogTo(LONG head, LONG delta, LONG limit) {
    long long v = (long long)head + delta;
    if (v < 0) v = 0;
    if (v > limit) v = limit;
    return LONG(v);
}

floatPoint HeadReading(LONG headX, LONG headY, float stepMM, bool useLaser, double laserX,
                       double laserY) {
    double x = double(headX) * stepMM;
    double y = double(headY) * stepMM;
    if (useLaser) {
        x += laserX;
        y += laserY;
    }
    return floatPoint(float(x), float(y));
}

namespace {

double Distance(const floatPoint& a, const floatPoint& b) {
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// Twice the signed area of the triangle a, b, c.
double Cross(const floatPoint& a, const floatPoint& b, const floatPoint& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Where the printed figure puts target k when targets i and j lie on measured i and j: the
// figure turned onto the measured pair's direction, their midpoints together, unscaled.
floatPoint Predicted(const floatPoint t[3], const floatPoint m[3], int i, int j, int k) {
    double ta = std::atan2(double(t[j].y) - t[i].y, double(t[j].x) - t[i].x);
    double ma = std::atan2(double(m[j].y) - m[i].y, double(m[j].x) - m[i].x);
    double c = std::cos(ma - ta), s = std::sin(ma - ta);
    double tx = (double(t[i].x) + t[j].x) / 2, ty = (double(t[i].y) + t[j].y) / 2;
    double mx = (double(m[i].x) + m[j].x) / 2, my = (double(m[i].y) + m[j].y) / 2;
    double dx = t[k].x - tx, dy = t[k].y - ty;
    return floatPoint(float(mx + c * dx - s * dy), float(my + s * dx + c * dy));
}

} // namespace

Handedness FaceUpHandedness(const floatTMatrix& toPlot) {
    const double det = double(toPlot.m11) * toPlot.m22 - double(toPlot.m12) * toPlot.m21;
    return det < 0 ? Handedness::Same : Handedness::Mirrored;
}

floatTMatrix PageToCalibration(CPrintEngine& e) {
    return e.syncMarks == 2 ? floatTMatrix(1, 0, 0, 1, -e.xPosition, -e.yPosition) : floatTMatrix();
}

floatTMatrix DeviceFrameToPlot(Plotter& plotter) {
    // The device's axes differ from the plot library's by exchanges, reversals and an offset
    // of whole steps: three points give the map exactly.
    LONG p[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (auto& q : p)
        plotter.DeviceToPlot(q[0], q[1]);
    const float step = plotter.GetStepSize();
    return floatTMatrix(float(p[1][0] - p[0][0]), float(p[1][1] - p[0][1]),
                        float(p[2][0] - p[0][0]), float(p[2][1] - p[0][1]), float(p[0][0]) * step,
                        float(p[0][1]) * step);
}

CutterMedia MediaOfCutter(Plotter& plotter) {
    CutterMedia media;
    media.deviceToPlot = DeviceFrameToPlot(plotter);
    const double step = plotter.GetStepSize();
    if (step > 0) {
        media.across = float(std::max(0.0, double(plotter.GetMaxXStep()) * step));
        media.along = float(std::max(0.0, double(plotter.GetMaxYStep()) * step));
    }
    return media;
}

PaperRect PaperOnPage(CPrintEngine& e) {
    PaperRect paper;
    if (e.paperWidth > 0 && e.paperHeight > 0) {
        paper.left = -e.paperOffsetX;
        paper.top = -e.paperOffsetY;
        paper.right = paper.left + e.paperWidth;
        paper.bottom = paper.top + e.paperHeight;
    } else {
        paper.left = paper.top = 0;
        paper.right = e.mediaWidth;
        paper.bottom = e.mediaHeight;
    }
    return paper;
}

floatTMatrix DefaultCalibration(CPrintEngine& e, const CutterMedia& media) {
    const PaperRect paper = PaperOnPage(e);
    const floatTMatrix turned(1, 0, 0, -1, 0, 0);
    const floatTMatrix toDevice = media.deviceToPlot.Inv();
    // Lowest X and Y in the cutter's axes, which exchange and reverse the plot library's only:
    // of the paper turned over, and of the media.
    const floatTMatrix paperOnDevice = PageToCalibration(e) * turned * toDevice;
    double paperLow[2] = {HUGE_VAL, HUGE_VAL}, mediaLow[2] = {HUGE_VAL, HUGE_VAL};
    for (float x : {paper.left, paper.right})
        for (float y : {paper.top, paper.bottom}) {
            float px = x, py = y;
            paperOnDevice.Transform(px, py);
            paperLow[0] = std::min(paperLow[0], double(px));
            paperLow[1] = std::min(paperLow[1], double(py));
        }
    for (float x : {0.0f, media.across})
        for (float y : {0.0f, media.along}) {
            float px = x, py = y;
            toDevice.Transform(px, py);
            mediaLow[0] = std::min(mediaLow[0], double(px));
            mediaLow[1] = std::min(mediaLow[1], double(py));
        }
    // The move that lays the one corner on the other, from the cutter's axes into the plot
    // library's.
    float dx = float(mediaLow[0] - paperLow[0]), dy = float(mediaLow[1] - paperLow[1]);
    media.deviceToPlot.dTransform(dx, dy);
    return floatTMatrix(1, 0, 0, -1, dx, dy);
}

MarkFigure CompareMarkFigure(const floatPoint t[3], const floatPoint m[3], Handedness expected) {
    MarkFigure f;
    // Pairs 1-2, 2-3, 1-3 (0-based indexes), each with the mark it leaves out.
    static constexpr int pairs[3][3] = {{0, 1, 2}, {1, 2, 0}, {0, 2, 1}};
    bool bad[3];
    int badCount[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        const int i = pairs[p][0], j = pairs[p][1];
        f.printed[p] = float(Distance(t[i], t[j]));
        f.measured[p] = float(Distance(m[i], m[j]));
        bad[p] = !(std::fabs(double(f.measured[p]) - f.printed[p]) <= MarkTolerance);
        if (bad[p]) ++badCount[i], ++badCount[j];
    }
    const bool same = (Cross(t[1], t[0], t[2]) > 0) == (Cross(m[1], m[0], m[2]) > 0);
    if (!bad[0] && !bad[1] && !bad[2]) {
        // Equal distances leave one wrong figure: the mirror image.
        f.mirrored = expected != Handedness::Any && same != (expected == Handedness::Same);
        return f;
    }
    // The printed figure as the frame shows it: turned over where the frame mirrors the page
    // (or, for marks of either handedness, where the measured ones are).
    const bool over = expected == Handedness::Mirrored || (expected == Handedness::Any && !same);
    floatPoint shown[3];
    for (int i = 0; i < 3; ++i)
        shown[i] = over ? floatPoint(t[i].x, -t[i].y) : t[i];
    // The mark in the most distances that do not fit; between equals, the one nearest to
    // where the other two put it (the smaller correction).
    double best = 0;
    for (const auto& pair : pairs) {
        const int k = pair[2];
        const double off = Distance(m[k], Predicted(shown, m, pair[0], pair[1], k));
        const bool better = f.mark == 0 || badCount[k] > badCount[f.mark - 1] ||
                            (badCount[k] == badCount[f.mark - 1] && off < best);
        if (!better) continue;
        f.mark = k + 1;
        best = off;
    }
    f.off = float(best);
    return f;
}

bool FitsOuterCorners(const floatPoint t[3], const floatPoint m[3], float halfWidth,
                      Handedness expected) {
    if (!(halfWidth > 0)) return false;
    floatPoint corners[3];
    for (int i = 0; i < 3; ++i) {
        const floatPoint arms = CPrintEngine::SyncMarkArms(i + 1);
        corners[i] = floatPoint(t[i].x - arms.x * halfWidth, t[i].y - arms.y * halfWidth);
    }
    const MarkFigure f = CompareMarkFigure(corners, m, expected);
    return f.mark == 0 && !f.mirrored;
}

floatPoint FirstMarkFromTheOthers(const floatPoint t[3], const floatPoint m[3],
                                  Handedness expected) {
    // The printed edge from Mark 2 to Mark 3 laid onto the measured one, unscaled: turned, or
    // turned over where the frame mirrors the page; Mark 1 goes along.
    const double ta = std::atan2(double(t[2].y) - t[1].y, double(t[2].x) - t[1].x);
    const double ma = std::atan2(double(m[2].y) - m[1].y, double(m[2].x) - m[1].x);
    const double dx = double(t[0].x) - t[1].x, dy = double(t[0].y) - t[1].y;
    double x, y;
    if (expected == Handedness::Mirrored) {
        // Turned over (y -> -y) first, which takes the edge's angle to -ta.
        const double a = ma + ta, c = std::cos(a), s = std::sin(a);
        x = c * dx + s * dy;
        y = s * dx - c * dy;
    } else {
        const double a = ma - ta, c = std::cos(a), s = std::sin(a);
        x = c * dx - s * dy;
        y = s * dx + c * dy;
    }
    return floatPoint(float(m[1].x + x), float(m[1].y + y));
}

int CheckCalibration(const floatPoint t[3], const floatPoint m[3], const MarkFrame& frame,
                     MarkFigure* figure) {
    const floatTMatrix& p = frame.toPlot;
    for (int i = 0; i < 3; ++i) {
        if (frame.useLaser && (!(m[i].x >= frame.laserX) || !(m[i].y >= frame.laserY)))
            return IDS_OUT_POINT_NOT_MEASURED;
        // On the cutter: inside its area once in the plot library's axes, where a section that
        // counts from the middle or from the far edge has mapped its own numbers.
        const double x = double(p.m11) * m[i].x + double(p.m21) * m[i].y + p.dx;
        const double y = double(p.m12) * m[i].x + double(p.m22) * m[i].y + p.dy;
        if (!(x >= 0 && x <= frame.maxX && y >= 0 && y <= frame.maxY))
            return IDS_OUT_POINT_NOT_MEASURED;
    }
    // The marks as the fit gets them, in float as the dialog hands them over: a cutter that
    // counts from the middle adds hundreds of millimetres, which can merge marks typed apart.
    floatPoint onPlot[3];
    for (int i = 0; i < 3; ++i) {
        onPlot[i] = m[i];
        p.Transform(onPlot[i].x, onPlot[i].y);
    }
    floatTMatrix fit;
    if (!MatrixFromThreePoints(fit, onPlot[0], onPlot[1], onPlot[2], onPlot[0], onPlot[1],
                               onPlot[2]) ||
        !MatrixFromThreePoints(fit, t[0], t[1], t[2], onPlot[0], onPlot[1], onPlot[2]))
        return IDS_OUT_BAD_TRIANGLE;
    MarkFigure f = CompareMarkFigure(t, m, frame.expected);
    if (figure) *figure = f;
    if (f.mark) return IDS_OUT_MARK_OFF;
    if (f.mirrored) return IDS_OUT_MARKS_MIRRORED;
    // Marks within the tolerance of a figure narrower than it may still flatten the page.
    if (!CalibrationFit(fit, t, onPlot)) return IDS_OUT_BAD_TRIANGLE;
    return 0;
}

bool CalibrationFit(floatTMatrix& fit, const floatPoint from[3], const floatPoint marks[3]) {
    floatTMatrix m;
    if (!MatrixFromThreePoints(m, from[0], from[1], from[2], marks[0], marks[1], marks[2]))
        return false;
    const double det = double(m.m11) * m.m22 - double(m.m12) * m.m21;
    if (!(std::fabs(det) >= MinCalibrationScale)) return false;
    fit = m;
    return true;
}

floatTMatrix CopyCutMatrix(CPrintEngine& e, const floatTMatrix& placement,
                           const floatTMatrix& calibration, float stepMM) {
    floatTMatrix m = e.designMatrix * placement;
    m *= PageToCalibration(e);
    m *= calibration;
    float s = stepMM > 0 ? 1.0f / stepMM : 0.0f;
    m *= floatTMatrix(s, 0, 0, s, 0, 0);
    return m;
}

namespace {
bool HasSubPaths(const Path* p) {
    return p && p->subPaths.Filled() > 0;
}

// The box of the path's nodes and control points through the matrix.
bool ReachesOutside(Path& path, const floatTMatrix& m, const floatBBox& clip) {
    for (SubPath& sp : path.subPaths) {
        for (PathMember& pm : sp.members) {
            floatPoint pts[4] = {pm.start, pm.end, pm.ctrl1, pm.ctrl2};
            int n = (pm.flags & 4) ? 4 : 2;
            for (int i = 0; i < n; ++i) {
                float x = pts[i].x, y = pts[i].y;
                m.Transform(x, y);
                if (x < clip.left || x > clip.right || y < clip.bottom || y > clip.top) return true;
            }
        }
    }
    return false;
}

floatBBox CutterArea(Plotter& plotter) {
    return floatBBox(0, 0, float(plotter.GetMaxXStep()), float(plotter.GetMaxYStep()));
}

std::vector<floatTMatrix> CopyMatrices(Plotter& plotter, CPrintEngine& e,
                                       const floatTMatrix& calibration, int sheetIndex) {
    const float step = plotter.GetStepSize();
    std::vector<floatTMatrix> matrices;
    e.ForEachCopy(sheetIndex, [&](const floatTMatrix& placed) {
        matrices.push_back(CopyCutMatrix(e, placed, calibration, step));
    });
    return matrices;
}

bool AnyReachesOutside(CPrintEngine& e, const std::vector<floatTMatrix>& matrices,
                       const floatBBox& clip) {
    for (const floatTMatrix& m : matrices) {
        if (HasSubPaths(e.linePaths) && ReachesOutside(*e.linePaths, m, clip)) return true;
        if (HasSubPaths(e.outlinePaths) && ReachesOutside(*e.outlinePaths, m, clip)) return true;
    }
    return false;
}
} // namespace

SheetCheck CheckSheetCopies(CutSession& session, CPrintEngine& e, const floatTMatrix& calibration,
                            int sheetIndex) {
    Plotter& plotter = session.plotter;
    SheetCheck check;
    if (!(plotter.GetStepSize() > 0)) return check;
    const std::vector<floatTMatrix> matrices = CopyMatrices(plotter, e, calibration, sheetIndex);
    check.copies = int(matrices.size());
    check.reachesPast = AnyReachesOutside(e, matrices, CutterArea(plotter));
    return check;
}

CutReport CutSheetCopies(CutSession& session, CPrintEngine& e, const floatTMatrix& calibration,
                         int sheetIndex, bool askWhenClipped) {
    Plotter& plotter = session.plotter;
    CutReport report;
    float step = plotter.GetStepSize();
    const floatBBox clip = CutterArea(plotter);
    std::vector<floatTMatrix> matrices = CopyMatrices(plotter, e, calibration, sheetIndex);
    report.copiesOnSheet = int(matrices.size());
    if (matrices.empty() || !(step > 0)) {
        report.result = CutResult::NothingCut;
        return report;
    }
    if (askWhenClipped && AnyReachesOutside(e, matrices, clip) &&
        AfxMessageBox(IDS_OUT_CONTOURS_CLIPPED, MB_YESNO | MB_ICONQUESTION) == IDNO) {
        report.result = CutResult::NothingCut;
        return report;
    }
    for (floatTMatrix& m : matrices) {
        // A file or spooler output never waits, so the drivers would not poll: ask here.
        if (plotter.IsAborted()) break;
        if (HasSubPaths(e.linePaths)) session.PlotPath(*e.linePaths, m, clip, 0, 0, 0, 0, nullptr);
        if (HasSubPaths(e.outlinePaths))
            session.PlotPath(*e.outlinePaths, m, clip, 0, 0, 0, 0, nullptr);
        if (plotter.aborted) break;
        ++report.copiesCut;
    }
    if (report.copiesCut < report.copiesOnSheet) report.result = CutResult::Aborted;
    return report;
}
