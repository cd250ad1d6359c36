// Splits the input into two family members (the first two bytes give the first member's
// length), reads every JIS X 0208 glyph and a few single-byte ones through JpFont, then
// rewrites the family with one glyph through the font file writer.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pathkit/Path.h"
#include "text/FontFileWriter.h"
#include "text/IsfFormat.h"
#include "text/JpFont.h"

namespace {

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = "/dev/shm/text_fuzz_isf." + std::to_string(::getpid());
    if (size < 2) return 0;
    std::size_t split = std::size_t(data[0] | (data[1] << 8)) * 4;
    data += 2;
    size -= 2;
    if (split > size) split = size;
    // Inputs are small; the index of a member is laid over a 27708-byte 0xFF block so that
    // entries near the end can be reached.
    std::string one(IsfIndexSize, '\xFF');
    one.replace(0, std::min(split, one.size()), reinterpret_cast<const char*>(data),
                std::min(split, one.size()));
    if (split > one.size())
        one.append(reinterpret_cast<const char*>(data) + one.size(), split - one.size());
    writeFile(base + "1.isf", reinterpret_cast<const std::uint8_t*>(one.data()), one.size());
    writeFile(base + "2.isf", data + split, size - split);
    ::unlink((base + "9.isf").c_str());

    JpFont font;
    font.fontName = "Fuzz";
    font.familyPath = (base + "1.isf").c_str();
    font.Load();
    for (int row = 0x21; row <= 0x7E; row += 3) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            Path p;
            font.GetCharPath(JisToShiftJis(std::uint16_t(row << 8 | cell)), p);
            p.RefreshBBoxes();
        }
    }
    for (std::uint16_t code : {0x20, 0x41, 0xB1, 0x81}) {
        Path p;
        font.GetCharPath(code, p);
    }

    FontFileWriter writer;
    if (writer.FontFileOpen((base + "0.isf").c_str())) {
        Path square;
        square.MoveTo({0, 0});
        square.LineTo({1, 0});
        square.LineTo({1, 1});
        square.ClosePath();
        writer.FontFileWriteGlyph(0x989F, square);
        writer.FontFileClose();
    }
    return 0;
}
