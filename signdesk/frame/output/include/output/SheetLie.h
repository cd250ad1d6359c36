#pragma once
// Where the printed sheet lies on the cutter for its marks to be accepted unmeasured, and how
// the screen tells it: in words and numbers of a frame of the cutter's, and in a picture of the
// sheet on the media with that frame's axes. The cut page tells it in the cutter's own axes;
// the calibration dialog draws the same lie with the axes its positions are given in.
#include <mfc/CString.h>
#include <pathkit/Point.h>
#include <pathkit/TMatrix.h>
#include <win32/base.h>

#include "output/PrintCut.h"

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
    // The printed paper on the page (mm).
    PaperRect paper;
    // The cutter's media, where it is known (across > 0), and whether the paper lies on it.
    CutterMedia media;
    bool fits = true;
};

// The lie for which Accept cuts on the engine's print, on the cutter's media.
SheetLie AcceptedSheetLie(CPrintEngine& engine, const CutterMedia& media);
// The same lie for three registration points alone: the block they span turned over about
// itself, the paper no larger than the block, no media.
SheetLie MarksLie(const floatPoint marks[3]);

// The first printed mark (1..3; 0 without marks).
int FirstPrintedMark(const SheetLie& lie);
// A page point where the sheet lies, in the frame that frameToPlot maps onto the plot
// library's (mm).
floatPoint LieInFrame(const SheetLie& lie, const floatTMatrix& frameToPlot, floatPoint page);

// How the frame's X and Y run against the printed marks of a sheet so lying, e.g. "X runs from
// Mark 1 towards Mark 2 and Y from Mark 3 towards Mark 2".
CString AxesAgainstMarks(const SheetLie& lie, const floatTMatrix& frameToPlot);
// Where the sheet lies for Accept, in words: the paper's corner on the media's corner, where
// that lies in the frame's axes and which way the page runs in them, and, to check by, where the
// first printed mark's registration point lies; or that the paper does not fit on the media.
CString SheetLieText(const SheetLie& lie, const floatTMatrix& frameToPlot);
// The picture: the media running to the right from its start, its width to scale where known,
// the paper on it where the words put it with its marks numbered and the point to measure on
// each, and the frame's X and Y.
void DrawSheetLie(CDC& dc, const RECT& r, HFONT font, const SheetLie& lie,
                  const floatTMatrix& frameToPlot);
