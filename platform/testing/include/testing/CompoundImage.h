#pragma once
// Compound file images made by libgsf's writer, for the tests of what reads them: streams at
// the root and the root's class identifier; and the presentation stream a server caches in
// an item's storage.

#include <cstdint>
#include <string>
#include <vector>

namespace sdtest {

struct CompoundStream {
    std::string name; // may start with a control character ("\x02OlePres000")
    std::vector<std::uint8_t> bytes;
};

// The image of a storage holding the streams; clsid: 16 bytes as stored, or null.
std::vector<std::uint8_t> MakeCompoundImage(const std::vector<CompoundStream>& streams,
                                            const std::uint8_t* clsid = nullptr);

// A presentation stream: a standard clipboard format, no target device, the content aspect,
// the size in 0.01 mm and the data.
std::vector<std::uint8_t> MakePresentationStream(std::uint32_t format, std::uint32_t width,
                                                 std::uint32_t height,
                                                 const std::vector<std::uint8_t>& data);

} // namespace sdtest
