/*
 * Converts between em-space outlines and the ISF outline file layout. Glyph points are stored as
 * 4-byte records holding a 2-bit kind and 15-bit x and y, and a glyph ends with four 0xFF bytes. A
 * table of 3-byte entries at the start of each member file gives each glyph's offset. Character
 * codes reach a glyph index through JIS: double-byte codes are converted from Shift_JIS,
 * single-byte ones go through fixed tables, and the JIS row and cell give the index.
 * EncodeIsfGlyph and DecodeIsfGlyph mirror each other through IsfEmToFile and IsfFileToEm.
 */
#include "text/IsfFormat.h"

#include <cmath>
#include <cstring>

#include "pathkit/Path.h"

namespace {

// Em square in file units: 612 units of 32 per em, the square's corner at 206 units.
constexpr double EmUnits = 612.0;
constexpr double Margin = 78.0 + 128.0;
constexpr double Scale = 32.0;
constexpr std::uint16_t MaxCoordinate = 32766; // 32767 with x odd could forge the end marker

// The flag is only ever set, never cleared, so one flag shared by both coordinates reports whether
// either was clamped.
std::uint16_t clampCoordinate(double v, bool& clamped) {
    if (!(v >= 0)) { // negative or not a number
        clamped = true;
        return 0;
    }
    if (v > MaxCoordinate) {
        clamped = true;
        return MaxCoordinate;
    }
    // Callers pass values already truncated, so this only narrows the type.
    return std::uint16_t(v);
}

// Contours carry no closing record.
void closeIsfContour(Path& path) {
    path.Close();
    path.ClosePath();
}

} // namespace

// Built once, on first call, as a function-local static: IsfTemplateSize bytes, all 0xFF except
// the fields written below, so bytes 19 to 30 stay 0xFF. The writes need the size to be at least
// 70.
const std::uint8_t* IsfHeaderTemplate() {
    struct Template {
        std::uint8_t b[IsfTemplateSize];
        Template() {
            std::memset(b, 0xFF, sizeof b);
            const std::uint8_t lead[5] = {0x11, 0x01, 0x01, 0x20, 0x20};
            std::memcpy(b, lead, 5);
            // Face name in Shift_JIS ("square Gothic typeface") and a space.
            const std::uint8_t face[13] = {0x8A, 0x70, 0x83, 0x53, 0x83, 0x56, 0x83,
                                           0x62, 0x83, 0x4E, 0x91, 0xCC, 0x20};
            std::memcpy(b + 5, face, 13);
            b[18] = 0;
            b[31] = 0x1A;
            // Notice: 37 bytes, NUL-terminated and NUL-padded.
            static const char notice[] = "Brelvanto double-byte outline font";
            static_assert(sizeof notice <= 37);
            // The notice field spans bytes 32 to 68. Zeroing it first pads everything after the
            // string's own NUL.
            std::memset(b + 32, 0, 37);
            std::memcpy(b + 32, notice, sizeof notice);
            b[69] = 0;
        }
    };
    static const Template t;
    return t.b;
}

// Splits glyph indexes into three members by fixed ranges. Indexes outside IsfFirstIndex to
// IsfEndIndex belong to none and give -1.
int IsfMemberOf(int glyphIndex) {
    if (glyphIndex < IsfFirstIndex || glyphIndex >= IsfEndIndex) return -1;
    if (glyphIndex < 4564) return 0;
    if (glyphIndex < 8070) return 1;
    return 2;
}

char IsfMemberDigit(int member) {
    static const char digits[3] = {'1', '2', '9'};
    // An out-of-range member falls back to the first member's digit.
    return member >= 0 && member < 3 ? digits[member] : '1';
}

int IsfMemberEnd(int member) {
    static const int ends[3] = {4564, 8070, IsfEndIndex};
    return member >= 0 && member < 3 ? ends[member] : IsfEndIndex;
}

std::uint16_t ShiftJisToJis(std::uint16_t sjis) {
    unsigned s1 = sjis >> 8, s2 = sjis & 0xFF;
    bool leadOk = (s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF);
    bool trailOk = (s2 >= 0x40 && s2 <= 0x7E) || (s2 >= 0x80 && s2 <= 0xFC);
    // Codes outside the lead and trail byte ranges give 0.
    if (!leadOk || !trailOk) return 0;
    // For 0x8140: s1 = 0x81 and s2 = 0x40, so row = (0x81 - 0x70) * 2 = 0x22. Since s2 is below
    // 0x9F, row becomes 0x21 and cell 0x40 - 0x1F = 0x21, giving 0x2121.
    unsigned row = (s1 - (s1 >= 0xE0 ? 0xB0 : 0x70)) * 2;
    unsigned cell;
    if (s2 >= 0x9F) {
        cell = s2 - 0x7E;
    } else {
        row -= 1;
        cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    }
    return std::uint16_t((row << 8) | cell);
}

std::uint16_t JisToShiftJis(std::uint16_t jis) {
    unsigned row = jis >> 8, cell = jis & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
    // Reverses ShiftJisToJis. For 0x2121, s1 = (0x22 >> 1) + 0x70 = 0x81, and since the row is
    // odd, s2 = 0x21 + 0x1F = 0x40, so 0x8140 comes back.
    unsigned s1 = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
    unsigned s2;
    if (row & 1)
        s2 = cell + (cell >= 0x60 ? 0x20 : 0x1F);
    else
        s2 = cell + 0x7E;
    return std::uint16_t((s1 << 8) | s2);
}

std::uint16_t IsfSingleByteJis(std::uint8_t code) {
    // 0x20 to 0x7F: ASCII to its full-width form (a few by this format's own choice).
    static const std::uint16_t ascii[96] = {
        0x0020, 0x212A, 0x212B, 0x2174, 0x2170, 0x2173, 0x2175, 0x2147, // 20-27
        0x214A, 0x214B, 0x2176, 0x215C, 0x2124, 0x215D, 0x2125, 0x213F, // 28-2F
        0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335, 0x2336, 0x2337, // 30-37
        0x2338, 0x2339, 0x2127, 0x2128, 0x2163, 0x2161, 0x2164, 0x2129, // 38-3F
        0x2177, 0x2341, 0x2342, 0x2343, 0x2344, 0x2345, 0x2346, 0x2347, // 40-47
        0x2348, 0x2349, 0x234A, 0x234B, 0x234C, 0x234D, 0x234E, 0x234F, // 48-4F
        0x2350, 0x2351, 0x2352, 0x2353, 0x2354, 0x2355, 0x2356, 0x2357, // 50-57
        0x2358, 0x2359, 0x235A, 0x214E, 0x216F, 0x214F, 0x2130, 0x0000, // 58-5F
        0x212E, 0x2361, 0x2362, 0x2363, 0x2364, 0x2365, 0x2366, 0x2367, // 60-67
        0x2368, 0x2369, 0x236A, 0x236B, 0x236C, 0x236D, 0x236E, 0x236F, // 68-6F
        0x2370, 0x2371, 0x2372, 0x2373, 0x2374, 0x2375, 0x2376, 0x2377, // 70-77
        0x2378, 0x2379, 0x237A, 0x2152, 0x2143, 0x2153, 0x0000, 0x0000, // 78-7F
    };
    // 0xA0 to 0xDF: half-width katakana to full-width.
    static const std::uint16_t kana[64] = {
        0x0000, 0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, // A0-A7
        0x2523, 0x2525, 0x2527, 0x2529, 0x2563, 0x2565, 0x2567, 0x2543, // A8-AF
        0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, // B0-B7
        0x252F, 0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D, // B8-BF
        0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C, // C0-C7
        0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, // C8-CF
        0x255F, 0x2560, 0x2561, 0x2562, 0x2564, 0x2566, 0x2568, 0x2569, // D0-D7
        0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C, // D8-DF
    };
    // Below 0x20 gives 0. Codes in neither table give 0x80, which CodeToJis turns into 0.
    if (code < 0x20) return 0;
    if (code < 0x80) return ascii[code - 0x20];
    if (code < 0xA0 || code >= 0xE0) return 0x80;
    return kana[code - 0xA0];
}

int JisToGlyphIndex(std::uint16_t jis) {
    int row = jis >> 8, cell = jis & 0xFF;
    if (row < 0x20 || row > 0x7F || cell < 0x20 || cell > 0x7F) return -1;
    // A dense 96-by-96 index over rows and cells 0x20 to 0x7F: 0x2121 gives 1 * 96 + 1 = 97.
    return (row - 0x20) * 96 + (cell - 0x20);
}

std::uint16_t CodeToJis(std::uint16_t code) {
    if (code >= 0x100) return ShiftJisToJis(code);
    std::uint16_t jis = IsfSingleByteJis(std::uint8_t(code));
    return jis == 0x80 ? 0 : jis;
}

bool HasJisCode(std::uint16_t code) {
    std::uint16_t jis = CodeToJis(code);
    unsigned row = jis >> 8, cell = jis & 0xFF;
    // Only codes whose JIS form has both bytes in 0x21 to 0x7E count, so table entries of 0 or
    // 0x0020 fail.
    return row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E;
}

bool IsfEmToFile(double px, double py, std::uint16_t& x, std::uint16_t& y) {
    // Em x of 0 becomes file units 78 + 128 = 206, times 32 gives 6592; x of 1 gives 818 * 32 =
    // 26176. y is flipped, so em y 1 gives 6592 and em y 0 gives 26176. Adding 0.5 before
    // truncating rounds to nearest.
    double u = px * EmUnits + 78.0;
    double v = (EmUnits - py * EmUnits) + 78.0;
    bool clamped = false;
    x = clampCoordinate(std::trunc((u + 128.0) * Scale + 0.5), clamped);
    y = clampCoordinate(std::trunc((v + 128.0) * Scale + 0.5), clamped);
    return clamped;
}

// Reverses IsfEmToFile without clamping: 6592 / 32 - 206 = 0 em.
void IsfFileToEm(std::uint16_t x, std::uint16_t y, double& px, double& py) {
    px = (double(x) / Scale - Margin) / EmUnits;
    py = 1.0 - (double(y) / Scale - Margin) / EmUnits;
}

void IsfPutRecord(std::uint8_t kind, std::uint16_t x, std::uint16_t y, std::uint8_t out[4]) {
    // x's bits 1 to 14 fill w0 below the kind, and its low bit tops w1, so x keeps 15 bits. Both
    // words are written low byte first.
    std::uint16_t w0 = std::uint16_t(((kind & 3u) << 14) | ((x & 0x7FFFu) >> 1));
    std::uint16_t w1 = std::uint16_t(((x & 1u) << 15) | (y & 0x7FFFu));
    out[0] = std::uint8_t(w0);
    out[1] = std::uint8_t(w0 >> 8);
    out[2] = std::uint8_t(w1);
    out[3] = std::uint8_t(w1 >> 8);
}

void IsfGetRecord(const std::uint8_t in[4], std::uint8_t& kind, std::uint16_t& x,
                  std::uint16_t& y) {
    unsigned w0 = in[0] | (in[1] << 8);
    unsigned w1 = in[2] | (in[3] << 8);
    kind = std::uint8_t(w0 >> 14);
    x = std::uint16_t(((w0 & 0x3FFF) << 1) | (w1 >> 15));
    y = std::uint16_t(w1 & 0x7FFF);
}

bool IsfIsEndMarker(const std::uint8_t in[4]) {
    return in[0] == 0xFF && in[1] == 0xFF && in[2] == 0xFF && in[3] == 0xFF;
}

// Appends the glyph's records and end marker to out. Returns the number of points clamped,
// counting at most one per record.
int EncodeIsfGlyph(const Path& outline, std::vector<std::uint8_t>& out) {
    int clamped = 0;
    auto put = [&](std::uint8_t kind, const floatPoint& p) {
        std::uint16_t x, y;
        if (IsfEmToFile(p.x, p.y, x, y)) ++clamped;
        std::uint8_t rec[4];
        IsfPutRecord(kind, x, y, rec);
        out.insert(out.end(), rec, rec + 4);
    };
    for (const SubPath& sp : outline.subPaths) {
        // Empty sub-paths write nothing. Every other one starts with a move to its first member's
        // start, with no closing record.
        if (sp.members.Filled() == 0) continue;
        put(IsfMoveTo, sp.members[0].start);
        for (const PathMember& m : sp.members) {
            // A cubic takes three records, CurveStart then two CurveOrEnd, matching the decoder's
            // pending-point count.
            if (m.IsCurve()) {
                put(IsfCurveStart, m.ctrl1);
                put(IsfCurveOrEnd, m.ctrl2);
                put(IsfCurveOrEnd, m.end);
            } else {
                put(IsfLineTo, m.end);
            }
        }
    }
    out.insert(out.end(), 4, 0xFF);
    return clamped;
}

// Reads records until the end marker, the end of data, or IsfMaxRecords, and returns the number
// read, marker excluded. Null data reads none. xScale narrows x only, as for half-width glyphs.
std::size_t DecodeIsfGlyph(const std::uint8_t* data, std::size_t size, double xScale, Path& path) {
    std::size_t records = 0;
    bool open = false;
    floatPoint pending[2];
    int pendingCount = 0; // control points of a cubic read so far
    auto point = [&](std::uint16_t x, std::uint16_t y) {
        double px, py;
        IsfFileToEm(x, y, px, py);
        return floatPoint{float(px * xScale), float(py)};
    };
    for (std::size_t pos = 0; data != nullptr && pos + 4 <= size && records < IsfMaxRecords;
         pos += 4) {
        if (IsfIsEndMarker(data + pos)) break;
        ++records;
        std::uint8_t kind;
        std::uint16_t x, y;
        IsfGetRecord(data + pos, kind, x, y);
        floatPoint p = point(x, y);
        // A contour opens on any first record, even one that is not a move. A later move closes
        // the previous contour and drops half-read curve points.
        if (kind == IsfMoveTo || !open) {
            if (open) closeIsfContour(path);
            path.MoveTo(p);
            open = true;
            pendingCount = 0;
            continue;
        }
        if (kind == IsfLineTo) {
            pendingCount = 0;
            path.LineTo(p);
        } else if (kind == IsfCurveStart) {
            pending[0] = p;
            pendingCount = 1;
        } else if (pendingCount == 1) {
            pending[1] = p;
            pendingCount = 2;
        } else if (pendingCount == 2) {
            path.CurveTo(pending[0], pending[1], p);
            pendingCount = 0;
        } else {
            // A lone curve point: taken as a line end.
            path.LineTo(p);
        }
    }
    if (open) closeIsfContour(path);
    return records;
}

// Entries are 3-byte offsets stored low byte first, so bytes 10 02 00 give 0x000210. Null data, an
// index past IsfIndexEntries, or a truncated entry give IsfNoGlyph.
std::uint32_t IsfIndexEntry(const std::uint8_t* data, std::size_t size, int index) {
    if (data == nullptr || index < 0 || std::size_t(index) >= IsfIndexEntries ||
        3 * std::size_t(index) + 3 > size)
        return IsfNoGlyph;
    const std::uint8_t* p = data + 3 * std::size_t(index);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}
