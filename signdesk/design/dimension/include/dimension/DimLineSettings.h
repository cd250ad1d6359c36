#pragma once
// The "DimensionalLine" settings: what new dimension lines take. One record for the program's
// run; the application reads it from the profile at start-up and writes it at exit, the
// properties page's Make Default sets it.

#include <mfc/CString.h>
#include <win32/base.h>

struct DimLineSettings {
    float ArrowSize = 20.0f;
    BYTE ArrowType = 1;
    float LetterSize = 20.0f;
    CString FontName, Prefix, Suffix;
    float UnitPerMM = 1.0f;
    BYTE Precision = 2, TextPos = 1, Align = 1;
};

// The program's record.
DimLineSettings& GetDimLineSettings();
