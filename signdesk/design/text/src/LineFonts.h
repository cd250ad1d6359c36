#pragma once
// The fonts a layout finds for a text's font names: each name looked up in the cache once,
// when the first character that needs it asks.

#include <array>
#include <cstdint>

#include "mfc/CStringArray.h"
#include "text/FontCache.h"

class LineFonts {
public:
    LineFonts(const CStringArray& fontNames, CFontCache& cache)
        : fontNames_(fontNames), cache_(cache) {
        found_.fill(-1);
    }

    CFontCache& Cache() { return cache_; }
    // The cache's index of the font for the text's font index; an index past the names lays
    // out in the stand-in font.
    int IndexOf(std::uint8_t fontIndex) {
        int& index = found_[fontIndex];
        if (index < 0)
            index = GetFontIndex(
                fontIndex < fontNames_.GetSize() ? fontNames_[fontIndex] : CString(), cache_);
        return index;
    }

private:
    const CStringArray& fontNames_;
    CFontCache& cache_;
    std::array<int, 256> found_;
};
