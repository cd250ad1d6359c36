#pragma once
// The print settings of the output pages: the print-and-cut choice, the mark colour, the pens
// of the marks and the cut contour ("Settings": CropMarkWidth, SynchMarkWidth, CutPenStyle,
// CutPenColor) and the colour calibration ("ColorCalibration": EnableWCL, WCLProfile,
// WCLPath). The application's settings hold the one record and hand it to the pages.
#include <mfc/CString.h>
#include <win32/base.h>

#include "output/OutlineOptions.h"
#include "output/PrintCorrection.h"
#include "output/TilingChoices.h"

struct PrintOptions {
    int printAndCutChoice = 0; // 0..4
    COLORREF markColor = 0;
    float cropMarkWidth = 0.2f; // mm
    float syncMarkWidth = 0.2f; // mm
    int cutPenStyle = 2;
    COLORREF cutPenColor = 0xFF0000;
    int enableWCL = 0;
    CString wclProfile;
    CString wclPath;
    // The tables printed images and the palette chart pass through.
    PrintCorrection correction;
    // The tile page's choices, which each output sheet starts from and hands back.
    TilingChoices tiling;
    // The Outline command's last options.
    OutlineOptions outline;
};
