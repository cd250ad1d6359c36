// signdesk run as a user runs it without a display: the picture of its main window written
// for the sample design, read back and looked at where a user would look.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <imaging/ImagingToolkit.h>
#include <testing/BoundedProgram.h>
#include <win32/kernel.h>
#include <win32/wingdi.h>

namespace {

// A packed bitmap of 24 bits read back through the imaging toolkit, as 0xRRGGBB.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        HGLOBAL packed = ImgLoadFile(file.string().c_str());
        if (packed == nullptr) return;
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(packed));
        if (header != nullptr && header->biBitCount == 24 && header->biWidth > 0) {
            width = int(header->biWidth);
            height = int(header->biHeight < 0 ? -header->biHeight : header->biHeight);
            const bool bottomUp = header->biHeight > 0;
            const auto* bits = reinterpret_cast<const BYTE*>(header) + header->biSize;
            const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
            pixels.resize(size_t(width) * size_t(height));
            for (int y = 0; y < height; ++y) {
                const BYTE* row = bits + stride * size_t(bottomUp ? height - 1 - y : y);
                for (int x = 0; x < width; ++x)
                    pixels[size_t(y) * size_t(width) + size_t(x)] =
                        uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
            }
        }
        ::GlobalUnlock(packed);
        ::GlobalFree(packed);
    }
    // How many pixels of the colour lie in the rectangle [x0, x1) x [y0, y1).
    int Count(uint32_t rgb, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                n += pixels[size_t(y) * size_t(width) + size_t(x)] == rgb;
        return n;
    }
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

TEST(SnapshotTest, TheSampleDesignsWindowIsWrittenWithTheDesignPaletteAndStatusDrawn) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("sd-snapshot-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    const std::filesystem::path png = work / "out.png", out = work / "stdout.txt";
    const std::filesystem::path sample =
        std::filesystem::path(SIGNDESK_PROGRAM).parent_path() / "Sample.wtp";
    const std::string command = "env -u DISPLAY XDG_CONFIG_HOME='" + work.string() + "' '" +
                                SIGNDESK_PROGRAM + "' --snapshot '" + png.string() + "' '" +
                                sample.string() + "' >'" + out.string() + "' 2>&1";
    ASSERT_EQ(BoundedProgram::Run(command), 0);
    std::stringstream said;
    said << std::ifstream(out).rdbuf();
    std::smatch size;
    const std::string line = said.str();
    ASSERT_TRUE(std::regex_search(
        line, size, std::regex("\"Sample.wtp - signdesk\" .* (\\d+) x (\\d+) pixels")))
        << line;

    const Picture picture(png);
    // The main window's size, as the program says.
    ASSERT_EQ(picture.width, std::stoi(size[1]));
    ASSERT_EQ(picture.height, std::stoi(size[2]));
    const int w = picture.width, h = picture.height;
    // The design: its dark blue panel fills much of the view, the yellow star stands on it.
    EXPECT_GT(picture.Count(0x103070, 0, 0, w, h), w * h / 4);
    EXPECT_GT(picture.Count(0xFFCC00, 0, 0, w, h), 500);
    // The palette bar above the status bar: the default palette's cells.
    for (uint32_t cell : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u})
        EXPECT_GT(picture.Count(cell, 100, h - 70, w, h - 20), 100) << std::hex << cell;
    // Its buttons' pictures at its left end: the no-colour cell crossed out in red.
    EXPECT_EQ(picture.Count(0xFF0000, 0, h - 45, 30, h - 20), 16);
    // The status bar's message.
    EXPECT_GT(picture.Count(0x000000, 0, h - 18, 150, h), 40);
    std::filesystem::remove_all(work);
}

} // namespace
