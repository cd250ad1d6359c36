#pragma once
// What a raster copy of an object is made with: the program's work memory and trace
// background settings, handed by the tool that asks for the copy.

#include <win32/base.h>

struct RasterCopyOptions {
    // Kilobytes of 24-bit pixels the copy's picture may take.
    int workMemKB = 4096;
    // The picture's background, and the key colour of its mask.
    COLORREF background = 0xFFFFFF;
};
