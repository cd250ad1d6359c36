// Dimension lines: geometry by hand-checked numbers, the label in DejaVu outlines, the record
// against its byte fixture, damaged records and values out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#include "LetteringTestSupport.h"
#include "ModelTestSupport.h"
#include "ObjectArchive.h"
#include "dimension/CDimensionalLine.h"
#include "dimension/DimLineSettings.h"
#include "mfc/CArchiveException.h"
#include "model/CSign.h"
#include "model/FiniteGeometry.h"
#include "settings/CUnit.h"
#include "text/CTextObj.h"

namespace {

// A path member reduced to its two ends.
struct Segment {
    floatPoint from, to;
};

// Each sub-path's members as segments from its start, in path order.
std::vector<std::vector<Segment>> Contours(const Path& p) {
    std::vector<std::vector<Segment>> out;
    for (const SubPath& sp : p.subPaths) {
        std::vector<Segment> segments;
        for (const PathMember& pm : sp.members)
            segments.push_back({pm.start, pm.end});
        out.push_back(segments);
    }
    return out;
}

// Whether a member runs from a to b (either way), to a hundredth of a micrometre.
bool HasSegment(const Path& p, floatPoint a, floatPoint b) {
    const auto near = [](floatPoint u, floatPoint v) {
        return std::fabs(u.x - v.x) < 1e-4 && std::fabs(u.y - v.y) < 1e-4;
    };
    for (const auto& contour : Contours(p))
        for (const Segment& s : contour)
            if ((near(s.from, a) && near(s.to, b)) || (near(s.from, b) && near(s.to, a)))
                return true;
    return false;
}

// Checks both coordinates to 1e-4 and names the point on failure.
void ExpectPoint(const floatPoint& p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-4) << what;
    EXPECT_NEAR(p.y, y, 1e-4) << what;
}

class DimensionalLineTest : public LetteringTest {
protected:
    // Precision 0 with no prefix or suffix given leaves the label text empty, so lines draw no
    // label unless a test sets a precision. Text position 1 and alignment 1 centre the label on
    // the line.
    void SetUp() override {
        LetteringTest::SetUp();
        DimLineSettings& s = settings;
        s.ArrowSize = 3;
        s.ArrowType = 0;
        s.LetterSize = 5;
        s.FontName = "DejaVu Sans Book";
        s.Precision = 0;
        s.TextPos = 1;
        s.Align = 1;
    }
    // Kind 0 from (0, 0) to (50, 20), offset 10, without the label.
    static void Horizontal(CDimensionalLine& line) {
        line.m_first = {0, 0};
        line.m_second = {50, 20};
        line.m_offset = 10;
        line.m_kind = CDimensionalLine::Horizontal;
        line.BuildGeometry(FALSE);
    }

    // What new lines take.
    DimLineSettings settings;
};

// (1, 1)→(4, 1) turns (3, 0) to (0, 3), scaled to 2. (0, 5) turns to (-5, 0), and length -3
// reverses it to (3, 0).
TEST(PerpendicularOffsetTest, TurnsLeftAndScales) {
    const floatPoint v = PerpendicularOffset({1, 1}, {4, 1}, 2);
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 2, 1e-5);
    const floatPoint w = PerpendicularOffset({0, 0}, {0, 5}, -3);
    EXPECT_NEAR(w.x, 3, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    const floatPoint none = PerpendicularOffset({2, 2}, {2, 2}, 7);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// Size 3 along (10, 0) gives a = (3, 0), sides (0, ±1) off the axis and the base at (7, 0). The
// open head keeps the shaft to the tip; type 2 stops it at the base and closes the head back to
// (7, -1).
TEST(DrawArrowLineTest, OpenAndClosedHeadsAndNone) {
    Path open;
    DrawArrowLine({0, 0}, {10, 0}, 3, 0, open);
    auto c = Contours(open);
    ASSERT_EQ(c.size(), 2u);
    ExpectPoint(c[0][0].from, 0, 0, "shaft start");
    ExpectPoint(c[0][0].to, 10, 0, "shaft to the tip");
    ASSERT_EQ(c[1].size(), 2u);
    ExpectPoint(c[1][0].from, 7, -1, "head's first side");
    ExpectPoint(c[1][0].to, 10, 0, "tip");
    ExpectPoint(c[1][1].to, 7, 1, "head's second side");

    Path closed;
    DrawArrowLine({0, 0}, {10, 0}, 3, 2, closed);
    c = Contours(closed);
    ASSERT_EQ(c.size(), 2u);
    ExpectPoint(c[0][0].to, 7, 0, "the shaft stops at the head's base");
    ASSERT_EQ(c[1].size(), 3u);
    ExpectPoint(c[1][2].to, 7, -1, "the head is closed");

    Path none;
    DrawArrowLine({0, 0}, {10, 0}, 3, 5, none);
    EXPECT_EQ(none.subPaths.Filled(), 0);
}

// From (0, 0) to (50, 20) at offset 10, the ends are (0, 10) and (50, 10) and the middle is (25,
// 10). The second extension line runs from (50, 20) down 13 to (50, 7).
TEST_F(DimensionalLineTest, HorizontalEndsExtensionLinesAndArrows) {
    CDimensionalLine line(settings);
    Horizontal(line);
    floatPoint d;
    ASSERT_TRUE(line.GetPoint(2, d));
    ExpectPoint(d, 0, 10, "A");
    EXPECT_FALSE(line.GetPoint(3, d));
    // Two arrows of two sub-paths each and the two extension lines.
    EXPECT_EQ(line.m_path.subPaths.Filled(), 6);
    EXPECT_TRUE(HasSegment(line.m_path, {25, 10}, {0, 10})) << "first arrow from the middle to A";
    EXPECT_TRUE(HasSegment(line.m_path, {25, 10}, {50, 10})) << "second arrow to B";
    EXPECT_TRUE(HasSegment(line.m_path, {0, 0}, {0, 13})) << "past A by the arrow size";
    EXPECT_TRUE(HasSegment(line.m_path, {50, 20}, {50, 7})) << "past B by the arrow size";
    // The arrow to A has its base at (3, 10), and one side sits a third of 3 off it, at (3, 9).
    EXPECT_TRUE(HasSegment(line.m_path, {3, 9}, {0, 10})) << "an open head at A";

    // Vertical and aligned kinds.
    line.m_kind = CDimensionalLine::Vertical;
    line.BuildGeometry(FALSE);
    ExpectPoint(line.GetDimensionPoint(), 10, 0, "vertical A");
    EXPECT_TRUE(HasSegment(line.m_path, {10, 10}, {10, 20})) << "vertical B";
    // Aligned to (30, 40): the left normal of length 10 is (-8, 6), so the ends are (-8, 6) and
    // (22, 46) and the middle is (7, 26).
    line.m_kind = CDimensionalLine::Aligned;
    line.m_second = {30, 40};
    line.BuildGeometry(FALSE);
    ExpectPoint(line.GetDimensionPoint(), -8, 6, "aligned A: the left normal at length 10");
    EXPECT_TRUE(HasSegment(line.m_path, {7, 26}, {22, 46})) << "aligned B";
}

TEST_F(DimensionalLineTest, ArrowTypeFiveDrawsNoDimensionLine) {
    CDimensionalLine line(settings);
    // Types above 2 draw no arrows, which leaves only the two extension lines.
    line.m_arrowType = 5;
    Horizontal(line);
    EXPECT_EQ(line.m_path.subPaths.Filled(), 2);
    EXPECT_TRUE(HasSegment(line.m_path, {0, 0}, {0, 13}));
    EXPECT_FALSE(HasSegment(line.m_path, {25, 10}, {0, 10}));
}

TEST_F(DimensionalLineTest, TheLabelIsTheNumberInTheUnitInDejaVuOutlines) {
    // Units of 1 and 10 per millimetre, so a factor of 10 is named cm.
    AddUnitToTable("mm", 1.0f);
    AddUnitToTable("cm", 10.0f);
    CDimensionalLine line(settings);
    line.m_first = {0, 0};
    line.m_second = {50, 0};
    line.m_offset = 10;
    line.m_precision = 3;
    line.m_prefix = "x";
    line.m_unitPerMM = 10;
    line.m_textPos = 2;
    line.m_align = 1;
    // 50 over 10 per millimetre is 5; precision 3 gives two decimals.
    EXPECT_STREQ(LPCSTR(line.LabelText()), "x5.00 cm");
    line.BuildGeometry(TRUE);
    LoadUnitTable("/nonexistent/Units.cfg");

    Path text;
    // The same text, font and spacing as BuildGeometry, for comparing contour counts and width.
    TextToPath(text, "x5.00 cm", "DejaVu Sans Book", 5, 1.0f, 0.08f, 0.35f, 0, 1, 1.2f, 0);
    text.RefreshBBoxes();
    ASSERT_GT(text.subPaths.Filled(), 5);
    const std::uint16_t labelContours = text.subPaths.Filled();
    ASSERT_EQ(line.m_path.subPaths.Filled(), labelContours + 6);
    // The label comes first, centred on the middle and a tenth of its height above the line.
    floatBBox label = line.m_path.subPaths[0].accBox;
    for (std::uint16_t i = 1; i < labelContours; ++i)
        label += line.m_path.subPaths[i].accBox;
    // Text position 2, centred: the label's middle is over x = 25 and its bottom a tenth of its
    // height above y = 10.
    const float w = text.accBox.right - text.accBox.left, h = text.accBox.top - text.accBox.bottom;
    EXPECT_NEAR(label.right - label.left, w, 1e-3);
    EXPECT_NEAR((label.left + label.right) / 2, 25, 1e-3);
    EXPECT_NEAR(label.bottom, 10 + 0.1f * h, 1e-3);
    // Above the line the arrows run from the middle.
    ExpectPoint(line.m_path.subPaths[labelContours].members.first()->start, 25, 10, "no gap");

    // On the line, centred: the arrows leave a gap of 1.1 label widths.
    line.m_textPos = 1;
    line.BuildGeometry(TRUE);
    // The first arrow now starts 0.55 widths left of the middle, where g puts it.
    ExpectPoint(line.m_path.subPaths[labelContours].members.first()->start, 25 - 0.55f * w, 10,
                "gap");
}

TEST_F(DimensionalLineTest, PrecisionZeroWithoutTextHasNoLabelAndNoGap) {
    CDimensionalLine line(settings);
    Horizontal(line);
    const auto bare = Contours(line.m_path);
    line.BuildGeometry(TRUE);
    // Building with the label adds no contours when the prefix, suffix and number are all empty.
    ASSERT_EQ(Contours(line.m_path).size(), bare.size());
    EXPECT_TRUE(HasSegment(line.m_path, {25, 10}, {0, 10})) << "arrows from the middle";
}

TEST_F(DimensionalLineTest, PrecisionAboveSixAndAUnitOfNoSizeFormatSafelyAndAreKept) {
    CDimensionalLine line(settings);
    line.m_first = {0, 0};
    line.m_second = {12.5f, 0};
    line.m_precision = 9;
    // Precision 9 formats as 6, that is five decimals, so 12.5 becomes "12.50000"; factor 1 is
    // named mm here.
    EXPECT_STREQ(LPCSTR(line.LabelText()), "12.50000 mm");
    // Zero, negative, NaN and infinite units all divide by 1, so precision 2, one decimal, gives
    // 12.5 mm.
    for (float unit : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        line.m_unitPerMM = unit;
        line.m_precision = 2;
        EXPECT_STREQ(LPCSTR(line.LabelText()), "12.5 mm") << unit;
    }
    line.m_unitPerMM = 0;
    line.m_precision = 9;
    line.BuildGeometry(TRUE);
    CDimensionalLine loaded;
    // The record keeps precision 9 and unit 0 as set; only the label reads them as 6 and 1.
    LoadObj(loaded, StoreObj([&](CArchive& ar) { line.Serialize(ar); }));
    EXPECT_EQ(loaded.m_precision, 9);
    EXPECT_EQ(loaded.m_unitPerMM, 0.0f);
}

TEST_F(DimensionalLineTest, MovingTheFirstPointKeepsTheDimensionLinesHeight) {
    CDimensionalLine line(settings);
    Horizontal(line);
    // The old dimension point (0, 10) less (5, 4) is (-5, 6), which projects onto (0, 1) as 6, so
    // the line stays at y = 10.
    line.SetPoint(0, 5, 4);
    ExpectPoint(line.m_first, 5, 4, "first point");
    EXPECT_FLOAT_EQ(line.m_offset, 6);
    ExpectPoint(line.GetDimensionPoint(), 5, 10, "same height");
    // (30, -2) less the first point (5, 4) is (25, -6), so the offset is -6.
    line.SetPoint(2, 30, -2);
    EXPECT_FLOAT_EQ(line.m_offset, -6);
    line.SetPoint(1, 40, 0);
    ExpectPoint(line.m_second, 40, 0, "second point");
}

TEST_F(DimensionalLineTest, AQuarterTurnMovesThePointsAndKeepsKindAndOffset) {
    CDimensionalLine line(settings);
    line.m_first = {0, 0};
    line.m_second = {50, 0};
    line.m_offset = 10;
    line.BuildGeometry(TRUE);
    // Turning (50, 0) a quarter gives (0, 50). The kind stays horizontal, and the offset is
    // recomputed from the old dimension point (0, 10) as 10.
    floatTMatrix turn;
    turn.Rotate(float(std::numbers::pi / 2));
    line.Transform(turn);
    ExpectPoint(line.m_first, 0, 0, "first");
    ExpectPoint(line.m_second, 0, 50, "second");
    EXPECT_EQ(line.m_kind, CDimensionalLine::Horizontal);
    EXPECT_NEAR(line.m_offset, 10, 1e-4);
    // A move carries the dimension point along.
    line.Transform(floatTMatrix(1, 0, 0, 1, 5, 7));
    ExpectPoint(line.GetDimensionPoint(), 5, 17, "moved");
}

// A line of every field set, without a label, so that the record holds lines only.
void GoldenLine(CDimensionalLine& line) {
    // Prefix and suffix are set and then emptied, and precision is 0, so the path has only arrows
    // and extension lines.
    line.m_first = {1.5f, 2};
    line.m_second = {41.5f, 2};
    line.m_offset = -6;
    line.m_kind = CDimensionalLine::Aligned;
    line.m_arrowSize = 2.5f;
    line.m_arrowType = 1;
    line.m_letterSize = 4;
    line.m_prefix = "L=";
    line.m_suffix = "!";
    line.m_fontName = "DejaVu Sans Book";
    line.m_unitPerMM = 25.4f;
    line.m_textPos = 2;
    line.m_align = 0;
    line.m_precision = 0;
    line.m_prefix.Empty();
    line.m_suffix.Empty();
    line.BuildGeometry(TRUE);
    line.RefreshBBox();
    line.m_nSerial = 7;
}

// A missing file gives no bytes, which the callers assert against.
Bytes ReadFixture(const char* name) {
    std::ifstream in(std::filesystem::path(SD_TEST_DATA_DIR) / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The parameters after the path object's record.
Bytes GoldenFields() {
    // Four floats of points, then offset -6 at byte 16, kind 2 at 20, arrow size at 21, arrow type
    // at 25 and letter size at 26. Prefix and suffix follow as length bytes 0, then the
    // 16-character font name after its length, unit 25.4, text position 2, alignment 0 and
    // precision 0.
    ByteWriter w;
    w.f32(1.5f).f32(2).f32(41.5f).f32(2).f32(-6).u8(2).f32(2.5f).u8(1).f32(4);
    w.u8(0).u8(0).u8(16).text("DejaVu Sans Book");
    w.f32(25.4f).u8(2).u8(0).u8(0);
    return w.bytes;
}

TEST_F(DimensionalLineTest, TheRecordMatchesItsFixtureAndStoresAgainUnchanged) {
    KeepSerials keep;
    CDimensionalLine line(settings);
    GoldenLine(line);
    // The stored record must equal the fixture byte for byte, begin with the version bytes 1, 0
    // and end with these fields.
    const Bytes stored = StoreObj([&](CArchive& ar) { line.Serialize(ar); });
    const Bytes golden = ReadFixture("dimline-record.bin");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(stored, golden);
    ASSERT_GT(golden.size(), 2 + GoldenFields().size());
    EXPECT_EQ(golden[0], 1);
    EXPECT_EQ(golden[1], 0);
    EXPECT_EQ(Bytes(golden.end() - std::ptrdiff_t(GoldenFields().size()), golden.end()),
              GoldenFields());

    // Loading and storing again reproduces the fixture, so the rebuilt path matches the one the
    // fixture holds.
    CDimensionalLine loaded;
    LoadObj(loaded, golden);
    EXPECT_EQ(StoreObj([&](CArchive& ar) { loaded.Serialize(ar); }), golden);

    // The undo snapshot holds the same fields after the path object's.
    const Bytes state = StoreState(line);
    EXPECT_EQ(Bytes(state.end() - std::ptrdiff_t(GoldenFields().size()), state.end()),
              GoldenFields());
    CDimensionalLine restored;
    LoadState(restored, state);
    EXPECT_EQ(StoreState(restored), state);
    EXPECT_EQ(restored.m_path.subPaths.Filled(), line.m_path.subPaths.Filled());
}

TEST_F(DimensionalLineTest, ADesignFindsTheClassByName) {
    KeepSerials keep;
    // A design stores the line by class name and reads it back as a CDimensionalLine, which needs
    // its runtime class registered.
    CSign sign;
    auto* line = new CDimensionalLine(settings);
    GoldenLine(*line);
    sign.Add(line);
    const Bytes stored = StoreSign(sign);
    CSign loaded;
    LoadSign(loaded, stored);
    ASSERT_EQ(loaded.GetSize(), 1);
    auto* back = DYNAMIC_DOWNCAST(CDimensionalLine, loaded.GetObj(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(StoreSign(loaded), stored);
}

TEST_F(DimensionalLineTest, ALaterSchemaOrAKindOutOfRangeRaiseCause5) {
    const Bytes golden = ReadFixture("dimline-record.bin");
    ASSERT_FALSE(golden.empty());
    const std::size_t fields = golden.size() - GoldenFields().size();
    // Byte 0 is the version's low byte, raised to 2 beyond the fixture's 1. The kind sits 20 bytes
    // into the fields, and the text position and alignment are the third and second bytes from the
    // end. Each change must raise bad index.
    struct Case {
        std::size_t at;
        std::uint8_t value;
        const char* what;
    } cases[] = {
        {0, 2, "schema 2"},
        {fields + 20, 3, "kind 3"},
        {golden.size() - 3, 3, "text position 3"},
        {golden.size() - 2, 3, "alignment 3"},
    };
    for (const Case& c : cases) {
        Bytes damaged = golden;
        damaged[c.at] = c.value;
        CDimensionalLine line(settings);
        EXPECT_EQ(ArchiveCause([&] { LoadObj(line, damaged); }), CArchiveException::badIndex)
            << c.what;
    }
}

// The outline is rebuilt from the lengths at load and stored as built: a length that is no
// number is damage, as a stored coordinate is, and so are finite ones that build the outline
// past the float range; what builds a finite outline loads and stores again unchanged.
TEST_F(DimensionalLineTest, LengthsThatBuildNoFiniteOutlineAreDamage) {
    const Bytes golden = ReadFixture("dimline-record.bin");
    ASSERT_FALSE(golden.empty());
    const std::size_t fields = golden.size() - GoldenFields().size();
    // Positions within the fields follow GoldenFields: four floats, then the offset, the kind
    // byte, the arrow size, the arrow type byte and the letter size.
    const std::size_t offset = fields + 16, arrowSize = fields + 21, letterSize = fields + 26;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float negativeNan; // the arrow size of a design that saved unreadable: bits FFFF0000
    const std::uint32_t bits = 0xFFFF0000u;
    std::memcpy(&negativeNan, &bits, 4);
    const int damaged = CArchiveException::badIndex;
    // Cause -1 means the load raised nothing. Offset and arrow size of 3e38 are each finite, yet
    // together they push the extension lines past the float range. 1e30 builds finite outlines and
    // must survive a store and a second load unchanged.
    struct Case {
        const char* what;
        std::size_t at;
        float value;
        int cause;
        std::size_t alsoAt = 0; // 0: one value
        float alsoValue = 0;
    } cases[] = {
        {"arrow size FFFF0000", arrowSize, negativeNan, damaged},
        {"arrow size not a number", arrowSize, nan, damaged},
        {"offset infinite", offset, -inf, damaged},
        {"letter size infinite", letterSize, inf, damaged},
        {"extension lines past the float range", offset, 3e38f, damaged, arrowSize, 3e38f},
        {"offset past the float range", offset, 3.4e38f, damaged},
        {"large arrow size", arrowSize, 1e30f, -1},
        {"large offset", offset, -1e30f, -1},
    };
    KeepSerials keep;
    for (const Case& c : cases) {
        Bytes bytes = golden;
        std::memcpy(&bytes[c.at], &c.value, 4);
        // The second write is made only for the case that sets two lengths.
        if (c.alsoAt != 0) std::memcpy(&bytes[c.alsoAt], &c.alsoValue, 4);
        CDimensionalLine line(settings);
        EXPECT_EQ(ArchiveCause([&] { LoadObj(line, bytes); }), c.cause) << c.what;
        if (c.cause != -1) continue;
        EXPECT_TRUE(IsFinitePath(line.m_path)) << c.what;
        const Bytes stored = StoreObj([&](CArchive& ar) { line.Serialize(ar); });
        CDimensionalLine again(settings);
        EXPECT_EQ(ArchiveCause([&] { LoadObj(again, stored); }), -1) << c.what;
        EXPECT_EQ(StoreObj([&](CArchive& ar) { again.Serialize(ar); }), stored) << c.what;
    }
}

TEST_F(DimensionalLineTest, TheStampFollowsEveryParameter) {
    CDimensionalLine line(settings);
    GoldenLine(line);
    // Storing twice gives the same stamp, and a changed text position or suffix gives another.
    const DWORD stamp = line.StoreStamp();
    EXPECT_EQ(line.StoreStamp(), stamp);
    line.m_textPos = 1;
    EXPECT_NE(line.StoreStamp(), stamp);
    line.m_textPos = 2;
    line.m_suffix = "m";
    EXPECT_NE(line.StoreStamp(), stamp);
}

TEST_F(DimensionalLineTest, NewLinesTakeTheSettingsAndTheEditablePathIsACopy) {
    settings.FontName.Empty();
    settings.ArrowSize = 4;
    CDimensionalLine line(settings);
    // The empty font name is filled in the caller's settings too.
    EXPECT_STREQ(LPCSTR(settings.FontName), "DejaVu Sans Book");
    EXPECT_STREQ(LPCSTR(line.m_fontName), "DejaVu Sans Book");
    EXPECT_EQ(line.m_arrowSize, 4);
    // A line made without settings (as a design is read) takes a default record's values.
    const DimLineSettings defaults;
    CDimensionalLine plain;
    EXPECT_EQ(plain.m_arrowSize, defaults.ArrowSize);
    EXPECT_EQ(plain.m_letterSize, defaults.LetterSize);
    EXPECT_STREQ(LPCSTR(plain.m_fontName), "DejaVu Sans Book");
    // A zero outline width becomes 0.01 and the colour becomes 0 in FinishDefaultOutline.
    EXPECT_EQ(line.m_fOutlineWidth, 0.01f);
    EXPECT_EQ(line.m_clrOutline, 0u);
    EXPECT_FALSE(line.IsEditable());
    // The editable path is a plain path object with the same contours, owned here.
    std::unique_ptr<CSignObj> editable(line.GetEditablePath());
    ASSERT_NE(editable, nullptr);
    EXPECT_EQ(editable->GetRuntimeClass(), RUNTIME_CLASS(CPathObj));
    EXPECT_EQ(editable->GetPath()->subPaths.Filled(), line.m_path.subPaths.Filled());
    EXPECT_GT(line.m_path.subPaths.Filled(), 0);
    std::unique_ptr<CSignObj> copy(line.Duplicate());
    // The copy's snapshot is as long as the original's.
    EXPECT_EQ(StoreState(*copy).size(), StoreState(line).size());
}

} // namespace

// Whether the segments p-q and r-s cross (touching ends do not count).
static bool SegmentsCross(floatPoint p, floatPoint q, floatPoint r, floatPoint s) {
    // Strict crossing: each segment's ends lie on opposite sides of the other's line, by the sign
    // of the cross product. Collinear, touching or shared ends give false.
    const auto side = [](floatPoint a, floatPoint b, floatPoint c) {
        return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    };
    const double d1 = side(p, q, r), d2 = side(p, q, s), d3 = side(r, s, p), d4 = side(r, s, q);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The label of a measured line, in every place the page offers and for lines drawn every way:
// no arrow, dimension line or extension line runs through a character of it.
TEST_F(DimensionalLineTest, NoLineRunsThroughTheLabel) {
    AddUnitToTable("mm", 1.0f);
    // Each kind is drawn both ways round and with offsets of both signs, so labels and arrows are
    // checked in every direction.
    struct Way {
        CDimensionalLine::Kind kind;
        floatPoint first, second;
        float offset;
    } ways[] = {
        {CDimensionalLine::Horizontal, {0, 0}, {252.8f, 0}, 20},
        {CDimensionalLine::Horizontal, {252.8f, 0}, {0, 0}, -20},
        {CDimensionalLine::Horizontal, {0, 0}, {252.8f, 80}, 100},
        {CDimensionalLine::Vertical, {0, 0}, {60, 252.8f}, -30},
        {CDimensionalLine::Vertical, {0, 0}, {0, 252.8f}, 20},
        {CDimensionalLine::Vertical, {0, 252.8f}, {0, 0}, 20},
        {CDimensionalLine::Aligned, {0, 0}, {200, 154.4f}, 20},
        {CDimensionalLine::Aligned, {200, 154.4f}, {0, 0}, 20},
    };
    // Every text position and alignment for every way, nine placements each.
    for (const Way& way : ways)
        for (BYTE textPos = 0; textPos <= 2; ++textPos)
            for (BYTE align = 0; align <= 2; ++align) {
                CDimensionalLine line(settings);
                line.m_kind = way.kind;
                line.m_first = way.first;
                line.m_second = way.second;
                line.m_offset = way.offset;
                line.m_arrowSize = 5;
                line.m_letterSize = 20;
                // Precision 2 and letter size 20 give a label of more than five contours, which
                // the assertions below require.
                line.m_precision = 2;
                line.m_textPos = textPos;
                line.m_align = align;
                line.BuildGeometry(TRUE);
                Path text;
                TextToPath(text, line.LabelText(), "DejaVu Sans Book", 20, 1.0f, 0.08f, 0.35f, 0, 1,
                           1.2f, 0);
                const std::uint16_t labelContours = text.subPaths.Filled();
                ASSERT_GT(labelContours, 5);
                ASSERT_GT(line.m_path.subPaths.Filled(), labelContours);
                // The label's outlines as short chords.
                std::vector<std::pair<floatPoint, floatPoint>> outline;
                // Each label member is cut into 8 chords at parameters k/8 of PM_PARAM_ONE, with
                // the product taken in 64 bits before dividing, so curved outlines are followed
                // closely.
                for (std::uint16_t i = 0; i < labelContours; ++i)
                    for (const PathMember& m : line.m_path.subPaths[i].members) {
                        floatPoint from = m.start;
                        for (std::uint32_t k = 1; k <= 8; ++k) {
                            floatPoint to;
                            m.GetPointAt(std::uint32_t(std::uint64_t(PM_PARAM_ONE) * k / 8), to);
                            outline.push_back({from, to});
                            from = to;
                        }
                    }
                int crossings = 0;
                // Every member after the label's contours, whether arrow or extension line, is
                // tested against every chord.
                for (std::uint16_t s = labelContours; s < line.m_path.subPaths.Filled(); ++s)
                    for (const PathMember& m : line.m_path.subPaths[s].members)
                        for (const auto& [a, b] : outline)
                            crossings += SegmentsCross(m.start, m.end, a, b);
                EXPECT_EQ(0, crossings) << "kind " << int(way.kind) << " from " << way.first.x
                                        << "," << way.first.y << " text position " << int(textPos)
                                        << " alignment " << int(align);
            }
    LoadUnitTable("/nonexistent/Units.cfg");
}
