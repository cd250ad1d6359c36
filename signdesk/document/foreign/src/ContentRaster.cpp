// The raster copy of foreign content and the PostScript clip around it.
#include "ContentRaster.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <content/CBitmapObj.h>
#include <mfc/CDC.h>
#include <model/Gradient.h>
#include <model/PaintContext.h>
#include <pathkit/PathDraw.h>
#include <rasterkit/CDibDC.h>
#include <support/CPrinterStream.h>
#include <support/PSWriter.h>

CSignObj* RasterCopyOf(const floatBBox& box, signed char layer, const RasterCopyOptions& options,
                       const DrawContentFn& draw) {
    const float w = box.right - box.left, h = box.top - box.bottom;
    // Written as !(w > 0) so that NaN sizes are refused too.
    if (!(w > 0) || !(h > 0)) return nullptr;
    // The work memory in bytes divided by 3 bytes a pixel gives the picture's pixel budget: 3000
    // KB gives 1,024,000 pixels.
    const double n = double(std::int64_t(options.workMemKB) * 1024 / 3);
    const double longer = std::fmax(w, h), shorter = std::fmin(w, h);
    // s makes (w·s)·(h·s) equal n. For a 200 by 100 box and n = 1,024,000, s ≈ 7.155 and the
    // picture is about 1431 by 715 pixels.
    const double s = std::sqrt(n / (shorter / longer)) / longer;
    floatTMatrix b;
    // Maps the box's top-left to (0, 0) and its bottom-right to (w·s, h·s), flipping y.
    b.BoxTransformation(box.left, box.top, box.right, box.bottom, 0, 0, float(w * s), float(h * s));
    floatBBox area = box;
    CRect rect;
    ::Transform(b, area, rect);
    rect.NormalizeRect();
    // Rounding in the transform can still leave a zero-sized rectangle.
    if (rect.Width() < 1 || rect.Height() < 1) return nullptr;
    CDibDC picture(rect.Width(), rect.Height());
    if (!picture.IsValid()) return nullptr;
    picture.FillSolidRect(0, 0, rect.Width(), rect.Height(), options.background);
    if (!draw(&picture, b, rect)) return nullptr;
    CDib image, mask;
    // Two copies of the same drawn picture are made: one is kept as the image, and the other is
    // turned into the mask.
    if (!image.ChangeFromDIB(picture.m_DIB.ConvertToDIB())) return nullptr;
    if (!mask.ChangeFromDIB(picture.m_DIB.ConvertToDIB())) return nullptr;
    MakeColorMask(mask, options.background);
    // The mask at one bit a pixel: index 1 (black) where the content drew.
    CDib oneBit(mask.GetWidth(), mask.GetHeight(), 1);
    for (int y = 0; y < mask.GetHeight(); ++y) {
        const BYTE* from = mask.GetPointer(0, y);
        BYTE* to = oneBit.GetPointer(0, y);
        // A row without pixels is skipped and keeps whatever the new bitmap held.
        if (from == nullptr || to == nullptr) continue;
        // Clears the row's (width + 7) / 8 bytes before bits are OR-ed in, so a width of 10 clears
        // 2 bytes. Pixel x sets bit 7 - x % 8 of byte x / 8.
        std::memset(to, 0, size_t(mask.GetWidth() + 7) / 8);
        for (int x = 0; x < mask.GetWidth(); ++x)
            if (from[3 * x] == 0) to[x / 8] |= BYTE(0x80 >> (x % 8));
    }
    auto* copy = new CBitmapObj(HGLOBAL(image.ChangeToDIB()), HGLOBAL(oneBit.ChangeToDIB()));
    // The clip is the original box in design units, not the picture's pixels.
    copy->m_bbClip = box;
    copy->ResetContour();
    copy->SetLayer(char(layer), 0);
    copy->RefreshBBox();
    return copy;
}

bool BeginPostScriptClip(CDC* pDC, const floatTMatrix& m, Path& contour,
                         const PaintContext& context) {
    // Nothing is written when the device gets no PostScript, so the caller must call
    // EndPostScriptClip only after a true result.
    if (!context.WritesPostScript(pDC)) return false;
    CPrinterStream stream(pDC, 16382);
    PSWriter ps(stream, m);
    stream << "save" << EndLine();
    // The save is written even when the path is not, so EndPostScriptClip's restore always has a
    // matching save. eoclip uses the even-odd rule, so holes in the contour stay outside.
    if (ps.WritePSPath(contour, 0, 0)) stream << "eoclip" << EndLine();
    stream.Flush();
    return true;
}

void EndPostScriptClip(CDC* pDC) {
    CPrinterStream stream(pDC, 16382);
    stream << "restore" << EndLine();
    stream.Flush();
}
