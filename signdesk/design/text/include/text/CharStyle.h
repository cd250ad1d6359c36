#pragma once
// The style record of a character, of lettering's settings and of the text tool's current
// attributes: 30 bytes (the hash of a character covers exactly these).

#include <cstddef>
#include <cstdint>

struct CharStyle {
    float size = 25.0f;          // mm: height of the font's reference glyph
    float aspect = 1.0f;         // horizontal scale of the glyph
    float baselineShift = 0.0f;  // in units of size
    float charSpacing = 0.1f;    // gap after the character, in units of size (times aspect)
    float kerning = 0.0f;        // pair kerning added to the gap, em units
    float italicAngle = 0.0f;    // shear, degrees
    std::uint32_t slant = 0;     // nonzero: set for a vertical line
    std::uint16_t charAlign = 1; // placement across a vertical line: 0, 1 or 2

    // Size and aspect positive and finite, the other measures finite: the glyph can be
    // built and placed.
    bool IsUsable() const;
};

inline constexpr std::size_t CharStyleBytes = 30;

// The largest size (mm) and aspect a character loads with; a stored one beyond is damage and
// loads as the largest. The text tool takes sizes up to 100,000 mm and aspects up to 100: this
// leaves room to enlarge such lettering tenfold, while a float still places an outline's
// points to 1/16 mm and the widths and gaps of a line (size times aspect times the spacing)
// stay far inside the float range.
inline constexpr float MaxCharSize = 1.0e6f;
inline constexpr float MaxCharAspect = 1000.0f;
static_assert(offsetof(CharStyle, charAlign) + sizeof(std::uint16_t) == CharStyleBytes);
