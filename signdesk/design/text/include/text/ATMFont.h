#pragma once
// A Type 1 font known to the type manager, asked for by its PostScript name and drawn by the
// drawing layer from the LOGFONT the type manager gives for it.

#include "text/TrueTypeFont.h"

class ATMFont : public TrueTypeFont {
    DECLARE_SERIAL(ATMFont)
public:
    ATMFont() = default;
    // Nonzero when open; 0 while the type manager is not running or knows no such name.
    int Load() override;
};
