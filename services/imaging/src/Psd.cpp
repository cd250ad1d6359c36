// Photoshop files: the merged image only (layers are passed over). Read: bitmap, grey,
// indexed, RGB and CMYK at 8 bits a channel (16-bit channels keep their high byte), raw or
// PackBits rows; written raw: bitmap, grey, indexed or RGB.
#include <algorithm>
#include <cstring>

#include "Codec.h"
#include "Limits.h"

namespace imaging {
namespace {

// Reads a Photoshop file's merged image into a Picture and writes one back without compression.
// Parse checks the header and walks the three length-prefixed sections. It then picks the loaded
// depth from mode and channel depth, and rejects files too short for their pixels. InfoPsd reports
// what Parse read even on failure, and DecodePsd runs Parse again before unpacking. Decoding goes
// plane by plane and row by row, so the RGB and CMYK planes are merged into each 24-bit row over
// several passes; EncodePsd writes its planes in the same plane-major order.
struct PsdHeader {
    unsigned channels = 0, depth = 0, mode = 0;
    long width = 0, height = 0;
    // Offsets into the file: where the colour data starts, its length, and where the compression
    // word before the pixels sits.
    SIZE_T colorData = 0, colorLength = 0, imageData = 0;
    // Loaded depth: 1, 8 or 24, or 0 when the mode and depth are not read.
    int bits = 0;
};

// Fills h from big-endian fields at fixed offsets: channels at 12, height at 14, width at 18,
// depth at 22 and mode at 24. It returns IMG_SUCCESS only when every later read in DecodePsd lands
// inside the file. Fields set before a failure stay in h.
int Parse(const BYTE* d, SIZE_T size, PsdHeader& h) {
    if (size < 26) return IMG_ERR_DAMAGED;
    // Only version 1 is read; any other version is unsupported.
    if (Be16(d + 4) != 1) return IMG_ERR_UNSUPPORTED;
    h.channels = Be16(d + 12);
    const std::uint32_t height = Be32(d + 14), width = Be32(d + 18);
    h.depth = Be16(d + 22);
    h.mode = Be16(d + 24);
    // Sizes are capped at 0x7FFFFFFF so they stay non-negative as long; SizeAllowed then decides
    // whether they are accepted.
    h.width = long(std::min<std::uint32_t>(width, 0x7FFFFFFF));
    h.height = long(std::min<std::uint32_t>(height, 0x7FFFFFFF));
    // Colour data, resources, layers: each a length and its bytes, inside the file.
    SIZE_T at = 26;
    for (int section = 0; section < 3; ++section) {
        if (at + 4 > size) return IMG_ERR_DAMAGED;
        const std::uint32_t length = Be32(d + at);
        // The length is compared with the bytes left after its length word, so at + 4 + length can
        // neither overflow nor pass size.
        if (length > size - at - 4) return IMG_ERR_DAMAGED;
        if (section == 0) {
            h.colorData = at + 4;
            h.colorLength = length;
        }
        at += 4 + length;
    }
    h.imageData = at;
    if (h.channels < 1 || h.channels > 56) return IMG_ERR_DAMAGED;
    // Planes the loader uses: 3 for RGB, 4 for CMYK and 1 otherwise. Further channels, such as
    // alpha, are counted but not read.
    const unsigned need = h.mode == 3 ? 3 : h.mode == 4 ? 4 : 1;
    if (h.channels < need) return IMG_ERR_DAMAGED;
    switch (h.mode) {
    case 0:
        h.bits = h.depth == 1 ? 1 : 0;
        break;
    case 1:
        h.bits = h.depth == 8 || h.depth == 16 ? 8 : 0;
        break;
    case 2:
        // Indexed mode needs exactly 768 colour bytes, three planes of 256, which DecodePsd reads
        // as red, green and blue.
        h.bits = h.depth == 8 && h.colorLength == 768 ? 8 : 0;
        break;
    case 3:
    case 4:
        // RGB and CMYK both load as 24 bits; DecodePsd folds CMYK into RGB.
        h.bits = h.depth == 8 || h.depth == 16 ? 24 : 0;
        break;
    default:
        h.bits = 0;
    }
    if (h.bits == 0) return IMG_ERR_UNSUPPORTED;
    if (!SizeAllowed(h.width, h.height)) return IMG_ERR_TOO_LARGE;
    if (h.imageData + 2 > size) return IMG_ERR_DAMAGED;
    // Bytes in one stored row of one plane, rounded up: width 10 gives 2 at depth 1 and 20 at
    // depth 16.
    const std::uint64_t rowBytes = (std::uint64_t(h.width) * h.depth + 7) / 8;
    // Pixel bytes of the used planes only, as a raw file would hold them.
    const std::uint64_t raw = rowBytes * std::uint64_t(h.height) * need;
    const unsigned compression = Be16(d + h.imageData);
    // 0 is raw and 1 is PackBits; other codings are not read.
    if (compression > 1) return IMG_ERR_UNSUPPORTED;
    // PackBits repeats a byte at most 128 times for 2 bytes.
    if (compression == 0 ? raw > size - h.imageData - 2 : !CanFill(raw, size, 64))
        return IMG_ERR_DAMAGED;
    return IMG_SUCCESS;
}

// Unpacks one PackBits row into out (row bytes); false when the data run short or over.
bool UnpackRow(const BYTE* p, SIZE_T n, BYTE* out, SIZE_T rowBytes) {
    // at walks the packed bytes p[0..n) and x walks the output. Both are checked before each copy,
    // so no run reads past n or writes past rowBytes.
    SIZE_T at = 0, x = 0;
    while (x < rowBytes) {
        if (at >= n) return false;
        // The header byte is read as signed. 0 to 127 copies c + 1 literal bytes, and -1 to -127
        // repeats the next byte 1 - c times (-3 gives 4 copies). -128 is passed over.
        const int c = static_cast<signed char>(p[at++]);
        if (c >= 0) {
            const SIZE_T count = SIZE_T(c) + 1;
            if (at + count > n || x + count > rowBytes) return false;
            std::memcpy(out + x, p + at, count);
            at += count;
            x += count;
        } else if (c != -128) {
            const SIZE_T count = SIZE_T(1 - c);
            if (at >= n || x + count > rowBytes) return false;
            std::memset(out + x, p[at++], count);
            x += count;
        }
    }
    // Reached only when exactly rowBytes have been written; packed bytes left over in p are
    // ignored.
    return true;
}

} // namespace

bool IsPsd(const BYTE* d, SIZE_T size) {
    // Tests the signature only; the 26-byte minimum matches what Parse requires.
    return size >= 26 && std::memcmp(d, "8BPS", 4) == 0;
}

// Writes the format and the header fields even when Parse fails, so a caller gets what was read
// along with the error code.
int InfoPsd(const BYTE* d, SIZE_T size, ImageInfo& info) {
    PsdHeader h;
    const int r = Parse(d, size, h);
    info.format = IMG_PSD;
    info.width = h.width;
    info.height = h.height;
    info.bits = h.bits;
    return r;
}

int DecodePsd(const BYTE* d, SIZE_T size, Picture& out) {
    PsdHeader h;
    if (const int r = Parse(d, size, h); r != IMG_SUCCESS) return r;
    // Matches Parse's count of needed planes, which Parse has already found room for.
    const unsigned planes = h.mode == 3 ? 3 : h.mode == 4 ? 4 : 1;
    const SIZE_T rowBytes = SIZE_T((std::uint64_t(h.width) * h.depth + 7) / 8);
    // Safe to read, since Parse checked that imageData + 2 fits.
    const bool rle = Be16(d + h.imageData) == 1;
    // Row lengths of every channel's rows come first in PackBits data.
    SIZE_T at = h.imageData + 2;
    // The length table holds 2 bytes for every row of every channel, unused channels included, so
    // the row data starts after all of them.
    const std::uint64_t rows = std::uint64_t(h.channels) * std::uint64_t(h.height);
    std::vector<SIZE_T> offsets;
    std::vector<SIZE_T> lengths;
    if (rle) {
        // rows * 2 is computed in 64 bits and checked against the bytes left after the compression
        // word before any cast to SIZE_T.
        if (rows * 2 > size - at) return IMG_ERR_DAMAGED;
        SIZE_T data = at + SIZE_T(rows) * 2;
        const std::uint64_t used = std::uint64_t(planes) * std::uint64_t(h.height);
        offsets.resize(SIZE_T(used));
        lengths.resize(SIZE_T(used));
        // Each row's data starts where the previous row's data ended. Only the first planes ×
        // height lengths are taken, and each is checked against the bytes left, so offsets[i] +
        // lengths[i] stays within size.
        for (SIZE_T i = 0; i < used; ++i) {
            const SIZE_T n = Be16(d + at + 2 * i);
            if (n > size - data) return IMG_ERR_DAMAGED;
            offsets[i] = data;
            lengths[i] = n;
            data += n;
        }
    }
    if (const int r = out.Create(h.width, h.height, h.bits); r != IMG_SUCCESS) return r;
    if (h.mode == 0) {
        // In bitmap mode a set bit is black, so entry 1 is black and entry 0 is white.
        out.Table()[0] = RGBQUAD{255, 255, 255, 0};
        out.Table()[1] = RGBQUAD{0, 0, 0, 0};
    } else if (h.mode == 1) {
        out.SetGreyTable();
    } else if (h.mode == 2) {
        const BYTE* c = d + h.colorData;
        // The colour data holds 256 reds, then 256 greens, then 256 blues; RGBQUAD takes blue,
        // green, red in that order.
        for (int i = 0; i < 256; ++i)
            out.Table()[i] = RGBQUAD{c[512 + i], c[256 + i], c[i], 0};
    }
    std::vector<BYTE> row(rowBytes);
    // 16-bit samples are big-endian, so taking every second byte from the first keeps the high
    // byte.
    const unsigned step = h.depth == 16 ? 2 : 1;
    for (unsigned plane = 0; plane < planes; ++plane)
        for (long y = 0; y < h.height; ++y) {
            // Row index in plane-major order, the order that both the length table and raw data
            // use.
            const SIZE_T index = SIZE_T(plane) * SIZE_T(h.height) + SIZE_T(y);
            if (rle) {
                if (!UnpackRow(d + offsets[index], lengths[index], row.data(), rowBytes))
                    return IMG_ERR_DAMAGED;
            } else {
                // Parse checked that the whole raw block fits, so this copy needs no further test.
                std::memcpy(row.data(), d + at + index * rowBytes, rowBytes);
            }
            BYTE* dst = out.Row(y);
            if (h.bits == 1) {
                std::memcpy(dst, row.data(), rowBytes);
                // Clears the padding bits of the last byte: width 10 keeps the top 2 bits, mask
                // 0xC0.
                if (h.width & 7) dst[rowBytes - 1] &= BYTE(0xFF << (8 - (h.width & 7)));
            } else if (h.bits == 8) {
                for (long x = 0; x < h.width; ++x)
                    dst[x] = row[SIZE_T(x) * step];
            } else if (h.mode == 3) {
                // Rows hold blue, green, red, so plane 0 (red) goes to offset 2 and plane 2 (blue)
                // to offset 0.
                for (long x = 0; x < h.width; ++x)
                    dst[3 * x + 2 - plane] = row[SIZE_T(x) * step];
            } else { // CMYK, stored as 255 - ink: each ink multiplies its colours
                for (long x = 0; x < h.width; ++x) {
                    const int v = row[SIZE_T(x) * step];
                    // The cyan plane comes first and resets the pixel. Green and blue start at 255
                    // until their own planes overwrite them.
                    if (plane == 0) {
                        dst[3 * x] = dst[3 * x + 1] = 255;
                        dst[3 * x + 2] = BYTE(v);
                    } else if (plane < 3) {
                        dst[3 * x + 2 - plane] = BYTE(v);
                    } else {
                        // Black scales all three colours: with a stored 128, 200 becomes 200 * 128
                        // / 255 = 100.
                        for (int k = 0; k < 3; ++k)
                            dst[3 * x + k] = BYTE(dst[3 * x + k] * v / 255);
                    }
                }
            }
        }
    return IMG_SUCCESS;
}

// Builds a complete PSD in out, replacing its contents. It writes the header, colour data, empty
// resource and layer sections, a raw compression word, and then the planes one after another.
int EncodePsd(const PictureView& pic, std::vector<BYTE>& out) {
    const long w = pic.Width(), h = pic.Height();
    const int bits = pic.Bits();
    // Only 1, 8 and 24 bits are written; any other depth is a parameter error.
    if (bits != 1 && bits != 8 && bits != 24) return IMG_ERR_PARAM;
    const bool grey = bits == 8 && pic.GreyTable();
    // Mode from depth: 1 bit gives bitmap (0) and 24 gives RGB (3). 8 bits gives grey (1) when the
    // table is grey, and indexed (2) otherwise.
    const unsigned mode = bits == 1 ? 0 : bits == 24 ? 3 : grey ? 1 : 2;
    const unsigned channels = bits == 24 ? 3 : 1;
    auto put16 = [&](unsigned v) {
        out.push_back(BYTE(v >> 8));
        out.push_back(BYTE(v));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    out.assign({'8', 'B', 'P', 'S'});
    put16(1);
    // Six reserved zero bytes complete the fixed part before the channel count.
    out.insert(out.end(), 6, 0);
    put16(channels);
    // Height is stored before width.
    put32(std::uint32_t(h));
    put32(std::uint32_t(w));
    put16(bits == 1 ? 1 : 8);
    put16(mode);
    if (mode == 2) {
        // 768 bytes of colour data hold the full 256-entry table as planes of red, green and blue,
        // which is the layout DecodePsd reads for mode 2.
        put32(768);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) {
                const RGBQUAD& q = pic.Table()[i];
                out.push_back(c == 0 ? q.rgbRed : c == 1 ? q.rgbGreen : q.rgbBlue);
            }
    } else {
        put32(0);
    }
    put32(0); // resources
    put32(0); // layers
    put16(0); // raw
    // Bitmap mode shows set bits black.
    const auto luma = [&](int i) {
        // Brightness weighted 3, 6 and 1 out of 10.
        return pic.Table()[i].rgbRed * 3 + pic.Table()[i].rgbGreen * 6 + pic.Table()[i].rgbBlue;
    };
    // When entry 0 is the darker colour, the bits are flipped so that dark pixels become set bits.
    const bool invert = bits == 1 && luma(0) < luma(1);
    // Bytes in one stored row of one plane: (w + 7) / 8 for bitmap and w otherwise.
    const SIZE_T bpl = bits == 1 ? SIZE_T((w + 7) / 8) : SIZE_T(w);
    for (unsigned plane = 0; plane < channels; ++plane)
        for (long y = 0; y < h; ++y) {
            const BYTE* src = pic.Row(y);
            if (bits == 1) {
                for (SIZE_T i = 0; i < bpl; ++i)
                    out.push_back(invert ? BYTE(~src[i]) : src[i]);
                // Padding bits in the last byte are cleared after any inversion, which would
                // otherwise set them.
                if (w & 7) out.back() &= BYTE(0xFF << (8 - (w & 7)));
            } else if (bits == 8) {
                out.insert(out.end(), src, src + w);
            } else {
                // Plane 0 takes byte 2 of each pixel (red), since rows are blue, green, red.
                for (long x = 0; x < w; ++x)
                    out.push_back(src[3 * x + 2 - plane]);
            }
        }
    return IMG_SUCCESS;
}

} // namespace imaging
