#pragma once
// The font of a metafile's text record: an installed outline font made from the record's
// logical font, upright (the record's turn is applied where the glyphs are placed). Small
// heights are loaded at 2048 units so that the whole-unit outlines keep their precision; the
// glyph scale brings them back to the logical font's height.

#include <text/TrueTypeFont.h>
#include <win32/gdifont.h>

class CMetafileFont : public TrueTypeFont {
public:
    static constexpr LONG LoadedHeight = 2048;
    static constexpr LONG SmallestDirectHeight = 300;

    explicit CMetafileFont(const LOGFONTA& logFont);
    ~CMetafileFont() override;

    // Makes the system font; nonzero when it exists. Unloading deletes it.
    int Load() override;
    void Unload() override;

    // Logical units per unit of the loaded font's outlines and metrics.
    float GlyphScale() const { return glyphScale; }
    // In the loaded font's units.
    float Ascent() const { return ascent; }
    float Descent() const { return descent; }
    float Advance(std::uint16_t code);

private:
    LOGFONTA logFont;
    float glyphScale = 1;
    float ascent = 0, descent = 0;
    HDC dc = nullptr;
};
