/*
 * Writes a drawing-layer surface to a file as an 8-bit RGB PNG through libpng, one row at a time.
 * A bitmap handle can be saved this way when its object carries a surface of non-zero size.
 */
#include "PngFile.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

#include "GdiObjects.h"
#include "win32/PngFile.h"

namespace sdgdi {

bool writePng(const std::string& file, const Surface& s) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, which frees the write structures and
    // closes the file; failed allocation takes the same exit.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(s.width()), png_uint_32(s.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(s.width()) * 3);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Each raw pixel goes through colorFromRaw to a COLORREF, then into three bytes R, G,
            // B.
            COLORREF c = s.colorFromRaw(s.get(x, y));
            row[std::size_t(x) * 3] = GetRValue(c);
            row[std::size_t(x) * 3 + 1] = GetGValue(c);
            row[std::size_t(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result is returned, so a failure to flush the last bytes still gives false.
    return std::fclose(f) == 0;
}

} // namespace sdgdi

BOOL SdSaveBitmapPng(HBITMAP bitmap, LPCSTR path) {
    auto b = sdgdi::findAs<sdgdi::BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !b->surface || path == nullptr || b->surface->width() <= 0 ||
        b->surface->height() <= 0)
        return FALSE;
    return sdgdi::writePng(path, *b->surface) ? TRUE : FALSE;
}
