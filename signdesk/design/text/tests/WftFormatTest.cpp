/*
 * Tests the WFT font file and its charstring coding: the fixed-size header written for a new
 * image, number forms as in Type 1 charstrings, the decoder's stack and end limits, and glyph
 * encoding from Path to program bytes and back through InterpretCharstring. WftFontImage builds a
 * file from the header plus per-code programs that follow the header in slot order. EncodeWftGlyph
 * turns a path into a program at a given units-per-em and refuses paths it cannot store, leaving
 * the output empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pathkit/Path.h"
#include "text/Charstring.h"
#include "text/WftFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the appending encoder so each case compares a fresh byte vector.
Bytes encodeNumber(std::int32_t v) {
    Bytes b;
    EncodeCharstringNumber(v, b);
    return b;
}

// An image with no glyphs is the header alone, compared byte for byte; Read must accept exactly
// that length and reject one byte less.
TEST(WftFormatTest, NewHeaderIsByteExact) {
    WftFontImage image("Test Font");
    Bytes file = image.Bytes();
    ASSERT_EQ(1655u, file.size());
    Bytes expected(1655, 0);
    const std::uint8_t head[] = {0x00, 0xF4, 0x20, 0x12};
    std::memcpy(expected.data(), head, 4);
    std::memcpy(expected.data() + 4, "Test Font", 9);
    const std::uint8_t matrix[24] = {0x6F, 0x12, 0x83, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0x6F, 0x12, 0x83, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(expected.data() + 64, matrix, 24);
    const std::uint8_t smalls[11] = {0, 0, 0xE8, 0x03, 0xF4, 0x01, 0, 0, 0xE8, 0x03, 0};
    std::memcpy(expected.data() + 88, smalls, 11);
    EXPECT_EQ(expected, file);

    WftHeader back;
    ASSERT_TRUE(back.Read(file.data(), file.size()));
    EXPECT_EQ(WftMagic, back.magic);
    EXPECT_STREQ("Test Font", back.fontName);
    EXPECT_EQ(1000, back.unitsPerEm);
    EXPECT_FLOAT_EQ(0.001f, back.fontMatrix[3]);
    EXPECT_FALSE(back.Read(file.data(), 1654));
    // A long name keeps 59 bytes and its NUL.
    WftHeader longName = WftHeader::New(std::string(80, 'x').c_str());
    EXPECT_EQ(59u, std::strlen(longName.fontName));
}

// Each value sits at the edge of its form: one byte as v + 139 for -107..107, two bytes for
// 108..1131 and -1131..-108, and otherwise 255 followed by a four-byte big-endian integer. For
// 510, (248 - 247) * 256 + 146 + 108 = 510; for -500, -(252 - 251) * 256 - 136 - 108 = -500.
TEST(WftFormatTest, NumbersTakeTheirForms) {
    struct Case {
        std::int32_t v;
        Bytes bytes;
    } cases[] = {
        {0, {139}},
        {107, {246}},
        {-107, {32}},
        {108, {247, 0}},
        {510, {248, 146}},
        {1131, {250, 255}},
        {-108, {251, 0}},
        {-500, {252, 136}},
        {-1131, {254, 255}},
        {1132, {255, 0, 0, 4, 108}},
        {-1132, {255, 0xFF, 0xFF, 0xFB, 0x94}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, encodeNumber(c.v)) << c.v;
        // The decoder gets the first byte as the lead and the rest as input, and must consume
        // exactly the rest and push one value.
        CharstringState s(c.bytes.data() + 1, c.bytes.data() + c.bytes.size());
        DecodeCharstringNumber(s, c.bytes[0]);
        ASSERT_EQ(1, s.Depth()) << c.v;
        EXPECT_EQ(c.v, *s.sp) << c.v;
        EXPECT_EQ(s.end, s.pos);
    }
}

// A 255 lead cut after two of its four trailing bytes sets overrun and pushes nothing, leaving pos
// no further than end.
TEST(WftFormatTest, DecoderStopsAtTheEndAndAtAFullStack) {
    const std::uint8_t cut[] = {255, 0, 0};
    CharstringState s(cut + 1, cut + 3);
    DecodeCharstringNumber(s, 255);
    EXPECT_TRUE(s.overrun);
    EXPECT_EQ(0, s.Depth());
    EXPECT_LE(s.pos, s.end);

    CharstringState full(cut, cut);
    // Lead bytes 139 to 163 push 0 to 24, filling the 25 slots without reading any input.
    for (int i = 0; i < 25; ++i)
        DecodeCharstringNumber(full, 139 + (i % 50));
    EXPECT_FALSE(full.overrun);
    EXPECT_EQ(25, full.Depth());
    EXPECT_EQ(0, full.stack[24]); // first pushed sits in the last slot
    // A 26th value sets overrun and leaves the depth at 25.
    DecodeCharstringNumber(full, 140);
    EXPECT_TRUE(full.overrun);
    EXPECT_EQ(25, full.Depth());
}

// A 500-unit square at 1000 units per em encodes as horizontal and vertical line operators, each
// carrying its one nonzero delta, then closes and ends.
TEST(WftFormatTest, SquareEncodesAsDocumented) {
    Path square;
    square.Append(PC_MOVETO, 0, 0);
    square.Append(PC_LINETO, 0.5f, 0);
    square.Append(PC_LINETO, 0.5f, 0.5f);
    square.Append(PC_LINETO, 0, 0.5f);
    square.Append(PC_LINETO, 0, 0);
    square.ClosePath();
    Bytes program;
    ASSERT_TRUE(EncodeWftGlyph(square, 1000, program));
    Bytes expected = {139, 248, 146, 13, // 0 510 hsbw
                      139, 4,            // 0 vmoveto
                      248, 136, 6,       // 500 hlineto
                      248, 136, 7,       // 500 vlineto
                      252, 136, 6,       // -500 hlineto
                      252, 136, 7,       // -500 vlineto
                      9,   14};
    EXPECT_EQ(expected, program);

    Path decoded;
    EXPECT_EQ(0, InterpretCharstring(program.data(), program.data() + program.size(), decoded));
    ASSERT_EQ(1, decoded.subPaths.Filled());
    const SubPath& sp = decoded.subPaths[0];
    // The five-point path comes back as four members, so only the first four entries of want are
    // checked as starts.
    ASSERT_EQ(4, sp.members.Filled());
    const float want[5][2] = {{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i][0], sp.members[std::uint16_t(i)].start.x);
        EXPECT_EQ(want[i][1], sp.members[std::uint16_t(i)].start.y);
    }
    EXPECT_TRUE(sp.IsClosed());
}

// A circle of four cubics and a triangle round-trip within one font unit at 1000 per em; decoded
// coordinates are in font units, hence the division by 1000.
TEST(WftFormatTest, CurvedGlyphRoundTripsWithinOneUnit) {
    Path o;
    o.Append(PC_MOVETO, 0.3f, 0.0f);
    o.Append(0.4657f, 0.0f, 0.6f, 0.1343f, 0.6f, 0.3f);
    o.Append(0.6f, 0.4657f, 0.4657f, 0.6f, 0.3f, 0.6f);
    o.Append(0.1343f, 0.6f, 0.0f, 0.4657f, 0.0f, 0.3f);
    o.Append(0.0f, 0.1343f, 0.1343f, 0.0f, 0.3f, 0.0f);
    o.ClosePath();
    o.Append(PC_MOVETO, 0.2f, 0.2f);
    o.Append(0.2f, 0.41f);
    o.Append(0.4123f, 0.41f);
    o.Append(0.2f, 0.2f);
    o.ClosePath();
    Bytes program;
    ASSERT_TRUE(EncodeWftGlyph(o, 1000, program));
    // hvcurveto and vhcurveto are chosen where their zero deltas allow.
    EXPECT_NE(program.end(), std::find(program.begin(), program.end(), std::uint8_t(30)));
    // Operators 31 and 30 are hvcurveto and vhcurveto, and both must appear in the program.
    EXPECT_NE(program.end(), std::find(program.begin(), program.end(), std::uint8_t(31)));
    Path back;
    EXPECT_EQ(0, InterpretCharstring(program.data(), program.data() + program.size(), back));
    ASSERT_EQ(o.subPaths.Filled(), back.subPaths.Filled());
    for (std::uint16_t s = 0; s < o.subPaths.Filled(); ++s) {
        const SubPath& a = o.subPaths[s];
        const SubPath& b = back.subPaths[s];
        ASSERT_EQ(a.members.Filled(), b.members.Filled());
        for (std::uint16_t m = 0; m < a.members.Filled(); ++m) {
            const PathMember& pa = a.members[m];
            const PathMember& pb = b.members[m];
            EXPECT_EQ(pa.IsCurve(), pb.IsCurve());
            for (auto [p, q] : {std::pair{pa.end, pb.end}, std::pair{pa.ctrl1, pb.ctrl1},
                                std::pair{pa.ctrl2, pb.ctrl2}}) {
                EXPECT_NEAR(p.x, q.x / 1000, 1.0 / 1000) << s << " " << m;
                EXPECT_NEAR(p.y, q.y / 1000, 1.0 / 1000) << s << " " << m;
            }
        }
    }
}

// A refused path also clears bytes already in the output, as the {1, 2, 3} preload shows.
TEST(WftFormatTest, NarrowAndOversizedGlyphsAreRefused) {
    Bytes program = {1, 2, 3};
    Path empty;
    EXPECT_FALSE(EncodeWftGlyph(empty, 1000, program));
    EXPECT_TRUE(program.empty());
    Path thin; // 0.01 em wide: 10 units
    thin.Append(PC_MOVETO, 0, 0);
    thin.Append(0.01f, 0);
    thin.Append(0.01f, 1);
    thin.Append(0, 0);
    thin.ClosePath();
    // Ten units wide is refused.
    EXPECT_FALSE(EncodeWftGlyph(thin, 1000, program));

    // Zig-zags of 20,000 lines of two-byte deltas: about 80,000 bytes, past the 16-bit length.
    Path big;
    big.Append(PC_MOVETO, 0, 0);
    for (int i = 1; i <= 20000; ++i)
        big.Append(float(i % 2) * 0.5f, float(i) * 0.0002f + float(i % 2) * 0.3f);
    big.ClosePath();
    // Too long for the program length field, so the path is refused and the output emptied.
    EXPECT_FALSE(EncodeWftGlyph(big, 1000, program));
    EXPECT_TRUE(program.empty());
    WftFontImage image("Big");
    // SetGlyph fails with the refused path and leaves slot 'A' at zero offset and length, so the
    // file stays header-only at 1655 bytes.
    EXPECT_FALSE(image.SetGlyph('A', big));
    Bytes file = image.Bytes();
    EXPECT_EQ(1655u, file.size());
    WftHeader h;
    ASSERT_TRUE(h.Read(file.data(), file.size()));
    EXPECT_EQ(0, h.glyphs['A'].length);
    EXPECT_EQ(0u, h.glyphs['A'].offset);
}

// Programs are laid out by slot, not by the order they were set: 'A', set second, still sits first
// at 1655, and 'B' follows at 1655 + 3 = 1658, making the file 1658 + 2 = 1660 bytes.
TEST(WftFormatTest, ProgramsFollowTheHeaderInSlotOrder) {
    WftFontImage image("Order");
    ASSERT_TRUE(image.SetProgram('B', {139, 14}));
    ASSERT_TRUE(image.SetProgram('A', {139, 139, 14}));
    Bytes file = image.Bytes();
    WftHeader h;
    ASSERT_TRUE(h.Read(file.data(), file.size()));
    EXPECT_EQ(3, h.glyphs['A'].length);
    EXPECT_EQ(1655u, h.glyphs['A'].offset);
    EXPECT_EQ(2, h.glyphs['B'].length);
    EXPECT_EQ(1658u, h.glyphs['B'].offset);
    EXPECT_EQ(1660u, file.size());
}

} // namespace
