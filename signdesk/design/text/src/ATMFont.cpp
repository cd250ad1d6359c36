#include "text/ATMFont.h"

#include "text/ATMBinding.h"

IMPLEMENT_SERIAL(ATMFont, TrueTypeFont, 1)

int ATMFont::Load() {
    if (hFont != nullptr) return 1;
    LOGFONTA lf{};
    if (!FindATMLogFont(fontName, lf)) return 0;
    ReadKerningFile();
    ReadBaselineShiftFile();
    lf.lfHeight = 2048;
    lf.lfWidth = 0;
    hFont = CreateFontIndirectA(&lf);
    shiftJis = lf.lfCharSet == SHIFTJIS_CHARSET ? 1 : 0;
    // A positive height is the cell: the em is no more than it, and the glyph top scales.
    NormaliseToGlyphTop(shiftJis ? 0x967B : 77, 2048.0f);
    return hFont != nullptr ? 1 : 0;
}
