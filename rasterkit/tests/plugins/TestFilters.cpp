// Filters of the host tests, written to rasterkit/FilterAbi.h. A constructor leaves a file
// where SD_FILTER_MARKER points, so that a test sees whether the module's code ran.

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rasterkit/FilterAbi.h"

#define FILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Marker {
    Marker() {
        if (const char* path = std::getenv("SD_FILTER_MARKER"))
            if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
    }
} marker;

constexpr int bandRows = 2;

int Width(const FilterRecord* f) {
    return f->filterRect.right - f->filterRect.left;
}
int Height(const FilterRecord* f) {
    return f->filterRect.bottom - f->filterRect.top;
}

void Clear(FilterRect& r) {
    r = FilterRect{0, 0, 0, 0};
}

// Asks for rows [top, top + bandRows) of all planes in and out, or nothing past the end.
void AskForBand(FilterRecord* f, int top) {
    if (top >= Height(f)) {
        Clear(f->inRect);
        Clear(f->outRect);
        return;
    }
    int bottom = top + bandRows < Height(f) ? top + bandRows : Height(f);
    f->inRect = f->outRect = FilterRect{int16_t(top), 0, int16_t(bottom), int16_t(Width(f))};
    f->inLoPlane = f->outLoPlane = 0;
    f->inHiPlane = f->outHiPlane = 2;
}

void InvertBand(FilterRecord* f) {
    int rows = f->inRect.bottom - f->inRect.top, bytes = (f->inRect.right - f->inRect.left) * 3;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = static_cast<const uint8_t*>(f->inData) + y * f->inRowBytes;
        uint8_t* out = static_cast<uint8_t*>(f->outData) + y * f->outRowBytes;
        for (int x = 0; x < bytes; ++x)
            out[x] = uint8_t(255 - in[x]);
    }
}

// Inverts band by band, telling the progress.
void Invert(int16_t selector, FilterRecord* f, int16_t* result) {
    if (selector == FILTER_SELECTOR_START) {
        AskForBand(f, 0);
    } else if (selector == FILTER_SELECTOR_CONTINUE) {
        InvertBand(f);
        f->progressProc(f->inRect.bottom, Height(f));
        AskForBand(f, f->inRect.bottom);
    }
    *result = FILTER_NO_ERROR;
}

} // namespace

FILTER_EXPORT void InvertFilter(int16_t selector, FilterRecord* f, intptr_t*, int16_t* result) {
    Invert(selector, f, result);
}

// Inverts one plane at a time, the whole picture each.
FILTER_EXPORT void PlaneFilter(int16_t selector, FilterRecord* f, intptr_t*, int16_t* result) {
    *result = FILTER_NO_ERROR;
    auto askForPlane = [f](int plane) {
        if (plane > 2) {
            Clear(f->inRect);
            Clear(f->outRect);
            return;
        }
        f->inRect = f->outRect = f->filterRect;
        f->inLoPlane = f->inHiPlane = f->outLoPlane = f->outHiPlane = int16_t(plane);
    };
    if (selector == FILTER_SELECTOR_START) {
        askForPlane(0);
    } else if (selector == FILTER_SELECTOR_CONTINUE) {
        for (int y = 0; y < Height(f); ++y) {
            const uint8_t* in = static_cast<const uint8_t*>(f->inData) + y * f->inRowBytes;
            uint8_t* out = static_cast<uint8_t*>(f->outData) + y * f->outRowBytes;
            for (int x = 0; x < Width(f); ++x)
                out[x] = uint8_t(255 - in[x]);
        }
        askForPlane(f->inLoPlane + 1);
    }
}

// Asks for the picture at half size and writes what it gets into the output's top left.
FILTER_EXPORT void ScaledFilter(int16_t selector, FilterRecord* f, intptr_t*, int16_t* result) {
    *result = FILTER_NO_ERROR;
    if (selector != FILTER_SELECTOR_START) return;
    int w = Width(f) / 2, h = Height(f) / 2;
    f->inRect = FilterRect{0, 0, int16_t(h), int16_t(w)};
    f->outRect = f->filterRect;
    f->inLoPlane = f->outLoPlane = 0;
    f->inHiPlane = f->outHiPlane = 2;
    if ((*result = f->advanceState()) != FILTER_NO_ERROR) return;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(f->outData) + y * f->outRowBytes,
                    static_cast<const uint8_t*>(f->inData) + y * f->inRowBytes, size_t(w) * 3);
    Clear(f->inRect);
    Clear(f->outRect);
}

FILTER_EXPORT void FailingFilter(int16_t selector, FilterRecord*, intptr_t*, int16_t* result) {
    *result = selector == FILTER_SELECTOR_PREPARE ? FILTER_BAD_PARAMETERS : FILTER_NO_ERROR;
}

// Spoils its output, then stops when the host's abort callback says so.
FILTER_EXPORT void CancelFilter(int16_t selector, FilterRecord* f, intptr_t*, int16_t* result) {
    *result = FILTER_NO_ERROR;
    if (selector == FILTER_SELECTOR_START) {
        AskForBand(f, 0);
    } else if (selector == FILTER_SELECTOR_CONTINUE) {
        InvertBand(f);
        if (f->abortProc()) *result = FILTER_USER_CANCELED;
        AskForBand(f, f->inRect.bottom);
    }
}

// Asks for one row more than the picture has.
FILTER_EXPORT void OutsideFilter(int16_t selector, FilterRecord* f, intptr_t*, int16_t* result) {
    *result = FILTER_NO_ERROR;
    if (selector != FILTER_SELECTOR_START) return;
    f->inRect = f->outRect = f->filterRect;
    f->inRect.bottom = int16_t(f->inRect.bottom + 1);
    f->inLoPlane = f->outLoPlane = 0;
    f->inHiPlane = f->outHiPlane = 2;
}

// Inverts, and leaves the floating-point environment changed: rounding, flags, a trap.
FILTER_EXPORT void EnvironmentFilter(int16_t selector, FilterRecord* f, intptr_t*,
                                     int16_t* result) {
    Invert(selector, f, result);
    if (selector == FILTER_SELECTOR_FINISH) {
        std::fesetround(FE_UPWARD);
        std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
#if defined(__GLIBC__)
        feenableexcept(FE_DIVBYZERO);
#endif
    }
}
