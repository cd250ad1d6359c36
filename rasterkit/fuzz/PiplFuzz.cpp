// Bytes as a PIPL resource: the reader stays inside them and within its limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PiplReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PiplFields fields;
    int names = ReadPipl(data, size, fields);
    if (names < 0 || std::size_t(names) > size / 16 || fields.category.size() > 79 ||
        fields.name.size() > 79 || fields.entry.size() > 49)
        std::abort();
    return 0;
}
