// libFuzzer target: any bytes are described and loaded by content or refused with a code;
// what loads was described with its width, height and depth, and saves in every lossless
// format that writes its depth (refused only as too large) and loads back the same.
//   bin/imaging_reader_fuzz CORPUS -max_total_time=600

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <imaging/KovaFile.h>
#include <imaging/KovaKern.h>

namespace {

// The colour of pixel (x, y) of a packed bitmap as 0xRRGGBB.
std::uint32_t ColourAt(const BYTE* p, int x, int y) {
    const int w = int(p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24), bits = p[14];
    const int entries = bits <= 8 ? 1 << bits : 0;
    const int stride = (w * bits + 31) / 32 * 4;
    const BYTE* row = p + 40 + entries * 4 + SIZE_T(stride) * SIZE_T(y);
    const BYTE* c;
    if (bits == 24) {
        c = row + 3 * x;
    } else {
        const int i = bits == 8   ? row[x]
                      : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                  : (row[x / 8] >> (7 - x % 8)) & 1;
        c = p + 40 + 4 * i;
    }
    return std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
}

// The lossless writers of each depth (the page-sized and JPEG-coded formats left out). Some
// hold black and white alone at 1 bit (bilevel codings, and PCX and Photoshop bitmaps, which
// keep no colours there): those only for such pictures.
struct Writer {
    int format;
    unsigned depths; // bit n: n bits a pixel
    bool blackAndWhiteAt1;
};
constexpr unsigned kAll = 1u << 1 | 1u << 4 | 1u << 8 | 1u << 24;
constexpr Writer kWriters[] = {
    {IMG_PNG, kAll, false},
    {IMG_BMP, kAll, false},
    {IMG_TIF, kAll, false},
    {IMG_PCX, kAll, true},
    {IMG_PCT, kAll, false},
    {IMG_PSD, 1u << 1 | 1u << 8 | 1u << 24, true},
    {IMG_TGA, 1u << 8 | 1u << 24, false},
    {IMG_GEM, 1u << 1, true},
    {IMG_MSP, 1u << 1, true},
    {IMG_TIF_G4, 1u << 1, true},
    {IMG_IOCA_G4, 1u << 1, true},
};

// A 1-bit picture whose two colours are black and white.
bool BlackAndWhite(const KOVABITMAP& b) {
    if (b.bitsPerPixel != 1) return false;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(b.dib));
    auto colour = [p](int i) {
        return std::uint32_t(p[40 + 4 * i + 2]) << 16 | std::uint32_t(p[40 + 4 * i + 1]) << 8 |
               p[40 + 4 * i];
    };
    const std::uint32_t a = colour(0), c = colour(1);
    GlobalUnlock(b.dib);
    return (a == 0 && c == 0xFFFFFF) || (a == 0xFFFFFF && c == 0);
}

bool SameColours(const KOVABITMAP& a, const KOVABITMAP& b) {
    if (a.width != b.width || a.height != b.height) return false;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(a.dib));
    const BYTE* q = static_cast<const BYTE*>(GlobalLock(b.dib));
    bool same = true;
    for (int y = 0; y < a.height && same; ++y)
        for (int x = 0; x < a.width && same; ++x)
            same = ColourAt(p, x, y) == ColourAt(q, x, y);
    GlobalUnlock(a.dib);
    GlobalUnlock(b.dib);
    return same;
}

// Saves in the format at the picture's own depth and loads back: the same colours.
void RoundTrip(KOVABITMAP& bitmap, int format) {
    HGLOBAL saved = nullptr;
    DWORD savedSize = 0;
    const int r = KovaSaveMemory(&saved, &bitmap, format, 0, 2, &savedSize);
    if (r == IMG_ERR_TOO_LARGE) return;
    if (r != IMG_SUCCESS) std::abort();
    KOVABITMAP back;
    KovaInitBitmap(&back, 1, 1, 1);
    if (KovaLoadMemory(saved, &back, 0, 1, 0, nullptr, nullptr, savedSize) != IMG_SUCCESS)
        std::abort();
    if (!SameColours(bitmap, back)) std::abort();
    KovaFreeBitmap(&back);
    GlobalFree(saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    const int described = KovaMemoryInfo(block, &info, DWORD(size));
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (KovaLoadMemory(block, &bitmap, 0, 1, 0, nullptr, nullptr, DWORD(size)) == IMG_SUCCESS) {
        // What loads was described as it loads.
        if (described != IMG_SUCCESS || int(info.width) != bitmap.width ||
            int(info.height) != bitmap.height || int(info.bitsPerPixel) != bitmap.bitsPerPixel)
            std::abort();
        // Round trips for pictures of up to 65,536 pixels: larger ones cost the fuzzer far more
        // time than they find.
        const bool small = std::int64_t(bitmap.width) * bitmap.height <= 65536;
        const bool blackAndWhite = BlackAndWhite(bitmap);
        for (const Writer& w : kWriters)
            if (small && (w.depths & (1u << bitmap.bitsPerPixel)) &&
                (bitmap.bitsPerPixel != 1 || !w.blackAndWhiteAt1 || blackAndWhite))
                RoundTrip(bitmap, w.format);
    }
    KovaFreeBitmap(&bitmap);
    GlobalFree(block);
    return 0;
}
