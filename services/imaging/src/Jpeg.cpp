// JPEG (JFIF) through libjpeg. Errors of the codec return here through longjmp: every object
// with a destructor is made before the jump point and only resized after it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "Codec.h"
#include "Limits.h"

namespace imaging {
namespace {

// The error manager pointer that libjpeg keeps points at pub, the first member, so OnError can
// cast it back to the whole struct to reach jump. Only decoding attaches progress.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    jpeg_progress_mgr progress;
};

// This replaces libjpeg's default exit, which would end the process. It jumps back to the setjmp
// of the calling function, which destroys the codec object and returns an error code.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are dropped instead of being printed.
void Silent(j_common_ptr) {}

// Progressive files of many tiny scans take quadratic time; their count is bounded.
void OnProgress(j_common_ptr cinfo) {
    // The hook is only attached to decoders, and this test guards the cast below.
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Too many scans take the same path as a codec error, so the caller sees IMG_ERR_DAMAGED.
    if (std::uint64_t(d->input_scan_number) > kMaxJpegScans) OnError(cinfo);
}

// Must run before jpeg_create_*, which needs err set. The monitor is only filled in here: InfoJpeg
// never attaches it, so reading a header has no scan limit.
void Setup(jpeg_decompress_struct& d, ErrorManager& e) {
    d.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = OnError;
    e.pub.output_message = Silent;
    e.progress.progress_monitor = OnProgress;
}

// Unit 1 is dots per inch and unit 2 is dots per centimetre, e.g. 118 gives 118 * 2.54 + 0.5 =
// 300.22, so 300. Unit 0, an aspect ratio only, gives 0.
int Dpi(int unit, int density) {
    if (unit == 1) return density;
    if (unit == 2) return int(density * 2.54 + 0.5);
    return 0;
}

// Checks the header read: the size limits and whether the data can hold the blocks.
int CheckHeader(const jpeg_decompress_struct& d, SIZE_T size, ImageInfo& info) {
    // The default covers grey and any count of components other than three. Otherwise the first
    // component's sampling chooses: 1x1 is 4:4:4, 2x1 is 4:2:2, and a vertical factor of 2 is
    // 4:1:1.
    info.format = IMG_JPEG_411;
    if (d.comp_info != nullptr && d.num_components == 3) {
        const int h = d.comp_info[0].h_samp_factor, v = d.comp_info[0].v_samp_factor;
        info.format = h == 1 && v == 1 ? IMG_JPEG_444 : v == 1 ? IMG_JPEG_422 : IMG_JPEG_411;
    }
    info.width = long(d.image_width);
    info.height = long(d.image_height);
    info.bits = d.jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
    info.xDpi = Dpi(d.density_unit, d.X_density);
    info.yDpi = Dpi(d.density_unit, d.Y_density);
    if (!SizeAllowed(info.width, info.height)) return IMG_ERR_TOO_LARGE;
    // Counts 8x8 blocks, e.g. 100 x 50 gives 13 * 7 = 91. A file too short to code them, with 64
    // bytes of slack, is refused before any picture is allocated.
    const std::uint64_t blocks =
        (std::uint64_t(info.width) + 7) / 8 * ((std::uint64_t(info.height) + 7) / 8);
    if (blocks > (std::uint64_t(size) + 64) * kJpegBlocksPerByte) return IMG_ERR_DAMAGED;
    return IMG_SUCCESS;
}

} // namespace

bool IsJpeg(const BYTE* data, SIZE_T size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

int InfoJpeg(const BYTE* data, SIZE_T size, ImageInfo& info) {
    jpeg_decompress_struct d{};
    ErrorManager e{};
    Setup(d, e);
    // A jump from OnError lands here with a nonzero value.
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&d);
        return IMG_ERR_DAMAGED;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d, TRUE);
    const int r = CheckHeader(d, size, info);
    jpeg_destroy_decompress(&d);
    return r;
}

int DecodeJpeg(const BYTE* data, SIZE_T size, Picture& out) {
    jpeg_decompress_struct d{};
    ErrorManager e{};
    std::vector<BYTE> line;
    Setup(d, e);
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&d);
        return IMG_ERR_DAMAGED;
    }
    jpeg_create_decompress(&d);
    // Only decoding is bounded by the scan count.
    d.progress = &e.progress;
    jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d, TRUE);
    ImageInfo info;
    if (const int r = CheckHeader(d, size, info); r != IMG_SUCCESS) {
        jpeg_destroy_decompress(&d);
        return r;
    }
    const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    // Colour pictures come out in the packed bitmap's blue-green-red order, row by row
    // straight into it.
    d.out_color_space = info.bits == 8 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    // Adobe's CMYK files store the inks inverted.
    const bool inverted = cmyk && d.saw_Adobe_marker;
    // Starting fixes output_width, output_height and output_components for the chosen colour
    // space.
    jpeg_start_decompress(&d);
    // Every row is written whole (a short stream is filled in by the codec).
    if (const int r = out.Create(info.width, info.height, info.bits, false); r != IMG_SUCCESS) {
        jpeg_destroy_decompress(&d);
        return r;
    }
    if (info.bits == 8) out.SetGreyTable();
    // CMYK comes out as four bytes a pixel, so it goes through this line and is converted. Grey
    // and BGR rows are written straight into the picture.
    if (cmyk) line.resize(SIZE_T(d.output_width) * SIZE_T(d.output_components));
    while (d.output_scanline < d.output_height) {
        const long y = long(d.output_scanline);
        BYTE* dst = out.Row(y);
        JSAMPROW row = cmyk ? line.data() : dst;
        // A call that yields no row ends decoding, and the rows from y on are set to 0xFF.
        if (jpeg_read_scanlines(&d, &row, 1) != 1) {
            for (long rest = y; rest < info.height; ++rest) // rows never written stay white
                std::memset(out.Row(rest), 0xFF, SIZE_T(info.width) * (info.bits / 8));
            break;
        }
        if (cmyk) {
            for (long x = 0; x < info.width; ++x) {
                const BYTE* p = line.data() + 4 * x;
                int c = p[0], m = p[1], yl = p[2], k = p[3];
                // After this step 255 means no ink, so red = (255-C)(255-K)/255. For example, no
                // cyan and no black give 255.
                if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                dst[3 * x + 2] = BYTE(c * k / 255);
                dst[3 * x + 1] = BYTE(m * k / 255);
                dst[3 * x] = BYTE(yl * k / 255);
            }
        }
    }
    // Finishing comes before destroying, and the picture is already complete at this point.
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    out.SetResolution(info.xDpi, info.yDpi);
    return IMG_SUCCESS;
}

// Factors -1 to -9 pick presets, anything up to 2 gives 100, and 3 to 255 fall linearly. For
// example, 130 gives 100 - 128*99/253 = 50, and 255 gives 1.
int JpegQuality(int factor) {
    // Presets of the toolkit's own encoding, from perfect quality to most compression.
    static constexpr int kPresets[9] = {100, 98, 92, 85, 75, 60, 45, 30, 15};
    if (factor <= -1 && factor >= -9) return kPresets[-factor - 1];
    if (factor <= 2) return 100; // 2, the default, is best
    if (factor > 255) factor = 255;
    return 100 - (factor - 2) * 99 / 253;
}

// The encoder writes into a growing buffer of libjpeg's own (jpeg_mem_dest).
int EncodeJpeg(const PictureView& pic, int format, int quality, std::vector<BYTE>& out) {
    // Only 24-bit pictures, or 8-bit pictures with a grey table, can be written.
    const bool grey = pic.Bits() == 8 && pic.GreyTable();
    if (pic.Bits() != 24 && !grey) return IMG_ERR_PARAM;
    jpeg_compress_struct c{};
    ErrorManager e{};
    std::vector<BYTE> line;
    // jpeg_mem_dest allocates this buffer with malloc. It is freed with free on both the error
    // path and the success path.
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    c.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = OnError;
    e.pub.output_message = Silent;
    // Any codec error while writing comes back here as IMG_ERR_WRITE.
    if (setjmp(e.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return IMG_ERR_WRITE;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &bytes);
    c.image_width = JDIMENSION(pic.Width());
    c.image_height = JDIMENSION(pic.Height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults must be set first, because they overwrite quality and sampling.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, JpegQuality(quality), TRUE);
    // Only the luma factors change and chroma stays at 1, so luma at 2 means colour at half
    // resolution.
    if (!grey) {
        // 4:1:1 halves the colour both ways, 4:2:2 across, 4:4:4 keeps it.
        const bool across = format != IMG_JPEG_444 && format != IMG_TIF_JPEG_444;
        const bool down = format == IMG_JPEG_411 || format == IMG_TIF_JPEG_411;
        c.comp_info[0].h_samp_factor = across ? 2 : 1;
        c.comp_info[0].v_samp_factor = down ? 2 : 1;
    }
    const int xDpi = pic.XDpi(), yDpi = pic.YDpi();
    // Density is written only when both values are positive and fit in 16 bits. Otherwise the
    // library's defaults stay.
    if (xDpi > 0 && yDpi > 0 && xDpi <= 65535 && yDpi <= 65535) {
        c.density_unit = 1;
        c.X_density = UINT16(xDpi);
        c.Y_density = UINT16(yDpi);
    }
    jpeg_start_compress(&c, TRUE);
    // Three bytes a pixel is enough for grey rows too.
    line.resize(SIZE_T(pic.Width()) * 3);
    while (c.next_scanline < c.image_height) {
        const BYTE* src = pic.Row(long(c.next_scanline));
        if (grey) {
            std::memcpy(line.data(), src, SIZE_T(pic.Width()));
        } else {
            for (long x = 0; x < pic.Width(); ++x) {
                // The stored order is blue-green-red, and libjpeg gets red-green-blue.
                line[SIZE_T(3 * x)] = src[3 * x + 2];
                line[SIZE_T(3 * x + 1)] = src[3 * x + 1];
                line[SIZE_T(3 * x + 2)] = src[3 * x];
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out before destroy and free release the buffer.
    out.assign(buffer, buffer + bytes);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return IMG_SUCCESS;
}

} // namespace imaging
