// Text lines: the record, lengths and tabs, alignment, baselines open, closed and curved,
// transforms, duplicates, fitting and the one-walk layout of long lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "LetteringTestSupport.h"
#include "ObjectArchive.h"
#include "pathkit/PathMember.h"
#include "text/BaselineGeometry.h"
#include "text/FontCache.h"

namespace {

// A quiet NaN for the tests of lengths and fit targets that are not numbers.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double Pi = 3.14159265358979323846;

// A character with a width and a gap of its own, no outline.
CCharacter* Sized(std::uint16_t code, float width, float gap = 0) {
    // Spacing is held as a fraction of the size, so with size 10 a gap of 1 becomes a spacing of
    // 0.1.
    auto* ch = new CCharacter;
    ch->m_nCode = code;
    ch->m_fWidth = width;
    ch->m_style.size = 10;
    ch->m_style.charSpacing = gap / 10;
    return ch;
}

floatPoint Origin(CTextLine& line, int index, int caret) {
    // A nonzero caret passes no character and gives the caret's matrix. Either way, mapping the
    // origin (0, 0) through the matrix gives the glyph's or the caret's start on the baseline.
    floatTMatrix m;
    line.GetCharMatrix(index, caret ? nullptr : line.GetChar(index), m, caret);
    floatPoint p(0, 0);
    m.Transform(p.x, p.y);
    return p;
}

SubPath SubPathOf(Path& p) {
    p.ClosePath();
    return SubPath(p.subPaths[0]);
}

// An arc about the origin from angle a0 to a1 in cubics of 1/32 turn with the handles of
// least radial error (4/3 tan(sweep / 4) of the radius), at the program's accuracy of 0.01.
SubPath CircleArc(double r, double a0, double a1) {
    // The segment count is the sweep divided by π/16, rounded up, so a half turn gives 16 and a
    // full turn 32. The 1e-9 keeps an exact multiple from gaining a segment through rounding.
    const int n = int(std::ceil(std::fabs(a1 - a0) / (Pi / 16) - 1e-9));
    // t is signed, so on a clockwise arc (a1 < a0) h is negative and the handles turn with it. For
    // r = 60 and a full segment, h = 4/3 · tan(π/64) · 60 ≈ 3.93.
    const double t = (a1 - a0) / n, h = 4.0 / 3 * std::tan(t / 4) * r;
    Path p;
    p.MoveTo({float(r * std::cos(a0)), float(r * std::sin(a0))});
    for (int i = 0; i < n; ++i) {
        const double u = a0 + i * t, v = u + t;
        // The handles leave the start along its tangent (-sin u, cos u) and reach the end along
        // the tangent at v, each h from its end point.
        p.CurveTo(
            {float(r * std::cos(u) - h * std::sin(u)), float(r * std::sin(u) + h * std::cos(u))},
            {float(r * std::cos(v) + h * std::sin(v)), float(r * std::sin(v) - h * std::cos(v))},
            {float(r * std::cos(v)), float(r * std::sin(v))});
    }
    SubPath sp = SubPathOf(p);
    sp.SetAccuracy(0.01f);
    return sp;
}

class TextLineTest : public LetteringTest {
protected:
    // One font cache per test, shared by every layout in it.
    CFontCache cache_;
};

TEST_F(TextLineTest, RecordOfAFreeLineAndOlderRecords) {
    // A free line at (10, 20) with no baseline given. Each field is given its own value so that it
    // can be found in the record.
    CTextLine line(10, 20, nullptr, 0, 0);
    line.m_fPitch = 35;
    line.m_nAlign = 1;
    line.m_fAnchor = 5;
    line.m_fRadius = 60;
    line.m_nArcSide = -1;
    line.m_bAutoKerning = 0;
    line.m_bCustomKerning = 1;
    line.m_bMirrored = 1;
    line.m_bAutoBLShift = 1;
    const Bytes stored = StoreObj([&](CArchive& ar) { line.Serialize(ar); });
    ByteWriter baseline;
    FreeBaseline(baseline, 10, 20);
    // The free baseline record is 61 bytes; the offset of the auto kerning byte below depends on
    // it.
    ASSERT_EQ(61u, baseline.bytes.size());
    ByteWriter record;
    record.u16(0).u16(4).append(baseline.bytes); // no characters, schema 4
    // The fields after the baseline: alignment 1, pitch 35, anchor 5, radius 60, arc side -1
    // stored as 0xFF, then auto kerning 0, custom kerning 1, mirrored 1 and auto baseline shift 1.
    const Bytes expected = LineFields(record, 1, 35, 5, 60, 0xFF, 0, 1, 1, 1).bytes;
    EXPECT_EQ(expected, stored);

    // Older records: what they lack takes the initial values.
    const std::size_t schemaAt = 2;
    // Schema 1 lacks the mirrored and auto shift bytes, schemas 2 and 3 lack only auto shift, and
    // schema 4 lacks nothing. Schema 3 differs from 2 only in aligning glyphs left when auto
    // kerning is set.
    struct Case {
        WORD schema;
        std::size_t cut; // bytes the older record lacks at its end
        BYTE mirrored, autoShift;
        int leftAligned; // with auto kerning set
    };
    for (const Case& c :
         {Case{1, 2, 0, 0, 0}, Case{2, 1, 1, 0, 0}, Case{3, 1, 1, 0, 1}, Case{4, 0, 1, 1, 1}}) {
        Bytes old(expected.begin(), expected.end() - std::ptrdiff_t(c.cut));
        old[schemaAt] = BYTE(c.schema);
        // The offset is 2 + 2 + 61 + 14: the character count, the schema word and the baseline,
        // then alignment (1 byte), pitch, anchor and radius (4 each) and arc side (1) bring the
        // reader to the auto kerning byte.
        old[schemaAt + 2 + 61 + 14] = 1; // auto kerning
        CTextLine loaded;
        LoadObj(loaded, old);
        EXPECT_EQ(c.schema, loaded.m_nSchema);
        EXPECT_EQ(c.mirrored, loaded.m_bMirrored) << c.schema;
        EXPECT_EQ(c.autoShift, loaded.m_bAutoBLShift) << c.schema;
        EXPECT_EQ(c.leftAligned, loaded.LeftAlignsGlyphs()) << c.schema;
        EXPECT_EQ(60, loaded.m_fRadius);
        // Stored again, the line reopens placed as it was: below 3 it stays below 3.
        const Bytes again = StoreObj([&](CArchive& ar) { loaded.Serialize(ar); });
        CTextLine reopened;
        LoadObj(reopened, again);
        EXPECT_EQ(c.leftAligned, reopened.LeftAlignsGlyphs()) << c.schema;
        EXPECT_EQ(c.schema < 3 ? 2 : 4, reopened.m_nSchema);
        EXPECT_EQ(again, StoreObj([&](CArchive& ar) { reopened.Serialize(ar); })) << c.schema;
    }
    Bytes newer = expected;
    // Schema 5 is newer than the reader, so it is refused as a bad schema.
    newer[schemaAt] = 5;
    CTextLine refused;
    EXPECT_EQ(CArchiveException::badSchema, ArchiveCause([&] { LoadObj(refused, newer); }));

    // An empty baseline becomes a free line's segment at the origin.
    ByteWriter empty;
    // A record whose baseline has no members, followed by the line's fields with a pitch of 35.
    empty.u16(0).u16(4).u16(0).f32(0.01f).u16(0); // no members
    for (int k = 0; k < 8; ++k)
        empty.f32(0); // two boxes
    empty.u16(0).u8(0);
    LineFields(empty, 0, 35, 0, 0, 0, 0, 0, 0, 0);
    CTextLine repaired;
    LoadObj(repaired, empty.bytes);
    // Loading repairs the baseline into one member ending at x 0.1, the same 0.1 segment a free
    // line at the origin has.
    ASSERT_EQ(1, repaired.m_baseline.members.Filled());
    EXPECT_FLOAT_EQ(0.1f, repaired.m_baseline.members[0].end.x);

    // A line holds characters only.
    const Bytes foreign = ByteWriter().u16(1).newClass("CPathObj", 0).bytes;
    // The line's children must be characters; a path object in their place ends the load with a
    // bad class.
    CTextLine wrong;
    EXPECT_EQ(CArchiveException::badClass, ArchiveCause([&] { LoadObj(wrong, foreign); }));
}

TEST_F(TextLineTest, LengthsTabsAndAlignment) {
    CTextLine line(0, 0, nullptr, 0, 0);
    // An empty line is 0 long. Two glyphs of 10 and 5 with gaps of 1 give 10 + 1 + 5 = 16.
    EXPECT_EQ(0, line.GetLength());
    line.m_children.Add(Sized('a', 10, 1));
    line.m_children.Add(Sized('b', 5, 1));
    EXPECT_FLOAT_EQ(16, line.GetLength()); // the last gap is not counted

    struct Tab {
        float before, tab;
        float length;
    };
    // A tab ends on a multiple of its own width; one without width snaps nothing.
    for (const Tab& t : {Tab{13, 8, 18}, Tab{16, 8, 26}, Tab{13, 0, 15}}) {
        // After 13, a tab of 8 runs to 16 and 'b' adds 2, for 18. After 16, already on a multiple,
        // it runs a full tab to 24, for 26. A tab of width 0 adds nothing: 13 + 2 = 15.
        CTextLine tabs(0, 0, nullptr, 0, 0);
        tabs.m_children.Add(Sized('a', t.before));
        tabs.m_children.Add(Sized('\t', t.tab));
        tabs.m_children.Add(Sized('b', 2));
        EXPECT_FLOAT_EQ(t.length, tabs.GetLength()) << t.before << " " << t.tab;
    }

    struct Align {
        BYTE align;
        float first, second; // glyph starts
    };
    for (const Align& a :
         {Align{0, 100, 120}, Align{1, 80, 100}, Align{2, 60, 80}, Align{7, 100, 100}}) {
        // Anchor 100 and two glyphs of 20 make a run of 40. Alignment 0 starts at the anchor (100,
        // 120), 1 centres on it (80, 100) and 2 ends at it (60, 80); the value 7 puts both glyphs
        // at 100.
        CTextLine two(0, 0, nullptr, 100, 0);
        two.m_fAnchor = 100;
        two.m_nAlign = a.align;
        two.m_children.Add(Sized('a', 20));
        two.m_children.Add(Sized('b', 20));
        EXPECT_FLOAT_EQ(a.first, Origin(two, 0, 0).x) << int(a.align);
        EXPECT_FLOAT_EQ(a.second, Origin(two, 1, 0).x) << int(a.align);
    }

    // The caret stands after a glyph, before its gap, whatever the alignment.
    for (BYTE align : {BYTE(0), BYTE(1), BYTE(2)}) {
        // Widths 10, 6 and 4 with gaps of 1: at alignment 0 the glyphs start at 50, 61 and 68. The
        // carets after them stand at 60, 67 and 72, each before its gap.
        CTextLine gaps(0, 0, nullptr, 0, 0);
        gaps.m_fAnchor = 50;
        gaps.m_nAlign = align;
        for (float w : {10.0f, 6.0f, 4.0f})
            gaps.m_children.Add(Sized('x', w, 1));
        EXPECT_FLOAT_EQ(Origin(gaps, 0, 0).x, Origin(gaps, 0, 1).x) << int(align);
        for (int k = 1; k <= 3; ++k)
            EXPECT_FLOAT_EQ(Origin(gaps, k - 1, 0).x + gaps.GetChar(k - 1)->m_fWidth,
                            Origin(gaps, k, 1).x)
                << int(align) << " caret " << k;
    }
}

TEST_F(TextLineTest, PointsAlongOpenClosedAndEmptyBaselines) {
    // The baselines are a closed square of perimeter 40, an open L of length 20 and a closed path
    // of no length.
    Path square;
    square.MoveTo({0, 0});
    square.LineTo({10, 0});
    square.LineTo({10, 10});
    square.LineTo({0, 10});
    square.LineTo({0, 0});
    const SubPath closed = SubPathOf(square);
    Path open;
    open.MoveTo({0, 0});
    open.LineTo({10, 0});
    open.LineTo({10, 10});
    const SubPath path = SubPathOf(open);
    Path dot;
    dot.MoveTo({3, 4});
    dot.LineTo({3, 4});
    const SubPath point = SubPathOf(dot);
    const SubPath none;
    struct Case {
        const char* what;
        const SubPath& sp;
        float d;
        floatPoint at, tangent;
    };
    // On the square, 45 wraps to 5, and -5 counts back from the end to (0, 5), heading down. The
    // open path is extended along its end tangents, 3 before its start and 5 past its end. The
    // zero-length path stays at its point with no tangent, and no members gives the origin heading
    // along x.
    const Case cases[] = {
        {"closed wraps", closed, 45, {5, 0}, {1, 0}},
        {"closed backwards", closed, -5, {0, 5}, {0, -1}},
        {"open before its start", path, -3, {-3, 0}, {1, 0}},
        {"open on its second member", path, 14, {10, 4}, {0, 1}},
        {"open past its end", path, 25, {10, 15}, {0, 1}},
        {"closed of no length", point, 7, {3, 4}, {0, 0}},
        {"no members", none, 7, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        floatPoint p, t;
        PointAtLength(c.sp, c.d, p, t);
        EXPECT_NEAR(c.at.x, p.x, 1e-5) << c.what;
        EXPECT_NEAR(c.at.y, p.y, 1e-5) << c.what;
        EXPECT_NEAR(c.tangent.x, t.x, 1e-5) << c.what;
        EXPECT_NEAR(c.tangent.y, t.y, 1e-5) << c.what;
    }
    floatPoint p, t;
    // A length that is not a number gives a point that is not a number.
    PointAtLength(path, NaN, p, t);
    EXPECT_TRUE(std::isnan(p.x));

    // The length to member 1 at parameter 0, at PM_PARAM_ONE and at half of it is 10, 20 and 15,
    // so the parameter runs linearly along this straight member.
    EXPECT_FLOAT_EQ(10, SubPathLengthTo(path, 1, 0));
    EXPECT_FLOAT_EQ(20, SubPathLengthTo(path, 1, PM_PARAM_ONE));
    EXPECT_FLOAT_EQ(15, SubPathLengthTo(path, 1, PM_PARAM_ONE / 2));
}

TEST_F(TextLineTest, TransformsScaleAnchorAndRadiusAndCountMirrors) {
    // Each matrix scales the anchor and radius by its own factor (2, 1, 3, 1, 2, 1). Mirrored is
    // set only when the matrix flips orientation; a half turn is no mirror.
    const double q = Pi / 2;
    floatTMatrix turn;
    turn.Rotate(float(q));
    floatTMatrix turnAndScale = turn;
    turnAndScale.Scale(3, 3);
    struct Case {
        const char* what;
        floatTMatrix m;
        float factor;
        BYTE mirrored;
    };
    const Case cases[] = {
        {"scale 2", floatTMatrix(2, 0, 0, 2, 1, 1), 2, 0},
        {"quarter turn", turn, 1, 0},
        {"turn and scale 3", turnAndScale, 3, 0},
        {"mirror in x", floatTMatrix(-1, 0, 0, 1, 0, 0), 1, 1},
        {"mirror in y, scale 2", floatTMatrix(2, 0, 0, -2, 0, 0), 2, 1},
        {"half turn", floatTMatrix(-1, 0, 0, -1, 0, 0), 1, 0},
    };
    for (const Case& c : cases) {
        CTextLine line(0, 0, nullptr, 0, 0);
        line.m_fAnchor = 30;
        line.m_fRadius = 60;
        line.Transform(c.m);
        EXPECT_NEAR(30 * c.factor, line.m_fAnchor, 1e-4) << c.what;
        EXPECT_NEAR(60 * c.factor, line.m_fRadius, 1e-4) << c.what;
        EXPECT_EQ(c.mirrored, line.m_bMirrored) << c.what;
        // The free line's baseline is a 0.1 step along x, so after the transform its direction
        // must equal dTransform of (0.1, 0), which leaves out the translation.
        float x = 0.1f, y = 0;
        c.m.dTransform(x, y);
        const PathMember& b = line.m_baseline.members[0];
        EXPECT_NEAR(x, b.end.x - b.start.x, 1e-6) << c.what;
        EXPECT_NEAR(y, b.end.y - b.start.y, 1e-6) << c.what;
    }
}

TEST_F(TextLineTest, LinesFollowTheFirstAndMirroredGlyphsFlip) {
    CStringArray names;
    names.Add("Fixture Sans");
    // A vertical text: the next column lies one pitch to the left.
    CTextLine first(0, 0, nullptr, 0, 1), second(0, 0, nullptr, 0, 0);
    // The second line follows a vertical first line. It starts one pitch, 30, to the left at
    // height 0, and its baseline runs 0.1 downwards.
    first.m_fPitch = second.m_fPitch = 30;
    second.m_children.Add(Fixture('M'));
    second.Layout(names, cache_, &first);
    EXPECT_FLOAT_EQ(-30, second.m_baseline.members[0].start.x);
    EXPECT_FLOAT_EQ(0, second.m_baseline.members[0].start.y);
    EXPECT_FLOAT_EQ(-0.1f, second.m_baseline.members[0].end.y);

    CTextLine plain(0, 0, nullptr, 0, 0), mirrored(0, 0, nullptr, 0, 0);
    plain.m_children.Add(Fixture('M'));
    mirrored.m_children.Add(Fixture('M'));
    // Flipping y marks the line mirrored, and its glyph then lies between -25 and 0 instead of 0
    // and 25.
    mirrored.Transform(floatTMatrix(1, 0, 0, -1, 0, 0));
    plain.Layout(names, cache_, nullptr);
    mirrored.Layout(names, cache_, nullptr);
    const floatBBox up = BoxOf(plain.GetChar(0)->m_path);
    const floatBBox down = BoxOf(mirrored.GetChar(0)->m_path);
    EXPECT_NEAR(25, up.top, 1e-4);
    EXPECT_NEAR(0, up.bottom, 1e-4);
    EXPECT_NEAR(0, down.top, 1e-4);
    EXPECT_NEAR(-25, down.bottom, 1e-4);
    // The line below a mirrored line lies above it.
    CTextLine next(0, 0, nullptr, 0, 0);
    // With a pitch of 30, the line after a mirrored line has its baseline 30 above it.
    next.m_bMirrored = 1;
    next.m_fPitch = 30;
    next.Layout(names, cache_, &mirrored);
    EXPECT_FLOAT_EQ(30, next.m_baseline.members[0].start.y);
}

TEST_F(TextLineTest, DuplicatesCopyEveryFieldWhateverTheTool) {
    // The copy must store to a record of the same size and carry each field. Its character must be
    // a new object, not the original's.
    CTextLine line(0, 0, nullptr, 0, 0);
    line.m_fAnchor = 4;
    line.m_fRadius = 60;
    line.m_nArcSide = -1;
    line.m_bAutoKerning = 0;
    line.m_bCustomKerning = 0;
    line.m_bAutoBLShift = 1;
    line.m_bMirrored = 1;
    line.m_nSchema = 2;
    line.m_children.Add(Sized('a', 3));
    std::unique_ptr<CTextLine> copy(static_cast<CTextLine*>(line.Duplicate()));
    EXPECT_EQ(Bytes(StoreObj([&](CArchive& ar) { line.Serialize(ar); })).size(),
              StoreObj([&](CArchive& ar) { copy->Serialize(ar); }).size());
    EXPECT_EQ(60, copy->m_fRadius);
    EXPECT_EQ(-1, copy->m_nArcSide);
    EXPECT_EQ(0, copy->m_bAutoKerning);
    EXPECT_EQ(0, copy->m_bCustomKerning);
    EXPECT_EQ(1, copy->m_bAutoBLShift);
    EXPECT_EQ(1, copy->m_bMirrored);
    EXPECT_EQ(2, copy->m_nSchema);
    EXPECT_EQ(4, copy->m_fAnchor);
    ASSERT_EQ(1, copy->GetCount());
    EXPECT_NE(line.GetChar(0), copy->GetChar(0));
}

TEST_F(TextLineTest, FittingToALength) {
    // Glyphs of 10 and 10 around a space of 4, with gaps of 1: 10 + 1 + 4 + 1 + 10 = 26.
    auto make = [](CTextLine& line) {
        line.m_children.Add(Sized('a', 10, 1));
        line.m_children.Add(Sized(' ', 4, 1));
        line.m_children.Add(Sized('b', 10, 1));
    }; // length 26
    // A target of 0, below 0 or not a number changes nothing in any mode. Each call returns 1, and
    // the length and size stay as made.
    for (float target : {0.0f, -5.0f, NaN}) {
        CTextLine line(0, 0, nullptr, 0, 0);
        make(line);
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(1, line.FitToLength(mode, target)) << mode;
        EXPECT_FLOAT_EQ(26, line.GetLength()) << target;
        EXPECT_EQ(10, line.GetChar(0)->m_style.size);
    }
    struct Case {
        int mode;
        float target;
    };
    // Modes 0 and 3 reach 40 from 26, and mode 3, which works on the space, also shrinks the line
    // to 24.
    for (const Case& c : {Case{0, 40}, Case{3, 40}, Case{3, 24}}) {
        CTextLine line(0, 0, nullptr, 0, 0);
        make(line);
        EXPECT_EQ(1, line.FitToLength(c.mode, c.target)) << c.mode;
        EXPECT_NEAR(c.target, line.GetLength(), 1e-4) << c.mode << " " << c.target;
    }
    CTextLine scaled(0, 0, nullptr, 0, 0);
    make(scaled);
    scaled.m_fPitch = 30;
    // The sizes' factor comes back for the caller's own size to follow.
    EXPECT_FLOAT_EQ(2, scaled.FitToLength(1, 52));
    // 52 / 26 = 2, so the sizes go from 10 to 20 and the pitch from 30 to 60.
    EXPECT_FLOAT_EQ(60, scaled.m_fPitch);
    EXPECT_FLOAT_EQ(20, scaled.GetChar(2)->m_style.size);
    // A scale that would take the pitch past the float range leaves the line as it was: the
    // next line would lie there.
    CTextLine far(0, 0, nullptr, 0, 0);
    // 3e38 doubled is past the float maximum of about 3.4e38. The call returns 1, and neither the
    // pitch nor the sizes change.
    make(far);
    far.m_fPitch = 3e38f;
    EXPECT_EQ(1, far.FitToLength(1, 52));
    EXPECT_EQ(3e38f, far.m_fPitch);
    EXPECT_EQ(10, far.GetChar(2)->m_style.size);
    CTextLine wide(0, 0, nullptr, 0, 0);
    make(wide);
    // Mode 2 reaches 52 through the aspect instead: each glyph becomes twice as wide, aspect 2.
    EXPECT_EQ(1, wide.FitToLength(2, 52));
    EXPECT_FLOAT_EQ(2, wide.GetChar(0)->m_style.aspect);

    // Stretching spaces: none to stretch, or spaces shrinking below 1 %.
    CTextLine solid(0, 0, nullptr, 0, 0);
    solid.m_children.Add(Sized('a', 10));
    // Each refused fit shows one message, answered with IDOK. A line of one glyph has no space,
    // and a target of 22 would need the space's 4 to fall to 0, so the space keeps its width.
    PushMessageBoxAnswer(IDOK);
    solid.FitToLength(3, 40);
    CTextLine tight(0, 0, nullptr, 0, 0);
    make(tight);
    PushMessageBoxAnswer(IDOK);
    tight.FitToLength(3, 22);
    EXPECT_FLOAT_EQ(4, tight.GetChar(1)->m_fWidth);
    const auto log = MessageBoxLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("The line has no spaces that could be stretched.", log[0].text);
    EXPECT_EQ("The word spacing would become too small.", log[1].text);
}

// "SIGNDESK" on arcs of radius 60 about the origin.
class ArcTextTest : public TextLineTest {
protected:
    // Every glyph on the arcs comes from this one font.
    void SetUp() override {
        TextLineTest::SetUp();
        names_.Add("DejaVu Sans Bold");
    }
    std::unique_ptr<CTextLine> OnArc(const SubPath& baseline, float anchor, BYTE align) {
        // Kerning is off, so neighbours lie exactly one width-and-gap advance apart, which the
        // half-circle test checks.
        std::unique_ptr<CTextLine> line(new CTextLine(0, 0, &baseline, anchor, 0));
        line->m_nAlign = align;
        line->m_bAutoKerning = 0;
        line->m_bCustomKerning = 0;
        for (const char* c = "SIGNDESK"; *c; ++c) {
            CCharacter* ch = Fixture(std::uint16_t(*c));
            ch->m_style.size = 10;
            ch->m_style.charSpacing = 0.05f;
            line->m_children.Add(ch);
        }
        line->Layout(names_, cache_, nullptr);
        return line;
    }
    // Middle of glyph k on its baseline, its x axis and its y axis.
    static void Frame(CTextLine& line, int k, floatPoint& middle, floatPoint& x, floatPoint& y) {
        // The glyph's matrix maps the point half its width along the baseline to its middle. The
        // matrix's first two rows are the glyph's x and y axes.
        floatTMatrix m;
        line.GetCharMatrix(k, line.GetChar(k), m, 0);
        middle = floatPoint(line.GetChar(k)->m_fWidth / 2, 0);
        m.Transform(middle.x, middle.y);
        x = floatPoint(m.m11, m.m12);
        y = floatPoint(m.m21, m.m22);
    }
    CStringArray names_;
};

TEST_F(ArcTextTest, CentredOnAHalfCircleAndOnTheInside) {
    // The arc runs clockwise from (-60, 0) over the top to (60, 0). It is half of the circle's
    // 120π, so 60π/2 lies at the top.
    const SubPath baseline = CircleArc(60, Pi, 0); // over the top, left to right
    for (BYTE mirrored : {BYTE(0), BYTE(1)}) {
        auto line = OnArc(baseline, float(60 * Pi / 2), 1);
        if (mirrored) {
            line->m_bMirrored = 1;
            // The flag takes effect only with a new layout.
            line->Layout(names_, cache_, nullptr);
        }
        double previous = 0;
        double first = 0, last = 0;
        for (int k = 0; k < line->GetCount(); ++k) {
            floatPoint middle, x, y;
            Frame(*line, k, middle, x, y);
            const double r = std::hypot(middle.x, middle.y);
            EXPECT_NEAR(60, r, 0.02) << k;
            // Tangent to the circle (clockwise), the glyphs upright outside, hanging inside.
            const double tangentAngle = std::atan2(-middle.x, middle.y);
            // The clockwise tangent at angle θ is (sin θ, -cos θ), which atan2(-x, y) of the
            // middle gives. The glyph's x axis must match it within 0.1°.
            const double axisAngle = std::atan2(x.y, x.x);
            EXPECT_NEAR(0, std::remainder(axisAngle - tangentAngle, 2 * Pi) * 180 / Pi, 0.1) << k;
            // The y axis projected on the outward radius: above 0.99 means upright outside, and
            // below -0.99 means hanging inside when mirrored.
            const double outward = (double(y.x) * middle.x + double(y.y) * middle.y) / r;
            EXPECT_GT(mirrored ? -outward : outward, 0.99) << k;
            // One advance apart along the arc.
            const double angle = std::atan2(middle.y, middle.x);
            // Angles decrease along a clockwise arc. The previous glyph's angle less this one's,
            // times the radius 60, is the arc length between their middles.
            if (k > 0) {
                const CCharacter* a = line->GetChar(k - 1);
                const CCharacter* b = line->GetChar(k);
                const double advance = a->m_fWidth / 2 + a->Gap() + b->m_fWidth / 2;
                EXPECT_NEAR(advance, (previous - angle) * 60, 0.02) << k;
            }
            previous = angle;
            (k == 0 ? first : last) = angle;
        }
        // Centred: as far from the top on either side.
        const float firstHalf = line->GetChar(0)->m_fWidth / 2;
        // Centred on the top, the arc from the top to the first glyph's outer edge equals the arc
        // from the top to the last glyph's, within 0.05.
        const float lastHalf = line->GetChar(line->GetCount() - 1)->m_fWidth / 2;
        EXPECT_NEAR((first - Pi / 2) * 60 + firstHalf, (Pi / 2 - last) * 60 + lastHalf, 0.05);
    }
}

TEST_F(ArcTextTest, WrappingOnACircleAndLeavingAnOpenArcOnItsTangent) {
    // A full clockwise turn starting at the top, in 32 segments.
    SubPath ring = CircleArc(60, Pi / 2, Pi / 2 - 2 * Pi);
    // Closed exactly where it started.
    ring.members.last()->end = ring.members.first()->start;
    // The ring is 120π ≈ 377 long. An anchor 20 short of that starts the text 20 before the top on
    // the left side, so the rest must wrap past the top onto the right side, where x > 0.
    auto around = OnArc(ring, float(2 * Pi * 60 - 20), 0); // starts 20 mm before the top
    int past = 0;
    for (int k = 0; k < around->GetCount(); ++k) {
        floatPoint middle, x, y;
        Frame(*around, k, middle, x, y);
        EXPECT_NEAR(60, std::hypot(middle.x, middle.y), 0.02) << k;
        past += middle.x > 0 ? 1 : 0;
    }
    EXPECT_GT(past, 2); // beyond the top, round again

    // The half arc is 60π long. An anchor 5 past its end puts every glyph on the straight
    // continuation from (60, 0), which heads down: x stays 60, y is below -5 and the glyph's x
    // axis is (0, -1).
    auto beyond = OnArc(CircleArc(60, Pi, 0), float(60 * Pi + 5), 0);
    for (int k = 0; k < beyond->GetCount(); ++k) {
        floatPoint middle, x, y;
        Frame(*beyond, k, middle, x, y);
        EXPECT_NEAR(60, middle.x, 0.02) << k;
        EXPECT_LT(middle.y, -5) << k;
        EXPECT_NEAR(0, x.x, 1e-3) << k;
        EXPECT_NEAR(-1, x.y, 1e-3) << k;
    }
}

// Layout walks a long line once; every glyph lands exactly where the walk of its own index
// puts it.
TEST_F(TextLineTest, LongLinesLandWhereThePerIndexWalkPutsThem) {
    // Ten thousand glyphs from an eight-character pattern, with spacing cycling in 5 steps, size
    // in 3 and blanks widened to 3.3 times their size. An identical set of characters is kept
    // unplaced for comparison.
    CStringArray names;
    names.Add("Fixture Sans");
    const char pattern[] = "MH.\tJo A";
    CTextLine line(0, 0, nullptr, 0, 0), unplaced(0, 0, nullptr, 0, 0);
    line.m_fAnchor = 1000;
    for (int k = 0; k < 10000; ++k) {
        for (CTextLine* l : {&line, &unplaced}) {
            CCharacter* ch = Fixture(std::uint16_t(pattern[k % 8]));
            ch->m_style.charSpacing = 0.03f * float(k % 5);
            ch->m_style.size = 5 + float(k % 3);
            if (ch->IsBlank()) ch->m_fWidth = 3.3f * ch->m_style.size;
            l->m_children.Add(ch);
        }
    }
    // Each unplaced glyph is built on its own, with the line's glyph alignment.
    for (int k = 0; k < unplaced.GetCount(); ++k)
        unplaced.GetChar(k)->BuildGlyph(names, cache_, line.LeftAlignsGlyphs());
    for (BYTE align : {BYTE(0), BYTE(1), BYTE(2)}) {
        line.m_nAlign = align;
        line.Layout(names, cache_, nullptr);
        int compared = 0;
        // Every glyph near both ends and a spread of those between.
        for (int k = 0; k < line.GetCount(); k += k < 20 || k > 9980 ? 1 : 97) {
            // Every index below 20 or above 9980 is checked, and every 97th between them; glyphs
            // with no outline are skipped.
            CCharacter* placed = line.GetChar(k);
            if (placed->m_path.subPaths.Filled() == 0) continue;
            std::unique_ptr<CCharacter> glyph(
                static_cast<CCharacter*>(unplaced.GetChar(k)->Duplicate()));
            floatTMatrix m;
            line.GetCharMatrix(k, placed, m, 0);
            // Placing the lone glyph with the matrix for its own index must give the laid-out
            // start point exactly, float for float, for each alignment. The single walk may
            // therefore not drift.
            glyph->Transform(m);
            const floatPoint a = placed->m_path.subPaths[0].members[0].start;
            const floatPoint b = glyph->m_path.subPaths[0].members[0].start;
            ASSERT_EQ(a.x, b.x) << "align " << int(align) << " glyph " << k;
            ASSERT_EQ(a.y, b.y) << "align " << int(align) << " glyph " << k;
            ++compared;
        }
        // More than 70 comparisons per alignment keep the test from passing with every glyph
        // skipped.
        EXPECT_GT(compared, 70);
    }
}

} // namespace
