// Text frames: fitting (fill, stretch, place), transforms, welding, the record of every
// version and the cases that leave no room or no text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LetteringTestSupport.h"
#include "ObjectArchive.h"
#include "mfc/CWnd.h"
#include "support/GeometryRecords.h"
#include "text/CTextFrame.h"
#include "text/TextResourceIds.h"
#include "win32/KernelTesting.h"

namespace {

// Defaults shared by the table-driven tests: the two glyphs "MH" in the fixture font, filled into
// a 100 by 50 box with no margin. Each case copies these defaults and changes only the fields it
// is about.
struct FrameSetup {
    const char* text = "MH";
    DWORD fit = CTextFrame::Fill;
    float charSpacing = 0.05f;
    float margin = 0;
    BYTE placeMode = 1;
    BYTE weld = 0;
    floatBBox box = floatBBox(0, 0, 100, 50);
    const char* font = "Fixture Sans";
};

// Every other constructor argument is held fixed here, so cases differ only by the setup's fields.
// The one margin value is passed for all four sides.
std::unique_ptr<CTextFrame> MakeFrame(const FrameSetup& s) {
    return std::make_unique<CTextFrame>(s.box, s.text, s.font, s.fit, 0, 1, s.charSpacing, 0.4f,
                                        1.0f, 0, 0, 1.2f, 0, s.placeMode, s.weld, s.margin,
                                        s.margin, s.margin, s.margin, 1, 0);
}

// Refreshes the bounding boxes before reading the accumulated box, so the result covers the
// outlines as they stand after the last layout or transform.
floatBBox Outlines(CTextFrame& f) {
    f.m_path.RefreshBBoxes();
    return f.m_path.accBox;
}

// Each edge is checked on its own, so a failure names the edge. A tolerance of 0 demands exact
// equality.
void ExpectBox(const floatBBox& want, const floatBBox& got, float tolerance) {
    EXPECT_NEAR(want.left, got.left, tolerance);
    EXPECT_NEAR(want.right, got.right, tolerance);
    EXPECT_NEAR(want.bottom, got.bottom, tolerance);
    EXPECT_NEAR(want.top, got.top, tolerance);
}

class TextFrameTest : public LetteringTest {};

// A default-constructed frame has the stretch fit, no text outlines and a single subpath in its
// frame path. Its box is the 100 by 50 rectangle, and it refuses distortion.
TEST_F(TextFrameTest, ANewFrameIsItsRectangleOnly) {
    CTextFrame frame;
    EXPECT_EQ(CTextFrame::Stretch, frame.m_nFitMode);
    EXPECT_EQ(0, frame.m_path.subPaths.Filled());
    ASSERT_NE(nullptr, frame.GetBBox());
    ExpectBox(floatBBox(0, 0, 100, 50), *frame.GetBBox(), 0);
    EXPECT_EQ(1, frame.m_framePath.subPaths.Filled());
    EXPECT_EQ(FALSE, frame.CanDistort());
}

TEST_F(TextFrameTest, FillStretchAndPlaceFitTheTextBox) {
    // The frame box 0..100 by 0..50 less the margin of 5 on each side. Every fill and stretch case
    // must cover exactly this area.
    const floatBBox inner(5, 5, 95, 45);
    struct Case {
        const char* what;
        FrameSetup setup;
        floatBBox want; // the outlines' box; 1 % of the box's size allowed
    };
    FrameSetup three;
    three.text = "MHM\nHo\nMMMM";
    three.margin = 5;
    FrameSetup one;
    one.margin = 5;
    FrameSetup noSpacing = one; // the spacing sum must be found again after it was 0
    noSpacing.charSpacing = 0;
    FrameSetup stretch = three;
    stretch.fit = CTextFrame::Stretch;
    FrameSetup place = one;
    place.fit = CTextFrame::Place;
    place.text = "MMMM";
    place.box = floatBBox(0, 0, 100, 100);
    FrameSetup topLeft = place, bottomRight = place;
    topLeft.placeMode = 0;
    bottomRight.placeMode = 2;
    // "MMMM" is 4 x 20 wide with three gaps of the font's advance less the glyph (5) and the
    // spacing (1.25), and 25 high: fitted to 90 wide it is 22.78 high.
    const float h = 90 * 25 / 98.75f;
    // With h = 22.785, centring puts the text at 38.61..61.39 in the 100-high box. Place mode 0
    // puts it at 72.22..95, against the top margin, and place mode 2 at 5..27.78, against the
    // bottom. All three span the full 90 width.
    const Case cases[] = {
        {"fill, three lines", three, inner},
        {"fill, one line", one, inner},
        {"fill, no spacing", noSpacing, inner},
        {"stretch", stretch, inner},
        {"place centred", place, floatBBox(5, 50 - h / 2, 95, 50 + h / 2)},
        {"place top left", topLeft, floatBBox(5, 95 - h, 95, 95)},
        {"place bottom right", bottomRight, floatBBox(5, 5, 95, 5 + h)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = MakeFrame(c.setup);
        ASSERT_GT(frame->m_path.subPaths.Filled(), 0);
        // One percent of the wanted box's larger side, which is 0.9 in every case here because
        // each wanted box is 90 wide.
        const float tol = 0.01f * std::max(c.want.right - c.want.left, c.want.top - c.want.bottom);
        ExpectBox(c.want, Outlines(*frame), tol);
    }
}

// A scale of 2 in x alone goes into the rectangle, not the frame matrix, and the rectangle becomes
// 200 by 50. Stretched text is scaled along with it, filled text is laid out again to the new box,
// and placed text is placed again, centred at x 100 and as high as the box.
TEST_F(TextFrameTest, ScalingRelaysTheFitModesAndStretchesStretchedText) {
    for (DWORD fit :
         {DWORD(CTextFrame::Fill), DWORD(CTextFrame::Place), DWORD(CTextFrame::Stretch)}) {
        FrameSetup setup;
        setup.fit = fit;
        setup.text = "MH\nHM";
        auto frame = MakeFrame(setup);
        const floatBBox before = Outlines(*frame);
        frame->Transform(floatTMatrix(2, 0, 0, 1, 0, 0));
        EXPECT_TRUE(frame->m_frameMatrix.IsIdentMatrix()) << fit;
        ExpectBox(floatBBox(0, 0, 200, 50), *frame->GetBBox(), 1e-4);
        const floatBBox after = Outlines(*frame);
        if (fit == CTextFrame::Stretch) {
            ExpectBox(floatBBox(2 * before.left, before.bottom, 2 * before.right, before.top),
                      after, 1e-3);
        } else if (fit == CTextFrame::Fill) {
            ExpectBox(floatBBox(0, 0, 200, 50), after, 2); // filled afresh
        } else {
            EXPECT_NEAR(100, (after.left + after.right) / 2, 0.5); // placed afresh
            EXPECT_NEAR(50, after.top - after.bottom, 0.5);
        }
    }
    // A uniform scale moves the rectangle and the outlines without a new layout.
    auto frame = MakeFrame(FrameSetup());
    const floatBBox before = Outlines(*frame);
    // Scale 2 then shift 10 in x: the rectangle 0..100 by 0..50 becomes 10..210 by 0..100, and
    // each outline coordinate is doubled and shifted the same way.
    frame->Transform(floatTMatrix(2, 0, 0, 2, 10, 0));
    EXPECT_TRUE(frame->m_frameMatrix.IsIdentMatrix());
    ExpectBox(floatBBox(10, 0, 210, 100), frame->m_frameBox, 1e-4);
    ExpectBox(
        floatBBox(2 * before.left + 10, 2 * before.bottom, 2 * before.right + 10, 2 * before.top),
        Outlines(*frame), 1e-3);
}

// A quarter turn is kept in the frame matrix, whose m12 is sin 90° = 1, while the frame box stays
// unturned. The reported box is the turned rectangle, with (x, y) going to (-y, x), which gives
// -50..0 by 0..100.
TEST_F(TextFrameTest, ARotationGoesIntoTheFrameMatrix) {
    auto frame = MakeFrame(FrameSetup());
    const floatBBox before = Outlines(*frame);
    floatTMatrix turn;
    turn.Rotate(1.5707963267948966f);
    frame->Transform(turn);
    EXPECT_FALSE(frame->m_frameMatrix.IsIdentMatrix());
    EXPECT_NEAR(1, frame->m_frameMatrix.m12, 1e-6);
    ExpectBox(floatBBox(0, 0, 100, 50), frame->m_frameBox, 0);
    ExpectBox(floatBBox(-50, 0, 0, 100), *frame->GetBBox(), 1e-4);
    // A layout afterwards keeps the rotation.
    frame->Layout();
    // The relaid outlines are the first ones turned the same way, (x, y) to (-y, x).
    ExpectBox(floatBBox(-before.top, before.left, -before.bottom, before.right), Outlines(*frame),
              1e-3);
    ExpectBox(floatBBox(-50, 0, 0, 100), *frame->GetBBox(), 1e-4);
}

// A spacing of -0.2 pulls the three M's into each other. Apart they stay three subpaths; welded
// they merge into one whose box is the same.
TEST_F(TextFrameTest, WeldedFramesHoldOneShape) {
    FrameSetup setup;
    setup.text = "MMM";
    setup.charSpacing = -0.2f;
    setup.fit = CTextFrame::Stretch;
    auto apart = MakeFrame(setup);
    setup.weld = 1;
    auto welded = MakeFrame(setup);
    EXPECT_EQ(3, apart->m_path.subPaths.Filled());
    EXPECT_EQ(1, welded->m_path.subPaths.Filled());
    ExpectBox(Outlines(*apart), Outlines(*welded), 1e-3);
}

TEST_F(TextFrameTest, NoRoomOrNoTextLeavesNoOutlines) {
    struct Case {
        const char* what;
        const char* text;
        DWORD fit;
        float margin;
    };
    // Spaces give nothing to draw. Margins of 30 on each side leave 100 - 60 = 40 of width but 50
    // - 60 = -10 of height, so there is no room. In every case the box stays the frame's
    // rectangle.
    const Case cases[] = {
        {"only spaces, fill", "   ", CTextFrame::Fill, 0},
        {"only spaces, place", "  \n ", CTextFrame::Place, 0},
        {"only spaces, stretch", "   ", CTextFrame::Stretch, 0},
        {"margins wider than the frame, fill", "MH", CTextFrame::Fill, 30},
        {"margins wider than the frame, place", "MH", CTextFrame::Place, 30},
        {"margins wider than the frame, stretch", "MH", CTextFrame::Stretch, 30},
    };
    for (const Case& c : cases) {
        FrameSetup setup;
        setup.text = c.text;
        setup.fit = c.fit;
        setup.margin = c.margin;
        auto frame = MakeFrame(setup);
        EXPECT_EQ(0, frame->m_path.subPaths.Filled()) << c.what;
        ExpectBox(floatBBox(0, 0, 100, 50), *frame->GetBBox(), 0);
    }
    // A text deleted takes its outlines with it; the rectangle follows the box.
    auto frame = MakeFrame(FrameSetup());
    ASSERT_GT(frame->m_path.subPaths.Filled(), 0);
    // Emptying the text and changing the box take effect only at the next Layout. After it no
    // outlines remain and the box is the new 30 by 30 rectangle.
    frame->m_text.Empty();
    frame->m_frameBox = floatBBox(0, 0, 30, 30);
    frame->Layout();
    EXPECT_EQ(0, frame->m_path.subPaths.Filled());
    ExpectBox(floatBBox(0, 0, 30, 30), *frame->GetBBox(), 0);
}

TEST_F(TextFrameTest, VerticalTextStandsInColumns) {
    // This call differs from MakeFrame's only in the box and the tenth argument. The stretched
    // columns fill the 40 by 100 box exactly, and the four glyphs give five subpaths.
    auto frame = std::make_unique<CTextFrame>(floatBBox(0, 0, 40, 100), "MH\nHo", "Fixture Sans",
                                              CTextFrame::Stretch, 0, 1, 0.05f, 0.4f, 1.0f, 1, 0,
                                              1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(5, frame->m_path.subPaths.Filled());
    ExpectBox(floatBBox(0, 0, 40, 100), Outlines(*frame), 1e-3);
}

// A layout that fails throws; the next one lays the frame out as before.
TEST_F(TextFrameTest, ALayoutThatFailsIsFollowedByAWholeOne) {
    auto frame = MakeFrame(FrameSetup());
    const floatBBox before = Outlines(*frame);
    // The allocator asks whether to try again; the answer is no.
    PushMessageBoxAnswer(IDCANCEL);
    // Heap failures, with IDCANCEL queued, make Layout throw. Failures are switched off again
    // before the next Layout, which must give back the same outlines as before the failure.
    SdFailHeapRequests(1000, 0);
    EXPECT_ANY_THROW(frame->Layout());
    SdFailHeapRequests(0, 0);
    frame->Layout();
    ExpectBox(before, Outlines(*frame), 1e-4);
}

TEST_F(TextFrameTest, AMissingFontStandsInOnce) {
    FrameSetup setup;
    setup.font = "Gone Frame Sans";
    // One IDOK answer is queued for the missing-font prompt. The frame still gets outlines, a
    // second Layout adds no prompt, and the stored font name stays the missing one.
    PushMessageBoxAnswer(IDOK);
    auto frame = MakeFrame(setup);
    EXPECT_GT(frame->m_path.subPaths.Filled(), 0);
    frame->Layout();
    EXPECT_EQ(1u, MessageBoxLog().size());
    EXPECT_STREQ("Gone Frame Sans", frame->m_fontName);
}

// The record: the object part, version, colour, layer, flags, matrix, box, text, font, fit,
// kerning flags, spacings, aspect, frame path, vertical, reversed; then version 2's line
// spacing, margins (left, top, right, bottom), alignment, place mode, weld; version 3's
// character alignment; version 4's auto baseline shift.
TEST_F(TextFrameTest, RecordsOfEveryVersion) {
    // The values are chosen so each can be told apart in the bytes below: fit 2, line spacing 1.5,
    // margins 1 to 4, and a last argument of 1 that comes back as version 4's auto baseline shift.
    auto frame =
        std::make_unique<CTextFrame>(floatBBox(0, 0, 100, 50), "MH", "Fixture Sans", 2, 1, 0, 0.1f,
                                     0.5f, 0.9f, 0, 1, 1.5f, 2, 0, 1, 1, 2, 3, 4, 2, 1);
    frame->m_path.colour = 0x0000FF;
    frame->m_path.pathFlags = 0x10;
    const Bytes stored = StoreObj([&](CArchive& ar) { frame->Serialize(ar); });
    ByteWriter head;
    SignObjPart(head, frame->m_nSerial);
    const Bytes framePath = StoreObj([&](CArchive& ar) { ar << frame->m_framePath; });
    ByteWriter v1;
    // The version word is 4. Colour 0x0000FF and flags 0x10 come from the fields set above; the
    // layer is 1.
    v1.append(head.bytes).u16(4).u32(0x0000FF).u16(1).u16(0x10);        // colour, layer, flags
    v1.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0);                       // the matrix
    // The box is written in the order left, right, bottom, top.
    v1.f32(0).f32(100).f32(0).f32(50);                                  // the box
    // Strings carry a one-byte length before their characters: 2 for "MH" and 12 for "Fixture
    // Sans".
    v1.u8(2).text("MH").u8(12).text("Fixture Sans").u32(2).u8(1).u8(0); // fit, kerning
    v1.f32(0.1f).f32(0.5f).f32(0.9f).append(framePath).u8(0).u8(1);
    const std::size_t v1Size = v1.bytes.size();
    ByteWriter v3(v1);
    // The version 2 and 3 fields in order: line spacing 1.5, the four margins, alignment 2, place
    // mode 0, weld 1, then version 3's character alignment 2.
    v3.f32(1.5f).f32(1).f32(2).f32(3).f32(4).u8(2).u8(0).u8(1).u8(2);
    const Bytes expected = ByteWriter(v3).u8(1).bytes;
    EXPECT_EQ(expected, stored);

    struct Case {
        WORD version;
        std::size_t size;
        float lineSpacing, marginTop;
        BYTE placeMode, weld, charAlignment, autoShift;
    };
    // Each case cuts the record to what that version wrote and rewrites the version. Fields a
    // version lacks take the values in the first row: line spacing 1.2, margins 0, place mode 1,
    // weld 0, character alignment 1 and no auto shift. Version 2 is the version-3 record less its
    // last byte.
    const Case cases[] = {
        {1, v1Size, 1.2f, 0, 1, 0, 1, 0},
        {2, v3.bytes.size() - 1, 1.5f, 2, 0, 1, 1, 0},
        {3, v3.bytes.size(), 1.5f, 2, 0, 1, 2, 0},
        {4, expected.size(), 1.5f, 2, 0, 1, 2, 1},
    };
    // The version word sits right after the object part. Only its first byte is rewritten, which
    // is enough for versions up to 5.
    const std::size_t versionAt = head.bytes.size();
    for (const Case& c : cases) {
        Bytes old(expected.begin(), expected.begin() + std::ptrdiff_t(c.size));
        old[versionAt] = BYTE(c.version);
        CTextFrame loaded;
        LoadObj(loaded, old);
        EXPECT_EQ(c.lineSpacing, loaded.m_fLineSpacing) << c.version;
        EXPECT_EQ(c.marginTop, loaded.m_fMarginTop) << c.version;
        EXPECT_EQ(c.placeMode, loaded.m_nPlaceMode) << c.version;
        EXPECT_EQ(c.weld, loaded.m_bWeld) << c.version;
        EXPECT_EQ(c.charAlignment, loaded.m_nCharAlignment) << c.version;
        EXPECT_EQ(c.autoShift, loaded.m_bAutoBaselineShift) << c.version;
        EXPECT_STREQ("MH", loaded.m_text);
        // Every load lays the text out again, whatever its version.
        EXPECT_GT(loaded.m_path.subPaths.Filled(), 0) << c.version; // laid out
    }
    Bytes newer = expected;
    // A version above 4 is refused as a bad schema instead of being read.
    newer[versionAt] = 5;
    CTextFrame refused;
    EXPECT_EQ(CArchiveException::badSchema, ArchiveCause([&] { LoadObj(refused, newer); }));
    ExpectEveryCutEndsTheFile<CTextFrame>(expected);

    // With KeepSerials alive during the load, storing the reloaded frame must give exactly the
    // stored bytes, object part included.
    CTextFrame reloaded;
    {
        KeepSerials keep;
        LoadObj(reloaded, stored);
    }
    EXPECT_EQ(stored, StoreObj([&](CArchive& ar) { reloaded.Serialize(ar); }));
    // The undo snapshot carries the same fields and lays nothing out.
    const Bytes state = StoreState(*frame);
    // The restore does no layout, so the outlines must come back from the snapshot as they were,
    // and the stamp must match. Changing the weld alone changes the stamp, so the stamp covers
    // that field.
    CTextFrame restored;
    LoadState(restored, state);
    EXPECT_EQ(frame->m_path.subPaths.Filled(), restored.m_path.subPaths.Filled());
    EXPECT_EQ(frame->m_fMarginBottom, restored.m_fMarginBottom);
    EXPECT_EQ(frame->StoreStamp(), restored.StoreStamp());
    restored.m_bWeld = 0;
    EXPECT_NE(frame->StoreStamp(), restored.StoreStamp());
}

TEST_F(TextFrameTest, CopiesAndEditing) {
    auto frame = MakeFrame(FrameSetup());
    // The matrix (0, 1, -1, 0) is a quarter turn, so the copy must carry a non-identity frame
    // matrix as well as the outlines, box and text.
    frame->Transform(floatTMatrix(0, 1, -1, 0, 0, 0));
    std::unique_ptr<CTextFrame> copy(static_cast<CTextFrame*>(frame->Duplicate()));
    EXPECT_EQ(frame->m_frameMatrix, copy->m_frameMatrix);
    EXPECT_EQ(frame->m_path.subPaths.Filled(), copy->m_path.subPaths.Filled());
    ExpectBox(*frame->GetBBox(), *copy->GetBBox(), 0);
    EXPECT_STREQ("MH", copy->m_text);
    // The editable form is a separate path object with as many subpaths as the laid-out text; the
    // caller owns it.
    std::unique_ptr<CSignObj> editable(frame->GetEditablePath());
    EXPECT_STREQ("CPathObj", editable->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(frame->m_path.subPaths.Filled(), editable->GetPath()->subPaths.Filled());

    // Editing a frame posts the text tool command and then a property change, in that order.
    EXPECT_EQ(std::vector<WPARAM>({ID_TEXT_TOOL, ID_TOOL_PROPERTY_CHANGE}),
              CommandsPostedByEdit(*frame));
}

} // namespace
