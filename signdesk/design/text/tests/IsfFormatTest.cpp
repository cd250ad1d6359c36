/*
 * Tests the double-byte outline format's arithmetic and its writer. Shift-JIS to JIS conversion is
 * checked against iconv over every JIS X 0208 row and cell, and the single-byte to JIS table
 * against fixed rows and iconv's full-width forms. Glyph indices and member numbers, the mapping
 * from em coordinates to clamped file coordinates, and the four-byte records are each checked,
 * along with decoding that stops at the data's end. FontFileWriter tests then create a family of
 * member files, write glyphs into the member that holds each code, and rewrite members that
 * already hold glyphs, some of them damaged. The writer keeps the last member version as a .bak
 * file.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <filesystem>

#include "TextTestSupport.h"
#include "pathkit/Path.h"
#include "text/FontFileWriter.h"
#include "text/IsfFormat.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file; a file that cannot be opened gives an empty vector.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Converts bytes between two iconv encodings; empty when iconv refuses them.
std::string Convert(const char* to, const char* from, const std::string& in) {
    // iconv_open returns -1 for an unsupported pair of encodings, which also gives an empty
    // result.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    // Sixteen bytes is room for the one character each caller converts.
    char out[16];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size(), dstLeft = sizeof out;
    char* dst = out;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // An error, or input left unconverted, is reported as empty; callers take that as an undefined
    // character.
    if (r == std::size_t(-1) || srcLeft != 0) return {};
    return std::string(out, sizeof out - dstLeft);
}

TEST(IsfFormatTest, ShiftJisArithmeticAgreesWithIconvOverJisX0208) {
    int defined = 0;
    // 94 rows by 94 cells, 8836 codes; the round trip is checked for every one, but the iconv
    // comparison only where iconv defines the code.
    for (unsigned row = 0x21; row <= 0x7E; ++row) {
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            const std::uint16_t jis = std::uint16_t(row << 8 | cell);
            const std::uint16_t sjis = JisToShiftJis(jis);
            EXPECT_EQ(jis, ShiftJisToJis(sjis)) << std::hex << jis;
            // EUC-JP sets the high bit of both JIS bytes: JIS 0x2121 is EUC A1 A1.
            std::string euc{char(row | 0x80), char(cell | 0x80)};
            std::string s = Convert("SHIFT_JIS", "EUC-JP", euc);
            if (s.size() != 2) continue; // not a defined character
            ++defined;
            EXPECT_EQ(std::uint16_t(std::uint8_t(s[0]) << 8 | std::uint8_t(s[1])), sjis)
                << std::hex << jis;
        }
    }
    // A floor on the defined count keeps the comparison from passing when iconv refuses every
    // code.
    EXPECT_GT(defined, 6800);
    // Bytes outside the lead and trail ranges have no JIS code.
    for (std::uint16_t bad :
         {0x8000, 0x813F, 0x817F, 0x81FD, 0x80A0, 0xA040, 0xDF9F, 0xF040, 0xFC40}) {
        EXPECT_EQ(0, ShiftJisToJis(bad)) << std::hex << bad;
        EXPECT_FALSE(HasJisCode(bad)) << std::hex << bad;
    }
    // The first JIS code 0x2121 comes from Shift-JIS 0x8140, and 0xEAA4 gives 0x7426.
    EXPECT_EQ(0x2121, ShiftJisToJis(0x8140));
    EXPECT_EQ(0x7426, ShiftJisToJis(0xEAA4));
    EXPECT_EQ(0, JisToShiftJis(0x2120));
    EXPECT_EQ(0, JisToShiftJis(0x7F21));
}

TEST(IsfFormatTest, SingleByteTableRows) {
    struct Row {
        std::uint8_t code;
        std::uint16_t jis;
    } rows[] = {
        {0x00, 0},      {0x1F, 0},      {0x20, 0x0020}, {0x41, 0x2341}, {0x30, 0x2330},
        {0xB1, 0x2522}, {0xA6, 0x2572}, {0xB0, 0x213C}, {0x22, 0x212B}, {0x27, 0x2147},
        {0x2D, 0x215D}, {0x5C, 0x216F}, {0x7B, 0x2152}, {0x7D, 0x2153}, {0xDE, 0x212B},
        {0xDF, 0x212C}, {0x5F, 0},      {0x7E, 0},      {0x7F, 0},      {0xA0, 0},
        {0x80, 0x80},   {0x81, 0x80},   {0x9F, 0x80},   {0xE0, 0x80},   {0xFF, 0x80},
        {0xA1, 0x2123}, {0xDD, 0x2573}, {0x7A, 0x237A},
    };
    // Controls give 0, space maps to itself, and the sampled values 0x80-0x9F and 0xE0-0xFF give
    // 0x80.
    for (const Row& r : rows)
        EXPECT_EQ(r.jis, IsfSingleByteJis(r.code)) << std::hex << int(r.code);
    // The rest of ASCII: the full-width form of the character.
    for (unsigned c = 0x21; c <= 0x7D; ++c) {
        // These characters have their own rows above.
        if (std::strchr("\"'-\\{}_", int(c)) != nullptr) continue;
        // The full-width form of c is U+FF01 + (c - 0x21); 'A' (0x41) becomes U+FF21, written as
        // three UTF-8 bytes by hand.
        unsigned u = 0xFF00 + c - 0x20;
        std::string utf8{char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                         char(0x80 | (u & 0x3F))};
        std::string euc = Convert("EUC-JP", "UTF-8", utf8);
        ASSERT_EQ(2u, euc.size()) << std::hex << c;
        // EUC bytes less 0x80 give JIS: full-width A is EUC A3 C1, JIS 0x2341, which matches the
        // table row for 0x41.
        EXPECT_EQ((std::uint8_t(euc[0]) - 0x80) << 8 | (std::uint8_t(euc[1]) - 0x80),
                  IsfSingleByteJis(std::uint8_t(c)))
            << std::hex << c;
    }
}

TEST(IsfFormatTest, IndicesMembersAndRecords) {
    EXPECT_EQ(321, JisToGlyphIndex(0x2341));
    // JIS 0x4F53 is the last code of member 0 and 0x7425 the last of member 1.
    EXPECT_EQ(0, IsfMemberOf(JisToGlyphIndex(0x4F53)));
    EXPECT_EQ(1, IsfMemberOf(JisToGlyphIndex(0x4F54)));
    EXPECT_EQ(1, IsfMemberOf(JisToGlyphIndex(0x7425)));
    EXPECT_EQ(2, IsfMemberOf(JisToGlyphIndex(0x7426)));
    EXPECT_EQ(-1, IsfMemberOf(95));
    EXPECT_EQ(-1, IsfMemberOf(9120));
    EXPECT_EQ(-1, JisToGlyphIndex(0x1F21));

    std::uint16_t x, y;
    // False means the point needed no clamping; em (0,0) maps to file (6592, 26176) and (1,1) to
    // (26176, 6592), so y runs downward in the file.
    EXPECT_FALSE(IsfEmToFile(0, 0, x, y));
    EXPECT_EQ(6592, x);
    EXPECT_EQ(26176, y);
    EXPECT_FALSE(IsfEmToFile(1, 1, x, y));
    EXPECT_EQ(26176, x);
    EXPECT_EQ(6592, y);
    std::uint8_t rec[4];
    IsfPutRecord(IsfLineTo, 6592, 26176, rec);
    EXPECT_EQ((Bytes{0xE0, 0x8C, 0x40, 0x66}), Bytes(rec, rec + 4));

    // Points beyond the range are clamped; no record can be the end marker.
    struct Far {
        double px, py;
        std::uint16_t x, y;
    } far[] = {{-1, 0, 0, 26176}, {0, 2, 6592, 0}, {3, -3, 32766, 32766}, {NAN, 0, 0, 26176}};
    for (const Far& f : far) {
        EXPECT_TRUE(IsfEmToFile(f.px, f.py, x, y)) << f.px << "," << f.py;
        EXPECT_EQ(f.x, x);
        EXPECT_EQ(f.y, y);
        for (std::uint8_t kind = 0; kind < 4; ++kind) {
            IsfPutRecord(kind, x, y, rec);
            EXPECT_FALSE(IsfIsEndMarker(rec));
        }
    }
    Path wild;
    wild.MoveTo({-5, -5});
    wild.LineTo({5, 5});
    wild.LineTo({0.5f, 0.5f});
    wild.ClosePath();
    Bytes records;
    // The result 2 matches the two points outside the em square; three records and the end marker
    // make 16 bytes.
    EXPECT_EQ(2, EncodeIsfGlyph(wild, records));
    ASSERT_EQ(16u, records.size());
    Path back;
    EXPECT_EQ(3u, DecodeIsfGlyph(records.data(), records.size(), 1.0, back));
    // Records without an end marker stop at the data's end; the contour is closed.
    Path cut;
    // Ten bytes hold two whole records and half of a third; the half is ignored.
    EXPECT_EQ(2u, DecodeIsfGlyph(records.data(), 10, 1.0, cut));
    ASSERT_EQ(1, cut.subPaths.Filled());
    EXPECT_EQ(2, cut.subPaths[0].members.Filled());
}

class IsfFamilyTest : public TextTest {};

// A new member as the format's tables lay it out, built without the writer.
Bytes NewMember(const char* name) {
    // The index area is left 0xFF, and the bytes from 32 are zeroed before the notice is copied
    // over them. The name sits at 112 with its terminator.
    Bytes b(27708, 0xFF);
    const std::uint8_t lead[] = {0x11, 0x01, 0x01, 0x20, 0x20, 0x8A, 0x70, 0x83, 0x53, 0x83,
                                 0x56, 0x83, 0x62, 0x83, 0x4E, 0x91, 0xCC, 0x20, 0x00};
    std::memcpy(b.data(), lead, sizeof lead);
    b[31] = 0x1A;
    std::memset(b.data() + 32, 0, 38);
    const char notice[] = "Brelvanto double-byte outline font";
    std::memcpy(b.data() + 32, notice, sizeof notice);
    std::memcpy(b.data() + 112, name, std::strlen(name) + 1);
    return b;
}

TEST_F(IsfFamilyTest, CreateMakesThreeMembersAndGlyphsGoToTheirMember) {
    const std::string path = (Fonts() / "abc0.isf").string();
    FontFileWriter writer;
    // Creating from abc0.isf writes members abc1, abc2 and abc9 but no abc0 file.
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Square Family"));
    for (const char* m : {"abc1.isf", "abc2.isf", "abc9.isf"})
        EXPECT_EQ(NewMember("Square Family"), ReadBytes(Fonts() / m)) << m;
    EXPECT_FALSE(fs::exists(Fonts() / "abc0.isf"));

    Path square;
    square.MoveTo({0, 0});
    square.LineTo({1, 0});
    square.LineTo({1, 1});
    square.LineTo({0, 1});
    square.ClosePath();
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    // Space returns 1 but writes no glyph, and a lone lead byte returns 0.
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0x20, square)) << "space: nothing written";
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0x41, square)); // full-width A, member 1
    EXPECT_EQ(0, writer.FontFileWriteGlyph(0x81, square)) << "lead byte";
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0x989F, square)); // JIS 0x5021, member 2
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0xEAA4, square)); // JIS 0x7426, member 9
    // Codes must ascend while a file is open: 0x8260 comes after 0xEAA4 and is refused.
    EXPECT_EQ(0, writer.FontFileWriteGlyph(0x8260, square)) << "below the last code";
    ASSERT_EQ(1, writer.FontFileClose());
    EXPECT_EQ(0, writer.ClampedPoints());

    Bytes one = ReadBytes(Fonts() / "abc1.isf");
    Bytes expected = NewMember("Square Family");
    // Closing writes a 19-byte text at offset 50 of the member it rewrote.
    std::memcpy(expected.data() + 50, "Brelvanto fontfile", 19);
    // Index 321 at 963 points at the records after the index.
    expected[963] = 0x3C;
    expected[964] = 0x6C;
    expected[965] = 0x00;
    // The square's corners, mapped to file coordinates as above, then the end marker; ClosePath
    // adds no record.
    const Bytes records = {0xE0, 0x4C, 0x40, 0x66, // (0,0) first point
                           0x20, 0xB3, 0x40, 0x66, // (1,0)
                           0x20, 0xB3, 0xC0, 0x19, // (1,1)
                           0xE0, 0x8C, 0xC0, 0x19, // (0,1)
                           0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), records.begin(), records.end());
    EXPECT_EQ(expected, one);
    // The member's version before the rewrite is kept as abc1.bak.
    EXPECT_EQ(NewMember("Square Family"), ReadBytes(Fonts() / "abc1.bak"));
    for (const char* m : {"abc2.isf", "abc9.isf"}) {
        Bytes member = ReadBytes(Fonts() / m);
        ASSERT_EQ(27708u + 20, member.size()) << m;
        EXPECT_TRUE(std::equal(records.begin(), records.end(), member.begin() + 27708)) << m;
    }
    const int index2 = JisToGlyphIndex(0x5021);
    EXPECT_EQ(27708u, IsfIndexEntry(ReadBytes(Fonts() / "abc2.isf").data(), 27728, index2));

    // Rewriting member 2 alone keeps members 1 and 9 and copies its old glyph.
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0x98A0, square)); // JIS 0x5022
    ASSERT_EQ(1, writer.FontFileClose());
    Bytes two = ReadBytes(Fonts() / "abc2.isf");
    EXPECT_EQ(27708u + 40, two.size());
    EXPECT_EQ(27708u, IsfIndexEntry(two.data(), two.size(), index2));
    EXPECT_EQ(27728u, IsfIndexEntry(two.data(), two.size(), index2 + 1));
    EXPECT_EQ(one, ReadBytes(Fonts() / "abc1.isf"));
}

TEST_F(IsfFamilyTest, DamagedOldGlyphsAreDroppedAndAMissingMemberIsMade) {
    const std::string path = (Fonts() / "dmg0.isf").string();
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "Damaged"));
    Bytes one = ReadBytes(Fonts() / "dmg1.isf");
    // Index 200: records without an end marker; 201: inside the index; 202: past the end.
    const std::uint32_t entries[3] = {27708, 100, 90000};
    for (int i = 0; i < 3; ++i) {
        one[3 * (200 + i)] = std::uint8_t(entries[i]);
        one[3 * (200 + i) + 1] = std::uint8_t(entries[i] >> 8);
        one[3 * (200 + i) + 2] = std::uint8_t(entries[i] >> 16);
    }
    one.insert(one.end(), {0xE0, 0x4C, 0x40, 0x66, 0xE0, 0xCC});
    WriteBytes(Fonts() / "dmg1.isf", one);
    // Member 9 is removed so the writer must make it anew.
    fs::remove(Fonts() / "dmg9.isf");

    Path line;
    line.MoveTo({0, 0});
    line.LineTo({1, 1});
    line.ClosePath();
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0x8140, line)); // member 1, index 97
    EXPECT_EQ(1, writer.FontFileWriteGlyph(0xEAA4, line)); // member 9, missing
    ASSERT_EQ(1, writer.FontFileClose());
    Bytes rewritten = ReadBytes(Fonts() / "dmg1.isf");
    // All three damaged entries are dropped, so member 1 holds only the new line: two records and
    // the end marker, 12 bytes.
    for (int i = 200; i < 203; ++i)
        EXPECT_EQ(IsfNoGlyph, IsfIndexEntry(rewritten.data(), rewritten.size(), i)) << i;
    EXPECT_EQ(27708u + 12, rewritten.size());
    Bytes nine = ReadBytes(Fonts() / "dmg9.isf");
    ASSERT_EQ(27708u + 12, nine.size());
    // The new member 9 matches the rewritten member 1 in its first 192 bytes, and since it had no
    // older file there is no .bak.
    EXPECT_TRUE(std::equal(rewritten.begin(), rewritten.begin() + 192, nine.begin()));
    EXPECT_FALSE(fs::exists(Fonts() / "dmg9.bak"));
}

} // namespace
