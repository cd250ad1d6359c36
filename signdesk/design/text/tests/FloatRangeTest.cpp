// Texts and text frames whose finite values lay out, or would be transformed, past the float
// range: a design holds finite numbers only, so such a design is refused when it loads, and
// such a transform is refused whole.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "LetteringTestSupport.h"
#include "StandInDoc.h"
#include "model/CSign.h"
#include "model/FiniteGeometry.h"
#include "pathkit/Bez3Engines.h"
#include "text/CTextFrame.h"
#include "text/CTextObj.h"

namespace {

class FloatRangeTest : public LetteringTest {};

Bytes RangeFixture(const char* name) {
    std::ifstream in(std::string(SD_TEST_DATA_DIR "/range/") + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The design of one object, stored as it stands (not laid out again).
Bytes DesignOf(CSignObj* obj) {
    CSign sign;
    sign.Add(obj);
    return StoreSign(sign);
}

int LoadCause(const Bytes& bytes) {
    KeepSerials keep;
    CSign sign;
    const int cause = ArchiveCause([&] { LoadSign(sign, bytes); });
    if (cause != -1) {
        EXPECT_EQ(sign.GetSize(), 0);
    }
    return cause;
}

// A text of free lines of fixture characters, size 25, not laid out.
CTextObj* Text(int lines, const char* chars) {
    auto* text = new CTextObj;
    text->m_fontNames.Add("Fixture Sans");
    for (int i = 0; i < lines; ++i) {
        auto* line = new CTextLine(0, 0, nullptr, 0, 0);
        for (const char* c = chars; *c; ++c) {
            auto* ch = new CCharacter;
            ch->m_nCode = std::uint16_t(*c);
            ch->m_style.charSpacing = 0;
            ch->m_fWidth = 8;
            line->m_children.Add(ch);
        }
        text->m_children.Add(line);
    }
    return text;
}

TEST_F(FloatRangeTest, DesignsLaidOutPastTheFloatRangeAreRefusedWhenLoaded) {
    // A text frame's finite matrix lays its frame path out to infinity.
    EXPECT_EQ(LoadCause(RangeFixture("r6-design-list-text-frame-matrix-4e31.bin")),
              CArchiveException::badIndex);

    struct Case {
        const char* what;
        std::function<CSignObj*()> make;
        int cause;
    };
    const Case cases[] = {
        {"a frame of 100 x 50 under a matrix of 1e37",
         [] {
             auto* frame = new CTextFrame;
             frame->m_frameMatrix = floatTMatrix(1e37f, 0, 0, 1e37f, 0, 0);
             return frame;
         },
         CArchiveException::badIndex},
        {"a frame of 100 x 50 under a matrix of 1e35",
         [] {
             auto* frame = new CTextFrame;
             frame->m_frameMatrix = floatTMatrix(1e35f, 0, 0, 1e35f, 0, 0);
             return frame;
         },
         -1},
        // The text stretched to a right margin of -3e38, then doubled.
        {"a frame's text placed past the float range by a margin",
         [] {
             auto* frame = new CTextFrame(floatBBox(0, 0, 100, 50), "MH", "Fixture Sans",
                                          CTextFrame::Stretch, 0, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f,
                                          0, 1, 0, 0, 0, -3e38f, 0, 1, 0);
             frame->m_frameMatrix = floatTMatrix(2, 0, 0, 2, 0, 0);
             return frame;
         },
         CArchiveException::badIndex},
        // A frame's aspect and spacings are laid out before anything is known of its
        // outlines: an aspect past ten times what its page takes, or one that is no number,
        // is refused before the layout (of 7e28, a welded frame's merge would pass the path
        // library's limits after seconds of work).
        {"a welded frame of aspect 7e28",
         [] {
             auto* frame = new CTextFrame;
             frame->m_text = "MHMHMH";
             frame->m_fontName = "Fixture Sans";
             frame->m_bWeld = 1;
             frame->m_fAspect = 7.4e28f;
             return frame;
         },
         CArchiveException::badIndex},
        {"a frame of aspect 100",
         [] {
             auto* frame = new CTextFrame;
             frame->m_text = "MH";
             frame->m_fontName = "Fixture Sans";
             frame->m_bWeld = 1;
             frame->m_fAspect = 100;
             return frame;
         },
         -1},
        {"a frame of aspect -101",
         [] {
             auto* frame = new CTextFrame;
             frame->m_fAspect = -101;
             return frame;
         },
         CArchiveException::badIndex},
        {"a frame whose word spacing is no number",
         [] {
             auto* frame = new CTextFrame;
             frame->m_fWordSpacing = std::numeric_limits<float>::quiet_NaN();
             return frame;
         },
         CArchiveException::badIndex},
        // Each line's baseline lies one pitch below the one before: the third at -6e38.
        {"three lines 3e38 apart",
         [] {
             CTextObj* text = Text(3, "M");
             for (int i = 0; i < 3; ++i)
                 text->GetLine(i)->m_fPitch = 3e38f;
             return text;
         },
         CArchiveException::badIndex},
        {"two lines 3e38 apart",
         [] {
             CTextObj* text = Text(2, "M");
             for (int i = 0; i < 2; ++i)
                 text->GetLine(i)->m_fPitch = 3e38f;
             return text;
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes stored = DesignOf(c.make());
        const int cause = LoadCause(stored);
        EXPECT_EQ(cause, c.cause);
        if (cause != -1) continue;
        // What loads stores what loads again, byte for byte.
        KeepSerials keep;
        CSign first, second;
        LoadSign(first, stored);
        const Bytes again = StoreSign(first);
        const int againCause = ArchiveCause([&] { LoadSign(second, again); });
        EXPECT_EQ(againCause, -1);
        if (againCause == -1) {
            EXPECT_EQ(StoreSign(second), again);
        }
    }
}

// A frame whose matrix holds -2.2e38 where it takes a rectangle 3e-9 mm high, so that its
// frame path is finite; scaled by 2 x 3 the matrix would not be. The design
// refuses the scale, applied all the same it leaves the frame as it is, and undo has nothing
// to give back.
TEST_F(FloatRangeTest, AFrameMatrixScaledPastTheFloatRangeIsRefused) {
    KeepSerials keep;
    StandInDoc doc;
    PushMessageBoxAnswer(IDOK); // the frame's font is not installed
    const Bytes fixture = RangeFixture("r6-design-list-text-frame-enlarged-past-float.bin");
    ASSERT_EQ(ArchiveCause([&] { LoadSign(doc.m_sign, fixture); }), -1);
    doc.Opened();
    const Bytes opened = StoreSign(doc.m_sign);
    doc.m_sign.SelectAll();
    const floatTMatrix scale(2, 0, 0, 3, 5, -7);
    EXPECT_FALSE(doc.m_sign.AcceptsTransform(scale));
    doc.m_sign.TransformObjects(scale, 1);
    EXPECT_EQ(doc.RecordStep("Transform"), 0);
    EXPECT_EQ(StoreSign(doc.m_sign), opened);
    // A move is taken, and undone gives back what was opened.
    const floatTMatrix move(1, 0, 0, 1, 5, -7);
    ASSERT_TRUE(doc.m_sign.AcceptsTransform(move));
    doc.m_sign.TransformObjects(move, 1);
    ASSERT_EQ(doc.RecordStep("Move"), 1);
    doc.Undo();
    EXPECT_EQ(StoreSign(doc.m_sign), opened);
}

// Every part a transform moves or scales is asked: a transform that would take any one of them
// past the float range is refused, though the object's box stays finite; half of it is taken.
TEST_F(FloatRangeTest, TransformsAreRefusedWhenAnyPartWouldPassTheFloatRange) {
    struct Case {
        const char* what;
        std::function<CSignObj*()> make;
    };
    const Case cases[] = {
        {"the matrix of a turned frame",
         [] {
             auto* frame = new CTextFrame;
             frame->m_frameBox = floatBBox(0, 0, 100, 1e-30f);
             frame->m_frameMatrix = floatTMatrix(0, 1, -3e38f, 0, 0, 0);
             frame->Layout();
             return frame;
         }},
        {"the pitch of a line",
         [] {
             CTextObj* text = Text(1, "MH");
             text->GetLine(0)->m_fPitch = 3e38f;
             return text;
         }},
        {"the width of a space",
         [] {
             CTextObj* text = Text(1, "M ");
             text->GetLine(0)->GetChar(1)->m_fWidth = 3e38f;
             return text;
         }},
        {"a baseline reaching past its characters",
         [] {
             SubPath baseline;
             baseline.members.Append(PathMember(floatPoint(0, 0), floatPoint(3e38f, 0)));
             auto* text = new CTextObj(0, 0, &baseline, 0, 0);
             text->m_fontNames.Add("Fixture Sans");
             auto* ch = new CCharacter;
             ch->m_nCode = 'M';
             ch->m_style.charSpacing = 0;
             text->GetLine(0)->m_children.Add(ch);
             return text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSign sign;
        CSignObj* obj = c.make();
        sign.Add(obj);
        if (auto* text = dynamic_cast<CTextObj*>(obj)) text->LayoutText(0);
        obj->RefreshBBox();
        sign.SelectAll();
        ASSERT_NE(obj->GetBBox(), nullptr);
        // The box alone would take it.
        const floatTMatrix twice(2, 0, 0, 2, 0, 0);
        EXPECT_TRUE(BoxStaysFinite(*obj->GetBBox(), twice));
        EXPECT_TRUE(sign.AcceptsTransform(floatTMatrix(0.5f, 0, 0, 0.5f, 0, 0)));
        EXPECT_FALSE(sign.AcceptsTransform(twice));
        // Applied all the same, the object stays as it is and stores what loads.
        const Bytes before = StoreSign(sign);
        sign.TransformObjects(twice, 1);
        EXPECT_EQ(StoreSign(sign), before);
    }
}

// A line's pitch places the line after it, and the line Enter makes takes the pitch of the line
// it leaves: a pitch that is no finite number is damage, also in a text of one line, which no
// pitch lays out. (The fixture is a one-line text whose pitch is NaN.)
TEST_F(FloatRangeTest, LinePitchesThatAreNoFiniteNumberAreRefusedWhenLoaded) {
    EXPECT_EQ(LoadCause(RangeFixture("r8-design-list-text-nan-pitch.bin")),
              CArchiveException::badIndex);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int lines;
        float pitch;
        int cause;
    };
    const Case cases[] = {
        {1, nan, CArchiveException::badIndex},
        {1, inf, CArchiveException::badIndex},
        {1, -inf, CArchiveException::badIndex},
        {2, nan, CArchiveException::badIndex},
        {1, 3e38f, -1},
        {1, -3e38f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " line(s) of pitch " + std::to_string(c.pitch));
        CTextObj* text = Text(c.lines, "MH");
        for (int i = 0; i < c.lines; ++i)
            text->GetLine(i)->m_fPitch = c.pitch;
        EXPECT_EQ(LoadCause(DesignOf(text)), c.cause);
    }
}

// Two frames whose finite boxes and matrices lay their text out to some 1e33 and 6e18 mm, where
// the path library's integer units (a quarter of the accuracy) saturate and long stretches of
// the outlines fall onto the lines along which it casts its rays. Their curves were halved
// 6.3 and 102 million times as the outlines were prepared (a minute or two in the sanitizer
// build); the work is bounded by the flattening's own limit per member. The first opens and
// stores what opens again; the second's aspect (7e28) is damage, refused before its text is
// laid out (and its missing font asked for).
TEST_F(FloatRangeTest, EnormousFramesOpenOrAreRefusedAfterBoundedWork) {
    struct Case {
        const char* file;
        int cause;
        bool fontMissing; // said once
    };
    const Case cases[] = {
        {"r8-design-list-text-frame-slow-load-540.bin", -1, false},
        {"r8-design-list-text-frame-slow-load-597.bin", CArchiveException::badIndex, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.fontMissing) PushMessageBoxAnswer(IDOK);
        const std::uint64_t before = CubicHalvings();
        const Bytes fixture = RangeFixture(c.file);
        ASSERT_FALSE(fixture.empty());
        KeepSerials keep;
        CSign sign;
        EXPECT_EQ(ArchiveCause([&] { LoadSign(sign, fixture); }), c.cause);
        EXPECT_LT(CubicHalvings() - before, std::uint64_t(1) << 20);
        if (c.cause != -1) continue;
        auto* frame = dynamic_cast<CTextFrame*>(sign.GetAt(0));
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->m_path.subPaths.Filled(), 0);
        EXPECT_TRUE(IsFinitePath(frame->m_path));
        const Bytes stored = StoreSign(sign);
        CSign again;
        EXPECT_EQ(ArchiveCause([&] { LoadSign(again, stored); }), -1);
        EXPECT_EQ(StoreSign(again), stored);
    }
}

} // namespace
