// The trace tool's working picture: the automatic reduction of palettes by their colour
// distances and pixel counts, and the depth each colour count gets.
#include <gtest/gtest.h>

#include <vector>

#include <rasterkit/CDib.h>

#include "trace/WorkingBitmap.h"

namespace {

struct Entry {
    BYTE r, g, b;
    unsigned long count;
};

struct ReductionCase {
    const char* name;
    std::vector<Entry> palette;
    double percent;
    int colours;
};

// Grey levels 0, 10, 20 and 255 in equal counts: the pair distances (times sqrt 3) are 10,
// 20, 255, 10, 245, 235, so the mean is 129.17 sqrt 3.
const std::vector<Entry> greys = {
    {0, 0, 0, 10}, {10, 10, 10, 10}, {20, 20, 20, 10}, {255, 255, 255, 10}};

TEST(AutomaticReduction, PalettesAndPercentagesGiveTheColourCount) {
    const ReductionCase cases[] = {
        {"nothing merged at 0 %", greys, 0, 4},
        // 5 % of the mean is 6.46 sqrt 3: no pair is that close.
        {"5 %", greys, 5, 4},
        // 10 % is 12.9 sqrt 3: 0-10 merge, then 20 (against 10, now 0) does not.
        {"10 %", greys, 10, 3},
        // 20 % is 25.8 sqrt 3: the three dark levels become one.
        {"20 %", greys, 20, 2},
        // Everything within 200 %: still two colours at least.
        {"200 %", greys, 200, 2},
        {"two entries are never merged", {{0, 0, 0, 1}, {1, 1, 1, 1}}, 100, 2},
        {"one entry used", {{0, 0, 0, 5}, {255, 255, 255, 0}}, 50, 2},
        {"unused entries do not count",
         {{0, 0, 0, 5}, {9, 9, 9, 0}, {128, 0, 0, 5}, {0, 0, 128, 5}, {255, 255, 255, 5}},
         1,
         4},
    };
    for (const ReductionCase& c : cases) {
        std::vector<RGBQUAD> table;
        std::vector<unsigned long> counts;
        for (const Entry& e : c.palette) {
            table.push_back(RGBQUAD{e.b, e.g, e.r, 0});
            counts.push_back(e.count);
        }
        BYTE map[256];
        RGBQUAD colours[256];
        const int n = AutomaticReduction(table.data(), counts.data(), int(table.size()), c.percent,
                                         map, colours);
        EXPECT_EQ(c.colours, n) << c.name;
        for (size_t i = 0; i < table.size(); ++i)
            if (counts[i] > 0) {
                EXPECT_LT(map[i], n) << c.name;
            }
    }
}

// Palettes of the three kinds of picture a sign maker traces.
TEST(AutomaticReduction, TwoTonePicturesLoseTheirEdgeBlendsPhotosKeepTheirColours) {
    // Anti-aliased black text on white: 30 grey blends between them, each on few pixels.
    std::vector<Entry> text = {{0, 0, 0, 30000}, {255, 255, 255, 140000}};
    for (int k = 1; k <= 30; ++k)
        text.push_back({BYTE(k * 8), BYTE(k * 8), BYTE(k * 8), 300});
    // A scanned logo: dark red ink and paper, each a cluster of near shades, with blends.
    std::vector<Entry> scan;
    for (int k = 0; k < 6; ++k) {
        scan.push_back({BYTE(150 + 3 * k), BYTE(10 + 2 * k), BYTE(20 + k), 8000});
        scan.push_back({BYTE(240 + 2 * k), BYTE(238 + 2 * k), BYTE(230 + 3 * k), 20000});
    }
    for (int k = 1; k < 10; ++k)
        scan.push_back({BYTE(150 + 10 * k), BYTE(10 + 23 * k), BYTE(20 + 21 * k), 200});
    // A photo: 64 colours spread over the colour cube, none of them rare.
    std::vector<Entry> photo;
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b)
                photo.push_back({BYTE(r * 85), BYTE(g * 85), BYTE(b * 85), 1000UL + 37UL * r * g});
    struct Case {
        const char* name;
        const std::vector<Entry>& palette;
        int atMost, atLeast;
    } cases[] = {{"text", text, 2, 2}, {"scan", scan, 2, 2}, {"photo", photo, 64, 16}};
    for (const Case& c : cases) {
        std::vector<RGBQUAD> table;
        std::vector<unsigned long> counts;
        for (const Entry& e : c.palette) {
            table.push_back(RGBQUAD{e.b, e.g, e.r, 0});
            counts.push_back(e.count);
        }
        BYTE map[256];
        RGBQUAD colours[256];
        const int n =
            AutomaticReduction(table.data(), counts.data(), int(table.size()), 20, map, colours);
        EXPECT_LE(n, c.atMost) << c.name;
        EXPECT_GE(n, c.atLeast) << c.name;
    }
}

TEST(AutomaticReduction, AMergedPairTakesTheColourOfTheEntryWithMorePixels) {
    const RGBQUAD table[3] = {{0, 0, 0, 0}, {4, 4, 4, 0}, {255, 255, 255, 0}};
    const unsigned long counts[3] = {3, 9, 12};
    BYTE map[256];
    RGBQUAD colours[256];
    ASSERT_EQ(2, AutomaticReduction(table, counts, 3, 10, map, colours));
    EXPECT_EQ(map[0], map[1]);
    EXPECT_NE(map[0], map[2]);
    EXPECT_EQ(4, colours[map[0]].rgbRed);
    EXPECT_EQ(255, colours[map[2]].rgbRed);
}

TEST(WorkingBitmap, DepthFollowsTheColourCount) {
    EXPECT_EQ(1, BitsForColours(2));
    EXPECT_EQ(4, BitsForColours(3));
    EXPECT_EQ(4, BitsForColours(16));
    EXPECT_EQ(8, BitsForColours(17));
    EXPECT_EQ(8, BitsForColours(255));
}

// An 8-bit picture of the four grey levels in vertical stripes.
CDib Stripes() {
    CDib dib(8, 4, 8);
    RGBQUAD* table = dib.GetColorTab();
    for (int i = 0; i < 4; ++i)
        table[i] = RGBQUAD{greys[size_t(i)].b, greys[size_t(i)].g, greys[size_t(i)].r, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned v = unsigned(x / 2);
            dib.SetPixel(x, y, v);
        }
    return dib;
}

TEST(WorkingBitmap, AutomaticReductionRemapsThePixelsAtTheDepthOfTheCount) {
    CDib source = Stripes();
    struct Case {
        double percent;
        int colours, bits;
    };
    for (const Case c : {Case{0, 4, 4}, Case{10, 3, 4}, Case{20, 2, 1}}) {
        CDib out;
        int colours = 0;
        ASSERT_TRUE(BuildWorkingImage(source, true, 16, c.percent, out, colours));
        EXPECT_EQ(c.colours, colours) << c.percent;
        EXPECT_EQ(c.bits, out.GetBitsPerPixel()) << c.percent;
        // Black stays black at the left, white at the right, and the source is untouched.
        BYTE left[3], right[3];
        out.GetRGB(0, 0, left);
        out.GetRGB(7, 3, right);
        EXPECT_EQ(0, left[0]) << c.percent;
        EXPECT_EQ(255, right[0]) << c.percent;
    }
    EXPECT_EQ(8, source.GetBitsPerPixel());
}

TEST(WorkingBitmap, TheToolkitReducesATrueColourPictureToTheChosenCount) {
    CDib source(6, 2, 24);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y) {
            unsigned v = x < 2 ? 0x0000FFu : x < 4 ? 0x00FF00u : 0xFFFFFFu;
            source.SetPixel(x, y, v);
        }
    CDib out;
    int colours = 0;
    ASSERT_TRUE(BuildWorkingImage(source, false, 2, 0, out, colours));
    EXPECT_EQ(2, colours);
    EXPECT_EQ(1, out.GetBitsPerPixel());
    ASSERT_TRUE(BuildWorkingImage(source, false, 3, 0, out, colours));
    EXPECT_EQ(3, colours);
    EXPECT_EQ(4, out.GetBitsPerPixel());
}

} // namespace
