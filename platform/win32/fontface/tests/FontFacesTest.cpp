/*
 * Tests for listing and matching faces and for the outlines, metrics and widths ScaledFace builds,
 * driven partly by fixture fonts that SfntWriter writes into the test's data folder and partly by
 * faces installed on the machine. Each test installs its own font set with UseFontFiles, and
 * TearDown switches back to the system fonts so that no set leaks into the next test. The Outline
 * helper parses a GGO_NATIVE buffer into contours and records, so expectations compare whole 16.16
 * values. ScopedCodePage sets the ANSI code page for the cases that depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fontface/FontFaces.h"
#include "testing/PlatformTest.h"
#include "testing/ScopedCodePage.h"
#include "testing/SfntWriter.h"

namespace {

using fontface::Face;
using fontface::ScaledFace;

// A closed square contour, counter-clockwise.
std::vector<SfntPoint> square(int x0, int y0, int x1, int y1) {
    // Only four on-curve points are given and the closing edge is implied, so the outline ends
    // with a line record back to pfxStart.
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

class FontFacesTest : public PlatformTest {
protected:
    // UseFontFiles replaces the face list for the whole process, so every test gets the system
    // fonts back here.
    void TearDown() override {
        fontface::UseSystemFonts();
        PlatformTest::TearDown();
    }
    // A failed write is reported but the path is still returned, so the later loading of that file
    // fails visibly.
    std::string Write(const SfntWriter& w, const std::string& name) {
        std::string path = (DataFolder() / name).string();
        EXPECT_TRUE(w.Write(path));
        return path;
    }
    // The value-initialised struct leaves lfCharSet at ANSI_CHARSET and lfOutPrecision at 0, and
    // strncpy with LF_FACESIZE - 1 keeps the final byte zero, so the name is always terminated.
    static LOGFONTA Logical(const char* face, LONG height, LONG weight = FW_NORMAL,
                            BYTE italic = 0) {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }
    // The records of a GGO_NATIVE outline as (type, points) per contour, points in 16.16.
    struct Record {
        WORD type;
        std::vector<std::pair<std::int32_t, std::int32_t>> points;
    };
    struct Contour {
        std::pair<std::int32_t, std::int32_t> start;
        std::vector<Record> records;
    };
    // value is the high half and fract the low half; value goes through uint16 so that it is not
    // sign-extended before the shift, e.g. value -1 with fract 0xC000 gives 0xFFFFC000, which is
    // -16384, or -0.25.
    static std::int32_t Fixed(const FIXED& f) {
        return std::int32_t(std::uint32_t(std::uint16_t(f.value)) << 16 | f.fract);
    }
    // The first call only asks for the size; the second fetches the same glyph with the same
    // matrix, so ScaledFace serves it from the outline it kept. A size of 0 (a blank glyph) yields
    // no contours.
    static std::vector<Contour> Outline(ScaledFace& face, UINT code) {
        std::vector<Contour> out;
        DWORD size = face.GlyphOutline(code, GGO_NATIVE, nullptr, 0, nullptr, nullptr);
        EXPECT_NE(GDI_ERROR, size);
        if (size == GDI_ERROR || size == 0) return out;
        std::vector<std::uint8_t> buf(size);
        GLYPHMETRICS gm;
        EXPECT_EQ(size, face.GlyphOutline(code, GGO_NATIVE, &gm, size, buf.data(), nullptr));
        std::size_t at = 0;
        // Each contour is a TTPOLYGONHEADER whose cb covers the header and its records; the loop
        // stops when no whole header is left.
        while (at + sizeof(TTPOLYGONHEADER) <= size) {
            TTPOLYGONHEADER h;
            std::memcpy(&h, buf.data() + at, sizeof h);
            EXPECT_EQ(TT_POLYGON_TYPE, h.dwType);
            Contour c{{Fixed(h.pfxStart.x), Fixed(h.pfxStart.y)}, {}};
            std::size_t p = at + sizeof h;
            // Each record is a WORD type and a WORD count followed by count POINTFX of 8 bytes
            // each, and the records end where the contour's cb ends.
            while (p < at + h.cb) {
                WORD type, count;
                std::memcpy(&type, buf.data() + p, 2);
                std::memcpy(&count, buf.data() + p + 2, 2);
                Record r{type, {}};
                for (WORD i = 0; i < count; ++i) {
                    POINTFX fx;
                    std::memcpy(&fx, buf.data() + p + 4 + 8 * i, 8);
                    r.points.emplace_back(Fixed(fx.x), Fixed(fx.y));
                }
                c.records.push_back(r);
                p += 4 + 8 * std::size_t(count);
            }
            out.push_back(c);
            at += h.cb;
        }
        return out;
    }
};

// Whole font units to 16.16, e.g. F(100) is 6553600; the tests choose scales at which points land
// exactly on these values.
constexpr std::int32_t F(int v) {
    return v * 65536;
}

// The files are given out of order and include one that is not a font; the expected listing has
// six faces, with families sorted regardless of case and each family's styles in the order
// Regular, Italic, Bold.
TEST_F(FontFacesTest, FacesAreNamedAndOrderedAsGdiGroupsThem) {
    SfntWriter regular("Fixture Sans", "Regular"), bold("Fixture Sans", "Bold"),
        italic("Fixture Sans", "Italic");
    bold.weight = 700;
    italic.italic = true;
    SfntWriter alpha("alpha Serif", "Regular"), symbols("Fixture Symbols", "Regular"),
        japanese("Fixture Mincho", "Regular");
    symbols.symbol = true;
    symbols.codePages = 1u << 31;
    japanese.codePages = 1u << 17;
    // This file is listed among the fonts but yields no face: seven files give six faces.
    std::string broken = (DataFolder() / "broken.ttf").string();
    std::ofstream(broken) << "not a font";
    fontface::UseFontFiles({Write(bold, "b.ttf"), Write(italic, "i.ttf"), Write(regular, "r.ttf"),
                            broken, Write(alpha, "a.ttf"), Write(symbols, "s.ttf"),
                            Write(japanese, "j.ttf")});
    std::vector<Face> faces = fontface::ListFaces();
    std::vector<std::string> names;
    for (const Face& f : faces)
        names.push_back(std::string(f.elf.elfLogFont.lfFaceName) + "/" +
                        reinterpret_cast<const char*>(f.elf.elfStyle));
    EXPECT_EQ((std::vector<std::string>{"alpha Serif/Regular", "Fixture Mincho/Regular",
                                        "Fixture Sans/Regular", "Fixture Sans/Italic",
                                        "Fixture Sans/Bold", "Fixture Symbols/Regular"}),
              names);
    // The indices refer to the sorted listing, e.g. faces[2] is Fixture Sans/Regular and faces[5]
    // the symbol face.
    EXPECT_EQ(TRUETYPE_FONTTYPE, faces[2].fontType);
    EXPECT_EQ(ANSI_CHARSET, faces[2].elf.elfLogFont.lfCharSet);
    EXPECT_EQ(SHIFTJIS_CHARSET, faces[1].elf.elfLogFont.lfCharSet);
    EXPECT_EQ(SYMBOL_CHARSET, faces[5].elf.elfLogFont.lfCharSet);
    EXPECT_EQ(700, faces[4].elf.elfLogFont.lfWeight);
    EXPECT_EQ(1, faces[3].elf.elfLogFont.lfItalic);
    EXPECT_EQ(1000u, faces[2].ntm.ntmSizeEM);
    EXPECT_EQ(1000u, faces[2].ntm.ntmCellHeight);

    // Matching takes the name without case and the nearest style.
    auto match = fontface::MatchFace(Logical("FIXTURE sans", 10, 700));
    ASSERT_TRUE(match);
    EXPECT_STREQ("Bold", reinterpret_cast<const char*>(match->elf.elfStyle));
    match = fontface::MatchFace(Logical("Fixture Sans", 10, 400, 1));
    EXPECT_STREQ("Italic", reinterpret_cast<const char*>(match->elf.elfStyle));
}

// A face whose code-page bits mark two character sets is listed once under each of them; the entry
// for the ANSI code page's set comes first, and under code page 932 the Shift JIS entry does.
TEST_F(FontFacesTest, AFaceMarkingLatin1AndJapaneseIsListedUnderBothSystemsSetFirst) {
    SfntWriter both("Fixture Gothic", "Regular"), latin("Fixture Sans", "Regular");
    both.codePages = 1u | 1u << 17;
    fontface::UseFontFiles({Write(both, "g.ttf"), Write(latin, "s.ttf")});
    auto listed = [] {
        std::vector<std::pair<std::string, int>> out;
        for (const Face& f : fontface::ListFaces())
            out.emplace_back(f.elf.elfLogFont.lfFaceName, f.elf.elfLogFont.lfCharSet);
        return out;
    };
    using Listing = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ((Listing{{"Fixture Gothic", ANSI_CHARSET},
                       {"Fixture Gothic", SHIFTJIS_CHARSET},
                       {"Fixture Sans", ANSI_CHARSET}}),
              listed());
    // The character set asked for picks its entry; a zeroed one is Latin 1.
    LOGFONTA lf = Logical("Fixture Gothic", 10);
    EXPECT_EQ(ANSI_CHARSET, fontface::MatchFace(lf)->elf.elfLogFont.lfCharSet);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    auto japanese = fontface::MatchFace(lf);
    EXPECT_EQ(SHIFTJIS_CHARSET, japanese->elf.elfLogFont.lfCharSet);
    EXPECT_EQ(SHIFTJIS_CHARSET, japanese->ntm.tmCharSet);
    {
        ScopedCodePage cp932(932);
        EXPECT_EQ((Listing{{"Fixture Gothic", SHIFTJIS_CHARSET},
                           {"Fixture Gothic", ANSI_CHARSET},
                           {"Fixture Sans", ANSI_CHARSET}}),
                  listed());
        lf.lfCharSet = DEFAULT_CHARSET;
        EXPECT_EQ(SHIFTJIS_CHARSET, fontface::MatchFace(lf)->elf.elfLogFont.lfCharSet);
    }
    // Once the ScopedCodePage has gone out of scope the earlier code page is back, and so is the
    // Latin 1 entry at the head.
    EXPECT_EQ(ANSI_CHARSET, listed()[0].second);
}

// With no face name, a double-byte set picks the first face of that set in the order the files
// were given, and a set with no face at all falls back to ordinary matching.
TEST_F(FontFacesTest, AFontOfADoubleByteSetWithoutAFaceNameTakesThePreferredFaceOfItsLanguage) {
    // Listed alphabetically, preferred in the files' order (fontconfig's for the language).
    SfntWriter latin("Fixture Sans", "Regular"), minchoBold("Fixture Mincho", "Bold"),
        mincho("Fixture Mincho", "Regular"), gothic("Alpha Gothic", "Regular"),
        song("Fixture Song", "Regular");
    minchoBold.weight = 700;
    minchoBold.codePages = mincho.codePages = 1u << 17;
    gothic.codePages = 1u | 1u << 17 | 1u << 18;
    song.codePages = 1u << 18;
    fontface::UseFontFiles({Write(latin, "l.ttf"), Write(mincho, "m.ttf"),
                            Write(minchoBold, "mb.ttf"), Write(gothic, "g.ttf"),
                            Write(song, "s.ttf")});
    std::vector<std::pair<std::string, int>> listed;
    for (const Face& f : fontface::ListFaces())
        listed.emplace_back(std::string(f.elf.elfLogFont.lfFaceName) + "/" +
                                reinterpret_cast<const char*>(f.elf.elfStyle),
                            f.elf.elfLogFont.lfCharSet);
    using Listing = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ((Listing{{"Alpha Gothic/Regular", ANSI_CHARSET},
                       {"Alpha Gothic/Regular", SHIFTJIS_CHARSET},
                       {"Alpha Gothic/Regular", GB2312_CHARSET},
                       {"Fixture Mincho/Regular", SHIFTJIS_CHARSET},
                       {"Fixture Mincho/Bold", SHIFTJIS_CHARSET},
                       {"Fixture Sans/Regular", ANSI_CHARSET},
                       {"Fixture Song/Regular", GB2312_CHARSET}}),
              listed);

    struct Case {
        const char* face;
        BYTE charset;
        const char* expected; // face/style and character set of the face mapped to
        BYTE expectedCharset;
    };
    // m.ttf comes before mb.ttf and g.ttf, so Mincho Regular wins for Shift JIS; g.ttf comes
    // before s.ttf, so Alpha Gothic wins for GB2312. A face named outright keeps its own set even
    // when another set is requested, as Fixture Song does.
    const Case cases[] = {
        {"", SHIFTJIS_CHARSET, "Fixture Mincho/Regular", SHIFTJIS_CHARSET},
        {"", GB2312_CHARSET, "Alpha Gothic/Regular", GB2312_CHARSET},
        // No face of the set, no name, or a name: as before.
        {"", HANGUL_CHARSET, "Alpha Gothic/Regular", ANSI_CHARSET},
        {"", DEFAULT_CHARSET, "Alpha Gothic/Regular", ANSI_CHARSET},
        {"Fixture Song", SHIFTJIS_CHARSET, "Fixture Song/Regular", GB2312_CHARSET},
        {"Alpha Gothic", SHIFTJIS_CHARSET, "Alpha Gothic/Regular", SHIFTJIS_CHARSET},
    };
    for (const Case& c : cases) {
        LOGFONTA lf = Logical(c.face, 10);
        lf.lfCharSet = c.charset;
        auto match = fontface::MatchFace(lf);
        ASSERT_TRUE(match) << c.face << "/" << int(c.charset);
        EXPECT_EQ(c.expected, std::string(match->elf.elfLogFont.lfFaceName) + "/" +
                                  reinterpret_cast<const char*>(match->elf.elfStyle))
            << c.face << "/" << int(c.charset);
        EXPECT_EQ(c.expectedCharset, match->elf.elfLogFont.lfCharSet)
            << c.face << "/" << int(c.charset);
    }
    {
        // The system's set comes first in the listing of a face under several.
        ScopedCodePage cp936(936);
        EXPECT_EQ(GB2312_CHARSET, fontface::ListFaces()[0].elf.elfLogFont.lfCharSet);
    }
}

// This test relies on fonts installed on the machine, and the ASSERTs name what is missing.
TEST_F(FontFacesTest, InstalledFacesKeepTheirLegacyNamesAndKinds) {
    std::vector<Face> faces = fontface::ListFaces();
    const Face* dejavu = nullptr;
    const Face* nimbus = nullptr;
    int nimbusRegulars = 0;
    for (const Face& f : faces) {
        std::string family = f.elf.elfLogFont.lfFaceName,
                    style = reinterpret_cast<const char*>(f.elf.elfStyle);
        if (family == "DejaVu Sans" && style == "Book") dejavu = &f;
        if (family == "Nimbus Sans" && style == "Regular") nimbus = &f, ++nimbusRegulars;
    }
    ASSERT_NE(nullptr, dejavu) << "fonts-dejavu-core is installed by the setup";
    EXPECT_EQ(TRUETYPE_FONTTYPE, dejavu->fontType);
    EXPECT_EQ(2048u, dejavu->ntm.ntmSizeEM);
    ASSERT_NE(nullptr, nimbus) << "fonts-urw-base35 is installed by the setup";
    EXPECT_EQ(1, nimbusRegulars); // the OpenType face, not its Type 1 twin
    EXPECT_EQ(fontface::FaceKind::Cff, nimbus->kind);
    EXPECT_EQ(NTM_PS_OPENTYPE, nimbus->ntm.ntmFlags & NTM_PS_OPENTYPE);
    // Neighbouring faces compare with no decrease regardless of case, so the whole listing is
    // sorted by family name.
    for (std::size_t i = 1; i < faces.size(); ++i)
        EXPECT_LE(
            strcasecmp(faces[i - 1].elf.elfLogFont.lfFaceName, faces[i].elf.elfLogFont.lfFaceName),
            0);

    // A CFF face's O is made of cubic records.
    auto face = ScaledFace::Open(Logical("Nimbus Sans", -1000));
    ASSERT_TRUE(face);
    auto o = Outline(*face, 'O');
    ASSERT_EQ(2u, o.size());
    bool cubic = false;
    for (const auto& c : o)
        for (const auto& r : c.records) {
            cubic = cubic || r.type == TT_PRIM_CSPLINE;
            EXPECT_NE(TT_PRIM_QSPLINE, r.type);
            if (r.type == TT_PRIM_CSPLINE) {
                EXPECT_EQ(0u, r.points.size() % 3);
            }
        }
    EXPECT_TRUE(cubic);
}

// A PostScript-only request takes the Type 1 face of the family and nearest style, though the
// face list keeps the OpenType twin; other requests and other families are matched as before.
TEST_F(FontFacesTest, PostScriptOnlyPrecisionChoosesTheType1Face) {
    const std::string dir = "/usr/share/fonts/";
    const std::vector<std::string> files = {
        dir + "opentype/urw-base35/NimbusSans-Regular.otf",
        dir + "opentype/urw-base35/NimbusSans-Italic.otf",
        dir + "type1/urw-base35/NimbusSans-Regular.t1",
        dir + "type1/urw-base35/NimbusSans-Italic.t1",
        dir + "truetype/dejavu/DejaVuSans.ttf"};
    for (const std::string& f : files)
        if (!std::filesystem::exists(f)) GTEST_SKIP() << f << " is not installed";
    fontface::UseFontFiles(files);

    // The Type 1 faces are kept apart from the main listing, which is why the loop below finds
    // none of that kind in ListFaces.
    std::vector<Face> type1 = fontface::ListType1Faces();
    ASSERT_EQ(2u, type1.size());
    EXPECT_EQ("NimbusSans-Regular", type1[0].postScriptName);
    EXPECT_EQ("NimbusSans-Italic", type1[1].postScriptName);
    EXPECT_EQ(files[2], type1[0].file);
    for (const Face& f : fontface::ListFaces())
        EXPECT_NE(fontface::FaceKind::Type1, f.kind) << f.file;

    struct Case {
        const char* face;
        BYTE precision;
        LONG weight;
        BYTE italic;
        std::string file;
    } cases[] = {
        {"Nimbus Sans", OUT_PS_ONLY_PRECIS, FW_NORMAL, 0, files[2]},
        {"nimbus sans", OUT_PS_ONLY_PRECIS, FW_BOLD, 1, files[3]},
        {"Nimbus Sans", OUT_DEFAULT_PRECIS, FW_NORMAL, 0, files[0]},
        {"Nimbus Sans", OUT_TT_PRECIS, FW_NORMAL, 1, files[1]},
        {"DejaVu Sans", OUT_PS_ONLY_PRECIS, FW_NORMAL, 0, files[4]},
        {"No Such Face", OUT_PS_ONLY_PRECIS, FW_NORMAL, 0, files[4]},
    };
    // Only OUT_PS_ONLY_PRECIS on a family that has Type 1 faces moves the match to a .t1 file; an
    // unknown name or a family without Type 1 faces still ends at the DejaVu file, the only other
    // face.
    for (const Case& c : cases) {
        LOGFONTA lf = Logical(c.face, 100, c.weight, c.italic);
        lf.lfOutPrecision = c.precision;
        auto match = fontface::MatchFace(lf);
        ASSERT_TRUE(match) << c.face;
        EXPECT_EQ(c.file, match->file) << c.face << " " << int(c.precision);
    }
}

class FixtureFaceTest : public FontFacesTest {
protected:
    // winAscent 900 plus winDescent 300 makes a cell height of 1200, so a positive lfHeight of
    // 1200 maps one font unit to one logical unit.
    void SetUp() override {
        FontFacesTest::SetUp();
        SfntWriter w("Fixture Sans", "Regular");
        w.winAscent = 900;
        w.winDescent = 300;
        // A: one quadratic record B0 (100, 0), B1 (300, 400) to P (500, 0), closed by a line.
        w.AddGlyph('A', {{{0, 0, true}, {100, 0, false}, {300, 400, false}, {500, 0, true}}}, 600);
        // B: a point at 403 and at -1 font units.
        w.AddGlyph('B', {{{-1, 0, true}, {403, 0, true}, {403, 403, true}}}, 600);
        // C: every point off-curve: the contour starts at the midpoint of the last and first.
        w.AddGlyph('C', {{{200, 0, false}, {400, 200, false}, {200, 400, false}, {0, 200, false}}},
                   600);
        // D: first point off-curve, last on: the contour starts at the last point.
        w.AddGlyph('D', {{{100, 100, false}, {200, 0, true}, {0, 0, true}}}, 600);
        // E: ABC widths -5, 1000, 10.
        w.AddGlyph('E', {square(-5, 0, 995, 700)}, 1005);
        // An empty glyph: it is mapped and has an advance but has no contours, so its outline
        // takes no bytes.
        w.AddGlyph(' ', {}, 500);
        w.AddGlyph(0x3042, {square(0, 0, 100, 100)}, 1000); // hiragana a
        fontface::UseFontFiles({Write(w, "fixture.ttf")});
    }
};

TEST_F(FixtureFaceTest, QuadraticRecordsKeepTheRawControlPoints) {
    // The scale is 1200 / 1200, so fixed(u) is exactly F(u) and the control points can be checked
    // raw.
    auto face = ScaledFace::Open(Logical("Fixture Sans", 1200)); // cell height 900 + 300: scale 1
    ASSERT_TRUE(face);
    auto a = Outline(*face, 'A');
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(std::make_pair(0, 0), a[0].start);
    ASSERT_EQ(2u, a[0].records.size());
    EXPECT_EQ(TT_PRIM_QSPLINE, a[0].records[0].type);
    using P = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ((std::vector<P>{{F(100), 0}, {F(300), F(400)}, {F(500), 0}}), a[0].records[0].points);
    EXPECT_EQ(TT_PRIM_LINE, a[0].records[1].type); // back to pfxStart
    EXPECT_EQ((std::vector<P>{{0, 0}}), a[0].records[1].points);

    // The em scale: 2400 high at lfHeight -2000 on a 1000-unit em.
    auto big = ScaledFace::Open(Logical("Fixture Sans", -2000));
    auto a2 = Outline(*big, 'A');
    ASSERT_EQ(1u, a2.size());
    EXPECT_EQ(F(1000), a2[0].records[0].points[2].first);
}

TEST_F(FixtureFaceTest, FixedPointsRoundToNearestAndKeepTheirFloor) {
    // 250 / 1000: fixed(-1) is -1 * 250 * 65536 / 1000 = -16384, i.e. value -1 and fract 0xC000;
    // 403 gives 403 * 16384, which is 100.75.
    auto face = ScaledFace::Open(Logical("Fixture Sans", -250)); // 0.25 per unit
    ASSERT_TRUE(face);
    DWORD size = face->GlyphOutline('B', GGO_NATIVE, nullptr, 0, nullptr, nullptr);
    std::vector<std::uint8_t> buf(size);
    ASSERT_EQ(size, face->GlyphOutline('B', GGO_NATIVE, nullptr, size, buf.data(), nullptr));
    TTPOLYGONHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    EXPECT_EQ(-1, h.pfxStart.x.value); // -0.25
    EXPECT_EQ(0xC000, h.pfxStart.x.fract);
    POINTFX p;
    // Skips the header and the 4-byte type and count of the first line record; that record's first
    // point is (403, 0).
    std::memcpy(&p, buf.data() + sizeof h + 4, sizeof p);
    EXPECT_EQ(100, p.x.value); // 100.75
    EXPECT_EQ(0xC000, p.x.fract);
    // A buffer too small fails.
    EXPECT_EQ(GDI_ERROR,
              face->GlyphOutline('B', GGO_NATIVE, nullptr, size - 1, buf.data(), nullptr));
}

TEST_F(FixtureFaceTest, OffCurveStarts) {
    auto face = ScaledFace::Open(Logical("Fixture Sans", -1000));
    auto c = Outline(*face, 'C');
    ASSERT_EQ(1u, c.size());
    // No point is on-curve, so the start is the midpoint of the last point (0, 200) and the first
    // point (200, 0), and all four points form one quadratic run that ends at that start.
    EXPECT_EQ(std::make_pair(F(100), F(100)), c[0].start); // between (0, 200) and (200, 0)
    ASSERT_EQ(1u, c[0].records.size());
    EXPECT_EQ(TT_PRIM_QSPLINE, c[0].records[0].type);
    ASSERT_EQ(5u, c[0].records[0].points.size()); // four control points, then back to the start
    EXPECT_EQ(std::make_pair(F(100), F(100)), c[0].records[0].points[4]);

    // D's last point (0, 0) is on-curve and becomes the start; (100, 100) and (200, 0) make a
    // quadratic record, and since (200, 0) is not the start, a line closes the contour.
    auto d = Outline(*face, 'D');
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(std::make_pair(0, 0), d[0].start);
    ASSERT_EQ(2u, d[0].records.size());
    EXPECT_EQ(TT_PRIM_QSPLINE, d[0].records[0].type);
    EXPECT_EQ(TT_PRIM_LINE, d[0].records[1].type);
    EXPECT_EQ(std::make_pair(0, 0), d[0].records[1].points.back());
}

TEST_F(FixtureFaceTest, BlanksUnmappedCodesAndWidths) {
    auto face = ScaledFace::Open(Logical("Fixture Sans", -1000));
    GLYPHMETRICS gm;
    // The blank glyph has no points, so its records take no bytes and 0 is returned; the metrics
    // are still filled, with an advance of 500 at scale 1.
    EXPECT_EQ(0u, face->GlyphOutline(' ', GGO_NATIVE, &gm, 0, nullptr, nullptr));
    EXPECT_EQ(500, gm.gmCellIncX);
    // 'Z' has no glyph, GGO_BEZIER is neither native nor metrics, and under code page 1252 the
    // bytes 0x82 0xA0 convert to two characters rather than one, so each call yields GDI_ERROR.
    EXPECT_EQ(GDI_ERROR, face->GlyphOutline('Z', GGO_NATIVE, &gm, 0, nullptr, nullptr));
    EXPECT_EQ(GDI_ERROR, face->GlyphOutline('A', GGO_BEZIER, &gm, 0, nullptr, nullptr));
    EXPECT_EQ(GDI_ERROR,
              face->GlyphOutline(0x82A0, GGO_NATIVE, &gm, 0, nullptr, nullptr)); // not under 1252

    ABC abc[2];
    // horiBearingX -5, width 1000 and advance 1005 give A = -5, B = 1000 and C = 1005 - (-5) -
    // 1000 = 10.
    ASSERT_TRUE(face->CharABCWidths('E', 'E', abc));
    EXPECT_EQ(-5, abc[0].abcA);
    EXPECT_EQ(1000u, abc[0].abcB);
    EXPECT_EQ(10, abc[0].abcC);
    auto twice = ScaledFace::Open(Logical("Fixture Sans", -2000));
    // At twice the scale A doubles to -10, and A + B + C equals the doubled advance, 2010.
    ASSERT_TRUE(twice->CharABCWidths('E', 'E', abc));
    EXPECT_EQ(-10, abc[0].abcA);
    EXPECT_EQ(2010, abc[0].abcA + int(abc[0].abcB) + abc[0].abcC);
    // A range whose first code is past its last fails.
    EXPECT_FALSE(face->CharABCWidths('F', 'E', abc));
}

// The blank glyph's records take no bytes, so nothing is copied and the 0xAB fill stays. Then E
// fills the buffer, and fetching the blank again also returns 0, since the kept outline belongs
// only to the last glyph fetched.
TEST_F(FixtureFaceTest, ABlankGlyphFetchedFirstCopiesNothing) {
    auto face = ScaledFace::Open(Logical("Fixture Sans", -1000));
    ASSERT_TRUE(face);
    std::vector<std::uint8_t> buf(256, 0xAB);
    GLYPHMETRICS gm;
    EXPECT_EQ(0u, face->GlyphOutline(' ', GGO_NATIVE, &gm, DWORD(buf.size()), buf.data(), nullptr));
    EXPECT_EQ(500, gm.gmCellIncX);
    EXPECT_EQ(0xAB, buf[0]); // nothing copied
    DWORD size = face->GlyphOutline('E', GGO_NATIVE, &gm, DWORD(buf.size()), buf.data(), nullptr);
    ASSERT_GT(size, 0u);
    ASSERT_NE(GDI_ERROR, size);
    TTPOLYGONHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    // E has a single contour, so its header's cb spans the whole outline.
    EXPECT_EQ(size, h.cb); // one contour
    EXPECT_EQ(0u, face->GlyphOutline(' ', GGO_NATIVE, &gm, DWORD(buf.size()), buf.data(), nullptr));
}

// Under code page 932 the two bytes 0x82 0xA0 convert to one character, which the fixture maps to
// its hiragana glyph.
TEST_F(FixtureFaceTest, DoubleByteCodesPassThroughCodePage932) {
    ScopedCodePage japanese(932);
    auto face = ScaledFace::Open(Logical("Fixture Sans", -1000));
    auto a = Outline(*face, 0x82A0);
    EXPECT_EQ(1u, a.size());
}

// A symbol face's charmap holds its glyphs at 0xF000 plus the code, so the ANSI code 0x41 reaches
// the glyph stored at 0xF041.
TEST_F(FontFacesTest, SymbolFontsMapThroughF000) {
    SfntWriter w("Fixture Symbols", "Regular");
    w.symbol = true;
    w.codePages = 1u << 31;
    w.AddGlyph(0xF041, {square(0, 0, 100, 100)}, 200);
    fontface::UseFontFiles({Write(w, "sym.ttf")});
    auto face = ScaledFace::Open(Logical("Fixture Symbols", -1000));
    ASSERT_TRUE(face);
    EXPECT_EQ(1u, Outline(*face, 0x41).size());
}

} // namespace
