/*
 * Chooses a reader for a byte stream by trying each format's recogniser in a fixed order, and
 * writes a picture in a requested format and depth. Encode checks the depth against the format's
 * mask from WriterDepths. When the picture's pixels don't fit, it converts them by colour
 * reduction or, for 8-bit JPEG, through a grey table. It then hands the original or converted view
 * to the format's writer and frees the converted block afterwards. BMP and Targa writers also
 * receive the requested depth, so they can produce 16 or 32 bits from 24-bit pixels.
 */
#include "Codec.h"

#include "ColorReduction.h"

namespace imaging {
namespace {

// Readers in the order they are tried. A signature at the start decides before one inside
// the data (PICT after its 512-byte prefix, Photo CD at 2048), which decides only when no
// leading one matches: picture bytes of a BMP may spell "PCD_IPI" there.
const Reader kReaders[] = {
    {IMG_PNG, IsPng, InfoPng, DecodePng},
    {IMG_JPEG_411, IsJpeg, InfoJpeg, DecodeJpeg},
    {IMG_TIF, IsTiff, InfoTiff, DecodeTiff},
    {IMG_GIF, IsGif, InfoGif, DecodeGif},
    {IMG_MSP, IsMsp, InfoMsp, DecodeMsp},
    {IMG_PSD, IsPsd, InfoPsd, DecodePsd},
    {IMG_CMP, IsCmp, InfoCmp, DecodeCmp},
    {IMG_IOCA_RAW_G4, IsIoca, InfoIoca, DecodeIoca},
    {IMG_BMP, IsBmp, InfoBmp, DecodeBmp},
    {IMG_PCX, IsPcx, InfoPcx, DecodePcx},
    {IMG_TGA, IsExactTga, InfoTga, DecodeTga},
    // Signatures inside the data.
    {IMG_PCT, IsPict, InfoPict, DecodePict},
    {IMG_PCD, IsPcd, InfoPcd, DecodePcd},
    // GEM, Targa and MacPaint have no signature: last, the stricter tests first.
    {IMG_GEM, IsGem, InfoGem, DecodeGem},
    {IMG_TGA, IsTga, InfoTga, DecodeTga},
    {IMG_MAC, IsMacPaint, InfoMacPaint, DecodeMacPaint},
};

// Depth masks: bit n stands for n bits, but 32 uses bit 31 because 1u << 32 is undefined; Encode
// tests the same mapping.
constexpr unsigned D1 = 1u << 1, D4 = 1u << 4, D8 = 1u << 8, D16 = 1u << 16, D24 = 1u << 24,
                   D32 = 1u << 31;

} // namespace

// Null data finds nothing; the first recogniser that accepts wins, so the order of kReaders
// matters.
const Reader* FindReader(const BYTE* data, SIZE_T size) {
    if (data == nullptr) return nullptr;
    for (const Reader& r : kReaders)
        if (r.recognise(data, size)) return &r;
    return nullptr;
}

// Mask of depths each format can be written at; 0 means there is no writer.
unsigned WriterDepths(int format) {
    switch (format) {
    case IMG_PNG:
        return D1 | D4 | D8 | D24;
    case IMG_BMP:
        return D1 | D4 | D8 | D16 | D24 | D32;
    case IMG_OS2:
    case IMG_OS2_2:
        return D1 | D4 | D8 | D24;
    case IMG_JPEG_411:
    case IMG_JPEG_422:
    case IMG_JPEG_444:
    case IMG_TIF_JPEG_411:
    case IMG_TIF_JPEG_422:
    case IMG_TIF_JPEG_444:
        return D8 | D24;
    case IMG_TIF:
    case IMG_PCX:
    case IMG_PCT:
        return D1 | D4 | D8 | D24;
    case IMG_TGA:
        return D8 | D16 | D24 | D32;
    case IMG_GEM:
        return D1;
    case IMG_CMP:
    case IMG_PSD:
        return D1 | D8 | D24;
    case IMG_CMP_BILEVEL:
    case IMG_IOCA_G3_1D:
    case IMG_IOCA_G3_2D:
    case IMG_IOCA_G4:
    case IMG_IOCA_RAW_G3_1D:
    case IMG_IOCA_RAW_G3_2D:
    case IMG_IOCA_RAW_G4:
    case IMG_FAX_G3_1D:
    case IMG_FAX_G3_2D:
    case IMG_FAX_G4:
    case IMG_MAC:
    case IMG_MSP:
        return D1;
    case IMG_TIF_G3_1D:
    case IMG_TIF_G3_2D:
    case IMG_TIF_G4:
        return D1;
    default:
        return 0;
    }
}

int Encode(const PictureView& pic, int format, int bits, int quality, std::vector<BYTE>& out) {
    if (!pic.Valid()) return IMG_ERR_PARAM;
    const unsigned depths = WriterDepths(format);
    if (depths == 0) return IMG_ERR_UNSUPPORTED;
    if (bits == 0) bits = pic.Bits();
    // Example: 32 bits for PNG tests D32 against D1|D4|D8|D24 and fails with IMG_ERR_PARAM.
    if (bits < 1 || bits > 32 || !(depths & (bits == 32 ? D32 : 1u << bits))) return IMG_ERR_PARAM;
    // JPEG takes grey pictures at 8 bits; others go as colour.
    // The own container holds JFIF: bilevel pictures go as grey.
    if (format == IMG_CMP && bits == 1) bits = 8;
    const bool jpeg = format == IMG_JPEG_411 || format == IMG_JPEG_422 || format == IMG_JPEG_444 ||
                      format == IMG_TIF_JPEG_411 || format == IMG_TIF_JPEG_422 ||
                      format == IMG_TIF_JPEG_444 || format == IMG_CMP;
    const PictureView* source = &pic;
    Picture converted;
    PictureView convertedView;
    // The depth the picture must already have to pass unchanged; 16 and 32 count as 24.
    const int pixelBits = bits == 16 || bits == 32 ? 24 : bits;
    // A 16-bit request is never passed unchanged, and an 8-bit JPEG needs a picture with a grey
    // table.
    const bool keep =
        pic.Bits() == pixelBits && (bits != 16) && !(jpeg && bits == 8 && !pic.GreyTable());
    if (!keep) {
        Reduction how;
        how.bits = bits == 32 ? 24 : bits;
        // Palette size for indexed results, 0 for direct colour.
        how.colors = pixelBits <= 8 ? 1 << pixelBits : 0;
        if (jpeg && bits == 8) {
            // A grey picture for JPEG: luminance through a grey table.
            Picture& grey = converted;
            if (const int r = grey.Create(pic.Width(), pic.Height(), 8); r != IMG_SUCCESS) return r;
            grey.SetGreyTable();
            BYTE c[3];
            for (long y = 0; y < pic.Height(); ++y)
                for (long x = 0; x < pic.Width(); ++x) {
                    pic.Rgb(pic.Row(y), x, c);
                    // Rounded weighted sum; (255,0,0) gives (76245+500)/1000 = 76.
                    grey.Row(y)[x] = BYTE((c[0] * 299 + c[1] * 587 + c[2] * 114 + 500) / 1000);
                }
            grey.Header()->biXPelsPerMeter = pic.Header()->biXPelsPerMeter;
            grey.Header()->biYPelsPerMeter = pic.Header()->biYPelsPerMeter;
        } else if (const int r = Reduce(pic, how, converted); r != IMG_SUCCESS) {
            return r;
        }
    }
    HGLOBAL block = nullptr;
    if (!keep) {
        // The converted picture's block is taken over and viewed; the view lets go of it before
        // the block is freed after writing.
        block = converted.Release();
        if (!convertedView.Open(block)) {
            GlobalFree(block);
            return IMG_ERR_MEMORY;
        }
        source = &convertedView;
    }
    int result = IMG_ERR_UNSUPPORTED;
    switch (format) {
    case IMG_PNG:
        result = EncodePng(*source, out);
        break;
    case IMG_BMP:
    case IMG_OS2:
    case IMG_OS2_2:
        // BMP writers get 16 or 32 as a conversion target, otherwise 0 to keep the view's own
        // depth.
        result = EncodeBmp(*source, format, bits == 16 || bits == 32 ? bits : 0, out);
        break;
    case IMG_JPEG_411:
    case IMG_JPEG_422:
    case IMG_JPEG_444:
        result = EncodeJpeg(*source, format, quality, out);
        break;
    case IMG_PCX:
        result = EncodePcx(*source, out);
        break;
    case IMG_PCT:
        result = EncodePict(*source, out);
        break;
    case IMG_TGA:
        result = EncodeTga(*source, bits, out);
        break;
    case IMG_GEM:
        result = EncodeGem(*source, out);
        break;
    case IMG_CMP:
        result = EncodeCmp(*source, quality, out);
        break;
    case IMG_CMP_BILEVEL:
        result = EncodeBilevel(*source, quality, out);
        break;
    case IMG_IOCA_G3_1D:
    case IMG_IOCA_G3_2D:
    case IMG_IOCA_G4:
    case IMG_IOCA_RAW_G3_1D:
    case IMG_IOCA_RAW_G3_2D:
    case IMG_IOCA_RAW_G4:
        result = EncodeIoca(*source, format, out);
        break;
    case IMG_FAX_G3_1D:
    case IMG_FAX_G3_2D:
    case IMG_FAX_G4:
        result = EncodeFax(*source, format, out);
        break;
    case IMG_MAC:
        result = EncodeMacPaint(*source, out);
        break;
    case IMG_PSD:
        result = EncodePsd(*source, out);
        break;
    case IMG_MSP:
        result = EncodeMsp(*source, out);
        break;
    // The remaining formats WriterDepths accepts are all TIFF variants.
    default:
        result = EncodeTiff(*source, format, quality, out);
        break;
    }
    if (block != nullptr) {
        // Drops the view's hold on the block before it is freed.
        convertedView.Open(HGLOBAL(nullptr));
        GlobalFree(block);
    }
    return result;
}

} // namespace imaging
