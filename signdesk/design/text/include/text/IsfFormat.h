#pragma once
// The double-byte outline font family: up to nine ".isf" files differing in the digit before
// the extension. Each file starts with a 9236-entry index of 24-bit glyph offsets (a 192-byte
// header lies over entries 0 to 63), followed by the glyphs as runs of 4-byte point records
// ended by FF FF FF FF. Reader and writer share every rule of the format through this file.

#include <cstddef>
#include <cstdint>
#include <vector>

class Path;

constexpr std::size_t IsfIndexEntries = 9236;
constexpr std::size_t IsfIndexSize = 3 * IsfIndexEntries; // 27708: where glyph data starts
constexpr std::size_t IsfHeaderSize = 192;
constexpr std::size_t IsfTemplateSize = 96;
constexpr std::size_t IsfNameOffset = 112;
constexpr std::size_t IsfNameSize = 80;
constexpr std::size_t IsfRewriteOffset = 50;
constexpr char IsfRewriteText[] = "Brelvanto fontfile"; // 19 bytes with its NUL
constexpr std::uint32_t IsfNoGlyph = 0xFFFFFF;
constexpr std::uint32_t IsfMaxOffset = 0xFFFFFF; // 24-bit entries; the value itself means none
constexpr int IsfFirstIndex = 96;
constexpr int IsfEndIndex = 9120;            // one past the last index a writer accepts
constexpr std::size_t IsfMaxRecords = 65536; // a reader stops a glyph here

// Point kinds of a record.
enum IsfPointKind : std::uint8_t {
    IsfCurveOrEnd = 0, // second control point or end of a cubic
    IsfMoveTo = 1,
    IsfLineTo = 2,
    IsfCurveStart = 3, // first control point of a cubic
};

// The first 96 bytes of a new family file.
const std::uint8_t* IsfHeaderTemplate();

// Members the writer keeps apart: digit '1' up to index 4563, '2' up to 8069, '9' the rest.
// Returns 0, 1 or 2 (the member's position), or -1 outside 96..9119.
int IsfMemberOf(int glyphIndex);
char IsfMemberDigit(int member); // '1', '2', '9'
int IsfMemberEnd(int member);    // 4564, 8070, 9120

// Shift_JIS double-byte code to JIS X 0208 and back; 0 when the bytes are no valid code
// (lead 0x81-0x9F or 0xE0-0xEF, trail 0x40-0x7E or 0x80-0xFC; JIS row and cell 0x21-0x7E).
std::uint16_t ShiftJisToJis(std::uint16_t sjis);
std::uint16_t JisToShiftJis(std::uint16_t jis);
// JIS code of a single-byte character: 0 none, 0x80 a Shift_JIS lead byte, 0x20 the space
// (which has no glyph), otherwise the full-width character.
std::uint16_t IsfSingleByteJis(std::uint8_t code);
// (row - 0x20) * 96 + (cell - 0x20); -1 when either byte is below 0x20 or above 0x7F.
int JisToGlyphIndex(std::uint16_t jis);
// JIS code of a character code as the system hands it over (below 0x100 single-byte, else
// Shift_JIS); 0 when it has none (single-byte table values 0 and 0x80 included).
std::uint16_t CodeToJis(std::uint16_t code);
// True when the code's JIS code has row and cell in 0x21..0x7E (so not the space).
bool HasJisCode(std::uint16_t code);

// Em-frame mapping: em units (y up) to file units (y down) and back. Out-of-range points are
// clamped to 0..32766, so that no record can equal the end marker; the result says whether
// the point was clamped.
bool IsfEmToFile(double px, double py, std::uint16_t& x, std::uint16_t& y);
void IsfFileToEm(std::uint16_t x, std::uint16_t y, double& px, double& py);

// One record and its bytes.
void IsfPutRecord(std::uint8_t kind, std::uint16_t x, std::uint16_t y, std::uint8_t out[4]);
void IsfGetRecord(const std::uint8_t in[4], std::uint8_t& kind, std::uint16_t& x, std::uint16_t& y);
bool IsfIsEndMarker(const std::uint8_t in[4]);

// Appends the glyph's records and its end marker; returns the number of clamped points.
int EncodeIsfGlyph(const Path& outline, std::vector<std::uint8_t>& out);

// Rebuilds a glyph from records starting at `data`: every contour is closed; reading stops at
// the end marker, at `size` or after IsfMaxRecords records. Points are in em units, x scaled
// by `xScale` (0.5 for a glyph reached through a single-byte code). Returns the records read.
std::size_t DecodeIsfGlyph(const std::uint8_t* data, std::size_t size, double xScale, Path& path);

// 24-bit entry i of a family file image; IsfNoGlyph when the entry lies outside `size`.
std::uint32_t IsfIndexEntry(const std::uint8_t* data, std::size_t size, int index);
