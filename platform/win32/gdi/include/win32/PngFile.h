#pragma once
// A bitmap of the drawing layer written as a PNG file (8-bit RGB), as the raster printers
// write their pages.

#include "win32/wingdi.h"

// FALSE for a stale handle, an empty bitmap or a file that cannot be written.
WIN32_API BOOL SdSaveBitmapPng(HBITMAP bitmap, LPCSTR path);
