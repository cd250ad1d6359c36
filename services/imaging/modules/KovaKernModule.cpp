// "kovakern": the toolkit's kernel by ordinal, forwarding into the stand-in. Besides the
// kernel entries on toolkit bitmaps it serves the raster filter modules' services (files,
// memory, the target bitmap, palettes, the grey table), which go through the stand-in's
// replaceable services, so a test's files and allocator reach the modules too. Ordinal 146
// here allocates a module's target bitmap; the program prepares toolkit bitmaps with
// KovaInitBitmap by name.
#include <imaging/KovaFilter.h>
#include <imaging/KovaKern.h>

#include "OrdinalEntry.h"

extern "C" {
__attribute__((visibility("default"))) extern const SdOrdinalEntry SdOrdinalTable[];
const SdOrdinalEntry SdOrdinalTable[] = {
    OrdinalEntry(103, &KovaBitmapFromDDB),
    OrdinalEntry(104, &KovaBitmapFromDib),
    OrdinalEntry(KOVA_ORD_DIB_FROM_BITMAP, &KovaDibFromBitmap),
    OrdinalEntry(114, &KovaBitmapFromBitmapInfo),
    OrdinalEntry(117, &KovaCopyBitmap),
    OrdinalEntry(120, &KovaTrimBitmap),
    OrdinalEntry(133, &KovaFlipBitmap),
    OrdinalEntry(KOVA_ORD_FREE_BITMAP, &KovaFreeBitmap),
    OrdinalEntry(KOVA_ORD_ALLOC_BITMAP, &KovaFltAllocBitmap),
    OrdinalEntry(162, &KovaReverseBitmap),
    OrdinalEntry(163, &KovaRotateBitmap),
    OrdinalEntry(164, &KovaRotateBitmapFine),
    OrdinalEntry(169, &KovaShearBitmap),
    OrdinalEntry(179, &KovaInitFileInfo),
    OrdinalEntry(KOVA_ORD_CREATE_PALETTE, &KovaFltCreatePalette),
    OrdinalEntry(KOVA_ORD_GREY_TABLE, &KovaFltGreyTable),
    OrdinalEntry(KOVA_ORD_ALLOC, &KovaFltAlloc),
    OrdinalEntry(KOVA_ORD_FREE, &KovaFltFree),
    OrdinalEntry(KOVA_ORD_CLOSE, &KovaFltClose),
    OrdinalEntry(KOVA_ORD_OPEN, &KovaFltOpen),
    OrdinalEntry(KOVA_ORD_READ, &KovaFltRead),
    OrdinalEntry(KOVA_ORD_SEEK, &KovaFltSeek),
    OrdinalEntry(KOVA_ORD_WRITE, &KovaFltWrite),
    OrdinalEntry(KOVA_ORD_SET_CAUSE, &KovaFltSetCause),
    {0, nullptr},
};
} // extern "C"
