// GEM raster images (IMG), one plane: a header of big-endian words (version, header length in
// words, planes, pattern length, pixel width and height in micrometres, width, height), then
// each row as vertical replications (00 00 FF n: the next row stands n times), pattern runs
// (00 n: the next pattern-length bytes n times), bit strings (80 n: n bytes as they stand) and
// solid runs (one byte: its low 7 bits count bytes of all ones when the top bit is set, of
// zeros when not). A set bit is black.
#include <algorithm>
#include <cstring>

#include "Codec.h"
#include "Limits.h"

namespace imaging {
namespace {

// Reads and writes one-plane GEM images. Parse checks the header and its limits for both InfoGem
// and DecodeGem, while IsGem is a looser signature test that still admits several planes.
// DecodeGem expands each row's codes into one line buffer and copies it as many times as a
// replication asks. EncodeGem writes a fixed header and codes each row, first counting how many
// identical rows follow it.
struct GemHeader {
    unsigned headerWords = 0, planes = 0, patternLength = 0;
    long width = 0, height = 0;
    int xDpi = 0, yDpi = 0;
};

// Only the first 16 bytes are read as the header, and the stated header length must fit in the
// data. Dots per inch come from micrometres rounded, so 254 gives (25400+127)/254 = 100, and 0
// gives 0.
int Parse(const BYTE* d, SIZE_T size, GemHeader& h) {
    if (size < 16) return IMG_ERR_DAMAGED;
    h.headerWords = Be16(d + 2);
    h.planes = Be16(d + 4);
    h.patternLength = Be16(d + 6);
    const unsigned um[2] = {Be16(d + 8), Be16(d + 10)};
    h.width = Be16(d + 12);
    h.height = Be16(d + 14);
    h.xDpi = um[0] ? int((25400 + um[0] / 2) / um[0]) : 0;
    h.yDpi = um[1] ? int((25400 + um[1] / 2) / um[1]) : 0;
    if (SIZE_T(h.headerWords) * 2 > size) return IMG_ERR_DAMAGED;
    if (h.planes != 1) return IMG_ERR_UNSUPPORTED;
    if (!SizeAllowed(h.width, h.height)) return IMG_ERR_TOO_LARGE;
    // A replication of 4 bytes stands for at most 255 rows.
    if (std::uint64_t(h.height) > (std::uint64_t(size) + 64) * 64) return IMG_ERR_DAMAGED;
    return IMG_SUCCESS;
}

} // namespace

// Accepts up to 8 planes, which Parse then rejects as unsupported unless there is exactly one.
bool IsGem(const BYTE* d, SIZE_T size) {
    if (size < 16) return false;
    const unsigned version = Be16(d), words = Be16(d + 2), planes = Be16(d + 4),
                   pattern = Be16(d + 6);
    return version <= 3 && words >= 8 && words <= 64 && planes >= 1 && planes <= 8 &&
           pattern >= 1 && pattern <= 8 && Be16(d + 12) > 0 && Be16(d + 14) > 0;
}

// info is filled even when Parse fails, with whatever it read before stopping; the depth is always
// 1 bit.
int InfoGem(const BYTE* d, SIZE_T size, ImageInfo& info) {
    GemHeader h;
    const int r = Parse(d, size, h);
    info.format = IMG_GEM;
    info.width = h.width;
    info.height = h.height;
    info.bits = 1;
    info.xDpi = h.xDpi;
    info.yDpi = h.yDpi;
    return r;
}

int DecodeGem(const BYTE* d, SIZE_T size, Picture& out) {
    GemHeader h;
    if (const int r = Parse(d, size, h); r != IMG_SUCCESS) return r;
    if (const int r = out.Create(h.width, h.height, 1); r != IMG_SUCCESS) return r;
    // Index 1 is black, so a set bit is black.
    out.Table()[0] = RGBQUAD{255, 255, 255, 0};
    out.Table()[1] = RGBQUAD{0, 0, 0, 0};
    const SIZE_T bpl = SIZE_T((h.width + 7) / 8);
    std::vector<BYTE> line(bpl);
    // Codes start after the stated header length in words, which skips any header words beyond the
    // eight that were read.
    SIZE_T at = SIZE_T(h.headerWords) * 2;
    long y = 0;
    while (y < h.height) {
        unsigned repeat = 1;
        SIZE_T x = 0;
        std::fill(line.begin(), line.end(), 0);
        while (x < bpl) {
            if (at >= size) return IMG_ERR_DAMAGED;
            const BYTE b = d[at++];
            if (b == 0) {
                if (at >= size) return IMG_ERR_DAMAGED;
                const BYTE n = d[at++];
                // A replication only sets the count for the row being built; decoding then carries
                // on with that row's codes.
                if (n == 0) { // 00 00 FF n: vertical replication
                    if (at + 2 > size || d[at] != 0xFF) return IMG_ERR_DAMAGED;
                    repeat = d[at + 1];
                    at += 2;
                    continue;
                }
                if (at + h.patternLength > size) return IMG_ERR_DAMAGED;
                // The pattern repeats n times and is cut at the row end: with pattern length 2, 00
                // 03 AA 55 gives AA 55 AA 55 AA 55.
                for (unsigned k = 0; k < n; ++k)
                    for (unsigned j = 0; j < h.patternLength && x < bpl; ++j)
                        line[x++] = d[at + j];
                at += h.patternLength;
            } else if (b == 0x80) {
                if (at >= size) return IMG_ERR_DAMAGED;
                const unsigned n = d[at++];
                if (at + n > size) return IMG_ERR_DAMAGED;
                for (unsigned k = 0; k < n && x < bpl; ++k)
                    line[x++] = d[at + k];
                at += n;
            } else {
                // 00 and 80 are handled above, so a solid run counts 1 to 127 bytes here: 85 gives
                // five FF bytes and 05 five zero bytes.
                const BYTE v = (b & 0x80) ? 0xFF : 0x00;
                for (unsigned k = 0; k < (b & 0x7Fu) && x < bpl; ++k)
                    line[x++] = v;
            }
        }
        // A count of 0 is taken as 1, and the copies never run past the last row.
        for (unsigned k = 0; k < std::max(repeat, 1u) && y < h.height; ++k, ++y) {
            BYTE* row = out.Row(y);
            std::memcpy(row, line.data(), bpl);
            // Pad bits past the width are cleared: a width of 10 gives bpl 2 and the mask 0xFF <<
            // 6 = 0xC0.
            if (h.width & 7) row[bpl - 1] &= BYTE(0xFF << (8 - (h.width & 7)));
        }
    }
    out.SetResolution(h.xDpi, h.yDpi);
    return IMG_SUCCESS;
}

int EncodeGem(const PictureView& pic, std::vector<BYTE>& out) {
    // Only 1-bit pictures are coded, and each dimension must fit a 16-bit header word.
    if (pic.Bits() != 1) return IMG_ERR_PARAM;
    const long w = pic.Width(), h = pic.Height();
    if (w > 65535 || h > 65535) return IMG_ERR_TOO_LARGE;
    auto put16 = [&](unsigned v) {
        out.push_back(BYTE(v >> 8));
        out.push_back(BYTE(v));
    };
    // 100 dpi becomes (25400+50)/100 = 254 micrometres; a picture without a resolution is written
    // with the fixed 85.
    auto um = [](int dpi) { return unsigned(dpi > 0 ? (25400 + dpi / 2) / dpi : 85); };
    out.clear();
    // Version 1, 8 header words, 1 plane and pattern length 2; pattern runs are never written, so
    // that length goes unused here.
    put16(1);
    put16(8);
    put16(1);
    put16(2);
    put16(um(pic.XDpi()));
    put16(um(pic.YDpi()));
    put16(unsigned(w));
    put16(unsigned(h));
    // Set bits are black: the table's darker entry becomes 1.
    const auto luma = [&](int i) {
        return pic.Table()[i].rgbRed * 3 + pic.Table()[i].rgbGreen * 6 + pic.Table()[i].rgbBlue;
    };
    // The weights are 3, 6 and 1. With entry 0 black and entry 1 white, 0 < 2550, so the bits are
    // inverted and black becomes 1.
    const bool invert = luma(0) < luma(1);
    const SIZE_T bpl = SIZE_T((w + 7) / 8);
    auto row = [&](long y) {
        std::vector<BYTE> r(pic.Row(y), pic.Row(y) + bpl);
        if (invert)
            for (BYTE& b : r)
                b = BYTE(~b);
        if (w & 7) r[bpl - 1] &= BYTE(0xFF << (8 - (w & 7)));
        return r;
    };
    for (long y = 0; y < h;) {
        const std::vector<BYTE> r = row(y);
        long same = 1;
        // Rows are compared after inversion and masking; up to 255 equal rows share one
        // replication code.
        while (y + same < h && same < 255 && row(y + same) == r)
            ++same;
        if (same > 1) {
            out.insert(out.end(), {0, 0, 0xFF, BYTE(same)});
        }
        for (SIZE_T x = 0; x < bpl;) {
            // Runs of 00 or FF up to 127 bytes become one byte; everything else becomes bit
            // strings of up to 255 bytes. So 00 00 00 3C FF codes as 03, then 80 01 3C, then 81.
            if (r[x] == 0 || r[x] == 0xFF) {
                SIZE_T n = 1;
                while (x + n < bpl && n < 127 && r[x + n] == r[x])
                    ++n;
                out.push_back(BYTE((r[x] ? 0x80 : 0) | n));
                x += n;
                continue;
            }
            SIZE_T n = 1;
            while (x + n < bpl && n < 255 && r[x + n] != 0 && r[x + n] != 0xFF)
                ++n;
            out.push_back(0x80);
            out.push_back(BYTE(n));
            out.insert(out.end(), r.begin() + long(x), r.begin() + long(x + n));
            x += n;
        }
        y += same;
    }
    return IMG_SUCCESS;
}

} // namespace imaging
