#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "FreeTypeOutlines.h"
#include "TextTestSupport.h"
#include "testing/ScopedCodePage.h"
#include "text/CharCodes.h"
#include "text/FontFileWriter.h"
#include "text/FontFolders.h"
#include "text/FontRegistry.h"
#include "text/IsfFormat.h"
#include "text/JpFont.h"
#include "text/TrueTypeFont.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char IpaGothicFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A family member laid out by hand: 0xFF index, the header's leading bytes and the name.
Bytes Member(const char* name) {
    Bytes b(27708, 0xFF);
    const std::uint8_t lead[] = {0x11, 0x01, 0x01, 0x20, 0x20};
    std::memcpy(b.data(), lead, sizeof lead);
    std::memcpy(b.data() + 112, name, std::strlen(name) + 1);
    return b;
}

void SetEntry(Bytes& b, int index, std::uint32_t offset) {
    b[3 * index] = std::uint8_t(offset);
    b[3 * index + 1] = std::uint8_t(offset >> 8);
    b[3 * index + 2] = std::uint8_t(offset >> 16);
}

// Appends a glyph's records: kind and file coordinates per point, then the end marker.
void AddGlyph(Bytes& b, int index, std::initializer_list<std::array<unsigned, 3>> points,
              bool endMarker = true) {
    SetEntry(b, index, std::uint32_t(b.size()));
    for (const auto& p : points) {
        unsigned w0 = p[0] << 14 | p[1] >> 1, w1 = (p[1] & 1) << 15 | p[2];
        b.insert(b.end(), {std::uint8_t(w0), std::uint8_t(w0 >> 8), std::uint8_t(w1),
                           std::uint8_t(w1 >> 8)});
    }
    if (endMarker) b.insert(b.end(), 4, 0xFF);
}

floatBBox BoxOf(Path& p) {
    p.RefreshBBoxes();
    return p.ctrlBox;
}

class JpFontTest : public TextTest {
protected:
    std::unique_ptr<GeneralFont> Make(const char* name) {
        EnumIsfFonts(Registry(), Fonts().string().c_str());
        return std::unique_ptr<GeneralFont>(
            CreateFontByName(name, FontFolders{{}, {}, &Registry()}));
    }
};

// The em square is 6592..26176 on both axes, y down.
TEST_F(JpFontTest, HandBuiltFamilyReadsByJisCodeFromTheFirstMemberThatHoldsIt) {
    Bytes one = Member("Hand Made");
    // Full-width A (index 321): the em square's lower half.
    AddGlyph(one, 321, {{1, 6592, 26176}, {2, 26176, 26176}, {2, 26176, 16384}, {2, 6592, 16384}});
    Bytes two = Member("Hand Made");
    AddGlyph(two, 321, {{1, 6592, 6592}, {2, 7000, 7000}, {2, 6592, 7000}});
    // JIS 0x5021 (index 4609): a cubic.
    AddGlyph(two, 4609, {{1, 6592, 26176}, {3, 6592, 6592}, {0, 26176, 6592}, {0, 26176, 26176}});
    WriteBytes(Fonts() / "hand1.isf", one);
    WriteBytes(Fonts() / "hand2.isf", two);
    WriteBytes(Fonts() / "other.isf", one); // not a first member: not listed

    auto font = Make("Hand Made");
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, dynamic_cast<JpFont*>(font.get()));
    EXPECT_EQ(1, Registry().IsfFontNames.GetSize());
    struct Case {
        std::uint16_t code;
        int result;
        float right, top, width;
    } cases[] = {
        {0x8260, 1, 1.0f, 0.5f, 1.0f}, // full-width A from member 1, not member 2
        {0x41, 1, 0.5f, 0.5f, 0.0f},   // A: the same glyph at half width
        {0x989F, 1, 1.0f, 1.0f, 1.0f}, // member 2
        {0x889F, 0, 1.0f, 1.0f, 1.0f}, // held by no member: unit square
        {0x20, 0, 1.0f, 1.0f, 0.0f},   // no glyph index
        {0x81, 0, 1.0f, 1.0f, 0.0f},   // a lead byte alone
        {0x817F, 0, 1.0f, 1.0f, 1.0f}, // invalid trail byte
    };
    for (const Case& c : cases) {
        Path p;
        EXPECT_EQ(c.result, font->GetCharPath(c.code, p)) << std::hex << c.code;
        ASSERT_EQ(1, p.subPaths.Filled()) << std::hex << c.code;
        floatBBox box = BoxOf(p);
        EXPECT_NEAR(0, box.left, 1e-6) << std::hex << c.code;
        EXPECT_NEAR(c.right, box.right, 1e-6) << std::hex << c.code;
        EXPECT_NEAR(0, box.bottom, 1e-6) << std::hex << c.code;
        EXPECT_NEAR(c.top, box.top, 1e-6) << std::hex << c.code;
        EXPECT_EQ(c.width, font->GetCharWidth(c.code)) << std::hex << c.code;
    }
    Path cubic;
    font->GetCharPath(0x989F, cubic);
    EXPECT_TRUE(cubic.subPaths[0].members[0].IsCurve());

    struct Has {
        std::uint16_t code;
        bool has;
    } has[] = {{0x20, false}, {0x5F, false}, {0x7E, false},  {0x80, false},  {0x9F, false},
               {0x41, true},  {0xB1, true},  {0x8140, true}, {0x8000, false}};
    for (const Has& h : has)
        EXPECT_EQ(h.has, HasJisCode(h.code)) << std::hex << h.code;
}

// The read calls and bytes this process made so far.
struct ReadCounts {
    long long calls = -1, bytes = -1;
};
ReadCounts CountReads() {
    ReadCounts c;
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (f == nullptr) return c;
    char key[32];
    long long value;
    while (std::fscanf(f, "%31s %lld", key, &value) == 2) {
        if (std::strcmp(key, "syscr:") == 0) c.calls = value;
        if (std::strcmp(key, "rchar:") == 0) c.bytes = value;
    }
    std::fclose(f);
    return c;
}

// However many glyphs are set, each member file is read once.
TEST_F(JpFontTest, EachMemberIsReadOnceForEveryGlyphSetFromIt) {
    Bytes one = Member("Counted");
    Bytes two = Member("Counted");
    std::vector<std::uint16_t> codes;
    for (int k = 0; k < 26; ++k) {
        const unsigned x = 6592 + 700 * unsigned(k);
        AddGlyph(one, 321 + k, {{1, x, 26176}, {2, 26176, 26176}, {2, 26176, 16384}});
        codes.push_back(JisToShiftJis(std::uint16_t(0x2341 + k)));
    }
    AddGlyph(two, 4609, {{1, 6592, 26176}, {3, 6592, 6592}, {0, 26176, 6592}, {0, 26176, 26176}});
    codes.push_back(0x989F);
    WriteBytes(Fonts() / "counted1.isf", one);
    WriteBytes(Fonts() / "counted2.isf", two);
    auto font = Make("Counted");
    ASSERT_NE(nullptr, dynamic_cast<JpFont*>(font.get()));

    const ReadCounts before = CountReads();
    if (before.calls < 0) GTEST_SKIP() << "no read counts for this process";
    for (int round = 0; round < 4; ++round)
        for (std::size_t k = 0; k < codes.size(); ++k) {
            Path p;
            ASSERT_EQ(1, font->GetCharPath(codes[k], p)) << std::hex << codes[k];
            ASSERT_EQ(1, p.subPaths.Filled());
            if (k + 1 < codes.size()) {
                EXPECT_NEAR((700.0 * double(k)) / (26176 - 6592), BoxOf(p).left, 1e-4);
            }
        }
    const ReadCounts after = CountReads();
    // Two members and the counts themselves: a few calls each, where a read per glyph took
    // two calls and some kilobytes for every one of the 108 glyphs.
    EXPECT_LE(after.calls - before.calls, 12);
    EXPECT_LE(after.bytes - before.bytes, 2 * (long long)(one.size() + two.size()));
}

// Damage draws boxes or the part that could be read, closed; nothing outside the file.
TEST_F(JpFontTest, DamagedMembersDrawBoxesOrTheReadPart) {
    Bytes one = Member("Damaged");
    SetEntry(one, 321, 600);     // inside the index
    SetEntry(one, 322, 1000000); // past the end
    AddGlyph(one, 323, {{1, 6592, 26176}, {2, 26176, 26176}, {2, 26176, 6592}}, false);
    one.insert(one.end(), {0x12, 0x34}); // a cut record
    WriteBytes(Fonts() / "dmg1.isf", one);
    WriteBytes(Fonts() / "dmg2.isf", Bytes(10, 0)); // too short for an index
    auto font = Make("Damaged");
    ASSERT_NE(nullptr, font);
    Path p;
    EXPECT_EQ(0, font->GetCharPath(0x8260, p));
    EXPECT_EQ(0, font->GetCharPath(0x8261, p));
    Path part;
    EXPECT_EQ(1, font->GetCharPath(0x8262, part));
    ASSERT_EQ(1, part.subPaths.Filled());
    EXPECT_EQ(3, part.subPaths[0].members.Filled()); // two lines and the closing one

    // A family with no readable member draws unit squares.
    JpFont none;
    none.fontName = "Nowhere";
    none.familyPath = (Fonts() / "none1.isf").string().c_str();
    EXPECT_EQ(1, none.Load());
    Path box;
    EXPECT_EQ(0, none.GetCharPath(0x8260, box));
    EXPECT_EQ(1, box.subPaths.Filled());
}

// Unicode of a Shift_JIS code.
unsigned long Unicode(std::uint16_t sjis) {
    iconv_t cd = iconv_open("UTF-32LE", "SHIFT_JIS");
    char in[2] = {char(sjis >> 8), char(sjis)};
    char out[4] = {};
    char* src = in;
    char* dst = out;
    std::size_t inLeft = 2, outLeft = 4;
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    unsigned long u = 0;
    std::memcpy(&u, out, 4);
    return u;
}

TEST_F(JpFontTest, FamilyWrittenFromAJapaneseFaceReadsAsTheFacesOutlines) {
    if (!fs::exists(IpaGothicFile)) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    FreeTypeOutlines face(IpaGothicFile);
    ASSERT_TRUE(face.ok());
    face.SetScale(1.0 / face.UnitsPerEm(), -face.Descender());
    const std::string path = (Fonts() / "ipa0.isf").string();
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "IPA Family"));
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    // Full-width A, hiragana a, a first- and a second-level kanji, JIS 0x7426.
    const std::uint16_t codes[] = {0x8260, 0x82A0, 0x889F, 0x989F, 0xEAA4};
    for (std::uint16_t code : codes) {
        ASSERT_NE(0u, Unicode(code)) << std::hex << code;
        ASSERT_EQ(1, writer.FontFileWriteGlyph(code, face.Outline(Unicode(code))));
    }
    ASSERT_EQ(1, writer.FontFileClose());
    EXPECT_EQ(0, writer.ClampedPoints());
    for (const char* m : {"ipa1.isf", "ipa2.isf", "ipa9.isf"})
        EXPECT_GT(fs::file_size(Fonts() / m), 27708u + 100) << m;

    auto font = Make("IPA Family");
    ASSERT_NE(nullptr, font);
    for (std::uint16_t code : codes) {
        Path expected = face.Outline(Unicode(code));
        Path read;
        ASSERT_EQ(1, font->GetCharPath(code, read)) << std::hex << code;
        ASSERT_EQ(expected.subPaths.Filled(), read.subPaths.Filled()) << std::hex << code;
        for (std::uint16_t s = 0; s < expected.subPaths.Filled(); ++s) {
            const SubPath& a = expected.subPaths[s];
            const SubPath& b = read.subPaths[s];
            ASSERT_LE(a.members.Filled(), b.members.Filled());
            for (std::uint16_t m = 0; m < a.members.Filled(); ++m) {
                EXPECT_NEAR(a.members[m].end.x, b.members[m].end.x, 1e-4);
                EXPECT_NEAR(a.members[m].end.y, b.members[m].end.y, 1e-4);
            }
            EXPECT_EQ(ContourArea(a) > 0, ContourArea(b) > 0);
        }
    }
}

// The nodes of two outlines, contour by contour, within tol; the read one may close its
// contours with a member more. x of the expected outline is scaled by xScale.
void ExpectSameOutline(const Path& expected, const Path& read, double tol, double xScale = 1) {
    ASSERT_EQ(expected.subPaths.Filled(), read.subPaths.Filled());
    for (std::uint16_t s = 0; s < expected.subPaths.Filled(); ++s) {
        const SubPath& a = expected.subPaths[s];
        const SubPath& b = read.subPaths[s];
        ASSERT_LE(a.members.Filled(), b.members.Filled());
        for (std::uint16_t m = 0; m < a.members.Filled(); ++m) {
            EXPECT_NEAR(a.members[m].end.x * xScale, b.members[m].end.x, tol) << s << "/" << m;
            EXPECT_NEAR(a.members[m].end.y, b.members[m].end.y, tol) << s << "/" << m;
        }
    }
}

TEST_F(JpFontTest, ShiftJisTextSetInAJapaneseFaceAndInTheFamilyWrittenFromIt) {
    if (!fs::exists(IpaGothicFile)) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    // Under the Latin code page the face is a Latin 1 one, sized by M.
    auto latin = Make("IPAGothic");
    ASSERT_NE(nullptr, dynamic_cast<TrueTypeFont*>(latin.get()));
    EXPECT_EQ(0u, static_cast<TrueTypeFont*>(latin.get())->shiftJis);
    latin.reset();
    ScopedCodePage japanese(932);
    // Under 932 it is listed under the Japanese character set first: the Shift-JIS flag, and
    // the kanji 0x967B as the size reference.
    auto face = Make("IPAGothic");
    ASSERT_NE(nullptr, face);
    auto* gdi = dynamic_cast<TrueTypeFont*>(face.get());
    ASSERT_NE(nullptr, gdi);
    EXPECT_EQ(1u, gdi->shiftJis);
    Path reference;
    ASSERT_EQ(1, gdi->GetCharPath(0x967B, reference));
    reference.Transform(gdi->glyphMatrix);
    EXPECT_NEAR(1.0, BoxOf(reference).top, 1e-5);

    // Kanji, hiragana, half-width katakana and "AB".
    const CString text("\x96\x7B\x82\xA0\xB1"
                       "AB");
    std::vector<std::uint16_t> codes;
    int pos = 0;
    while (std::uint16_t code = GetNextCharCode(text, pos))
        codes.push_back(code);
    EXPECT_EQ((std::vector<std::uint16_t>{0x967B, 0x82A0, 0xB1, 0x41, 0x42}), codes);

    // The family from the face's outlines in em units: the double-byte glyphs of the text and
    // the full-width forms its single-byte codes draw (A, B, katakana a).
    const std::string path = (Fonts() / "lay0.isf").string();
    FontFileWriter writer;
    ASSERT_EQ(1, writer.FontFileCreate(path.c_str(), "IPA Layout"));
    ASSERT_EQ(1, writer.FontFileOpen(path.c_str()));
    const std::uint16_t written[] = {0x8260, 0x8261, 0x82A0, 0x8341, 0x967B};
    for (std::uint16_t code : written) {
        Path outline;
        ASSERT_EQ(1, gdi->GetCharPath(code, outline)) << std::hex << code;
        outline.Transform(gdi->glyphMatrix);
        ASSERT_EQ(1, writer.FontFileWriteGlyph(code, outline)) << std::hex << code;
    }
    ASSERT_EQ(1, writer.FontFileClose());
    EXPECT_EQ(0, writer.ClampedPoints());
    auto family = Make("IPA Layout");
    ASSERT_NE(nullptr, family);
    ASSERT_TRUE(family->IsKindOf(RUNTIME_CLASS(JpFont)));

    auto outline = [](GeneralFont& font, std::uint16_t code) {
        Path p;
        EXPECT_EQ(1, font.GetCharPath(code, p)) << std::hex << code;
        p.Transform(font.glyphMatrix);
        return p;
    };
    // Double-byte glyphs agree within 0.2 % of the size; a single-byte code of the family
    // draws its full-width glyph at half width.
    const struct {
        std::uint16_t code, fullWidth;
    } singles[] = {{0xB1, 0x8341}, {0x41, 0x8260}, {0x42, 0x8261}};
    for (std::uint16_t code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        if (code > 0xFF) {
            ExpectSameOutline(outline(*face, code), outline(*family, code), 0.002);
            continue;
        }
        for (const auto& single : singles)
            if (single.code == code)
                ExpectSameOutline(outline(*family, single.fullWidth), outline(*family, code), 1e-5,
                                  0.5);
    }
    EXPECT_FLOAT_EQ(1.0f, family->GetCharWidth(0x8260));
    const floatBBox half = [&] {
        Path a = outline(*family, 0x41);
        return BoxOf(a);
    }();
    const floatBBox full = [&] {
        Path a = outline(*family, 0x8260);
        return BoxOf(a);
    }();
    EXPECT_NEAR(full.right / 2, half.right, 1e-5);
    EXPECT_NEAR(full.top, half.top, 1e-5);
}

} // namespace
