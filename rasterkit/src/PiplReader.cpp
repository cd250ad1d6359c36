/*
 * Reads a property list from a resource buffer into PiplFields and counts its name properties.
 * ReadPipl takes a 32-bit count at offset 6, then walks properties from offset 10, each a 16-byte
 * head (key at 4, data length at 12) followed by its data.
 */
#include "PiplReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rasterkit/FilterAbi.h"

namespace {

constexpr std::size_t headSize = 16;
constexpr std::size_t countOffset = 6;
constexpr std::size_t firstProperty = 10;

// memcpy reads the four bytes at any alignment, in the machine's byte order.
std::uint32_t ReadU32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A length byte and its characters, within [p, end).
std::string CountedText(const unsigned char* p, const unsigned char* end, std::size_t limit) {
    if (p >= end) return {};
    // A length byte of 200 with 9 bytes after it and a limit of 79 gives 9 characters.
    std::size_t n = std::min<std::size_t>({*p, std::size_t(end - p - 1), limit});
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

} // namespace

int ReadPipl(const unsigned char* data, std::size_t size, PiplFields& fields) {
    if (!data || size < firstProperty) return 0;
    const unsigned char* end = data + size;
    std::uint32_t count = ReadU32(data + countOffset);
    const unsigned char* p = data + firstProperty;
    int names = 0;
    // The walk also ends once fewer than 16 bytes remain, whatever the count says.
    for (std::uint32_t i = 0; i < count && std::size_t(end - p) >= headSize; ++i) {
        std::uint32_t key = ReadU32(p + 4);
        std::uint32_t length = ReadU32(p + 12);
        const unsigned char* value = p + headSize;
        if (length > std::size_t(end - value)) break;
        const unsigned char* valueEnd = value + length;
        if (key == FILTER_KEY_CATEGORY) {
            fields.category = CountedText(value, valueEnd, 79);
        } else if (key == FILTER_KEY_NAME) {
            fields.name = CountedText(value, valueEnd, 79);
            ++names;
        } else if (key == FILTER_KEY_ENTRY) {
            const unsigned char* stop = std::find(value, valueEnd, 0);
            fields.entry.assign(reinterpret_cast<const char*>(value),
                                std::min<std::size_t>(std::size_t(stop - value), 49));
        }
        p = valueEnd;
    }
    return names;
}
