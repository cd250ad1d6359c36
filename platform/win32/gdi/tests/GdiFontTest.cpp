/*
 * Tests GDI font calls against three generated TrueType files: Fixture Sans Regular and Bold, and
 * Other Face Book, each with an H, an i and a space, an ascent of 800 and a descent of 200 units.
 * SetUp writes the files into the test's data folder, hands them to SdUseFontFiles and makes a
 * memory DC. TearDown deletes that DC and goes back to the system fonts. The tests cover
 * enumeration of families and styles, including one enumeration nested in another that swaps the
 * fonts midway. They also check outlines, widths and metrics scaled from font units, face-name
 * mapping, translation between code pages and charsets, and the kerning pairs of an installed
 * font.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/PlatformTest.h"
#include "testing/SfntWriter.h"
#include "win32/FontTesting.h"
#include "win32/gdifont.h"
#include "win32/wingdi.h"

namespace {

// Four corner points of one rectangle contour, taken in order around its edges.
std::vector<SfntPoint> square(int x0, int y0, int x1, int y1) {
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

class GdiFontTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SfntWriter regular("Fixture Sans", "Regular"), bold("Fixture Sans", "Bold"),
            other("Other Face", "Book");
        // The weight and the style name are all that set Bold apart from Regular, since both carry
        // the same family name.
        bold.weight = 700;
        for (SfntWriter* w : {&regular, &bold, &other}) {
            w->winAscent = 800;
            w->winDescent = 200;
            // H spans x 100 to 500 with an advance of 600. At the 0.1 scale used later this gives
            // an A width of 10, a B width of 40, a C width of 10 (600 - 500) and an advance of 60.
            w->AddGlyph('H', {square(100, 0, 500, 700)}, 600);
            w->AddGlyph('i', {square(50, 0, 150, 500)}, 200);
            w->AddGlyph(' ', {}, 250);
        }
        int n = 0;
        // The files are written as f0 (Other Face), f1 (bold) and f2 (regular), so files[0] is the
        // one the nested test switches to. The enumerations still expect Fixture Sans first and
        // Regular before Bold, so their order does not follow file order.
        for (SfntWriter* w : {&other, &bold, &regular}) {
            files.push_back((DataFolder() / ("f" + std::to_string(n++) + ".ttf")).string());
            ASSERT_TRUE(w->Write(files.back()));
        }
        SdUseFontFiles(files);
        dc = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        SdUseSystemFonts();
        PlatformTest::TearDown();
    }
    // Builds a LOGFONTA with only the height, weight and face set and every other field zero. The
    // face must fit in LF_FACESIZE for strcpy.
    HFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL) {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        std::strcpy(lf.lfFaceName, face);
        return CreateFontIndirectA(&lf);
    }
    HDC dc = nullptr;
    std::vector<std::string> files; // "Other Face", then Fixture Sans bold and regular
};

struct EnumeratedFaces {
    std::vector<std::string> names;
    // collect returns 0 once this many names have been gathered, which ends the enumeration.
    int stopAfter = 1000;
};

// For TrueType fonts, the LOGFONTA and TEXTMETRICA passed in are really ENUMLOGFONTA and
// NEWTEXTMETRICA, which is why the type is checked before the casts are trusted. Each call records
// "face/style".
int collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lParam) {
    auto* seen = reinterpret_cast<EnumeratedFaces*>(lParam);
    const auto* elf = reinterpret_cast<const ENUMLOGFONTA*>(lf);
    const auto* ntm = reinterpret_cast<const NEWTEXTMETRICA*>(tm);
    EXPECT_EQ(TRUETYPE_FONTTYPE, type);
    EXPECT_EQ(1000u, ntm->ntmSizeEM);
    seen->names.push_back(std::string(lf->lfFaceName) + "/" +
                          reinterpret_cast<const char*>(elf->elfStyle));
    return int(seen->names.size()) < seen->stopAfter ? 1 : 0;
}

TEST_F(GdiFontTest, EnumerationGivesFamiliesThenStyles) {
    EnumeratedFaces families;
    // A null family name gives one entry per family, and the result is the last callback's return,
    // 1.
    EXPECT_EQ(1, EnumFontFamiliesA(dc, nullptr, collect, reinterpret_cast<LPARAM>(&families)));
    EXPECT_EQ((std::vector<std::string>{"Fixture Sans/Regular", "Other Face/Book"}),
              families.names);
    EnumeratedFaces styles;
    // The family name matches regardless of case and lists every style of that family.
    EnumFontFamiliesA(dc, "fixture SANS", collect, reinterpret_cast<LPARAM>(&styles));
    EXPECT_EQ((std::vector<std::string>{"Fixture Sans/Regular", "Fixture Sans/Bold"}),
              styles.names);
    EnumeratedFaces stopped;
    stopped.stopAfter = 1;
    // Stopping after the first name makes the whole call return 0.
    EXPECT_EQ(0, EnumFontFamiliesA(dc, nullptr, collect, reinterpret_cast<LPARAM>(&stopped)));
    EXPECT_EQ(1u, stopped.names.size());
    // collect would dereference an lParam of 0, so this passes only if a null DC returns 0 without
    // calling back.
    EXPECT_EQ(0, EnumFontFamiliesA(nullptr, nullptr, collect, 0));
}

// Each family's styles, enumerated from within the enumeration of the families; the fonts
// are switched to "Other Face" alone at the first family.
struct NestedEnumeration {
    HDC dc = nullptr;
    std::string otherFace;
    bool switched = false;
    EnumeratedFaces styles;
};

// The first callback swaps the fonts to Other Face alone and then lists the current family's
// styles. The expected result still holds both families, so the outer walk and the nested walks
// see the fonts as they were when the outer enumeration began.
int eachFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
    auto* nested = reinterpret_cast<NestedEnumeration*>(lParam);
    if (!nested->switched) SdUseFontFiles({nested->otherFace});
    nested->switched = true;
    EnumFontFamiliesA(nested->dc, lf->lfFaceName, collect,
                      reinterpret_cast<LPARAM>(&nested->styles));
    return 1;
}

TEST_F(GdiFontTest, AnEnumerationInsideAnotherWalksTheSameFaces) {
    NestedEnumeration nested;
    nested.dc = dc;
    nested.otherFace = files[0];
    EXPECT_EQ(1, EnumFontFamiliesA(dc, nullptr, eachFamily, reinterpret_cast<LPARAM>(&nested)));
    EXPECT_EQ(
        (std::vector<std::string>{"Fixture Sans/Regular", "Fixture Sans/Bold", "Other Face/Book"}),
        nested.styles.names);
    // The next enumeration lists the fonts as they are now.
    EnumeratedFaces after;
    EnumFontFamiliesA(dc, nullptr, collect, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ((std::vector<std::string>{"Other Face/Book"}), after.names);
}

TEST_F(GdiFontTest, OutlinesWidthsAndMetricsOfTheSelectedFont) {
    HFONT font = Font("Fixture Sans", 100); // cell 1000 units: 0.1 per unit
    ASSERT_NE(nullptr, font);
    HGDIOBJ old = SelectObject(dc, font);
    GLYPHMETRICS gm;
    // Each FIXED value is {fract, value}, so {0, 1} is 1.0 and the matrix leaves the outline
    // unchanged.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // Called with size 0 and a null buffer, it returns only the number of bytes the outline needs.
    DWORD size = GetGlyphOutlineA(dc, 'H', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(GDI_ERROR, size);
    std::vector<std::uint8_t> buf(size);
    ASSERT_EQ(size, GetGlyphOutlineA(dc, 'H', GGO_NATIVE, &gm, size, buf.data(), &identity));
    TTPOLYGONHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    // H is one contour, so its polygon header's cb covers the whole buffer.
    EXPECT_EQ(size, h.cb);
    // The contour starts at x = 100 units, which becomes 10 at 0.1 per unit.
    EXPECT_EQ(10, h.pfxStart.x.value);
    EXPECT_EQ(60, gm.gmCellIncX);
    // The fonts have no glyph for Q, so the call fails. The space glyph has no contours, so its
    // outline is 0 bytes.
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(dc, 'Q', GGO_NATIVE, &gm, 0, nullptr, &identity));
    EXPECT_EQ(0u, GetGlyphOutlineA(dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &identity));

    ABC abc[2];
    ASSERT_TRUE(GetCharABCWidthsA(dc, 'H', 'H', abc));
    EXPECT_EQ(10, abc[0].abcA);
    EXPECT_EQ(40u, abc[0].abcB);
    EXPECT_EQ(10, abc[0].abcC);

    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Hi H", 4, &extent));
    // The advances are H 600, i 200, space 250 and H 600 units, which at 0.1 per unit gives 60 +
    // 20 + 25 + 60 = 165.
    EXPECT_EQ(60 + 20 + 25 + 60, extent.cx);
    EXPECT_EQ(100, extent.cy);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // The ascent of 800 and descent of 200 units scale to 80 and 20, together the cell height of
    // 100.
    EXPECT_EQ(80, tm.tmAscent);
    EXPECT_EQ(20, tm.tmDescent);
    OUTLINETEXTMETRICA otm;
    EXPECT_EQ(sizeof otm, GetOutlineTextMetricsA(dc, sizeof otm, &otm));
    EXPECT_EQ(1000u, otm.otmEMSquare);
    EXPECT_EQ(0u, GetKerningPairsA(dc, 0, nullptr)); // the fixture has no kerning table

    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(nullptr, CreateFontIndirectA(nullptr));
}

TEST_F(GdiFontTest, StockFontsTakeTheDefaultFace) {
    // A new context holds the system font; its name is no installed face.
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "HH", 2, &extent));
    EXPECT_GT(extent.cx, 0);
    EXPECT_GT(extent.cy, 0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    GLYPHMETRICS gm;
    EXPECT_NE(GDI_ERROR, GetGlyphOutlineA(dc, 'H', GGO_NATIVE, &gm, 0, nullptr, nullptr));
    SelectObject(dc, old);
}

TEST_F(GdiFontTest, TheFaceAFontWasMappedToAndTheCharacterSetOfACodePage) {
    // A face name without case, and one no face has (the first face).
    for (auto [asked, mapped] :
         {std::pair{"fixture sans", "Fixture Sans"}, std::pair{"No Such Face", "Fixture Sans"}}) {
        HFONT font = Font(asked, 20);
        HGDIOBJ old = SelectObject(dc, font);
        char face[LF_FACESIZE] = {};
        // The result counts the terminator: "Fixture Sans" has 12 characters, so 13.
        EXPECT_EQ(int(std::strlen(mapped)) + 1, GetTextFaceA(dc, LF_FACESIZE, face)) << asked;
        EXPECT_STREQ(mapped, face);
        EXPECT_EQ(int(std::strlen(mapped)) + 1, GetTextFaceA(dc, 0, nullptr));
        char cut[5] = {};
        // A buffer of 5 takes four characters plus the terminator, and the call still returns 5.
        EXPECT_EQ(5, GetTextFaceA(dc, 5, cut));
        EXPECT_STREQ("Fixt", cut);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    EXPECT_EQ(0, GetTextFaceA(nullptr, LF_FACESIZE, nullptr));

    // Each row holds a code page, its charset and the single fsCsb[0] bit expected for it.
    struct Row {
        UINT codePage;
        UINT charset;
        DWORD bit;
    };
    for (const Row& row :
         {Row{1252, ANSI_CHARSET, 1u}, Row{1250, EASTEUROPE_CHARSET, 1u << 1},
          Row{1251, RUSSIAN_CHARSET, 1u << 2}, Row{874, THAI_CHARSET, 1u << 16},
          Row{932, SHIFTJIS_CHARSET, 1u << 17}, Row{936, GB2312_CHARSET, 1u << 18},
          Row{949, HANGUL_CHARSET, 1u << 19}, Row{950, CHINESEBIG5_CHARSET, 1u << 20}}) {
        CHARSETINFO info{};
        // With TCI_SRCCODEPAGE the value itself travels in the pointer argument, so the code page
        // is cast to a pointer rather than pointed to.
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t(row.codePage)),
                                         &info, TCI_SRCCODEPAGE))
            << row.codePage;
        EXPECT_EQ(row.charset, info.ciCharset);
        EXPECT_EQ(row.codePage, info.ciACP);
        EXPECT_EQ(row.bit, info.fs.fsCsb[0]);
        CHARSETINFO back{};
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t(row.charset)),
                                         &back, TCI_SRCCHARSET));
        EXPECT_EQ(row.codePage, back.ciACP);
    }
    CHARSETINFO none{};
    // Code page 437 is in no row and is not found. A null output structure fails even for a known
    // page.
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t(437)), &none,
                                      TCI_SRCCODEPAGE));
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t(932)), nullptr,
                                      TCI_SRCCODEPAGE));
}

TEST_F(GdiFontTest, InstalledKerningPairs) {
    SdUseSystemFonts();
    // This test needs the installed DejaVu Sans. A negative height asks for a character height of
    // 2048.
    HFONT font = Font("DejaVu Sans", -2048);
    HGDIOBJ old = SelectObject(dc, font);
    // The first call, with 0 and a null buffer, gives the count; the second fills exactly that
    // many pairs.
    DWORD n = GetKerningPairsA(dc, 0, nullptr);
    EXPECT_GT(n, 100u);
    std::vector<KERNINGPAIR> pairs(n);
    EXPECT_EQ(n, GetKerningPairsA(dc, n, pairs.data()));
    bool av = false;
    for (const KERNINGPAIR& p : pairs)
        av = av || (p.wFirst == 'A' && p.wSecond == 'V' && p.iKernAmount < 0);
    EXPECT_TRUE(av);
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace
