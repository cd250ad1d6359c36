#pragma once
// Cutting printed copies: the registration points of the layout, the head readings and jog
// steps of the calibration, the checks of a measurement and the cut of every copy of a
// sheet through the calibration matrix.
#include <cmath>

#include <pathkit/BBox.h>
#include <pathkit/Point.h>
#include <pathkit/TMatrix.h>
#include <win32/base.h>

class CPrintEngine;
class CutSession;
class Plotter;

// Where the marks of the printed block are: bottom-left, top-left, top-right.
void DefaultRegistrationPoints(CPrintEngine& engine, floatPoint points[3]);

// 10 mm in steps, divided by 10 with Ctrl and again with Shift (truncating).
int JogStep(float stepMM, bool ctrl, bool shift);
// A new head coordinate: never below 0 nor past the limit.
LONG JogTo(LONG head, LONG delta, LONG limit);
// The position a head reading stands for, in mm (the laser pointer's with the offsets).
floatPoint HeadReading(LONG headX, LONG headY, float stepMM, bool useLaser, double laserX,
                       double laserY);

// How far a measured mark may lie from where the printed figure puts it: what a cutter's head
// or eye finds a mark to, in mm.
constexpr float MarkTolerance = 1.0f;

// The handedness of the marks' figure against the printed one: the sign of the determinant of
// the map from the page onto the frame the marks are given in.
enum class Handedness { Mirrored = -1, Any = 0, Same = 1 };
// The handedness a face-up sheet's marks have in a frame that `toPlot` maps into the plot
// library's frame. A design is cut as it reads with y running up in the plot library's frame
// (as the design's own y), while the page counts y down: in that frame the printed figure
// lies turned over, and in a frame mapped onto it with a mirror, as printed.
Handedness FaceUpHandedness(const floatTMatrix& toPlot);

// The page's millimetres as the calibration takes them: with two marks the copies reach it
// moved by the block's position, so that the block's top-left corner is the origin.
floatTMatrix PageToCalibration(CPrintEngine& engine);

// The map from millimetres on the bound cutter's own axes (as it counts and shows its head)
// into millimetres of the plot library's axes, where the calibration measures.
floatTMatrix DeviceFrameToPlot(Plotter& plotter);

// A cutter as a sheet is laid on it: its own axes onto the plot library's (DeviceFrameToPlot)
// and its media in the plot library's millimetres, across from 0 to `across`, along from 0 to
// `along`. Without a cutter, the plot library's axes and no media.
struct CutterMedia {
    floatTMatrix deviceToPlot;
    float across = 0, along = 0;
};
CutterMedia MediaOfCutter(Plotter& plotter);

// The paper in page millimetres, y down (the page's origin is the printable area's corner): the
// printable area widened by the printer's margins.
struct PaperRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};
PaperRect PaperOnPage(CPrintEngine& engine);

// The calibration of a sheet laid unmeasured: the printed paper face up with its page's y turned
// over, so that the cut reads as the design does, as a cut of the design alone does through the
// same cutter; laid with the paper's corner that is lowest in the cutter's own X and Y on the
// media's corner lowest in them (where the cutter counts from), its edges along the media's.
// Neither the block's place on the page nor the printer's margins move where the paper lies. It
// maps what PageToCalibration gives.
floatTMatrix DefaultCalibration(CPrintEngine& engine, const CutterMedia& media);

// The measured marks against the printed ones. The three marks must form the printed figure,
// moved and turned as the sheet lies on the cutter but neither mirrored against the frame's
// handedness nor stretched: every distance between two marks within MarkTolerance of the
// printed one.
struct MarkFigure {
    // 1..3: the mark that does not fit the other two; 0 when all fit.
    int mark = 0;
    // mm: how far it lies from where the other two and the printed figure put it.
    float off = 0;
    // Mark 1 to 2, 2 to 3 and 1 to 3, printed and measured (mm).
    float printed[3] = {0, 0, 0};
    float measured[3] = {0, 0, 0};
    // The measured figure is the mirror image of the one a face-up sheet shows in its frame.
    bool mirrored = false;
};

// The frame measured marks are given in and where they may lie.
struct MarkFrame {
    // The handedness a face-up sheet's marks show in the frame.
    Handedness expected = Handedness::Any;
    // The frame's millimetres onto the plot library's.
    floatTMatrix toPlot;
    // The cutter's area in the plot library's millimetres, from 0 to these: a mark past them
    // is no position on the cutter.
    double maxX = HUGE_VAL, maxY = HUGE_VAL;
    // Laser pointer readings: no mark below the pointer's offsets from the head.
    bool useLaser = false;
    double laserX = 0, laserY = 0;
};

// 0 when the measurement may be taken; else the message that refuses it: 381 a point outside
// the cutter's area (or below the laser pointer's offsets), 380 a degenerate triangle,
// IDS_OUT_MARK_OFF a mark that does not form the printed figure with the others,
// IDS_OUT_MARKS_MIRRORED a figure of the other handedness than the frame's, and 380 marks that
// form the figure but no calibration (CalibrationFit). The triangle and the fit are those of
// the marks in the plot library's millimetres, as the fit takes them. The figure's details go
// to `figure` when given.
int CheckCalibration(const floatPoint targets[3], const floatPoint measured[3],
                     const MarkFrame& frame, MarkFigure* figure = nullptr);
// The measured marks against the printed figure (neither a point check nor a fit).
MarkFigure CompareMarkFigure(const floatPoint targets[3], const floatPoint measured[3],
                             Handedness expected);
// Whether marks that do not form the printed figure form that of the printed marks' outer
// corners, each `halfWidth` outside its registration point along both bars: the marks were
// measured at the corners.
bool FitsOuterCorners(const floatPoint targets[3], const floatPoint measured[3], float halfWidth,
                      Handedness expected);
// With only Marks 2 and 3 printed: where the printed figure puts Mark 1 when Marks 2 and 3
// lie at measured[1] and measured[2], in a frame of the given handedness (Any taken as the
// same as the page's).
floatPoint FirstMarkFromTheOthers(const floatPoint targets[3], const floatPoint measured[3],
                                  Handedness expected);

// The least share of the page's areas a calibration keeps (the absolute determinant): a sheet
// lies on the cutter as printed, give or take a printer's and a cutter's few percent, and marks
// within MarkTolerance of a small printed figure still keep most of it. A fit that shrinks the
// page to a tenth would cut every copy all but flattened onto a line: its marks are one point or
// lie on a line.
constexpr double MinCalibrationScale = 0.1;
// The calibration that carries the page's points `from` onto `marks` in the plot library's
// millimetres; false, fit unchanged, when the points are a degenerate triangle or the fit keeps
// less than MinCalibrationScale of the page's areas.
bool CalibrationFit(floatTMatrix& fit, const floatPoint from[3], const floatPoint marks[3]);

// The matrix of one copy from design coordinates to device steps.
floatTMatrix CopyCutMatrix(CPrintEngine& engine, const floatTMatrix& copyPlacement,
                           const floatTMatrix& calibration, float stepMM);

enum class CutResult { Done, Aborted, NothingCut };
struct CutReport {
    CutResult result = CutResult::Done;
    int copiesCut = 0;
    int copiesOnSheet = 0;
};
// What a cut of the sheet would meet, found with the plotter bound but its device not yet
// opened, so that every question is answered before anything reaches the cutter or a file:
// the copies on the sheet (none without a step) and whether a contour of one reaches past the
// cutter's area.
struct SheetCheck {
    int copies = 0;
    bool reachesPast = false;
};
SheetCheck CheckSheetCopies(CutSession& session, CPrintEngine& engine,
                            const floatTMatrix& calibration, int sheetIndex);
// Cuts the lines, then the outlines, of every copy of the sheet through the session's plotter
// with its overcut and optimisation, clipped to the plotter's limits. askWhenClipped: contours
// reaching past the cutter's area are asked about first (No cuts nothing); a host whose device
// is opened already asks through CheckSheetCopies before opening it instead. The plotter must
// be bound and initialised.
CutReport CutSheetCopies(CutSession& session, CPrintEngine& engine, const floatTMatrix& calibration,
                         int sheetIndex, bool askWhenClipped);
