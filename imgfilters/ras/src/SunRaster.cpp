// imgflt-ras: Sun raster files. A 32-byte big-endian header (magic 59 A6 6A 95, width, height,
// depth, length, type, map type, map length), an RGB colour map as three planes, then rows
// padded to 16 bits. Type 2 codes runs: 0x80 0 is the byte 0x80, 0x80 n v is n + 1 bytes v.
// Type 3 keeps pixels of 24 and 32 bits in R, G, B order; the others in B, G, R (32 bits: a
// pad byte first). Depths 1, 4, 8, 16 (x-5-5-5, R first), 24 and 32 are read; 16 and 32 load
// at 24 bits. Writes the standard type at 1, 8 (4-bit pictures too) and 24 bits.
#include <imaging/ImagingToolkit.h>
#include <imaging/KovaFilter.h>
#include <imgfilter/FilterEntry.h>
#include <imgfilter/FilterRows.h>
#include <imgfilter/SavedPicture.h>
#include <win32/module.h>

#include <cstdint>
#include <cstring>

namespace {

// Compared with the first four header bytes; a short header or a mismatch makes ReadHeader answer
// 0 rather than one of the FLT_ERR codes.
constexpr BYTE kMagic[4] = {0x59, 0xA6, 0x6A, 0x95};
// Header type values. ReadHeader rejects anything above kTypeIff; types 4 and 5 pass ReadHeader
// and are named by FltInfo, but FltLoad refuses them.
constexpr int kTypeOld = 0, kTypeStandard = 1, kTypeRle = 2, kTypeRgb = 3, kTypeTiff = 4,
              kTypeIff = 5;
// A run of 0x80 255 v turns 3 input bytes into 256 output bytes, about 85.3 per byte, rounded up
// to 86. ReadHeader multiplies by it to bound how many rows run-length data could possibly fill.
constexpr std::uint64_t kRleExpansion = 86; // 256 bytes from a 3-byte run

// Reads four bytes as a big-endian value; for example 00 00 01 02 gives 258.
std::uint32_t Be32(const BYTE* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
// Inverse of Be32; FltSave uses it for every header field.
void PutBe32(BYTE* p, std::uint32_t v) {
    p[0] = BYTE(v >> 24);
    p[1] = BYTE(v >> 16);
    p[2] = BYTE(v >> 8);
    p[3] = BYTE(v);
}

// Fields are filled by ReadHeader from the file header. fileSize comes from seeking to the end of
// the file, not from the header's length field, which is never read.
struct Header {
    int width, height, depth, type, mapType, mapLength;
    long fileSize;
    // Row bytes in the file: width × depth bits rounded up to a multiple of 16 bits. For example,
    // 3 pixels at 24 bits are 72 bits, so (72 + 15) / 16 × 2 = 10 bytes. The product is taken in
    // 64 bits so it cannot overflow.
    std::uint64_t SunStride() const {
        return (std::uint64_t(width) * unsigned(depth) + 15) / 16 * 2;
    }
    // Depths 16, 24 and 32 all load as 24 bits; 1, 4 and 8 load unchanged.
    int LoadBits() const { return depth > 8 ? 24 : depth; }
    // Pixel data follows the 32-byte header and the colour map.
    long DataOffset() const { return 32 + mapLength; }
};

// Reads the header and checks it against the file: 1, or the module's failure code.
int ReadHeader(int file, Header& h) {
    BYTE b[32];
    // Seeks to the start because the info request hands over an already open file. The later seek
    // to the end leaves the position there, so FltLoad has to seek back before it reads the map.
    if (flt::Seek(file, 0, 0) != 0) return FLT_ERR_READ;
    const int n = flt::Read(file, b, 32);
    if (n < 0) return FLT_ERR_READ;
    if (n < 32 || std::memcmp(b, kMagic, 4) != 0) return 0;
    // Only the low 16 bits of width, height and depth are kept, so a width field of 0x00010003
    // reads as 3.
    h.width = int(Be32(b + 4) & 0xFFFF);
    h.height = int(Be32(b + 8) & 0xFFFF);
    h.depth = int(Be32(b + 12) & 0xFFFF);
    const std::uint32_t type = Be32(b + 20), mapType = Be32(b + 24), mapLength = Be32(b + 28);
    h.fileSize = flt::Seek(file, 0, 2);
    if (h.fileSize < 0) return FLT_ERR_READ;
    // Map type 2 (raw map) is rejected along with anything above 1.
    if (type > kTypeIff || mapType > 1) return FLT_ERR_FORMAT;
    // At most 768 bytes (256 entries in three planes of 256) and a multiple of 3, present exactly
    // when the map type is 1. A 4-byte map, a 771-byte map, or map type 0 with a length of 3 all
    // fail here.
    if (mapLength > 768 || mapLength % 3 != 0 || (mapType == 0) != (mapLength == 0))
        return FLT_ERR_FORMAT;
    h.type = int(type);
    h.mapType = int(mapType);
    h.mapLength = int(mapLength);
    // This runs after the type and map checks, so a bad depth is reported as FLT_ERR_BITS only
    // when those checks have passed.
    if (h.depth != 1 && h.depth != 4 && h.depth != 8 && h.depth != 16 && h.depth != 24 &&
        h.depth != 32)
        return FLT_ERR_BITS;
    // Each dimension is at most 65535 after masking, so the 64-bit product cannot overflow.
    if (h.width < 1 || h.height < 1 ||
        std::uint64_t(h.width) * std::uint64_t(h.height) > IMG_MAX_PIXELS)
        return FLT_ERR_FORMAT;
    // Embedded TIFF and IFF files skip the data-size check; only their header is described.
    if (h.type == kTypeTiff || h.type == kTypeIff) return 1;
    // The data must be able to fill the rows.
    if (h.fileSize < h.DataOffset()) return FLT_ERR_FORMAT;
    const std::uint64_t data = std::uint64_t(h.fileSize - h.DataOffset());
    const std::uint64_t raw = h.SunStride() * std::uint64_t(h.height);
    // Worked numbers: 4 × 4 at 8 bits uncompressed needs 16 bytes, so 15 bytes fail. Run-length
    // 200 × 8 at 8 bits needs 1600 bytes, while 6 data bytes bound it at (6 + 2) × 86 = 688, so it
    // fails here. 8 × 8 needs 64, and 2 data bytes allow 344, so that file passes here and only
    // fails later in Unrun.
    if (h.type == kTypeRle ? raw > (data + 2) * kRleExpansion : raw > data) return FLT_ERR_FORMAT;
    return 1;
}

// Text for the info's compression field; types 0, 1 and 3 are all "None".
const char* CompressionName(int type) {
    switch (type) {
    case kTypeRle:
        return "Run Length";
    case kTypeTiff:
        return "Embedded TIFF";
    case kTypeIff:
        return "Embedded IFF";
    default:
        return "None";
    }
}

// Returns the 0 or error code from ReadHeader unchanged; otherwise it fills the whole info from
// the header alone, without reading any pixels.
int FltInfo(KOVAFLTINFOREQUEST* request) {
    if (request == nullptr || request->info == nullptr) return IMG_ERR_PARAM;
    Header h;
    const int r = ReadHeader(request->file, h);
    if (r != 1) return r;
    KOVAFLTINFO& info = *request->info;
    // Fields not set below, such as flags and resolution, stay zero; the tests expect flags to be
    // 0.
    std::memset(&info, 0, sizeof info);
    info.format = IMG_SUN;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.LoadBits();
    // Sized at the loaded bit count. For the test's 5 × 3 file at 32 bits, loaded at 24, this is
    // 16 × 3: 15 pixel bytes per row, padded to 16.
    info.sizeBytes = PaddedStride(h.width, info.bitsPerPixel) * DWORD(h.height);
    info.perspective = 2;
    // The same value FltLoad puts on the bitmap for 24-bit loads.
    info.colorOrder = h.depth >= 9 ? 1 : 0;
    std::strcpy(info.compression, CompressionName(h.type));
    info.pages = 1;
    return 1;
}

// Owns what the load allocates through the services.
struct Buffers {
    // The destructor releases whatever was set, so every early return in FltLoad releases the file
    // and both buffers; the tests check that opened and allocated counts return to zero.
    int file = -1;
    BYTE* raw = nullptr;
    BYTE* row = nullptr;
    ~Buffers() {
        flt::Free(raw);
        flt::Free(row);
        if (file >= 0) flt::Close(file);
    }
};

// Expands run-length data into `out` (size bytes); false when the data end first.
bool Unrun(const BYTE* in, std::uint64_t inSize, BYTE* out, std::uint64_t size) {
    // i walks the packed input and o the output. Runs may cross row boundaries because the whole
    // picture is expanded in one pass.
    std::uint64_t i = 0, o = 0;
    while (o < size) {
        // Input running out before the output is full means the header promised more rows than the
        // runs provide.
        if (i >= inSize) return false;
        const BYTE c = in[i++];
        if (c != 0x80) {
            out[o++] = c;
            continue;
        }
        if (i >= inSize) return false;
        const unsigned n = in[i++];
        if (n == 0) {
            out[o++] = 0x80;
            continue;
        }
        if (i >= inSize) return false;
        const BYTE v = in[i++];
        // Writes n + 1 copies but stops at size, so a run overhanging the end is cut short. Input
        // left after the output is full is ignored. Example: 0x80 0, 0x80 2 7, 9, 0 gives 0x80, 7,
        // 7, 7, 9, 0.
        for (unsigned k = 0; k <= n && o < size; ++k)
            out[o++] = v;
    }
    return true;
}

// Writes one file row into out as bitmap row bytes: indexed depths copied as they are, and 16, 24
// and 32 bits turned into R, G, B triples.
void ConvertRow(const Header& h, const BYTE* in, BYTE* out) {
    switch (h.depth) {
    case 1:
    case 4:
    case 8:
        // Only the bytes that hold pixels are copied; the file's 16-bit padding is dropped. For
        // example, 3 pixels at 1 bit copy 1 byte.
        std::memcpy(out, in, (std::uint64_t(h.width) * unsigned(h.depth) + 7) / 8);
        break;
    case 16:
        for (int x = 0; x < h.width; ++x) {
            // Each pixel is a big-endian 16-bit word with red in bits 10 to 14.
            const unsigned v = unsigned(in[2 * x] << 8 | in[2 * x + 1]);
            const unsigned c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = BYTE(c[k] << 3 | c[k] >> 2);
        }
        break;
    default: { // out: R, G, B
        // size is 3 or 4; at 32 bits skip is 1, which steps over the leading pad byte of each
        // pixel.
        const int size = h.depth / 8;
        const int skip = size - 3;
        for (int x = 0; x < h.width; ++x) {
            const BYTE* p = in + size * x + skip;
            if (h.type == kTypeRgb) {
                out[3 * x] = p[0], out[3 * x + 1] = p[1], out[3 * x + 2] = p[2];
            } else {
                out[3 * x] = p[2], out[3 * x + 1] = p[1], out[3 * x + 2] = p[0];
            }
        }
    }
    }
}

int FltLoad(KOVAFLTLOADREQUEST* request) {
    // The callback is required because every row is delivered through DeliverRow.
    if (request == nullptr || request->bitmap == nullptr || request->callback == nullptr)
        return IMG_ERR_PARAM;
    Buffers b;
    b.file = flt::Open(request->path, 0, 0);
    if (b.file < 0) return FLT_ERR_OPEN;
    Header h;
    // A 0 (wrong magic or short header) is passed back just like an error code.
    if (const int r = ReadHeader(b.file, h); r != 1) return r;
    // ReadHeader accepts these types, but their data is not decoded here.
    if (h.type == kTypeTiff || h.type == kTypeIff) return FLT_ERR_FORMAT;
    KOVAFLTBITMAP* bitmap = request->bitmap;
    const int bits = h.LoadBits();

    // The colour map: three planes; without one black on white or a grey ramp.
    RGBQUAD quads[256] = {};
    // Stays 0 for loads above 8 bits, so those bitmaps get no palette.
    int colours = 0;
    // ReadHeader left the position at the end of the file, so the map's offset is sought
    // explicitly.
    if (flt::Seek(b.file, 32, 0) != 32) return FLT_ERR_READ;
    if (h.mapLength > 0) {
        BYTE map[768];
        if (flt::Read(b.file, map, DWORD(h.mapLength)) != h.mapLength) return FLT_ERR_READ;
        colours = h.mapLength / 3;
        // The planes hold all reds, then all greens, then all blues, while RGBQUAD holds blue,
        // green, red. For the map {r1, r2, g1, g2, b1, b2}, entry 1 becomes {b2, g2, r2}.
        for (int i = 0; i < colours; ++i)
            quads[i] = RGBQUAD{map[2 * colours + i], map[colours + i], map[i], 0};
    } else if (bits == 1) {
        // Index 0 is white; index 1 stays black from the zeroed table, giving "1 is black".
        quads[0] = RGBQUAD{255, 255, 255, 0};
        colours = 2;
    } else if (bits <= 8) {
        colours = 1 << bits;
        for (int i = 0; i < colours; ++i) {
            // A ramp from 0 to 255: at 4 bits the steps are i × 17; at 8 bits each index maps to
            // its own value.
            const BYTE v = BYTE(i * 255 / (colours - 1));
            quads[i] = RGBQUAD{v, v, v, 0};
        }
    }

    const std::uint64_t sunStride = h.SunStride();
    const std::uint64_t rawSize = sunStride * std::uint64_t(h.height);
    const std::uint64_t dataSize = std::uint64_t(h.fileSize - h.DataOffset());
    // Run-length input takes every byte after the map; uncompressed input reads exactly rawSize
    // bytes, and anything after that is ignored.
    const std::uint64_t readSize = h.type == kTypeRle ? dataSize : rawSize;
    // Keeping both sizes below 2^31 lets them pass as DWORD sizes and be compared with the int
    // counts that Read returns.
    if (rawSize > 0x7FFF0000u || readSize > 0x7FFF0000u) return IMG_ERR_MEMORY;
    const DWORD outStride = PaddedStride(h.width, bits);
    b.raw = static_cast<BYTE*>(flt::Alloc(DWORD(rawSize)));
    // One output row, cleared and reused for every row.
    b.row = static_cast<BYTE*>(flt::Alloc(outStride));
    if (b.raw == nullptr || b.row == nullptr) return IMG_ERR_MEMORY;
    if (h.type == kTypeRle) {
        // The packed copy is freed straight after expansion, before either failure return, so
        // Buffers never has to hold it.
        BYTE* packed = static_cast<BYTE*>(flt::Alloc(DWORD(readSize)));
        if (packed == nullptr) return IMG_ERR_MEMORY;
        const int n = flt::Read(b.file, packed, DWORD(readSize));
        // Unrun runs only after a full read.
        const bool ok = n == int(readSize) && Unrun(packed, readSize, b.raw, rawSize);
        flt::Free(packed);
        // A short or failed read is reported before a format fault in the runs.
        if (n != int(readSize)) return FLT_ERR_READ;
        if (!ok) return FLT_ERR_FORMAT;
    } else if (flt::Read(b.file, b.raw, DWORD(rawSize)) != int(rawSize)) {
        return FLT_ERR_READ;
    }

    // A size the bitmap cannot take is reported as a format error; other failures pass through.
    if (const int r = flt::AllocBitmap(bitmap, h.width, h.height, bits); r != IMG_SUCCESS)
        return r == IMG_ERR_TOO_LARGE ? FLT_ERR_FORMAT : r;
    if (colours > 0) flt::CreatePalette(bitmap, quads, colours);
    bitmap->perspective = 2;
    bitmap->colorOrder = bits == 24 ? 1 : 0;
    for (int y = 0; y < h.height; ++y) {
        // Clearing keeps the bytes past the converted pixels at zero in every row.
        std::memset(b.row, 0, outStride);
        ConvertRow(h, b.raw + sunStride * std::uint64_t(y), b.row);
        // Any answer other than 1 ends the load with that answer; the tests show a callback
        // returning 0 makes the load return 0.
        const int r = DeliverRow(request, bitmap, b.row, y, h.height);
        if (r != 1) return r;
    }
    return 1;
}

// ---- saving ----

struct SaveBuffers {
    int file = -1;
    BYTE* row = nullptr;
    ~SaveBuffers() {
        flt::Free(row);
        if (file >= 0) flt::Close(file);
    }
};

int FltSave(KOVAFLTSAVEREQUEST* request) {
    const SavedPicture picture(request);
    // A request whose picture cannot be locked is refused before anything is allocated or created.
    if (!picture.Locked()) return IMG_ERR_PARAM;
    const BITMAPINFOHEADER& bih = picture.header;
    SaveBuffers s;
    const int bits = picture.bits;
    // Only these bit counts are written; anything else is refused before a file exists.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return FLT_ERR_BITS;
    const int width = picture.width, height = picture.height;
    if (width < 1 || height < 1) return IMG_ERR_PARAM;
    // Palette size of the picture: 2, 16 or 256, and 0 at 24 bits.
    const int entries = bits <= 8 ? 1 << bits : 0;
    const RGBQUAD* table = picture.Table();
    const BYTE* pixels = picture.Pixels();
    const DWORD stride = PaddedStride(width, bits);

    // 4-bit pictures are written at depth 8, one index per byte; their 16-entry map still fits,
    // because all indices are below 16.
    const int depth = bits == 4 ? 8 : bits;
    // Computed the same way as Header::SunStride.
    const DWORD sunStride = DWORD((std::uint64_t(width) * unsigned(depth) + 15) / 16 * 2);
    // A black-and-white picture goes without a map, 1 black, as the format's readers expect
    // (some ignore a map at 1 bit); other two-colour pictures keep theirs.
    auto isGrey = [&](int i, BYTE v) {
        return table[i].rgbRed == v && table[i].rgbGreen == v && table[i].rgbBlue == v;
    };
    // Black at index 0 and white at index 1 needs the bits inverted to make 1 black. The reverse
    // order already has 1 black and is written as it is. Either order omits the map.
    const bool blackFirst = bits == 1 && isGrey(0, 0) && isGrey(1, 255);
    const bool whiteFirst = bits == 1 && isGrey(0, 255) && isGrey(1, 0);
    // With a map, its length is 6 bytes at 1 bit, 48 at 4 bits and 768 at 8 bits.
    const int mapLength = bits <= 8 && !blackFirst && !whiteFirst ? 3 * entries : 0;
    // Room for the header plus the largest map.
    BYTE head[32 + 768] = {};
    std::memcpy(head, kMagic, 4);
    PutBe32(head + 4, std::uint32_t(width));
    PutBe32(head + 8, std::uint32_t(height));
    PutBe32(head + 12, std::uint32_t(depth));
    // The length field counts the padded data bytes; for example, 3 × 2 at 24 bits gives 10 × 2 =
    // 20.
    PutBe32(head + 16, sunStride * std::uint32_t(height));
    PutBe32(head + 20, kTypeStandard);
    PutBe32(head + 24, mapLength > 0 ? 1 : 0);
    PutBe32(head + 28, std::uint32_t(mapLength));
    // Planes of reds, then greens, then blues, each with entries bytes.
    for (int i = 0; i < (mapLength > 0 ? entries : 0); ++i) {
        head[32 + i] = table[i].rgbRed;
        head[32 + entries + i] = table[i].rgbGreen;
        head[32 + 2 * entries + i] = table[i].rgbBlue;
    }
    // The row buffer is allocated before the file is opened, so a refused allocation returns
    // before any file is created.
    s.row = static_cast<BYTE*>(flt::Alloc(sunStride));
    if (s.row == nullptr) return IMG_ERR_MEMORY;
    s.file = flt::Open(request->path, 1, 0);
    if (s.file < 0) return FLT_ERR_CREATE;
    // Header and map go out in one write.
    if (flt::Write(s.file, head, DWORD(32 + mapLength)) != 32 + mapLength) return IMG_ERR_WRITE;
    for (int y = 0; y < height; ++y) {
        // The file stores the top row first. A negative biHeight marks a DIB stored top-down;
        // otherwise DIB row height - 1 - y is the file's row y.
        const BYTE* in =
            pixels + std::uint64_t(stride) * unsigned(bih.biHeight < 0 ? y : height - 1 - y);
        // Clearing leaves the 16-bit row padding at zero.
        std::memset(s.row, 0, sunStride);
        if (bits == 4) {
            for (int x = 0; x < width; ++x)
                s.row[x] = BYTE((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        } else if (bits == 24) {
            std::memcpy(s.row, in, std::uint64_t(width) * 3); // B, G, R as the standard type keeps
        } else {
            const std::size_t bytes = (std::uint64_t(width) * unsigned(bits) + 7) / 8;
            std::memcpy(s.row, in, bytes);
            if (blackFirst) // index 1 is white: turned to 1 black
                for (std::size_t i = 0; i < bytes; ++i)
                    s.row[i] = BYTE(~s.row[i]);
            // The mask is applied after any inversion, so inverted padding bits are cleared too.
            // For width 3: 0xBF inverts to 0x40, and 0xFF << 5 keeps the top 3 bits, giving 0x40.
            if (bits == 1 && width % 8 != 0) // the padding stays 0
                s.row[bytes - 1] &= BYTE(0xFF << (8 - width % 8));
        }
        if (flt::Write(s.file, s.row, sunStride) != int(sunStride)) return IMG_ERR_WRITE;
    }
    // The file is taken from SaveBuffers so that the result of Close decides success and the
    // destructor does not close it a second time.
    const int file = s.file;
    s.file = -1;
    return flt::Close(file) == 0 ? 1 : IMG_ERR_WRITE;
}

} // namespace

// The tests look these up as ordinals 100 (info), 101 (load) and 102 (save).
IMGFILTER_ORDINAL_TABLE(flt::kKernel, FltInfo, FltLoad, FltSave)
