#pragma once
// How many device pixels make a millimetre, across and down: the one rule for every place
// that prints or shows the design at a size.

#include <win32/base.h>

class CDC;

struct PixelsPerMm {
    double x = 0, y = 0;
    bool Known() const { return x > 0 && y > 0; }
};

// From the device's own resolution (LOGPIXELSX, LOGPIXELSY at 25.4 mm an inch). HORZSIZE and
// VERTSIZE are whole millimetres, so HORZRES / HORZSIZE is off by up to half a millimetre over
// the printable width, and differently down. Unknown (0, 0) for a device without a resolution.
PixelsPerMm DevicePixelsPerMm(HDC dc);
// A framework context answers through its attribute context (the printer in a print preview).
PixelsPerMm DevicePixelsPerMm(const CDC* dc);
