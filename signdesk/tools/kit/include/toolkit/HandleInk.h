#pragma once
// The ink of the handles and markers the tools draw over the view, for a scope: no pen, a brush
// of mid grey and R2_XORPEN. XOR with 0x80 flips the top bit of every colour channel, so each
// pixel changes by half the range whatever lies below (white media, the grey beside it, a dark
// fill), and a second drawing takes the handle away exactly. An inversion would leave the grey
// beside the media nearly as it was.

#include <mfc/CGdiObject.h>
#include <win32/base.h>

class CDC;

class HandleInk {
public:
    static constexpr COLORREF Ink = 0x00808080;

    explicit HandleInk(CDC* dc);
    ~HandleInk();
    HandleInk(const HandleInk&) = delete;
    HandleInk& operator=(const HandleInk&) = delete;

private:
    CDC* dc;
    CBrush brush;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    int oldRop = 0;
};
