#pragma once
// The device range: a device coordinate is what a LONG holds. Sums, differences and scaled
// values of coordinates are computed in 64 bits (or in double) and brought back into the range
// here, once, so that a drawing at strong zoom ends at the edge of the range instead of
// wrapping round to the other side. The overloads take no int: a sum of two ints has already
// overflowed before it could be clamped.

#include <cstdint>
#include <limits>

#include "win32/base.h"

inline constexpr LONG SdDeviceMin = std::numeric_limits<LONG>::min();
inline constexpr LONG SdDeviceMax = std::numeric_limits<LONG>::max();

// v clamped to the device range.
inline LONG SdDeviceCoord(std::int64_t v) {
    return v < SdDeviceMin ? SdDeviceMin : v > SdDeviceMax ? SdDeviceMax : LONG(v);
}

// v clamped to the device range, then truncated (round it first as the caller's rule says);
// NaN gives 0.
inline LONG SdDeviceCoord(double v) {
    if (!(v == v)) return 0;
    return v <= SdDeviceMin ? SdDeviceMin : v >= SdDeviceMax ? SdDeviceMax : LONG(v);
}

// A box on the device (an object's extent, what is painted or clipped) keeps its edges within
// ±(2^30 - 1), inside the regions' range: its width, height and centre are then LONGs too,
// however far a zoom takes its corners. Boxes enter the device through SdDeviceBox, once.
inline constexpr LONG SdDeviceBoxEnd = (LONG(1) << 30) - 1;

inline LONG SdDeviceBoxCoord(LONG v) {
    return v < -SdDeviceBoxEnd ? -SdDeviceBoxEnd : v > SdDeviceBoxEnd ? SdDeviceBoxEnd : v;
}

// The rectangle with its edges brought into the box range.
inline void SdDeviceBox(RECT& r) {
    r.left = SdDeviceBoxCoord(r.left);
    r.top = SdDeviceBoxCoord(r.top);
    r.right = SdDeviceBoxCoord(r.right);
    r.bottom = SdDeviceBoxCoord(r.bottom);
}

// The box grown by dx and dy on each side (shrunk for negative values), its edges kept in the
// box range.
inline void SdInflateDeviceBox(RECT& r, int dx, int dy) {
    r.left = SdDeviceBoxCoord(SdDeviceCoord(std::int64_t(r.left) - dx));
    r.top = SdDeviceBoxCoord(SdDeviceCoord(std::int64_t(r.top) - dy));
    r.right = SdDeviceBoxCoord(SdDeviceCoord(std::int64_t(r.right) + dx));
    r.bottom = SdDeviceBoxCoord(SdDeviceCoord(std::int64_t(r.bottom) + dy));
}
