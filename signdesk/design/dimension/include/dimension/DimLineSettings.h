#pragma once
// The "DimensionalLine" settings: what new dimension lines take. Part of the program's
// settings, which read it from the profile at start-up and write it at exit; the properties
// page's Make Default sets it.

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

class CPropertySheet;
class FontRegistry;

// Hands the record to the sheet's dimension-line pages, whose Make Default sets it, and the
// installed fonts their font list offers.
void SetDimLineDefaults(CPropertySheet& sheet, DimLineSettings& defaults, FontRegistry* fonts);
