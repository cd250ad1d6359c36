// imgflt-lma: the toolkit's own 1-bit format ("KOVA Proprietary", version 1), read only. The
// coding is written down in BilevelCoder.h. Rows go to the host two at a time.
#include <imaging/ImagingToolkit.h>
#include <imaging/KovaFilter.h>
#include <imgfilter/FilterEntry.h>
#include <imgfilter/FilterRows.h>

#include <cstdint>
#include <cstring>

#include <imaging/BilevelCoder.h>

namespace {

// 1 with the header read, 0 for another format, or a failure code. Sizes are checked against
// the limits and against the bytes there: every row takes at least one bit.
int ReadHeader(int file, bilevel::Header& h) {
    std::uint8_t bytes[bilevel::kHeaderBytes];
    // The seek to 0 comes first because FltInfo passes the host's handle at whatever position it
    // has.
    if (flt::Seek(file, 0, 0) != 0) return FLT_ERR_READ;
    const int n = flt::Read(file, bytes, sizeof bytes);
    if (n < 0) return FLT_ERR_READ;
    // A short read goes to ParseHeader as it is, so a truncated header reports another format (0)
    // rather than a read failure.
    if (!bilevel::ParseHeader(bytes, std::size_t(n), h)) return 0;
    // The product is taken in 64 bits so that 65535 x 65535 cannot overflow before the limit
    // check.
    if (h.width < 1 || h.height < 1 ||
        std::uint64_t(h.width) * std::uint64_t(h.height) > IMG_MAX_PIXELS)
        return FLT_ERR_FORMAT;
    // Origin 2 with offset 0 returns the file's length.
    const long end = flt::Seek(file, 0, 2);
    // The end must lie past the header for the bit count below to mean anything; otherwise the
    // result is FLT_ERR_READ.
    if (end < long(bilevel::kHeaderBytes)) return FLT_ERR_READ;
    // Each row takes at least one bit, so height may not exceed 8 per data byte. For example, 2
    // data bytes allow 16 rows, and height 17 fails.
    if (std::uint64_t(h.height) > (std::uint64_t(end) - bilevel::kHeaderBytes) * 8)
        return FLT_ERR_FORMAT;
    // The file is left positioned at the first coded byte, where the decoder's reads through Fill
    // begin.
    return flt::Seek(file, long(bilevel::kHeaderBytes), 0) == long(bilevel::kHeaderBytes)
               ? 1
               : FLT_ERR_READ;
}

int FltInfo(KOVAFLTINFOREQUEST* request) {
    if (request == nullptr || request->info == nullptr) return IMG_ERR_PARAM;
    bilevel::Header h;
    // FltInfo passes 0 (another format) through unchanged, while FltLoad turns it into
    // FLT_ERR_FORMAT.
    if (const int r = ReadHeader(request->file, h); r != 1) return r;
    KOVAFLTINFO& info = *request->info;
    std::memset(&info, 0, sizeof info);
    info.format = IMG_CMP_KOVA1;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = 1;
    // The padded 1-bit stride times the height. For example, width 21 gives 4 bytes a row, so 20
    // bytes for 5 rows.
    info.sizeBytes = PaddedStride(h.width) * DWORD(h.height);
    // Perspective is 0 for bottom-up data and 2 otherwise, matching what FltLoad sets on the
    // bitmap.
    info.perspective = h.bottomUp ? 0 : 2;
    std::strcpy(info.compression, "KOVA Proprietary");
    info.pages = 1;
    return 1;
}

void* Alloc(std::size_t bytes) {
    // Sizes above 0x7FFF0000 are refused here rather than cut down to the DWORD that flt::Alloc
    // takes.
    return bytes > 0x7FFF0000u ? nullptr : flt::Alloc(DWORD(bytes));
}

int Fill(void* user, std::uint8_t* buffer, int capacity) {
    // The user pointer is the handle in Buffers, so the decoder's reads continue from where
    // ReadHeader left the position.
    return flt::Read(*static_cast<int*>(user), buffer, DWORD(capacity));
}

// Owns everything FltLoad takes, so every early return frees both buffers and closes the file.
struct Buffers {
    int file = -1;
    BYTE* rows = nullptr; // three unpacked rows for the cleaning and its result
    BYTE* out = nullptr;  // two packed rows
    ~Buffers() {
        flt::Free(rows);
        flt::Free(out);
        if (file >= 0) flt::Close(file);
    }
};

int FltLoad(KOVAFLTLOADREQUEST* request) {
    if (request == nullptr || request->bitmap == nullptr || request->callback == nullptr)
        return IMG_ERR_PARAM;
    Buffers b;
    b.file = flt::Open(request->path, 0, 0);
    if (b.file < 0) return FLT_ERR_OPEN;
    bilevel::Header h;
    if (const int r = ReadHeader(b.file, h); r != 1) return r == 0 ? FLT_ERR_FORMAT : r;
    const std::size_t width = std::size_t(h.width);
    const DWORD stride = PaddedStride(h.width);
    // Four unpacked rows of one byte per pixel: three form a ring of decoded rows and the fourth
    // holds the cleaned row.
    b.rows = static_cast<BYTE*>(flt::Alloc(DWORD(4 * width)));
    // Two packed rows, because rows go to the host in pairs.
    b.out = static_cast<BYTE*>(flt::Alloc(2 * stride));
    if (b.rows == nullptr || b.out == nullptr) return IMG_ERR_MEMORY;
    bilevel::Decoder decoder(Alloc, flt::Free);
    if (const int r = decoder.Start(h.width, request->bufferSize, Fill, &b.file); r != bilevel::kOk)
        return r;

    KOVAFLTBITMAP* bitmap = request->bitmap;
    if (const int r = flt::AllocBitmap(bitmap, h.width, h.height, 1); r != IMG_SUCCESS)
        return r == IMG_ERR_TOO_LARGE ? FLT_ERR_FORMAT : r;
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
    // The palette order follows the header flag, so pixel values stay as decoded while the colours
    // shown are correct.
    const RGBQUAD table[2] = {h.indexZeroWhite ? white : black, h.indexZeroWhite ? black : white};
    flt::CreatePalette(bitmap, table, 2);
    bitmap->perspective = h.bottomUp ? 0 : 2;
    bitmap->colorOrder = 0;

    // A ring of three rows: row y lives in slot y % 3, so rows y - 1, y and y + 1 are all present
    // while y is emitted.
    auto row = [&](int y) { return b.rows + width * std::size_t(y % 3); };
    BYTE* cleaned = b.rows + 3 * width;
    // Row y is final once the row after it is decoded (the cleaning looks at both neighbours).
    auto emit = [&](int y) {
        BYTE* packed = b.out + stride * DWORD(y % 2);
        const BYTE* pixels = row(y);
        if (h.clean) {
            bilevel::CleanRow(y > 0 ? row(y - 1) : nullptr, pixels,
                              y + 1 < h.height ? row(y + 1) : nullptr, h.width, cleaned);
            pixels = cleaned;
        }
        std::memset(packed, 0, stride);
        for (int x = 0; x < h.width; ++x)
            if (pixels[x]) packed[x / 8] |= BYTE(0x80 >> (x % 8));
        // An even row waits for its partner unless it is the last. For example, height 5 sends
        // rows 0-1, then 2-3, then row 4 alone.
        if (y % 2 == 0 && y + 1 < h.height) return 1;
        const int first = y - y % 2;
        // Every call carries 3, the first call adds 4 and the last adds 8. Height 5 gives 7, 3,
        // 11, and a picture sent in one call gives 15.
        const int flags = 3 | (first == 0 ? 4 : 0) | (y == h.height - 1 ? 8 : 0);
        return request->callback(request->user, bitmap, b.out, flags, first, y - first + 1,
                                 request->page);
    };
    for (int y = 0; y < h.height; ++y) {
        // Row y overwrites row y - 3, which was last needed when row y - 2 was emitted.
        if (const int r = decoder.Row(row(y)); r != bilevel::kOk) return r;
        // Emission lags decoding by one row because the cleaning reads the row below.
        if (y > 0)
            if (const int r = emit(y - 1); r != 1) return r;
    }
    // The last row is emitted after the loop, with no row below it.
    return emit(h.height - 1);
}

} // namespace

IMGFILTER_ORDINAL_TABLE_READ_ONLY(flt::kKernel, FltInfo, FltLoad)
