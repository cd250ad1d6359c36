#pragma once
// The "DimensionalLine" settings: what new dimension lines take. Part of the program's
// settings, which read it from the profile at start-up and write it at exit; the properties
// page's Make Default sets it.

#include <functional>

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

class CDimensionalLine;
class CPropertySheet;
class FontRegistry;

// Hands the record to the sheet's dimension-line pages, whose Make Default sets it, the
// installed fonts their font list offers, and what each tells before and after its Apply
// changed the line.
void SetDimLineDefaults(
    CPropertySheet& sheet, DimLineSettings& defaults, FontRegistry* fonts,
    const std::function<void(CDimensionalLine*, bool before)>& lineChanged = {});
