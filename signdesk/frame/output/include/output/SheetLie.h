#pragma once
// Where the printed sheet lies on the cutter for its marks to be accepted unmeasured, and how
// the screen tells it: in words and numbers of a frame of the cutter's, and in a picture of the
// sheet on the media with that frame's axes. The cut page tells it in the cutter's own axes;
// the calibration dialog draws the same lie with the axes its positions are given in.
#include <mfc/CString.h>
#include <pathkit/Point.h>
#include <pathkit/TMatrix.h>
#include <win32/base.h>

class CDC;
class CPrintEngine;

struct SheetLie {
    // Page millimetres onto the plot library's, where the media runs along y: Accept's
    // calibration after PageToCalibration.
    floatTMatrix pageToPlot;
    // The registration points on the page (mm) of Marks 1, 2 and 3, and which are printed.
    floatPoint marks[3];
    bool printed[3] = {true, true, true};
    // Half the width of a mark's bars (mm): its registration point lies that far inside its
    // outer corner each way; 0 where the print is not known.
    float markHalfWidth = 0;
    // The printed page (mm).
    float pageWidth = 0, pageHeight = 0;
};

// The lie for which Accept cuts on the engine's print.
SheetLie AcceptedSheetLie(CPrintEngine& engine);
// The same lie for three registration points alone: the block they span turned over about
// itself, the page no larger than the block.
SheetLie MarksLie(const floatPoint marks[3]);

// The first printed mark (1..3; 0 without marks).
int FirstPrintedMark(const SheetLie& lie);
// A page point where the sheet lies, in the frame that frameToPlot maps onto the plot
// library's (mm).
floatPoint LieInFrame(const SheetLie& lie, const floatTMatrix& frameToPlot, floatPoint page);

// How the frame's X and Y run against the printed marks of a sheet so lying, e.g. "X runs from
// Mark 1 towards Mark 2 and Y from Mark 3 towards Mark 2".
CString AxesAgainstMarks(const SheetLie& lie, const floatTMatrix& frameToPlot);
// Where the sheet lies for Accept, in words: the edge along the media and which way the page
// runs in the frame's axes, and where the first printed mark's registration point lies.
CString SheetLieText(const SheetLie& lie, const floatTMatrix& frameToPlot);
// The picture: the media running to the right, the sheet on it as it lies with its marks
// numbered and the point to measure on each, and the frame's X and Y.
void DrawSheetLie(CDC& dc, const RECT& r, HFONT font, const SheetLie& lie,
                  const floatTMatrix& frameToPlot);
