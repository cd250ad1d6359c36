// imgflt-wpg: WPG 1 files. A 16-byte header (FF 'W' 'P' 'C', byte 10 the version 1), then
// records: a type byte and a length byte (0xFF: a 16-bit length follows; its top bit set: a
// second word follows and the length is (first & 0x7FFF) << 16 | second). Read: colour maps
// (14: first index, count, RGB triplets; entries past 255 dropped) and the first bitmap (11, or
// 20 after 10 bytes of its own): width, height, depth, x and y resolution, then rows of whole
// bytes, top first, run-length coded per byte n:
//   n & 0x80, n != 0x80   the next byte (n & 0x7F) times
//   0x80 c                c bytes 0xFF
//   0 c                   the row before repeated c times
//   other                 n bytes as they stand
// Depths 1, 2 (loaded at 4), 4 and 8. Written at 1, 4 and 8 bits with a colour map.
#include <imaging/ImagingToolkit.h>
#include <imaging/KovaFilter.h>
#include <imgfilter/FilterEntry.h>
#include <imgfilter/FilterRows.h>
#include <imgfilter/SavedPicture.h>
#include <win32/module.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The four bytes that Scan compares at offset 0 and that FltSave writes first.
constexpr BYTE kMagic[4] = {0xFF, 'W', 'P', 'C'};
constexpr int kFileHeader = 16;

// Scan fills this from the file's header, colour maps and first bitmap record, and FltLoad then
// reads it. Entries whose mapped flag stays false get a grey ramp when the palette is built.
struct Image {
    int width = 0, height = 0, depth = 0, xDpi = 0, yDpi = 0;
    long dataStart = 0;
    std::uint64_t dataLength = 0;
    RGBQUAD palette[256] = {};
    bool mapped[256] = {}; // set by a colour map
    long fileSize = 0;
    // Depth 2 is widened to 4 bits per pixel for the loaded bitmap, so Info and Load report and
    // allocate at 4.
    int LoadBits() const { return depth == 2 ? 4 : depth; }
    // Bytes in one coded row, rounded up to whole bytes; for example, width 10 at depth 2 is (20 +
    // 7) / 8 = 3.
    std::uint64_t RowBytes() const { return (std::uint64_t(width) * unsigned(depth) + 7) / 8; }
};

// Returns 1 for a full read, 0 for a short one and -1 for a read error. Callers turn 0 into
// FLT_ERR_FORMAT, because the file ended inside a field, and -1 into FLT_ERR_READ.
int ReadExact(int file, void* buffer, DWORD count) {
    const int n = flt::Read(file, buffer, count);
    return n < 0 ? -1 : n == int(count) ? 1 : 0;
}

// Walks the records to the first bitmap: 1, 0 for another format, or a failure code.
int Scan(int file, Image& image) {
    BYTE h[kFileHeader];
    // Seek returns the new position, so anything but 0 means the rewind failed.
    if (flt::Seek(file, 0, 0) != 0) return FLT_ERR_READ;
    const int got = flt::Read(file, h, kFileHeader);
    if (got < 0) return FLT_ERR_READ;
    // A short header, the wrong magic or a version other than 1 returns 0, not an error, so the
    // caller can treat the file as another format.
    if (got < kFileHeader || std::memcmp(h, kMagic, 4) != 0 || h[10] != 1) return 0;
    // Seeking to the end (origin 2) gives the file size, which bounds every record below.
    image.fileSize = flt::Seek(file, 0, 2);
    if (image.fileSize < 0) return FLT_ERR_READ;
    long at = kFileHeader;
    // Each pass moves at past the type and length bytes, checks the record fits in the file, then
    // either returns at the bitmap or steps over the record's data.
    while (at < image.fileSize) {
        BYTE head[2];
        if (flt::Seek(file, at, 0) != at) return FLT_ERR_READ;
        if (int r = ReadExact(file, head, 2); r <= 0) return r < 0 ? FLT_ERR_READ : FLT_ERR_FORMAT;
        at += 2;
        std::uint64_t length = head[1];
        if (head[1] == 0xFF) {
            BYTE w[2];
            if (int r = ReadExact(file, w, 2); r <= 0) return r < 0 ? FLT_ERR_READ : FLT_ERR_FORMAT;
            at += 2;
            length = unsigned(w[0] | w[1] << 8);
            // With the top bit set the length is 31 bits: words 0x8001 and 0x0002 give (1 << 16) |
            // 2 = 65538.
            if (length & 0x8000) {
                BYTE w2[2];
                if (int r = ReadExact(file, w2, 2); r <= 0)
                    return r < 0 ? FLT_ERR_READ : FLT_ERR_FORMAT;
                at += 2;
                length = (length & 0x7FFF) << 16 | unsigned(w2[0] | w2[1] << 8);
            }
        }
        // The sum is done in 64 bits so a huge length cannot wrap past the check.
        if (std::uint64_t(at) + length > std::uint64_t(image.fileSize)) return FLT_ERR_FORMAT;
        const BYTE type = head[0];
        // An end record reached before any bitmap means there is nothing to load.
        if (type == 16) return FLT_ERR_FORMAT; // the end before a bitmap
        if (type == 14) {
            // Room for the 4-byte prefix and 256 triplets; a longer record is read only this far,
            // and the check below still tests count against the full record length.
            BYTE m[4 + 3 * 256];
            if (length < 4) return FLT_ERR_FORMAT;
            const DWORD take = DWORD(length < sizeof m ? length : sizeof m);
            if (ReadExact(file, m, take) <= 0) return FLT_ERR_READ;
            const int first = m[0] | m[1] << 8, count = m[2] | m[3] << 8;
            if (std::uint64_t(4) + 3u * unsigned(count) > length) return FLT_ERR_FORMAT;
            // Entries past index 255 are dropped. Colours are stored R, G, B and are placed in
            // RGBQUAD's blue, green, red order.
            for (int i = 0; i < count && first + i < 256; ++i) {
                // Stops at a triplet that lies past the bytes actually read into m.
                if (4 + 3 * i + 2 >= int(take)) break;
                const BYTE* c = m + 4 + 3 * i;
                image.palette[first + i] = RGBQUAD{c[2], c[1], c[0], 0};
                image.mapped[first + i] = true;
            }
        } else if (type == 11 || type == 20) {
            // Type 20 carries 10 bytes of its own before the same 10-byte bitmap header as type
            // 11.
            const std::uint64_t skip = type == 20 ? 10 : 0;
            BYTE b[20];
            if (length < skip + 10) return FLT_ERR_FORMAT;
            if (ReadExact(file, b, DWORD(skip + 10)) <= 0) return FLT_ERR_READ;
            const BYTE* p = b + skip;
            image.width = p[0] | p[1] << 8;
            image.height = p[2] | p[3] << 8;
            image.depth = p[4] | p[5] << 8;
            image.xDpi = p[6] | p[7] << 8;
            image.yDpi = p[8] | p[9] << 8;
            // File offset of the coded rows, used by FltLoad to seek straight to them.
            image.dataStart = long(at + long(skip) + 10);
            image.dataLength = length - skip - 10;
            if (image.depth != 1 && image.depth != 2 && image.depth != 4 && image.depth != 8)
                return FLT_ERR_BITS;
            if (image.width < 1 || image.height < 1 ||
                std::uint64_t(image.width) * std::uint64_t(image.height) > IMG_MAX_PIXELS)
                return FLT_ERR_FORMAT;
            // A row repeat stands for at most 255 rows in 2 bytes; 127 bytes need 2 bytes.
            const std::uint64_t raw = image.RowBytes() * unsigned(image.height);
            // Rejects a header whose raw size could not come from this much coded data, before
            // anything is allocated. For example, dataLength 2 with 4-byte rows allows at most 4 *
            // 127 + 4 * 255 * 2 = 2548 bytes.
            if (raw >
                (image.dataLength + 2) * 127 + image.RowBytes() * 255 * (image.dataLength / 2 + 1))
                return FLT_ERR_FORMAT;
            if (image.dataLength == 0) return FLT_ERR_FORMAT;
            return 1;
        }
        // Records other than maps and bitmaps are stepped over; only maps that come before the
        // bitmap reach the palette.
        at = long(std::uint64_t(at) + length);
    }
    // The records ran out without a bitmap.
    return FLT_ERR_FORMAT;
}

int FltInfo(KOVAFLTINFOREQUEST* request) {
    if (request == nullptr || request->info == nullptr) return IMG_ERR_PARAM;
    Image image;
    const int r = Scan(request->file, image);
    // Scan's 0 (not this format) and its error codes are passed through unchanged.
    if (r != 1) return r;
    KOVAFLTINFO& info = *request->info;
    std::memset(&info, 0, sizeof info);
    info.format = IMG_WPG;
    info.width = image.width;
    info.height = image.height;
    info.bitsPerPixel = image.LoadBits();
    // Sized at the load depth, so a 2-bit file is reported as 4 bits per pixel.
    info.sizeBytes = PaddedStride(image.width, info.bitsPerPixel) * DWORD(image.height);
    info.perspective = 2;
    std::strcpy(info.compression, "Run Length");
    info.pages = 1;
    info.xResolution = image.xDpi;
    info.yResolution = image.yDpi;
    return 1;
}

// Frees the buffers and closes the file on every return path of FltLoad.
struct Buffers {
    int file = -1;
    BYTE* data = nullptr;
    BYTE* raw = nullptr;
    BYTE* row = nullptr;
    ~Buffers() {
        flt::Free(data);
        flt::Free(raw);
        flt::Free(row);
        if (file >= 0) flt::Close(file);
    }
};

// Expands the coded rows; false when the data end first or a repeat has no row before it.
bool Expand(const BYTE* in, std::uint64_t size, BYTE* out, std::uint64_t rowBytes,
            std::uint64_t total) {
    // i indexes the coded input and o the expanded output. Every write is capped at total, so a
    // run may cross a row boundary but never overflow out.
    std::uint64_t i = 0, o = 0;
    while (o < total) {
        if (i >= size) return false;
        const BYTE n = in[i++];
        if (n & 0x80) {
            if (i >= size) return false;
            // 0x80 c means c bytes of 0xFF; any other high-bit code n repeats the next byte n &
            // 0x7F times.
            const unsigned count = n == 0x80 ? in[i] : n & 0x7Fu;
            const BYTE v = n == 0x80 ? 0xFF : in[i];
            ++i;
            for (unsigned k = 0; k < count && o < total; ++k)
                out[o++] = v;
        } else if (n == 0) {
            if (i >= size) return false;
            const unsigned count = in[i++];
            // A row repeat must start on a row boundary with at least one row already written. For
            // rows of 4, the codes 0 1 at o = 4 copy bytes 0..3 to 4..7.
            if (o % rowBytes != 0 || o < rowBytes) return false;
            for (unsigned k = 0; k < count && o < total; ++k, o += rowBytes)
                std::memcpy(out + o, out + o - rowBytes, size_t(rowBytes));
        } else {
            // Literal stretches must fit in the remaining input; i still advances by n even when
            // the output cap cuts the copy short.
            if (size - i < n) return false;
            for (unsigned k = 0; k < n && o < total; ++k)
                out[o++] = in[i + k];
            i += n;
        }
    }
    return true;
}

int FltLoad(KOVAFLTLOADREQUEST* request) {
    if (request == nullptr || request->bitmap == nullptr || request->callback == nullptr)
        return IMG_ERR_PARAM;
    Buffers b;
    b.file = flt::Open(request->path, 0, 0);
    if (b.file < 0) return FLT_ERR_OPEN;
    Image image;
    // Here the loader was already chosen, so Scan's "not this format" becomes a format error.
    if (const int r = Scan(b.file, image); r != 1) return r == 0 ? FLT_ERR_FORMAT : r;
    const std::uint64_t rowBytes = image.RowBytes();
    const std::uint64_t total = rowBytes * unsigned(image.height);
    const int bits = image.LoadBits();
    const DWORD outStride = PaddedStride(image.width, bits);
    // Keeps both sizes within the DWORD casts used for Alloc and ReadExact.
    if (total > 0x7FFF0000u || image.dataLength > 0x7FFF0000u) return IMG_ERR_MEMORY;
    b.data = static_cast<BYTE*>(flt::Alloc(DWORD(image.dataLength)));
    b.raw = static_cast<BYTE*>(flt::Alloc(DWORD(total)));
    b.row = static_cast<BYTE*>(flt::Alloc(outStride));
    if (b.data == nullptr || b.raw == nullptr || b.row == nullptr) return IMG_ERR_MEMORY;
    if (flt::Seek(b.file, image.dataStart, 0) != image.dataStart) return FLT_ERR_READ;
    if (ReadExact(b.file, b.data, DWORD(image.dataLength)) <= 0) return FLT_ERR_READ;
    if (!Expand(b.data, image.dataLength, b.raw, rowBytes, total)) return FLT_ERR_FORMAT;

    KOVAFLTBITMAP* bitmap = request->bitmap;
    // A bitmap too large to allocate is reported as a format error.
    if (const int r = flt::AllocBitmap(bitmap, image.width, image.height, bits); r != IMG_SUCCESS)
        return r == IMG_ERR_TOO_LARGE ? FLT_ERR_FORMAT : r;
    RGBQUAD palette[256];
    // 2 for depth 1, 16 for depths 2 and 4, 256 for depth 8. At depth 2, indices 4..15 are past
    // top and become black unless a map set them.
    const int entries = 1 << bits;
    for (int i = 0; i < entries; ++i) {
        if (image.mapped[i]) {
            palette[i] = image.palette[i];
        } else {
            // Grey ramp over the file's own depth: at depth 2, top is 3, so indices 1 and 2 become
            // 85 and 170.
            const int top = (1 << image.depth) - 1;
            const BYTE v = BYTE(i > top ? 0 : i * 255 / top);
            palette[i] = RGBQUAD{v, v, v, 0};
        }
    }
    flt::CreatePalette(bitmap, palette, entries);
    bitmap->perspective = 2;
    for (int y = 0; y < image.height; ++y) {
        // Clears the padding past rowBytes and the nibbles that the depth-2 path ORs into.
        std::memset(b.row, 0, outStride);
        const BYTE* in = b.raw + rowBytes * unsigned(y);
        if (image.depth == 2) {
            for (int x = 0; x < image.width; ++x) {
                // Two-bit pixels are taken high bits first and placed high nibble first: byte 0x1B
                // holds 0, 1, 2, 3 and becomes 0x01 0x23.
                const int v = (in[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                b.row[x >> 1] |= BYTE(v << ((x & 1) ? 0 : 4));
            }
        } else {
            std::memcpy(b.row, in, size_t(rowBytes));
        }
        // Any result other than 1 from DeliverRow ends the load with that result.
        const int r = DeliverRow(request, bitmap, b.row, y, image.height);
        if (r != 1) return r;
    }
    return 1;
}

// ---- saving ----

void PutRecord(std::vector<BYTE>& out, BYTE type, const std::vector<BYTE>& data) {
    // The same three length forms that Scan reads: under 0xFF in one byte, under 0x8000 as 0xFF
    // plus a word, otherwise 0xFF plus two words with the top bit on the high one. For example,
    // 0x12345 is written FF 01 80 45 23.
    out.push_back(type);
    const std::uint64_t n = data.size();
    if (n < 0xFF) {
        out.push_back(BYTE(n));
    } else if (n < 0x8000) {
        out.insert(out.end(), {0xFF, BYTE(n), BYTE(n >> 8)});
    } else {
        const unsigned high = unsigned(n >> 16) | 0x8000u;
        out.insert(out.end(), {0xFF, BYTE(high), BYTE(high >> 8), BYTE(n), BYTE(n >> 8)});
    }
    out.insert(out.end(), data.begin(), data.end());
}

// Little-endian, low byte first.
void Put16(std::vector<BYTE>& v, unsigned x) {
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
}

// One row in runs of equal bytes and literal stretches.
void CodeRow(const BYTE* row, std::size_t n, std::vector<BYTE>& out) {
    // Each row is coded on its own, so no run crosses rows. Runs of 2..127 equal bytes become 0x80
    // | run and the byte. Literal stretches of up to 127 bytes stop before a pair of equal bytes.
    // Row 5 5 5 7 8 8 becomes 83 05, 01 07, 82 08. The 0 and 0x80 codes are never written.
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 127 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.push_back(BYTE(0x80 | run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t lit = 1;
        while (i + lit < n && lit < 127 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1]))
            ++lit;
        out.push_back(BYTE(lit));
        out.insert(out.end(), row + i, row + i + lit);
        i += lit;
    }
}

int FltSave(KOVAFLTSAVEREQUEST* request) {
    const SavedPicture picture(request);
    if (!picture.Locked()) return IMG_ERR_PARAM;
    const BITMAPINFOHEADER& bih = picture.header;
    const int bits = picture.bits;
    const int width = picture.width, height = picture.height;
    // Only depths 1, 4 and 8 are written.
    if (bits != 1 && bits != 4 && bits != 8) return FLT_ERR_BITS;
    // Width and height must fit the 16-bit fields of the start and bitmap records.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) return IMG_ERR_PARAM;
    const int entries = 1 << bits;
    const RGBQUAD* table = picture.Table();
    const BYTE* pixels = picture.Pixels();
    const DWORD stride = PaddedStride(width, bits);
    // Unpadded bytes per row, as the coded data holds them; stride is the padded distance between
    // rows in pixels.
    const std::size_t rowBytes = (std::size_t(width) * unsigned(bits) + 7) / 8;

    std::vector<BYTE> out(kMagic, kMagic + 4);
    // The rest of the 16-byte header; byte 10 is 1, the version Scan requires.
    out.insert(out.end(), {16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0});
    // A 0x0F record of two bytes, then width and height; Scan steps over it.
    std::vector<BYTE> start = {1, 0};
    Put16(start, unsigned(width));
    Put16(start, unsigned(height));
    PutRecord(out, 0x0F, start);
    std::vector<BYTE> map;
    Put16(map, 0);
    Put16(map, unsigned(entries));
    // The map starts at index 0 and holds every entry for the depth, stored R, G, B.
    for (int i = 0; i < entries; ++i)
        map.insert(map.end(), {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue});
    PutRecord(out, 14, map);
    std::vector<BYTE> bitmap;
    Put16(bitmap, unsigned(width));
    Put16(bitmap, unsigned(height));
    Put16(bitmap, unsigned(bits));
    // A resolution of 0 or less becomes 75, and y falls back to x.
    const int dpi = request->bitmap->xResolution > 0 ? request->bitmap->xResolution : 75;
    Put16(bitmap, unsigned(dpi));
    Put16(bitmap, unsigned(request->bitmap->yResolution > 0 ? request->bitmap->yResolution : dpi));
    for (int y = 0; y < height; ++y)
        CodeRow(pixels + std::uint64_t(stride) * unsigned(bih.biHeight < 0 ? y : height - 1 - y),
                rowBytes, bitmap);
    // Keeps the size within the two-word length that PutRecord writes.
    if (bitmap.size() > 0x7FFFFFFFu) return IMG_ERR_MEMORY;
    PutRecord(out, 11, bitmap);
    // An empty end record (type 16).
    PutRecord(out, 16, {});

    const int file = flt::Open(request->path, 1, 0);
    if (file < 0) return FLT_ERR_CREATE;
    // The whole file goes out in one write; the result needs both the write and the close to
    // succeed.
    const bool written = flt::Write(file, out.data(), DWORD(out.size())) == int(out.size());
    const bool closed = flt::Close(file) == 0;
    return written && closed ? 1 : IMG_ERR_WRITE;
}

} // namespace

// Exposes FltInfo, FltLoad and FltSave through the filter's ordinal table.
IMGFILTER_ORDINAL_TABLE(flt::kKernel, FltInfo, FltLoad, FltSave)
