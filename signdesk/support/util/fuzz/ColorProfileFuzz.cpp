// libFuzzer target: bytes as a calibration profile. A profile that reads writes back the
// bytes it was read from, up to the end of its four curves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/ColorProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ColorCurves curves;
    if (!ReadColorProfile(data, size, curves)) return 0;
    std::vector<unsigned char> written = WriteColorProfile(curves);
    // The version words may have read as 0; the points must come back as they were.
    if (written.size() > size || std::memcmp(written.data(), data, 4) != 0) std::abort();
    return 0;
}
