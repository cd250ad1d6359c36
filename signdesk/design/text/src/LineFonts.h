#pragma once
// The fonts a layout finds for a text's font names: each name looked up in the cache once,
// when the first character that needs it asks; and the glyphs found last, so that a letter
// that comes again in the same font and style takes its glyph without a search of the store.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "PreparedGlyphs.h"
#include "mfc/CStringArray.h"
#include "text/FontCache.h"

class LineFonts {
public:
    LineFonts(const CStringArray& fontNames, CFontCache& cache)
        : fontNames_(fontNames), cache_(cache) {
        found_.fill(-1);
    }

    CFontCache& Cache() { return cache_; }
    // The cache's index of the font for the text's font index (FontNameAt).
    int IndexOf(std::uint8_t fontIndex) {
        int& index = found_[fontIndex];
        if (index < 0) index = GetFontIndex(FontNameAt(fontNames_, fontIndex), cache_);
        return index;
    }

    // PreparedGlyphs::Find of the font at the cache index, answered again from the last
    // answer for the code while everything the glyph depends on is equal.
    template <class Build>
    std::shared_ptr<const PreparedGlyph> Glyph(int index, std::uint16_t code,
                                               const CharStyle& style, int leftAlign,
                                               float accuracy, Build&& build) {
        Recent& r = recent_[code & 0xFF];
        if (r.glyph && r.index == index && r.code == code && r.size == style.size &&
            r.aspect == style.aspect && r.slant == style.slant && r.align == style.charAlign &&
            r.leftAlign == (leftAlign != 0) && r.accuracy == accuracy)
            return r.glyph;
        r.glyph =
            cache_.Glyphs(index).Find(code, style, leftAlign, accuracy, std::forward<Build>(build));
        r.index = index;
        r.code = code;
        r.size = style.size;
        r.aspect = style.aspect;
        r.slant = style.slant;
        r.align = style.charAlign;
        r.leftAlign = leftAlign != 0;
        r.accuracy = accuracy;
        return r.glyph;
    }

private:
    struct Recent {
        std::shared_ptr<const PreparedGlyph> glyph;
        int index = -1;
        std::uint16_t code = 0;
        float size = 0, aspect = 0;
        std::uint32_t slant = 0;
        std::uint16_t align = 0;
        bool leftAlign = false;
        float accuracy = 0;
    };

    const CStringArray& fontNames_;
    CFontCache& cache_;
    std::array<int, 256> found_;
    std::array<Recent, 256> recent_;
};
