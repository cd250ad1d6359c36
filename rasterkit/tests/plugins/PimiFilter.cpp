// A filter described by PIMI resources; its entry is named after the resource id.

#include <cstdint>

#include "rasterkit/FilterAbi.h"

// On the start selector it asks for the whole filter rectangle in all three planes. On continue it
// inverts that rectangle in one pass.
extern "C" __attribute__((visibility("default"))) void ENTRYPOINT16000(int16_t selector,
                                                                       FilterRecord* f,
                                                                       intptr_t*,
                                                                       int16_t* result) {
    *result = FILTER_NO_ERROR;
    if (selector == FILTER_SELECTOR_START) {
        f->inRect = f->outRect = f->filterRect;
        f->inLoPlane = f->outLoPlane = 0;
        f->inHiPlane = f->outHiPlane = 2;
    } else if (selector == FILTER_SELECTOR_CONTINUE) {
        int rows = f->inRect.bottom - f->inRect.top;
        int bytes = (f->inRect.right - f->inRect.left) * 3;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x)
                static_cast<uint8_t*>(f->outData)[y * f->outRowBytes + x] =
                    uint8_t(255 - static_cast<const uint8_t*>(f->inData)[y * f->inRowBytes + x]);
        // Empty rectangles tell the host there is nothing more to ask for, which ends the continue
        // calls.
        f->inRect = f->outRect = FilterRect{0, 0, 0, 0};
    }
}
