#pragma once
// The double-byte outline font: a ".isf" family read glyph by glyph from its member files,
// each read whole on first use and kept while the font lives.

#include <cstdint>
#include <vector>

#include "text/GeneralFont.h"

class JpFont : public GeneralFont {
    DECLARE_SERIAL(JpFont)
public:
    static constexpr int MemberCount = 9;

    JpFont() = default;
    ~JpFont() override;

    // Notes which members of the family at familyPath can be read. The glyph matrix stays the
    // identity: glyphs come in em units.
    int Load() override;
    // 1: the glyph was read (records up to the end marker, the file's end or 65536 records;
    // contours closed). 0: no member holds it, or the code has no JIS code; a unit square is
    // appended. A glyph reached through a single-byte code is half an em wide.
    int GetCharPath(std::uint16_t code, Path& path) override;
    // 1.0 for a double-byte code, 0.0 for a single-byte one.
    float GetCharWidth(std::uint16_t code) override;

    // Full path of the family's first member (its name ends in "1.isf"); the factory sets it
    // from the registry.
    CString familyPath;

private:
    // The member's bytes (index and glyphs), read on first use; null when it cannot be read.
    const std::vector<std::uint8_t>* Member(int i);

    bool open = false;
    bool readable[MemberCount] = {};
    bool tried[MemberCount] = {};
    std::vector<std::uint8_t> images[MemberCount];
};

class FontRegistry;

// Adds the families of the folder to the registry's IsfFontNames / IsfFontPaths: files whose
// name ends in "1.isf", in name order, named by the 55 bytes at offset 112; a listed name keeps
// its first.
void EnumIsfFonts(FontRegistry& fonts, const char* directory);
