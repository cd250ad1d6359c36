/*
 * Exercises the font layer over GDI: faces from generated sfnt files or installed fonts are
 * enumerated, named and looked up, then created as TrueTypeFont objects whose GetCharPath and
 * GetCharWidth results are checked against hand-traced outlines and advances. UseFixtures writes
 * three faces with SfntWriter and installs them with SdUseFontFiles, and TearDown switches back to
 * the system fonts. Other tests call GlyphOutlineToPath directly on a raw HFONT, checking
 * rounding, blank glyphs and that repeated requests match a fresh fetch. The last tests cover a
 * WFT font claiming an installed face's name, binding to a LOGFONT, and a face that cannot be
 * found.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "testing/ScopedCodePage.h"
#include "testing/SfntWriter.h"
#include "text/TarvelFont.h"
#include "text/TrueTypeFont.h"
#include "text/WftFormat.h"
#include "win32/FontTesting.h"

namespace {

// Builds one closed contour of four on-curve corners, from (x0, y0) along the bottom edge, up the
// right side and back along the top, so with y up the rectangle runs counter-clockwise.
std::vector<SfntPoint> box(int x0, int y0, int x1, int y1) {
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

// Fixture shared by every test here; tests that need the generated faces call UseFixtures
// themselves, and the rest use installed fonts.
class TrueTypeFontTest : public TextTest {
protected:
    // Restores the system font set before the base teardown, so fixture faces installed by one
    // test are not seen by the next.
    void TearDown() override {
        SdUseSystemFonts();
        TextTest::TearDown();
    }
    // Fixture Sans: a 2048-unit em whose cell is 2048 high, so GDI units are font units.
    void UseFixtures() {
        // Regular and bold share a family name and differ only in weight, which lets the face-name
        // test see the style appended to the bold face only.
        SfntWriter regular("Fixture Sans", "Regular", 2048), bold("Fixture Sans", "Bold", 2048);
        bold.weight = 700;
        for (SfntWriter* w : {&regular, &bold}) {
            // 1600 above plus 448 below gives the 2048-unit cell, equal to the em.
            w->winAscent = 1600;
            w->winDescent = 448;
            w->AddGlyph('M', {box(0, 0, 1000, 1400)}, 1200);
            // A quadratic record B0 (100, 0), B1 (300, 400), P (500, 0).
            w->AddGlyph('Q', {{{0, 0, true}, {100, 0, false}, {300, 400, false}, {500, 0, true}}},
                        600);
            // The box starts 5 units left of the origin with an advance of 1005, giving the -5 and
            // 10 bearings the width check sums; the negative x also gives the floor test a
            // fraction to round.
            w->AddGlyph('E', {box(-5, 0, 995, 700)}, 1005);
            w->AddGlyph(' ', {}, 500);
        }
        // The leading @ marks a vertical face, which is listed first and is dropped under a
        // double-byte code page.
        SfntWriter vertical("@Fixture Gothic", "Regular", 2048);
        vertical.AddGlyph('M', {box(0, 0, 1000, 1400)}, 1200);
        std::string r = (DataFolder() / "r.ttf").string(), b = (DataFolder() / "b.ttf").string(),
                    v = (DataFolder() / "v.ttf").string();
        ASSERT_TRUE(regular.Write(r) && bold.Write(b) && vertical.Write(v));
        // Nothing is installed unless all three writes succeeded, because the ASSERT above returns
        // from this helper first.
        SdUseFontFiles({b, r, v});
    }
    // The caller owns the created font; a name with no matching face yields a null pointer, as the
    // Fixture Serif check expects.
    std::unique_ptr<GeneralFont> Create(const char* name) {
        return std::unique_ptr<GeneralFont>(CreateFontByName(name, Folders()));
    }
};

// accBox is read only after RefreshBBoxes, so it reflects the members the path holds now.
floatBBox boundsOf(Path& p) {
    p.RefreshBBoxes();
    return p.accBox;
}

// The expected order puts "@Fixture Gothic" ahead of the Sans faces. The bold face is listed with
// its style appended, while the regular one keeps the bare family name. Lookups return 0 when the
// face is found and -1 otherwise.
TEST_F(TrueTypeFontTest, FaceNamesFollowTheStyleRule) {
    UseFixtures();
    EnumTrueTypeFonts(Registry());
    ASSERT_EQ(3, Registry().TrueTypeFaceNames.GetSize());
    EXPECT_STREQ("@Fixture Gothic", Registry().TrueTypeFaceNames[0]);
    EXPECT_STREQ("Fixture Sans", Registry().TrueTypeFaceNames[1]);
    EXPECT_STREQ("Fixture Sans Bold", Registry().TrueTypeFaceNames[2]);
    EXPECT_STREQ("@Fixture Gothic", GetFirstTrueTypeFace());
    TrueTypeFace bold, regular;
    EXPECT_EQ(0, FindTrueTypeFace("Fixture Sans Bold", bold));
    EXPECT_EQ(700, bold.logFont.lfWeight);
    EXPECT_EQ(0, FindTrueTypeFace("Fixture Sans", regular));
    EXPECT_EQ(400, regular.logFont.lfWeight);
    EXPECT_STREQ("Fixture Sans", regular.logFont.lfFaceName);
    EXPECT_EQ(-1, FindTrueTypeFace("fixture sans")); // exact, with case

    // On a double-byte system vertical faces are neither listed nor found.
    ScopedCodePage japanese(932);
    // Enumerating again under code page 932 rebuilds the list, leaving only the two Sans faces.
    EnumTrueTypeFonts(Registry());
    EXPECT_EQ(2, Registry().TrueTypeFaceNames.GetSize());
    EXPECT_EQ(-1, FindTrueTypeFace("@Fixture Gothic"));

    // Only a weight and a partial family name are given; the lookup picks the bold face and fills
    // the metrics, whose em size is the 2048 the fixtures were written with.
    LOGFONTA wanted{};
    wanted.lfWeight = 700;
    std::strcpy(wanted.lfFaceName, "Fixture");
    CString name;
    NEWTEXTMETRICA ntm{};
    EXPECT_EQ(0, FindTrueTypeFaceByLogFont(&wanted, name, &ntm));
    EXPECT_STREQ("Fixture Sans Bold", name);
    EXPECT_EQ(2048u, ntm.ntmSizeEM);
}

// Quadratic contours come back as cubic members in unscaled GDI units, with the glyph matrix
// carrying the scale to one em.
TEST_F(TrueTypeFontTest, GlyphOutlinesBecomeCubicsInGdiUnits) {
    UseFixtures();
    auto font = Create("Fixture Sans");
    ASSERT_NE(nullptr, font);
    ASSERT_TRUE(font->IsKindOf(RUNTIME_CLASS(TrueTypeFont)));
    // M is 1400 high: the glyph matrix makes it 1.0.
    EXPECT_FLOAT_EQ(1.0f / 1400, font->glyphMatrix.m11);
    Path q;
    // The two quadratic pieces split at the implied on-curve midpoint, and a straight line from
    // (500, 0) back to (0, 0) closes the contour, giving three members in one sub-path.
    ASSERT_EQ(1, font->GetCharPath('Q', q));
    ASSERT_EQ(1, q.subPaths.Filled());
    const SubPath& sp = q.subPaths[0];
    ASSERT_EQ(3, sp.members.Filled()); // two cubics and the closing line
    const PathMember& c1 = sp.members[0];
    EXPECT_TRUE(c1.IsCurve());
    EXPECT_FLOAT_EQ(200, c1.end.x); // the midpoint of B0 and B1
    EXPECT_FLOAT_EQ(200, c1.end.y);
    EXPECT_FLOAT_EQ(66, c1.ctrl1.x);  // trunc(0/3 + 2*100/3)
    EXPECT_FLOAT_EQ(133, c1.ctrl2.x); // trunc(200/3 + 200/3)
    const PathMember& c2 = sp.members[1];
    EXPECT_TRUE(c2.IsCurve());
    EXPECT_FLOAT_EQ(500, c2.end.x);
    EXPECT_FLOAT_EQ(0, c2.end.y);
    EXPECT_FALSE(sp.members[2].IsCurve());
    EXPECT_TRUE(sp.IsClosed());

    // ABC -5, 1000, 10: 1005 units through the glyph matrix.
    EXPECT_FLOAT_EQ(1005.0f / 1400, font->GetCharWidth('E'));
    // A blank glyph has no contours; a code the face lacks is the box of side 1 / m11, 1.0
    // em after the glyph matrix.
    Path blank;
    EXPECT_EQ(1, font->GetCharPath(' ', blank));
    EXPECT_EQ(0, blank.subPaths.Filled());
    Path missing;
    // A return of 0 marks the missing code, while the path is still filled with a placeholder box
    // 1400 units tall.
    EXPECT_EQ(0, font->GetCharPath('Z', missing));
    EXPECT_FLOAT_EQ(1400, boundsOf(missing).top);
    // A name with no installed face makes creation fail rather than fall back to another face.
    EXPECT_EQ(nullptr, Create("Fixture Serif"));
}

// Outlines asked for again come from the font's store exactly as the face gave them: every
// member, flag and accuracy, and the path's own state; at another accuracy, as fetched then.
TEST_F(TrueTypeFontTest, OutlinesAskedForAgainAreTheOnesTheFaceGives) {
    // An installed face supplies glyphs of many shapes, blank and curved; Load must succeed before
    // its HFONT is read.
    std::unique_ptr<GeneralFont> font(CreateFontByName("DejaVu Sans Book", FontFolders{}));
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(1, font->Load());
    const HFONT face = static_cast<TrueTypeFont*>(font.get())->hFont;
    // Compares two paths member by member, including flags, accuracy and the sub-path and pending
    // state, so any difference the store adds fails at that code.
    const auto same = [](const Path& a, const Path& b) {
        if (a.subPaths.Filled() != b.subPaths.Filled() || a.accuracy != b.accuracy ||
            a.curveState != b.curveState || a.pending.end != b.pending.end)
            return false;
        for (std::uint16_t i = 0; i < a.subPaths.Filled(); ++i) {
            const SubPath &s = a.subPaths[i], &t = b.subPaths[i];
            if (s.members.Filled() != t.members.Filled() || s.accuracy != t.accuracy ||
                s.state != t.state)
                return false;
            for (std::uint16_t k = 0; k < s.members.Filled(); ++k) {
                const PathMember &m = s.members[k], &n = t.members[k];
                if (m.start != n.start || m.ctrl1 != n.ctrl1 || m.ctrl2 != n.ctrl2 ||
                    m.end != n.end || m.flags != n.flags)
                    return false;
            }
        }
        return true;
    };
    int glyphs = 0;
    // Kept at the first, given at the second, fetched anew at the third and kept again.
    for (float accuracy : {0.0f, 0.0f, 0.05f, 0.05f})
        for (int code = 0x20; code < 0x100; ++code) {
            Path fetched(accuracy);
            const int found = GlyphOutlineToPath(face, std::uint16_t(code), fetched, nullptr);
            Path asked(accuracy);
            const int result = font->GetCharPath(std::uint16_t(code), asked);
            // Codes the face cannot fetch are skipped; for every other code the font must report
            // success too.
            if (found != 1) continue;
            EXPECT_EQ(1, result) << code;
            fetched.ClosePath();
            asked.ClosePath();
            EXPECT_TRUE(same(fetched, asked)) << code << " at " << accuracy;
            glyphs += fetched.subPaths.Filled() > 0;
        }
    // More than 600 non-empty glyphs over four passes means an average above 150 of the 224 codes
    // per pass, so most of the comparisons involved real outlines.
    EXPECT_GT(glyphs, 4 * 150);
    // Paths asking for other clusters take sub-paths that carry them, as a fetch gives.
    Path plain;
    ASSERT_EQ(1, font->GetCharPath('B', plain)); // kept with the default clusters
    Path clustered;
    // The store already holds 'B' at the default cluster count; asking with 7 must give sub-paths
    // carrying 7, matching a direct fetch at that count.
    clustered.building.clusterCount = 7;
    Path fetched(clustered.accuracy);
    fetched.building.clusterCount = 7;
    ASSERT_EQ(1, GlyphOutlineToPath(face, 'B', fetched, nullptr));
    ASSERT_EQ(1, font->GetCharPath('B', clustered));
    fetched.ClosePath();
    ASSERT_GT(clustered.subPaths.Filled(), 0);
    EXPECT_TRUE(same(fetched, clustered));
    EXPECT_EQ(fetched.subPaths[0].clusterCount, clustered.subPaths[0].clusterCount);
    // A blank glyph stays blank when asked again.
    for (int round = 0; round < 2; ++round) {
        Path blank;
        EXPECT_EQ(1, font->GetCharPath(' ', blank));
        EXPECT_EQ(0, blank.subPaths.Filled());
    }
}

// With 512 pixels for the 2048-unit em, each font unit is 0.25; the E box of -5 to 995 scales to
// -1.25 and 248.75, and both are floored rather than truncated toward zero.
TEST_F(TrueTypeFontTest, FixedPointsKeepTheirFloor) {
    UseFixtures();
    HFONT font;
    {
        LOGFONTA lf{};
        lf.lfHeight = -512; // 0.25 GDI units per font unit
        std::strcpy(lf.lfFaceName, "Fixture Sans");
        font = CreateFontIndirectA(&lf);
    }
    Path p;
    ASSERT_EQ(1, GlyphOutlineToPath(font, 'E', p, nullptr));
    p.RefreshBBoxes();
    EXPECT_FLOAT_EQ(-2, p.accBox.left);   // -1.25 keeps its floor
    EXPECT_FLOAT_EQ(248, p.accBox.right); // 248.75
    Path none;
    // A null font handle gives -1, distinct from the 0 of a glyph with no contours.
    EXPECT_EQ(-1, GlyphOutlineToPath(nullptr, 'E', none, nullptr));
    DeleteObject(font);
}

// For both weights, a blank glyph reports 0 and no sub-paths whether it is the first glyph fetched
// at this size or follows a letter, while 'M' in between gives one contour.
TEST_F(TrueTypeFontTest, ABlankGlyphAskedFirstOrBetweenLettersHasNoContours) {
    UseFixtures();
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
        SCOPED_TRACE(weight);
        LOGFONTA lf{};
        lf.lfHeight = -777; // a size no other test asks for: the blank is the face's first glyph
        lf.lfWeight = weight;
        std::strcpy(lf.lfFaceName, "Fixture Sans");
        HFONT font = CreateFontIndirectA(&lf);
        ASSERT_NE(nullptr, font);
        for (char code : {' ', 'M', ' '}) {
            SCOPED_TRACE(code);
            Path p;
            EXPECT_EQ(code == ' ' ? 0 : 1,
                      GlyphOutlineToPath(font, std::uint16_t(code), p, nullptr));
            EXPECT_EQ(code == ' ' ? 0 : 1, p.subPaths.Filled());
        }
        DeleteObject(font);
    }
}

// Installed faces come out normalised like the fixtures: an M one em high after the glyph matrix,
// and an O with its counter first and oriented against its outline.
TEST_F(TrueTypeFontTest, InstalledFontsLoadNormalised) {
    auto dejavu = Create("DejaVu Sans Book");
    ASSERT_NE(nullptr, dejavu) << "fonts-dejavu-core is installed by the setup";
    ASSERT_TRUE(dejavu->IsKindOf(RUNTIME_CLASS(TrueTypeFont)));
    Path m;
    ASSERT_EQ(1, dejavu->GetCharPath('M', m));
    m.Transform(dejavu->glyphMatrix);
    EXPECT_NEAR(1.0, boundsOf(m).top, 1e-5);

    Path o;
    ASSERT_EQ(1, dejavu->GetCharPath('O', o));
    o.Prepare();
    ASSERT_EQ(2, o.subPaths.Filled());
    // The hole first (deepest), clockwise; then the outer contour, counter-clockwise.
    EXPECT_TRUE(o.subPaths[0].IsHole());
    EXPECT_LT(ContourArea(o.subPaths[0]), 0);
    EXPECT_GT(ContourArea(o.subPaths[1]), 0);
    // The outer contour encloses the hole, so its area must be the larger.
    EXPECT_GT(ContourArea(o.subPaths[1]), -ContourArea(o.subPaths[0]));
    EXPECT_GT(dejavu->GetCharWidth('O'), 0.5f);

    // A second installed face checks that curved outlines survive: more than four cubic members in
    // O, and a top above 0.9 em after the glyph matrix.
    auto nimbus = Create("Nimbus Sans");
    ASSERT_NE(nullptr, nimbus) << "fonts-urw-base35 is installed by the setup";
    Path c;
    ASSERT_EQ(1, nimbus->GetCharPath('O', c));
    int curves = 0;
    for (const SubPath& sp : c.subPaths)
        for (const PathMember& pm : sp.members)
            curves += pm.IsCurve() ? 1 : 0;
    EXPECT_GT(curves, 4);
    c.Transform(nimbus->glyphMatrix);
    EXPECT_GT(boundsOf(c).top, 0.9f);
}

// A WFT font registered under an installed face's name takes that name, so creation yields a
// TarvelFont rather than a TrueTypeFont.
TEST_F(TrueTypeFontTest, NativeFontsWinOverInstalledFacesOfTheSameName) {
    WftFontImage image("DejaVu Sans Book");
    // The image holds a single program, for 'M', and is written to the fonts folder before the WFT
    // enumeration reads it.
    image.SetProgram('M', {139, 248, 146, 13, 139, 4, 248, 136, 6, 248, 136, 7, 9, 14});
    std::vector<std::uint8_t> bytes = image.Bytes();
    WriteBytes(Fonts() / "d.wft", bytes);
    EnumWftFonts(Registry(), FontDirectory);
    auto font = Create("DejaVu Sans Book");
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsKindOf(RUNTIME_CLASS(TarvelFont)));
}

// Binding to a LOGFONT for the bold fixture keeps the family name, clears kerning pairs set
// beforehand, takes the em size from the face metrics, and still scales M to one em.
TEST_F(TrueTypeFontTest, BoundToALogicalFont) {
    UseFixtures();
    LOGFONTA lf{};
    lf.lfHeight = -1000;
    lf.lfWeight = 700;
    std::strcpy(lf.lfFaceName, "Fixture Sans");
    TrueTypeFont font;
    font.SetKerningPair('A', 'V', 0.5f);
    font.CreateFromLogFont(&lf);
    ASSERT_NE(nullptr, font.hFont);
    EXPECT_STREQ("Fixture Sans", font.fontName);
    EXPECT_EQ(0, font.kerningPairs.Filled()); // unloaded first; the files are not read
    EXPECT_EQ(2048u, font.faceMetrics.ntmSizeEM);
    Path m;
    ASSERT_EQ(1, font.GetCharPath('M', m));
    m.Transform(font.glyphMatrix);
    EXPECT_NEAR(1.0, boundsOf(m).top, 1e-6);
}

// When no face matches the name, Load returns 0; the font then answers with a one-em placeholder
// outline and a zero advance instead of failing the calls.
TEST_F(TrueTypeFontTest, MissingFaceLoadsAsNotReady) {
    TrueTypeFont font;
    font.fontName = "No Such Face";
    EXPECT_EQ(0, font.Load());
    Path p;
    EXPECT_EQ(0, font.GetCharPath('A', p));
    EXPECT_FLOAT_EQ(1.0f, boundsOf(p).top);
    EXPECT_FLOAT_EQ(0.0f, font.GetCharWidth('A'));
}

} // namespace
