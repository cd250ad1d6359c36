// TIFF through libtiff over memory: the first page is read; bilevel, grey and palette pictures
// keep their depth, every other kind comes through libtiff's RGBA reader as 24 bits.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "Codec.h"
#include "Limits.h"

namespace imaging {
namespace {

// Reads and writes TIFF through libtiff, with MemoryStream and the callbacks standing in for a
// file: reading uses data and size, and writing grows out. Open wraps each use with quiet handlers
// and an allocation cap. Describe reads the first directory into a Layout and info. It decides
// whether rows can be copied directly or must go through libtiff's RGBA reader, and ReadDirect or
// ReadRgba then fills the Picture. EncodeTiff writes one directory, EncodeFax takes out its single
// strip, and DecodeFaxRows wraps raw fax data in a TIFF it builds in order to read it.
struct MemoryStream {
    const BYTE* data = nullptr;       // reading
    std::vector<BYTE>* out = nullptr; // writing
    // Length of data when reading; while out is set, out's size is used instead.
    toff_t size = 0;
    // Current offset, which a seek may set past the end.
    toff_t pos = 0;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(h);
    // With out set, the stream reads back what has been written so far.
    const BYTE* base = s->out ? s->out->data() : s->data;
    const toff_t size = s->out ? s->out->size() : s->size;
    // A read at or past the end returns 0 bytes; otherwise it returns as many bytes as are left,
    // up to n.
    if (n <= 0 || s->pos >= size) return 0;
    const toff_t take = std::min<toff_t>(toff_t(n), size - s->pos);
    std::memcpy(buf, base + s->pos, size_t(take));
    s->pos += take;
    return tmsize_t(take);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(h);
    if (s->out == nullptr || n < 0) return -1;
    // Writing past the end grows out, and resize zero-fills any bytes between the old end and pos.
    if (s->pos + toff_t(n) > s->out->size()) s->out->resize(size_t(s->pos + toff_t(n)));
    std::memcpy(s->out->data() + s->pos, buf, size_t(n));
    s->pos += toff_t(n);
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<MemoryStream*>(h);
    const toff_t size = s->out ? s->out->size() : s->size;
    // SEEK_SET, and any other whence value, counts from 0.
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? size : 0;
    const std::int64_t to = std::int64_t(base) + std::int64_t(off);
    // A seek before the start fails with (toff_t)-1; a seek past the end is allowed.
    if (to < 0) return toff_t(-1);
    s->pos = toff_t(to);
    return s->pos;
}

// The memory belongs to the caller, so closing frees nothing.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    auto* s = static_cast<MemoryStream*>(h);
    return s->out ? s->out->size() : s->size;
}
// Returning 0 declines memory mapping, so libtiff reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Drops libtiff's messages; a nonzero return tells libtiff not to pass them on to its global
// handlers.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Returns an empty pointer when libtiff can't open the stream. s must outlive the returned TIFF,
// which reads and writes through it.
TiffPtr Open(MemoryStream& s, const char* mode) {
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    // No single request of libtiff's may pass what the largest picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, tmsize_t(kMaxPixels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(o, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, Quiet, nullptr);
    TIFF* t = TIFFClientOpenExt("memory", mode, &s, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc, o);
    // libtiff takes what it needs from the options during the open, so they are freed at once.
    TIFFOpenOptionsFree(o);
    return TiffPtr(t);
}

struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    int bits = 24;       // depth loaded
    bool direct = false; // rows read as they stand (not through the RGBA reader)
};

// Reads the first directory into l and info. It returns IMG_SUCCESS only if the size is allowed
// and the file is not too short for it. info's format names the fax and JPEG codings and is plain
// IMG_TIF otherwise.
int Describe(TIFF* t, SIZE_T size, Layout& l, ImageInfo& info) {
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height))
        return IMG_ERR_DAMAGED;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
    // Without a photometric tag, 3 or more samples are taken as RGB and fewer as min-is-white.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    const bool grey =
        l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
    const bool strips = !TIFFIsTiled(t);
    l.direct = false;
    // Direct reading needs strips, because ReadDirect reads by scanline.
    if (strips && l.spp == 1 && grey && (l.bps == 1 || l.bps == 4 || l.bps == 8)) {
        l.bits = l.bps;
        l.direct = true;
    } else if (strips && l.spp == 1 && l.photometric == PHOTOMETRIC_PALETTE &&
               (l.bps == 1 || l.bps == 4 || l.bps == 8)) {
        l.bits = l.bps;
        l.direct = true;
    } else if (strips && l.spp == 3 && l.bps == 8 && l.photometric == PHOTOMETRIC_RGB &&
               l.planar == PLANARCONFIG_CONTIG) {
        l.bits = 24;
        l.direct = true;
    } else {
        l.bits = 24;
    }
    info.format = IMG_TIF;
    switch (l.compression) {
    case COMPRESSION_CCITTFAX3: {
        uint32_t options = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_GROUP3OPTIONS, &options);
        // Group 3 is reported as 2-D when its options set the 2-D bit, and as 1-D otherwise.
        info.format = (options & GROUP3OPT_2DENCODING) ? IMG_TIF_G3_2D : IMG_TIF_G3_1D;
        break;
    }
    case COMPRESSION_CCITTFAX4:
        info.format = IMG_TIF_G4;
        break;
    case COMPRESSION_JPEG:
        // Every JPEG TIFF is reported as 4:1:1, whatever its subsampling.
        info.format = IMG_TIF_JPEG_411;
        break;
    default:
        break;
    }
    info.width = long(l.width);
    info.height = long(l.height);
    info.bits = l.bits;
    // Counts every directory, though only the first is decoded.
    info.pages = int(TIFFNumberOfDirectories(t));
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr) &&
        xr > 0 && yr > 0 && xr < 1e6f && yr < 1e6f) {
        // Centimetres convert by 2.54, so 118.11 a centimetre gives 300 dpi. Having no unit gives
        // a factor of 0 and so 0 dpi.
        const float f = unit == RESUNIT_CENTIMETER ? 2.54f : unit == RESUNIT_INCH ? 1.0f : 0.0f;
        info.xDpi = int(xr * f + 0.5f);
        info.yDpi = int(yr * f + 0.5f);
    }
    if (!SizeAllowed(info.width, info.height)) return IMG_ERR_TOO_LARGE;
    // Fax rows take a bit at least; other codings at most deflate's expansion.
    const bool fax =
        l.compression == COMPRESSION_CCITTFAX3 || l.compression == COMPRESSION_CCITTFAX4 ||
        l.compression == COMPRESSION_CCITTRLE || l.compression == COMPRESSION_CCITTRLEW;
    // Fax data must give at least one bit per row, with 64 bytes of allowance. Other codings are
    // judged by CanFill against RawBytes at 1 bit a pixel and kDeflateExpansion.
    if (fax ? std::uint64_t(info.height) > (std::uint64_t(size) + 64) * 8
            : !CanFill(RawBytes(info.width, info.height, 1), size, kDeflateExpansion))
        return IMG_ERR_DAMAGED;
    return IMG_SUCCESS;
}

// Copies the rows of strip images through TIFFReadScanline into a Picture already created at
// l.bits, and sets its table first.
int ReadDirect(TIFF* t, const Layout& l, Picture& out) {
    const long w = long(l.width);
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return IMG_ERR_DAMAGED;
        // Old writers store 8-bit entries; then no entry passes 255.
        const int n = 1 << l.bps;
        bool eight = true;
        for (int i = 0; i < n; ++i)
            if (r[i] > 255 || g[i] > 255 || b[i] > 255) eight = false;
        // 16-bit entries keep their high byte, so 65535 becomes 255.
        const int shift = eight ? 0 : 8;
        for (int i = 0; i < n; ++i)
            out.Table()[i] =
                RGBQUAD{BYTE(b[i] >> shift), BYTE(g[i] >> shift), BYTE(r[i] >> shift), 0};
    } else if (l.spp == 1) {
        out.SetGreyTable();
        if (l.photometric == PHOTOMETRIC_MINISWHITE)
            std::reverse(out.Table(), out.Table() + (1 << l.bps));
    }
    const tmsize_t lineBytes = TIFFScanlineSize(t);
    const SIZE_T need = l.spp == 3 ? SIZE_T(w) * 3 : (SIZE_T(w) * l.bps + 7) / 8;
    // libtiff's scanline must hold at least the bytes copied per row.
    if (lineBytes < tmsize_t(need)) return IMG_ERR_DAMAGED;
    std::vector<BYTE> line(static_cast<size_t>(lineBytes));
    for (uint32_t y = 0; y < l.height; ++y) {
        if (TIFFReadScanline(t, line.data(), y, 0) < 0) return IMG_ERR_DAMAGED;
        BYTE* dst = out.Row(long(y));
        if (l.spp == 3) {
            for (long x = 0; x < w; ++x) {
                // Stored red, green, blue becomes the Picture's blue, green, red.
                dst[3 * x] = line[size_t(3 * x + 2)];
                dst[3 * x + 1] = line[size_t(3 * x + 1)];
                dst[3 * x + 2] = line[size_t(3 * x)];
            }
        } else {
            std::memcpy(dst, line.data(), need);
            // Bits past the width stay 0.
            if (const int spare = int(need * 8 - SIZE_T(w) * l.bps); spare > 0)
                dst[need - 1] = BYTE(dst[need - 1] & (0xFF << spare));
        }
    }
    return IMG_SUCCESS;
}

// Decodes any layout that libtiff's RGBA reader accepts, band by band, into 24-bit rows laid over
// white. TIFFRGBAImageEnd runs on every path after a successful Begin.
int ReadRgba(TIFF* t, const Layout& l, Picture& out) {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(t, message)) return IMG_ERR_UNSUPPORTED;
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageBegin(&img, t, 0, message)) return IMG_ERR_DAMAGED;
    // Top-left orientation makes raster row 0 the top row of the band, matching out.Row order.
    img.req_orientation = ORIENTATION_TOPLEFT;
    // Bands of whole strips (or rows of tiles): libtiff decodes every strip that a band touches
    // from its start, so a band that split a strip would decode it again for each band, and a
    // picture of one strip would cost a pass over it per band. At least 64 rows a band.
    uint32_t unit = 0;
    if (TIFFIsTiled(t))
        TIFFGetField(t, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &unit);
    // A missing or oversized strip or tile length is held within 1 to height.
    unit = std::clamp<uint32_t>(unit, 1, l.height);
    // Bands are whole multiples of unit. 8-row strips give 64 rows, 10-row strips give 60 and
    // 100-row strips give 100. A one-strip picture of height 30 gives 30.
    const uint32_t band = std::min(l.height, unit >= 64 ? unit : unit * (64 / unit));
    std::vector<uint32_t> raster(size_t(l.width) * band);
    int result = IMG_SUCCESS;
    for (uint32_t y0 = 0; y0 < l.height && result == IMG_SUCCESS; y0 += band) {
        const uint32_t rows = std::min(band, l.height - y0);
        // row_offset makes TIFFRGBAImageGet start at row y0.
        img.row_offset = int(y0);
        img.col_offset = 0;
        // Pixels the reader leaves untouched stay opaque white.
        std::fill(raster.begin(), raster.end(), 0xFFFFFFFFu);
        if (!TIFFRGBAImageGet(&img, raster.data(), l.width, rows)) {
            result = IMG_ERR_DAMAGED;
            break;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            BYTE* dst = out.Row(long(y0 + r));
            for (uint32_t x = 0; x < l.width; ++x) {
                const uint32_t p = raster[size_t(r) * l.width + x];
                // over adds the uncovered share as white, with sums capped at 255. Alpha 0 makes
                // any colour 255, and alpha 255 leaves it as it is.
                const unsigned a = TIFFGetA(p);
                // Colours come premultiplied or not; either goes over white.
                auto over = [a](unsigned c) { return BYTE(std::min(255u, c + (255 - a))); };
                dst[3 * x] = over(TIFFGetB(p));
                dst[3 * x + 1] = over(TIFFGetG(p));
                dst[3 * x + 2] = over(TIFFGetR(p));
            }
        }
    }
    TIFFRGBAImageEnd(&img);
    return result;
}

} // namespace

// 'II' is followed by 42 little-endian, and 'MM' by 42 big-endian.
bool IsTiff(const BYTE* data, SIZE_T size) {
    return size >= 8 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

int InfoTiff(const BYTE* data, SIZE_T size, ImageInfo& info) {
    MemoryStream s{data, nullptr, size, 0};
    // "rm" opens for reading without memory mapping.
    TiffPtr t = Open(s, "rm");
    if (!t) return IMG_ERR_DAMAGED;
    Layout l;
    return Describe(t.get(), size, l, info);
}

int DecodeTiff(const BYTE* data, SIZE_T size, Picture& out) {
    MemoryStream s{data, nullptr, size, 0};
    TiffPtr t = Open(s, "rm");
    if (!t) return IMG_ERR_DAMAGED;
    Layout l;
    ImageInfo info;
    if (const int r = Describe(t.get(), size, l, info); r != IMG_SUCCESS) return r;
    if (const int r = out.Create(info.width, info.height, l.bits); r != IMG_SUCCESS) return r;
    const int r = l.direct ? ReadDirect(t.get(), l, out) : ReadRgba(t.get(), l, out);
    if (r != IMG_SUCCESS) return r;
    // The resolution comes from Describe and is 0 when the file gives none or gives no unit.
    out.SetResolution(info.xDpi, info.yDpi);
    return IMG_SUCCESS;
}

// Writes pic as a single-directory TIFF into out, which is cleared first. format picks fax, JPEG
// or no compression, and quality applies only to JPEG.
int EncodeTiff(const PictureView& pic, int format, int quality, std::vector<BYTE>& out) {
    const bool fax = format == IMG_TIF_G3_1D || format == IMG_TIF_G3_2D || format == IMG_TIF_G4;
    const bool jpeg =
        format == IMG_TIF_JPEG_411 || format == IMG_TIF_JPEG_422 || format == IMG_TIF_JPEG_444;
    const int bits = pic.Bits();
    const bool grey = bits == 8 && pic.GreyTable();
    // Fax codings take only 1-bit pictures, and JPEG takes only 24-bit or grey 8-bit ones.
    if (fax && bits != 1) return IMG_ERR_PARAM;
    if (jpeg && bits != 24 && !grey) return IMG_ERR_PARAM;
    out.clear();
    MemoryStream s{nullptr, &out, 0, 0};
    TiffPtr t = Open(s, "w");
    if (!t) return IMG_ERR_WRITE;
    const long w = pic.Width(), h = pic.Height();
    TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, uint32_t(h));
    // 24-bit pictures go as three 8-bit samples, and others as one sample of their depth.
    TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, uint16_t(bits == 24 ? 8 : bits));
    TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(bits == 24 ? 3 : 1));
    TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    const int xDpi = pic.XDpi(), yDpi = pic.YDpi();
    if (xDpi > 0 && yDpi > 0) {
        TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, float(xDpi));
        TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, float(yDpi));
    }
    // Bilevel pictures of black and white go as such (fax codings always: 1 is ink).
    bool inkIsOne = false, bilevel = false;
    if (bits == 1) {
        const auto luma = [](const RGBQUAD& q) {
            return q.rgbRed * 3 + q.rgbGreen * 6 + q.rgbBlue;
        };
        // Brightness weighted 3, 6 and 1; dark0 is true when entry 0 is the darker colour.
        const bool dark0 = luma(pic.Table()[0]) < luma(pic.Table()[1]);
        // The picture is bilevel when faxing, when the table is grey, or when the table is exactly
        // white at 0 and black at 1. Other 1-bit tables go as a palette.
        bilevel = fax || (pic.GreyTable() ||
                          (pic.Table()[0].rgbRed == 255 && pic.Table()[1].rgbRed == 0 &&
                           pic.Table()[0].rgbGreen == 255 && pic.Table()[1].rgbGreen == 0 &&
                           pic.Table()[0].rgbBlue == 255 && pic.Table()[1].rgbBlue == 0));
        // Index 1 is ink when entry 0 is not the darker colour. Otherwise rows are inverted below,
        // so that the dark index becomes 1 as min-is-white needs.
        inkIsOne = !dark0;
    }
    std::vector<uint16_t> map[3];
    if (bits == 24) {
        // JPEG colour is stored as YCbCr; with JPEGCOLORMODE_RGB set below, libtiff converts from
        // the RGB rows it is given.
        TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    } else if (grey || bilevel) {
        TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC,
                     bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const int n = TableEntries(bits);
        for (auto& m : map)
            m.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            // Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535.
            map[0][size_t(i)] = uint16_t(pic.Table()[i].rgbRed * 257);
            map[1][size_t(i)] = uint16_t(pic.Table()[i].rgbGreen * 257);
            map[2][size_t(i)] = uint16_t(pic.Table()[i].rgbBlue * 257);
        }
        TIFFSetField(t.get(), TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    switch (format) {
    case IMG_TIF_G3_1D:
    case IMG_TIF_G3_2D:
        TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(t.get(), TIFFTAG_GROUP3OPTIONS,
                     uint32_t(format == IMG_TIF_G3_2D ? GROUP3OPT_2DENCODING : 0));
        break;
    case IMG_TIF_G4:
        TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        break;
    default:
        if (jpeg) {
            TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(t.get(), TIFFTAG_JPEGQUALITY, JpegQuality(quality));
            if (bits == 24) {
                // Subsampling is across by down: 4:4:4 is 1 × 1, 4:2:2 is 2 × 1 and 4:1:1 is 2 ×
                // 2.
                const uint16_t across = format == IMG_TIF_JPEG_444 ? 1 : 2;
                const uint16_t down = format == IMG_TIF_JPEG_411 ? 2 : 1;
                TIFFSetField(t.get(), TIFFTAG_YCBCRSUBSAMPLING, across, down);
                TIFFSetField(t.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            }
        } else {
            TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        }
    }
    // Fax data in one strip, so that the raw codings can be taken out whole.
    TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP,
                 fax    ? uint32_t(h)
                 : jpeg ? uint32_t(16)
                        : TIFFDefaultStripSize(t.get(), 0));
    // Packed bytes of one row: 3 per pixel at 24 bits, otherwise width × bits rounded up to whole
    // bytes.
    const SIZE_T need = bits == 24 ? SIZE_T(w) * 3 : (SIZE_T(w) * unsigned(bits) + 7) / 8;
    // Sized to the larger of that and libtiff's scanline size, since TIFFWriteScanline takes a
    // full scanline.
    std::vector<BYTE> line(std::max<SIZE_T>(need, SIZE_T(TIFFScanlineSize(t.get()))));
    for (long y = 0; y < h; ++y) {
        const BYTE* src = pic.Row(y);
        if (bits == 24) {
            for (long x = 0; x < w; ++x) {
                line[size_t(3 * x)] = src[3 * x + 2];
                line[size_t(3 * x + 1)] = src[3 * x + 1];
                line[size_t(3 * x + 2)] = src[3 * x];
            }
        } else {
            std::memcpy(line.data(), src, need);
            // Flips the bits when the dark colour is index 0, so that ink is 1 as min-is-white
            // declares.
            if (bits == 1 && bilevel && !inkIsOne)
                for (SIZE_T i = 0; i < need; ++i)
                    line[i] = BYTE(~line[i]);
            // Clears the bits past the width, which inversion would have set; width 10 at 1 bit
            // leaves the mask 0xC0.
            if (const int spare = int(need * 8 - SIZE_T(w) * unsigned(bits)); spare > 0)
                line[need - 1] = BYTE(line[need - 1] & (0xFF << spare));
        }
        if (TIFFWriteScanline(t.get(), line.data(), uint32_t(y), 0) < 0) return IMG_ERR_WRITE;
    }
    // The directory must be written before closing, or the file lacks its tags.
    if (!TIFFWriteDirectory(t.get())) return IMG_ERR_WRITE;
    // Closing flushes libtiff's remaining writes into out, so out is complete only after this.
    t.reset();
    return IMG_SUCCESS;
}

// Raw CCITT data (codes 66-68): the fax coding of a one-strip TIFF, without the TIFF around it.
int EncodeFax(const PictureView& pic, int format, std::vector<BYTE>& out) {
    // Maps each raw fax code to its TIFF format; any code other than the two Group 3 ones becomes
    // Group 4.
    const int tiffFormat = format == IMG_FAX_G3_1D   ? IMG_TIF_G3_1D
                           : format == IMG_FAX_G3_2D ? IMG_TIF_G3_2D
                                                     : IMG_TIF_G4;
    std::vector<BYTE> tiff;
    // Quality plays no part in fax codings, so 0 is passed.
    if (const int r = EncodeTiff(pic, tiffFormat, 0, tiff); r != IMG_SUCCESS) return r;
    MemoryStream s{tiff.data(), nullptr, tiff.size(), 0};
    TiffPtr t = Open(s, "rm");
    // EncodeTiff writes fax data as one strip; if there is any other count, the coding can't be
    // taken out whole.
    if (!t || TIFFNumberOfStrips(t.get()) != 1) return IMG_ERR_WRITE;
    uint64_t* counts = nullptr;
    if (!TIFFGetField(t.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || counts == nullptr)
        return IMG_ERR_WRITE;
    // The strip's stored byte count is the length of the raw coding.
    out.resize(size_t(counts[0]));
    // TIFFReadRawStrip returns the coded bytes without decoding them, and a short read counts as a
    // write error.
    if (TIFFReadRawStrip(t.get(), 0, out.data(), tmsize_t(out.size())) != tmsize_t(out.size()))
        return IMG_ERR_WRITE;
    return IMG_SUCCESS;
}

// Raw CCITT data as a one-strip TIFF around it, read through libtiff.
int DecodeFaxRows(const BYTE* data, SIZE_T size, int width, int height, int coding, BYTE* rows,
                  SIZE_T stride) {
    // Writes height rows of packed 1-bit pixels into rows, stride bytes apart. Coding 1 is Group 3
    // 1-D, 2 is Group 3 2-D and 3 is Group 4, as the tags below set.
    if (data == nullptr || rows == nullptr || !SizeAllowed(width, height)) return IMG_ERR_PARAM;
    // stride must hold one packed row, and the size cap keeps the strip length and data offset
    // within 32 bits.
    if (stride < (SIZE_T(width) + 7) / 8 || size > 0x7FFF0000u) return IMG_ERR_PARAM;
    // Each row takes a bit at least.
    if (std::uint64_t(height) > (std::uint64_t(size) + 64) * 8) return IMG_ERR_DAMAGED;
    struct Tag {
        uint16_t tag, type;
        uint32_t value;
    };
    // libtiff's 1-D decoder refuses rows with as many runs as pixels at some widths (a
    // checkerboard 64 wide); declared wider, such rows end at their EOL and the rest stays white.
    const int declared = coding == 1 ? width + 32 : width;
    // Tags in ascending order, each with one value. 256 is width and 257 height, 258 one bit a
    // sample, and 259 compression 3 (Group 3) or 4 (Group 4). 262 is photometric 0, so 0 is white,
    // and 273 the strip offset. 277 is one sample, 278 one strip of all rows, 279 the strip byte
    // count and 292 the Group 3 options, with 1 for 2-D. Type 4 is LONG and 3 is SHORT.
    const Tag tags[] = {
        {256, 4, uint32_t(declared)},
        {257, 4, uint32_t(height)},
        {258, 3, 1},
        {259, 3, coding == 3 ? 4u : 3u},
        {262, 3, 0},
        {273, 4, 0}, // the strip, filled below
        {277, 3, 1},
        {278, 4, uint32_t(height)},
        {279, 4, uint32_t(size)},
        {292, 4, coding == 2 ? 1u : 0u},
    };
    // Group 4 drops the last tag, the Group 3 options.
    const int count = coding == 3 ? 9 : 10;
    // Little-endian header with the directory at offset 8.
    std::vector<BYTE> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // The data follows the directory: 8 header bytes, 2 for the count, 12 per entry and 4 for the
    // next-directory offset. That makes 134 bytes with 10 tags and 122 with 9.
    const uint32_t dataAt = uint32_t(8 + 2 + 12 * count + 4);
    PutLe16(tiff, unsigned(count));
    for (int i = 0; i < count; ++i) {
        PutLe16(tiff, tags[i].tag);
        PutLe16(tiff, tags[i].type);
        // Each tag counts one value; a SHORT value sits in the low two bytes of the little-endian
        // value field.
        PutLe32(tiff, 1);
        PutLe32(tiff, tags[i].tag == 273 ? dataAt : tags[i].value);
    }
    // No further directory follows.
    PutLe32(tiff, 0);
    tiff.insert(tiff.end(), data, data + size);
    MemoryStream s{tiff.data(), nullptr, tiff.size(), 0};
    TiffPtr t = Open(s, "rm");
    if (!t) return IMG_ERR_DAMAGED;
    const SIZE_T line = SIZE_T(TIFFScanlineSize(t.get()));
    const SIZE_T used = (SIZE_T(width) + 7) / 8;
    // The scanline has the declared width: about 4 bytes wider than used for coding 1 and equal to
    // used otherwise. Anything outside used to used + 8 is refused.
    if (line < used || line > used + 8) return IMG_ERR_DAMAGED;
    std::vector<BYTE> scan(line);
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(t.get(), scan.data(), uint32_t(y), 0) < 0) return IMG_ERR_DAMAGED;
        BYTE* row = rows + stride * SIZE_T(y);
        // Only the picture's bytes are copied; the extra declared columns are dropped and the
        // trailing bits are cleared.
        std::memcpy(row, scan.data(), used);
        if (width % 8 != 0) row[used - 1] = BYTE(row[used - 1] & (0xFF << (8 - width % 8)));
    }
    return IMG_SUCCESS;
}

} // namespace imaging
