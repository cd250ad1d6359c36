// Loads the input as a native font file and outlines every code through the reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pathkit/Path.h"
#include "text/TarvelFont.h"

// The file name carries the process id and is rewritten for every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file =
        "/dev/shm/text_fuzz_wftfont." + std::to_string(::getpid()) + ".wft";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    TarvelFont font;
    font.fontName = "Fuzz";
    font.fontPath = file.c_str();
    font.Load();
    // Each single-byte code is outlined, and the path is then closed and measured whether or not
    // GetCharPath gave an outline.
    for (int code = 0; code < 256; ++code) {
        Path p;
        font.GetCharPath(std::uint16_t(code), p);
        p.ClosePath();
        p.RefreshBBoxes();
    }
    Path high;
    // A code above the single-byte range.
    font.GetCharPath(0x141, high);
    return 0;
}
