// Macintosh pictures: ours read by ImageMagick, theirs (ImageMagick, ppmtopict) read by us,
// hand-built images of the other kinds, and pictures that are not pixels or lie.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include <testing/PlatformTest.h>

#include "ImagingTestSupport.h"

using namespace imagingtest;

namespace {

// Fixture whose files go into DataFolder(); LoadBytes below writes each test's bytes to the same
// "in.pct", so each call overwrites the previous picture.
class PictTest : public PlatformTest {
protected:
    std::string Path(const std::string& name) const { return (DataFolder() / name).string(); }
    // Writes the bytes as a file, then both describes it (KovaFileInfo) and loads it, and expects
    // the two calls to report the same result code. Returns an empty Rgb when Load gives no DIB.
    // When info is null, a local KOVAFILEINFO takes the description.
    Rgb LoadBytes(const std::vector<BYTE>& bytes, int* result, KOVAFILEINFO* info = nullptr) {
        const std::string path = Path("in.pct");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        KOVAFILEINFO own;
        KOVAFILEINFO* i = info != nullptr ? info : &own;
        // The info block is initialised before every KovaFileInfo call, here and in the tests.
        KovaInitFileInfo(i);
        const int described = KovaFileInfo(path.c_str(), i);
        HGLOBAL dib = Load(path, result);
        EXPECT_EQ(described, *result);
        if (dib == nullptr) return {};
        Rgb rgb = PixelsOf(dib);
        GlobalFree(dib);
        return rgb;
    }
};

// Big-endian 16 bits: 0x1234 pushes 0x12, then 0x34.
void Be16(std::vector<BYTE>& v, unsigned x) {
    v.push_back(BYTE(x >> 8));
    v.push_back(BYTE(x));
}
// High word first, so 150u << 16 comes out as 00 96 00 00.
void Be32(std::vector<BYTE>& v, std::uint32_t x) {
    Be16(v, x >> 16);
    Be16(v, x & 0xFFFF);
}
// Four big-endian words in the order top, left, bottom, right; negative values wrap through the
// unsigned cast.
void Rect(std::vector<BYTE>& v, int top, int left, int bottom, int right) {
    Be16(v, unsigned(top));
    Be16(v, unsigned(left));
    Be16(v, unsigned(bottom));
    Be16(v, unsigned(right));
}

// A version 2 picture of the frame with the opcodes given, ended by 00FF.
std::vector<BYTE> Picture2(int h, int w, const std::vector<BYTE>& ops) {
    // The 512 zero bytes come before the picture; the picture's size word after them is left 0.
    std::vector<BYTE> v(512, 0);
    Be16(v, 0);
    Rect(v, 0, 0, h, w);
    // Version opcode 0011 with version 02FF, then header opcode 0C00 with -2 (FFFE) and a reserved
    // word.
    v.insert(v.end(), {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0, 0});
    // The two resolutions are 16.16 fixed point: 150u << 16 is 150.0.
    Be32(v, 150u << 16);
    Be32(v, 150u << 16);
    Rect(v, 0, 0, h, w);
    Be32(v, 0);
    v.insert(v.end(), ops.begin(), ops.end());
    // Opcodes of version 2 start on even offsets, so an odd-length body gets one pad byte before
    // the end opcode 00FF.
    if (v.size() & 1) v.push_back(0);
    Be16(v, 0xFF);
    return v;
}

// The pixel map fields after rowBytes and bounds.
void Map(std::vector<BYTE>& v, int packType, int pixelType, int bits, int cmpCount) {
    // Fields in order: version 0, packType, packSize, the two 72.0 resolutions, pixelType,
    // pixelSize, cmpCount, cmpSize, then planeBytes, table and reserved as zeros.
    Be16(v, 0);
    Be16(v, unsigned(packType));
    Be32(v, 0);
    Be32(v, 72u << 16);
    Be32(v, 72u << 16);
    Be16(v, unsigned(pixelType));
    Be16(v, unsigned(bits));
    Be16(v, unsigned(cmpCount));
    // Component size: 8 for 32 bits, 5 for 16 bits (5-5-5), otherwise the pixel size itself, e.g.
    // 2 for a 2-bit palette.
    Be16(v, unsigned(bits == 32 ? 8 : bits == 16 ? 5 : bits));
    Be32(v, 0);
    Be32(v, 0);
    Be32(v, 0);
}

// A PackBitsRect of a palette pixel map (rows given as stored, with their counts when packed).
std::vector<BYTE> PaletteOp(int bits, int rowBytes, int top, int h, int w,
                            const std::vector<std::array<BYTE, 3>>& table,
                            const std::vector<BYTE>& rows, int dstTop, int op = 0x98) {
    std::vector<BYTE> v;
    Be16(v, unsigned(op));
    // The top bit of rowBytes marks a pixel map rather than a bit map.
    Be16(v, unsigned(rowBytes) | 0x8000);
    Rect(v, top, 0, top + h, w);
    Map(v, 0, 0, bits, 1);
    Be32(v, 0);
    Be16(v, 0);
    // The colour table holds a seed and flags (both 0), then the entry count minus one: four
    // colours give 3.
    Be16(v, unsigned(table.size() - 1));
    for (size_t i = 0; i < table.size(); ++i) {
        Be16(v, unsigned(i));
        // Each entry is its index, then red, green and blue as 16 bits: c * 257 turns 255 into
        // 0xFFFF and 250 into 0xFAFA.
        for (BYTE c : table[i])
            Be16(v, c * 257u);
    }
    // Source is the bounds; destination has the same size but starts at dstTop, which is how the
    // second band lands on row 1.
    Rect(v, top, 0, top + h, w);
    Rect(v, dstTop, 0, dstTop + h, w);
    Be16(v, 0);
    // Opcode 0x99 carries a mask region: a size word of 10 and a rectangle of zeros.
    if (op == 0x99) v.insert(v.end(), {0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0});
    v.insert(v.end(), rows.begin(), rows.end());
    return v;
}

} // namespace

TEST_F(PictTest, OurPicturesReadByImageMagick) {
    if (!HasProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    for (int bits : {1, 4, 8, 24}) {
        // 300 wide: packed rows with two-byte counts; 3 wide: rows under 8 bytes.
        for (int w : {300, 3}) {
            // Square pictures come out in four depths and two widths, with a resolution of 150
            // that is checked again below through the file info.
            HGLOBAL picture = MakePicture(w, 17, bits, 150);
            const Rgb expected = PixelsOf(picture);
            const std::string file = Path("a.pct"), ppm = Path("a.ppm");
            ASSERT_EQ(Save(picture, file, IMG_PCT, bits), IMG_SUCCESS) << bits;
            ASSERT_TRUE(RunShell("convert " + file + " " + ppm)) << bits << " " << w;
            // ImageMagick must read the same pixels we wrote; our own loader must then return them
            // at the depth they were saved in.
            EXPECT_EQ(ReadPnm(ppm), expected) << bits << " " << w;
            HGLOBAL back = Load(file);
            ASSERT_NE(back, nullptr) << bits;
            EXPECT_EQ(BitsOf(back), bits);
            EXPECT_EQ(PixelsOf(back), expected) << bits << " " << w;
            KOVAFILEINFO info;
            KovaInitFileInfo(&info);
            ASSERT_EQ(KovaFileInfo(file.c_str(), &info), IMG_SUCCESS);
            EXPECT_EQ(info.format, IMG_PCT);
            EXPECT_EQ(info.xResolution, 150);
            GlobalFree(back);
            GlobalFree(picture);
        }
    }
}

TEST_F(PictTest, OtherProgramsPicturesReadByUs) {
    // The 24-bit pixels are written as a PPM and converted by each tool that is installed; a
    // missing tool skips only its own half.
    HGLOBAL picture = MakePicture(97, 31, 24);
    const Rgb colour = PixelsOf(picture);
    GlobalFree(picture);
    const std::string ppm = Path("in.ppm"), pct = Path("peer.pct");
    WritePpm(ppm, colour);
    if (HasProgram("convert")) {
        ASSERT_TRUE(RunShell("convert " + ppm + " PICT:" + pct));
        HGLOBAL back = Load(pct);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(PixelsOf(back), colour);
        GlobalFree(back);
    }
    // ppmtopict writes 8-bit pixel maps: a picture of few colours.
    Rgb few = colour;
    // Each channel is rounded down to a multiple of 64 (200 becomes 192). That leaves at most 4
    // levels per channel, 64 colours, which fits an 8-bit palette.
    for (size_t i = 0; i < few.px.size(); ++i)
        few.px[i] = BYTE(few.px[i] / 64 * 64);
    WritePpm(ppm, few);
    if (HasProgram("ppmtopict")) {
        ASSERT_TRUE(RunShell("ppmtopict " + ppm + " > " + pct));
        HGLOBAL back = Load(pct);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(BitsOf(back), 8);
        EXPECT_EQ(PixelsOf(back), few);
        GlobalFree(back);
    }
}

TEST_F(PictTest, HandBuiltImages) {
    const std::array<BYTE, 3> k = {0, 0, 0}, wt = {255, 255, 255}, r = {250, 0, 0}, b = {0, 0, 250};
    // Builds an Rgb row by row from a list of colours, three bytes each.
    auto pixels = [](int w, int h, const std::vector<std::array<BYTE, 3>>& px) {
        Rgb out{w, h, {}};
        for (const auto& p : px)
            out.px.insert(out.px.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int bits;
        Rgb expected;
    };
    // Two bands of a 2-bit map (rows under 8 bytes), the second with a mask region.
    std::vector<BYTE> bands = PaletteOp(2, 2, 0, 1, 3, {k, wt, r, b}, {0x1B, 0x00}, 0);
    const std::vector<BYTE> band2 = PaletteOp(2, 2, 5, 1, 3, {k, wt, r, b}, {0xE4, 0x00}, 1, 0x99);
    bands.insert(bands.end(), band2.begin(), band2.end());
    // An 8-bit map of 10 wide: packed rows (a run of 10, then 5 literals and a run of 5).
    const std::vector<BYTE> packed =
        PaletteOp(8, 10, 0, 2, 10, {k, r}, {2, 0xF7, 1, 8, 4, 0, 1, 0, 1, 0, 0xFC, 1}, 0);
    // Version 1: a bit map (set bits black) in one-byte opcodes.
    std::vector<BYTE> v1(512, 0);
    Be16(v1, 0);
    Rect(v1, 0, 0, 2, 8);
    // Version opcode 11 01, then BitsRect opcode 90 with rowBytes 2 (no top bit: a bit map).
    v1.insert(v1.end(), {0x11, 0x01, 0x90, 0x00, 0x02});
    Rect(v1, 0, 0, 2, 8);
    Rect(v1, 0, 0, 2, 8);
    Rect(v1, 0, 0, 2, 8);
    // Mode word 0, row 0 = 81 00 (pixels 0 and 7 black), row 1 = 00 FF (the FF byte lies past the
    // 8 pixels), then end opcode FF.
    v1.insert(v1.end(), {0x00, 0x00, 0x81, 0x00, 0x00, 0xFF, 0xFF});
    // Direct pixels: 16 bits packed as words (pack type 3), and 32 bits with the pad byte
    // dropped (pack type 2).
    std::vector<BYTE> d16;
    // DirectBitsRect: opcode 0x9A, then a base address word of 0xFF before the pixel map.
    Be16(d16, 0x9A);
    Be32(d16, 0xFF);
    Be16(d16, 0x8000 | 8);
    Rect(d16, 0, 0, 1, 4);
    Map(d16, 3, 16, 16, 3);
    Rect(d16, 0, 0, 1, 4);
    Rect(d16, 0, 0, 1, 4);
    Be16(d16, 0);
    // Count 6; 0xFE (-2) repeats the word 7C00 (5-5-5 red) three times; header 0 gives one literal
    // word 001F (blue).
    d16.insert(d16.end(), {6, 0xFE, 0x7C, 0x00, 0x00, 0x00, 0x1F}); // 3 x red, a literal blue
    std::vector<BYTE> d32;
    Be16(d32, 0x9A);
    Be32(d32, 0xFF);
    Be16(d32, 0x8000 | 8);
    Rect(d32, 0, 0, 1, 2);
    Map(d32, 2, 16, 32, 3);
    Rect(d32, 0, 0, 1, 2);
    Rect(d32, 0, 0, 1, 2);
    Be16(d32, 0);
    // Pack type 2 stores three bytes per pixel with no count byte, so the two pixels are read as
    // (10,20,30) and (40,50,60).
    d32.insert(d32.end(), {10, 20, 30, 40, 50, 60});
    const std::array<BYTE, 3> red = {255, 0, 0}, blue = {0, 0, 255};
    const Case cases[] = {
        {"2-bit bands", Picture2(2, 3, bands), 4, pixels(3, 2, {k, wt, r, b, r, wt})},
        {"packed 8 bits", Picture2(2, 10, packed), 8,
         pixels(10, 2, {r, r, r, r, r, r, r, r, r, r, k, r, k, r, k, r, r, r, r, r})},
        {"version 1 bit map", v1, 1,
         pixels(8, 2, {k, wt, wt, wt, wt, wt, wt, k, wt, wt, wt, wt, wt, wt, wt, wt})},
        {"16 bits, words packed", Picture2(1, 4, d16), 24, pixels(4, 1, {red, red, red, blue})},
        {"32 bits, pad dropped", Picture2(1, 2, d32), 24,
         pixels(2, 1, {{10, 20, 30}, {40, 50, 60}})},
    };
    for (const Case& c : cases) {
        int result = 0;
        KOVAFILEINFO info;
        EXPECT_EQ(LoadBytes(c.file, &result, &info), c.expected) << c.name << " " << result;
        // Both direct cases are expected to report 24 bits, and the 2-bit map is expected to
        // report 4.
        EXPECT_EQ(info.bitsPerPixel, c.bits) << c.name;
    }
}

TEST_F(PictTest, DrawingsAndLies) {
    // A one-row, two-pixel 8-bit image with a single black entry; each case below alters or
    // surrounds it.
    const std::vector<BYTE> image = PaletteOp(8, 2, 0, 1, 2, {{0, 0, 0}}, {0, 0}, 0);
    std::vector<BYTE> scaled = image;
    scaled[scaled.size() - 6 - 2 - 1] = 4; // the destination's right: 4 instead of 2
    std::vector<BYTE> bigTable = image;
    // Offset 54 is after opcode 2, rowBytes 2, bounds 8, pixel map 36, seed 4 and flags 6: the
    // high byte of the count minus one. It becomes 0x0100, so 257 entries of 8 bytes, far more
    // than the bytes that follow.
    bigTable[2 + 2 + 8 + 36 + 6] = 0x01; // the table's count - 1: 256
    std::vector<BYTE> frameRect = image;
    // Opcode 0x0030 with a rectangle follows the pixels.
    frameRect.insert(frameRect.end(), {0x00, 0x30, 0, 0, 0, 0, 0, 1, 0, 1});
    // Opcode 0x8200 with a 32-bit length of 4 and four data bytes.
    std::vector<BYTE> quickTime = {0x82, 0x00, 0, 0, 0, 4, 1, 2, 3, 4};
    std::vector<BYTE> cut = Picture2(1, 2, image);
    // Drops the end opcode, the two pixel bytes and the mode word, so the image runs past the end
    // of the file.
    cut.resize(cut.size() - 6);
    std::vector<BYTE> huge = Picture2(1, 2, image);
    // Sets the high bytes of the frame's bottom and right to 0x7F, so the frame spans more than
    // 32000 units each way.
    huge[512 + 2 + 4] = 0x7F, huge[512 + 2 + 6] = 0x7F; // a frame of 32767 x 32767
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int result;
    };
    const Case cases[] = {
        {"a line: a drawing", Picture2(1, 2, frameRect), IMG_ERR_UNSUPPORTED},
        {"compressed pixels", Picture2(1, 2, quickTime), IMG_ERR_UNSUPPORTED},
        {"scaled image", Picture2(1, 2, scaled), IMG_ERR_UNSUPPORTED},
        {"no image", Picture2(1, 2, {}), IMG_ERR_UNSUPPORTED},
        {"table past the end", Picture2(1, 2, bigTable), IMG_ERR_DAMAGED},
        {"cut short", cut, IMG_ERR_DAMAGED},
        {"frame past the limits", huge, IMG_ERR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        int result = 0;
        // Every case must give no pixels, and LoadBytes also checks that the file description
        // reports the same code.
        EXPECT_EQ(LoadBytes(c.file, &result), Rgb{}) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}
