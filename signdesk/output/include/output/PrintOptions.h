#pragma once
// The print settings of the output pages: the print-and-cut choice, the mark colour and the
// colour calibration ("ColorCalibration": EnableWCL, WCLProfile, WCLPath). The application's
// settings hold the one record and hand it to the pages.
#include <mfc/CString.h>
#include <win32/base.h>

#include "output/PrintCorrection.h"
#include "output/TilingChoices.h"

struct PrintOptions {
    int printAndCutChoice = 0; // 0..4
    COLORREF markColor = 0;
    int enableWCL = 0;
    CString wclProfile;
    CString wclPath;
    // The tables printed images and the palette chart pass through.
    PrintCorrection correction;
    // The tile page's choices, which each output sheet starts from and hands back.
    TilingChoices tiling;
};
