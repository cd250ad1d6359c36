/*
 * Pixels per millimetre from a context's logical dpi, with 300 dpi giving about 11.81. A null
 * context or a non-positive dpi gives an empty PixelsPerMm.
 */
#include "support/DeviceScale.h"

#include <mfc/CDC.h>
#include <win32/wingdi.h>

namespace {
constexpr double MmPerInch = 25.4;
}

PixelsPerMm DevicePixelsPerMm(HDC dc) {
    if (dc == nullptr) return {};
    const int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0) return {};
    return PixelsPerMm{dpiX / MmPerInch, dpiY / MmPerInch};
}

PixelsPerMm DevicePixelsPerMm(const CDC* dc) {
    return dc ? DevicePixelsPerMm(dc->m_hAttribDC) : PixelsPerMm{};
}
