// Texts: the record and its older forms, transforms, conversion to paths, caret numbering,
// text outlines for other parts of the program and fonts that are gone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LetteringTestSupport.h"
#include "ObjectArchive.h"
#include "mfc/CMenu.h"
#include "mfc/CWnd.h"
#include "model/CFountainFill.h"
#include "model/CObjTreeIterator.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"
#include "text/FontCache.h"
#include "text/FontRegistry.h"
#include "text/GeneralFont.h"
#include "text/LetteringSettings.h"
#include "text/TextResourceIds.h"
#include "text/TrueTypeFont.h"
#include "win32/CodePageTesting.h"
#include "win32/KernelTesting.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class TextObjTest : public LetteringTest {
protected:
    // A text of lines in the fixture face, size 25, spacing 0, laid out.
    std::unique_ptr<CTextObj> Text(std::initializer_list<const char*> lines) {
        std::unique_ptr<CTextObj> text(new CTextObj);
        text->m_fontNames.Add("Fixture Sans");
        for (const char* l : lines) {
            auto* line = new CTextLine(0, 0, nullptr, 0, 0);
            for (const char* c = l; *c; ++c) {
                CCharacter* ch = Fixture(std::uint16_t(*c));
                if (ch->IsBlank()) ch->m_fWidth = 8;
                line->m_children.Add(ch);
            }
            text->m_children.Add(line);
        }
        text->LayoutText(0);
        return text;
    }
};

TEST_F(TextObjTest, RecordOfAOneLetterTextAndItsOlderForms) {
    auto text = Text({"M"});
    CCharacter* m = text->GetLine(0)->GetChar(0);
    const Bytes stored = StoreObj([&](CArchive& ar) { text->Serialize(ar); });

    // One line holding one character (its style: size 25, spacing 0, the rest initial).
    ByteWriter lines;
    lines.u16(1).newClass("CTextLine", 0).u16(1).newClass("CCharacter", 0);
    SignObjPart(lines, m->m_nSerial);
    CharStyle style;
    style.charSpacing = 0;
    CharacterFields(lines, 0xFFFFFFFF, 1, 'M', 20, 0, style);
    FreeBaseline(lines.u16(4), 0, 0);
    LineFields(lines, 0, 35, 0, 0, 0, 1, 1, 0, 0);
    lines.u16(1).u8(12).text("Fixture Sans");
    ByteWriter objectPart;
    SignObjPart(objectPart, text->m_nSerial);
    const Bytes expected = ByteWriter(lines).u16(4).append(objectPart.bytes).u8(0).bytes;
    EXPECT_EQ(expected, stored);

    CTextObj loaded;
    {
        KeepSerials keep;
        LoadObj(loaded, stored);
    }
    EXPECT_EQ(stored, StoreObj([&](CArchive& ar) { loaded.Serialize(ar); }));
    EXPECT_EQ(1, loaded.GetLine(0)->GetChar(0)->m_path.subPaths.Filled()); // laid out

    // Older forms: schema 1 has no object part, 2 a matrix that is skipped, 3 no direction.
    SdSetUserDefaultLangID(0x0401);
    const Bytes matrix = ByteWriter().f32(2).f32(0).f32(0).f32(2).f32(7).f32(7).bytes;
    struct Case {
        WORD schema;
        Bytes tail;
    };
    const Case cases[] = {
        {1, {}},
        {2, ByteWriter().append(objectPart.bytes).append(matrix).bytes},
        {3, objectPart.bytes},
    };
    for (const Case& c : cases) {
        const Bytes old = ByteWriter(lines).u16(c.schema).append(c.tail).bytes;
        CTextObj back;
        LoadObj(back, old);
        EXPECT_EQ(0, back.m_bRightToLeft) << c.schema;
        ASSERT_EQ(1, back.GetLineCount());
        EXPECT_EQ(1, back.GetLine(0)->GetChar(0)->m_path.subPaths.Filled()) << c.schema;
    }
    SdSetUserDefaultLangID(0);

    const Bytes newer = ByteWriter(lines).u16(5).append(objectPart.bytes).u8(0).bytes;
    CTextObj refused;
    EXPECT_EQ(CArchiveException::badSchema, ArchiveCause([&] { LoadObj(refused, newer); }));
    ExpectEveryCutEndsTheFile<CTextObj>(expected);
    const Bytes foreign = ByteWriter().u16(1).newClass("CCharacter", 0).bytes;
    CTextObj wrong;
    EXPECT_EQ(CArchiveException::badClass, ArchiveCause([&] { LoadObj(wrong, foreign); }));
}

// A text read with a first character of a size and aspect past the largest (damage, as a
// fuzzed design held them): the character is laid out at the largest, and so is every
// character after it, with outlines inside the float range (the gap after the first at the
// stored size and aspect was not, and left the others without a place).
TEST_F(TextObjTest, ACharacterOfDamagedSizeLeavesTheRestOfItsLineLaidOut) {
    auto text = Text({"MHA"});
    CCharacter* first = text->GetLine(0)->GetChar(0);
    first->m_style.size = 2.3e20f;
    first->m_style.aspect = 7.2e28f;
    for (int k = 0; k < 3; ++k)
        text->GetLine(0)->GetChar(k)->m_style.charSpacing = CharStyle().charSpacing;
    const Bytes stored = StoreObj([&](CArchive& ar) { text->Serialize(ar); });

    KeepSerials keep;
    CTextObj loaded;
    LoadObj(loaded, stored);
    ASSERT_EQ(3, loaded.GetLine(0)->GetCount());
    EXPECT_EQ(MaxCharSize, loaded.GetLine(0)->GetChar(0)->m_style.size);
    EXPECT_EQ(MaxCharAspect, loaded.GetLine(0)->GetChar(0)->m_style.aspect);
    float right = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        CCharacter* ch = loaded.GetLine(0)->GetChar(k);
        ASSERT_EQ(1, ch->m_path.subPaths.Filled());
        ch->m_path.RefreshBBoxes();
        const floatBBox& box = ch->m_path.accBox;
        for (float v : {box.left, box.right, box.bottom, box.top})
            EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_GE(box.left, right); // in their order along the line
        right = box.right;
    }
    const Bytes again = StoreObj([&](CArchive& ar) { loaded.Serialize(ar); });
    CTextObj second;
    LoadObj(second, again);
    EXPECT_EQ(again, StoreObj([&](CArchive& ar) { second.Serialize(ar); }));
}

TEST_F(TextObjTest, TheTransformsATextAccepts) {
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    struct Case {
        const char* what;
        floatTMatrix m;
        BOOL accepted;
    };
    const Case cases[] = {
        {"scale 1.04 by 1", floatTMatrix(1.04f, 0, 0, 1, 0, 0), 1},
        {"scale 1.1 by 1", floatTMatrix(1.1f, 0, 0, 1, 0, 0), 0},
        {"rotation with a scale", floatTMatrix(2 * c, 2 * s, -2 * s, 2 * c, 5, 5), 1},
        {"mirror in x, y scaled 3", floatTMatrix(-1, 0, 0, 3, 0, 0), 1},
        {"mirror in y", floatTMatrix(1, 0, 0, -1, 0, 0), 1},
        {"shear", floatTMatrix(1, 0, 0.3f, 1, 0, 0), 0},
        {"zero", floatTMatrix(0, 0, 0, 0, 0, 0), 0},
        {"mirror in x onto a line", floatTMatrix(-1, 0, 0, 0, 0, 0), 0},
        {"not a number", floatTMatrix(NaN, 0, 0, NaN, 0, 0), 0},
    };
    auto text = Text({"M"});
    for (const Case& k : cases)
        EXPECT_EQ(k.accepted, text->AcceptsTransform(k.m)) << k.what;
}

TEST_F(TextObjTest, ScalingScalesSizesWidthsAndPitchesWithoutALayout) {
    auto text = Text({"MH", "o"});
    CCharacter* h = text->GetLine(0)->GetChar(1);
    const floatBBox before = BoxOf(h->m_path);
    text->Transform(floatTMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(50, h->m_style.size);
    EXPECT_EQ(32, h->m_fWidth);
    EXPECT_EQ(70, text->GetLine(1)->m_fPitch);
    const floatBBox after = BoxOf(h->m_path);
    EXPECT_FLOAT_EQ(2 * before.left, after.left);
    EXPECT_FLOAT_EQ(2 * before.top, after.top);
    EXPECT_FLOAT_EQ(50, text->m_bbox.top);
}

TEST_F(TextObjTest, ConversionToPaths) {
    struct Case {
        std::initializer_list<const char*> lines;
        int paths;  // the answer's leaves
        int groups; // groups directly in the answer (-1: the answer is a single path)
    };
    const Case cases[] = {
        {{"M"}, 1, -1},       {{"M H"}, 2, 0},        {{"MHM"}, 3, 0},
        {{"MH", "HM"}, 4, 2}, {{"M", "", "H"}, 2, 0}, {{"MH", " ", "o"}, 3, 1},
    };
    for (const Case& c : cases) {
        auto text = Text(c.lines);
        std::unique_ptr<CSignObj> paths(text->ConvertToPaths());
        ASSERT_NE(nullptr, paths);
        if (c.groups < 0) {
            EXPECT_STREQ("CPathObj", paths->GetRuntimeClass()->m_lpszClassName);
            continue;
        }
        auto* group = static_cast<CGroupObj*>(paths.get());
        ASSERT_STREQ("CGroupObj", paths->GetRuntimeClass()->m_lpszClassName);
        int groups = 0, leaves = 0;
        for (int i = 0; i < group->m_children.GetSize(); ++i) {
            CSignObj* child = group->GetChild(i);
            if (child->IsGroup()) {
                ++groups;
                leaves += static_cast<CGroupObj*>(child)->m_children.GetSize();
            } else {
                ++leaves;
            }
        }
        EXPECT_EQ(c.groups, groups);
        EXPECT_EQ(c.paths, leaves);
        EXPECT_NE(nullptr, group->GetBBox());
    }
    auto blank = Text({"  ", ""});
    EXPECT_EQ(nullptr, blank->ConvertToPaths());
}

// Converting a text gives each path one heap block for its contour list and two for each
// contour (members and clusters), nothing else: the first time, detecting the connection
// types on a copy, and again from the copy the text keeps once converted a second time.
TEST_F(TextObjTest, ConversionTakesTheBlocksOfItsPathsOnly) {
    ASSERT_EQ(0, FindTrueTypeFace("DejaVu Sans Bold")) << "installed by the setup";
    LetteringSettings settings;
    settings.DefaultFont = "DejaVu Sans Bold";
    settings.Style.size = 10;
    CTextObj text(0, 0, nullptr, 0, 0);
    CTextLine* line = text.GetLine(0);
    CFontCache cache;
    const char* const sample = "Sago & lettering 08";
    for (const char* c = sample; *c != 0; ++c)
        line->m_children.Add(
            MakeCharacter(std::uint16_t(*c), nullptr, &text, line, cache, settings));
    text.LayoutText(0, cache);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SdResetMemoryTesting();
        std::unique_ptr<CSignObj> paths(text.ConvertToPaths());
        const int requests = SdHeapRequestCount();
        SdResetMemoryTesting();
        ASSERT_NE(nullptr, paths);
        int blocks = 0, leaves = 0;
        CObjTreeIterator it(&static_cast<CGroupObj*>(paths.get())->m_children);
        for (it.First(); !it.IsDone(); it.Next()) {
            if (Path* p = it.Current()->GetPath()) {
                ++leaves;
                blocks += 1 + 2 * p->subPaths.Filled();
            }
        }
        EXPECT_EQ(16, leaves);
        // The second conversion makes the kept copy besides.
        if (round != 1) {
            EXPECT_LE(requests, blocks);
        }
    }
}

TEST_F(TextObjTest, CaretNumberingRoundTripsInBothDirections) {
    auto text = Text({"MHM", "", "oM"});
    for (BYTE rtl : {BYTE(0), BYTE(1)}) {
        text->m_bRightToLeft = rtl;
        int index = 0;
        for (int line = 0; line < 3; ++line) {
            for (int pos = 0; pos <= text->GetLine(line)->GetCount(); ++pos) {
                text->m_nCaretLine = line;
                text->m_nCaretPos = pos;
                const int i = text->GetCaretTextIndex();
                int l = -1, p = -1;
                text->TextIndexToCaret(i, l, p);
                EXPECT_EQ(line, l) << int(rtl) << " " << line << ":" << pos;
                EXPECT_EQ(pos, p) << int(rtl) << " " << line << ":" << pos;
                ++index;
            }
        }
        int l = -1, p = -1;
        text->TextIndexToCaret(index, l, p); // beyond the text: nothing set
        EXPECT_EQ(-1, l);
        text->m_nCaretLine = 0;
        text->m_nCaretPos = 0;
        EXPECT_EQ(rtl ? 3 : 0, text->GetCaretTextIndex());
    }
    text->m_nCaretLine = 2;
    text->m_nCaretPos = 2;
    EXPECT_EQ(0, text->CaretRight());
    EXPECT_EQ(0, text->CaretDown());
    EXPECT_EQ(1, text->CaretUp());
    EXPECT_EQ(0, text->m_nCaretPos); // the empty line
    text->m_nCaretLine = 0;
    text->m_nCaretPos = 0;
    EXPECT_EQ(0, text->CaretLeft());
    EXPECT_EQ(0, text->CaretUp());

    SdSetUserDefaultLangID(0x0C01);
    EXPECT_EQ(1, CTextObj().m_bRightToLeft);
    SdSetUserDefaultLangID(0);
    EXPECT_EQ(0, CTextObj().m_bRightToLeft);
}

TEST_F(TextObjTest, FillsReachEveryLineAndCharacterAndFollowTransforms) {
    auto text = Text({"MH", "o"});
    text->SetFill(new CFountainFill(floatBBox(0, 0, 40, 25), RGB(0, 0, 0), RGB(255, 255, 255)));
    CFillObj* fill = text->m_pFill;
    ASSERT_NE(nullptr, fill);
    CCharacter* o = text->GetLine(1)->GetChar(0);
    EXPECT_EQ(fill, text->GetLine(1)->m_pFill);
    EXPECT_EQ(fill, o->m_pFill);
    o->SetFill(nullptr); // a character of its own fill keeps it
    text->Transform(floatTMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_NE(fill, text->m_pFill);
    EXPECT_EQ(text->m_pFill, text->GetLine(0)->GetChar(1)->m_pFill);
    EXPECT_EQ(text->m_pFill, text->GetLine(1)->m_pFill);
    EXPECT_EQ(nullptr, o->m_pFill);
}

TEST_F(TextObjTest, ColoursMenusAndEditing) {
    auto text = Text({"M H"});
    EXPECT_EQ(1, text->SetColor(0x00FF00));
    EXPECT_EQ(0x00FF00u, text->GetLine(0)->GetChar(0)->GetColor());
    EXPECT_EQ(NO_COLOR, text->GetLine(0)->GetChar(1)->GetColor()); // the space stays clear

    floatPoint inside(10, 12);
    EXPECT_EQ(text.get(), text->HitTest(inside, 1, 0.5f, 2, 1));
    floatPoint again(10, 12);
    EXPECT_EQ(text->GetLine(0)->GetChar(0), text->HitTest(again, 1, 0.5f, 2, 2));
    floatPoint outside(100, 100);
    EXPECT_EQ(nullptr, text->HitTest(outside, 1, 0.5f, 2, 2));

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    text->ExtendContextMenu(&menu);
    ASSERT_EQ(2, menu.GetMenuItemCount());
    EXPECT_EQ(32869u, menu.GetMenuItemID(1));
    CString label;
    menu.GetMenuString(32869, label, MF_BYCOMMAND);
    EXPECT_STREQ("Con&vert to Shapes", label);

    EXPECT_EQ(std::vector<WPARAM>({ID_TEXT_TOOL}), CommandsPostedByEdit(*text));
}

TEST_F(TextObjTest, TextOutlinesForOtherPartsOfTheProgram) {
    Path out;
    TextToPath(out, "MH\r\no\n", "Fixture Sans", 25, 1, 0, 0.3f, 0, 1, 1.5f, 0);
    // Two lines, the carriage return dropped, nothing after the last line feed.
    EXPECT_EQ(4, out.subPaths.Filled());
    EXPECT_NEAR(-37.5f, out.accBox.bottom, 1e-4); // the second line, without a baseline shift

    Path merged;
    TextToPath(merged, "MM", "Fixture Sans", 25, 1, -0.1f, 0.3f, 0, 1, 1.5f, 1);
    EXPECT_EQ(1, merged.subPaths.Filled()); // overlapping glyphs united
    EXPECT_NEAR(37.5f, merged.accBox.right, 1e-3);

    // Sizes that make no glyph give no outline and no number that is none.
    for (float size : {0.0f, -5.0f, NaN}) {
        Path none;
        TextToPath(none, "MH", "Fixture Sans", size, 1, 0, 0.3f, 0, 1, 1.5f, 1);
        EXPECT_EQ(0, none.subPaths.Filled()) << size;
    }

    // Work that fails half way throws; the next outlines come out as before.
    // The allocator asks whether to try again; the answer is no.
    PushMessageBoxAnswer(IDCANCEL);
    SdFailHeapRequests(1000, 0);
    Path failed;
    EXPECT_ANY_THROW(TextToPath(failed, "MHo", "Fixture Sans", 40, 2, 0.5f, 0.9f, 1, 2, 2, 0));
    SdFailHeapRequests(0, 0);
    Path again;
    TextToPath(again, "MH\r\no\n", "Fixture Sans", 25, 1, 0, 0.3f, 0, 1, 1.5f, 0);
    EXPECT_EQ(4, again.subPaths.Filled());
    EXPECT_NEAR(-37.5f, again.accBox.bottom, 1e-4);
}

TEST_F(TextObjTest, AFontThatIsGoneIsStoodInForOnceAndKeptByName) {
    auto text = Text({"MH"});
    text->m_fontNames.SetAt(0, "Nonexistent Sans");
    const Bytes original = StoreObj([&](CArchive& ar) { text->Serialize(ar); });

    PushMessageBoxAnswer(IDOK);
    CTextObj loaded;
    {
        KeepSerials keep;
        LoadObj(loaded, original);
    }
    auto log = MessageBoxLog();
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].text.find("\"Nonexistent Sans\""));
    EXPECT_NE(std::string::npos, log[0].text.find("\"DejaVu Sans Book\""));
    // Drawn in the stand-in...
    CCharacter* m = loaded.GetLine(0)->GetChar(0);
    EXPECT_EQ(1, m->m_path.subPaths.Filled());
    EXPECT_NEAR(25, m->m_fTop, 0.01);
    // ... kept by name, codes and styles; later layouts and loads are silent.
    EXPECT_STREQ("Nonexistent Sans", loaded.m_fontNames[0]);
    loaded.LayoutText(0);
    CTextObj again;
    LoadObj(again, original);
    EXPECT_EQ(1u, MessageBoxLog().size());
    const Bytes saved = StoreObj([&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(original.size(), saved.size());
    for (int k = 0; k < 2; ++k) {
        const CCharacter* a = text->GetLine(0)->GetChar(k);
        const CCharacter* b = loaded.GetLine(0)->GetChar(k);
        EXPECT_EQ(a->m_nCode, b->m_nCode);
        EXPECT_EQ(0, std::memcmp(&a->m_style, &b->m_style, CharStyleBytes));
        EXPECT_EQ(a->m_nFontIndex, b->m_nFontIndex);
    }

    // An index past the names lays out in the stand-in and is kept; nothing to tell.
    loaded.GetLine(0)->GetChar(1)->m_nFontIndex = 3;
    loaded.LayoutText(0);
    EXPECT_EQ(1, loaded.GetLine(0)->GetChar(1)->m_path.subPaths.Filled());
    EXPECT_EQ(3, loaded.GetLine(0)->GetChar(1)->m_nFontIndex);
    EXPECT_EQ(1u, MessageBoxLog().size());
}

// A font index past a text's names (a damaged file, a text without names) is set in the default
// font: reading the text names that font for it, so that its outline stays as it was laid out
// and a name added later (as a key adds the tool's font) does not take the character over.
TEST_F(TextObjTest, AFontIndexPastTheNamesIsNamedWhenReadAndKeepsItsFont) {
    struct Case {
        const char* what;
        std::vector<const char*> names;
        std::uint8_t index; // of the H; the M keeps index 0
        std::vector<std::string> read;
        std::uint8_t mIndex, hIndex;
    };
    const Case cases[] = {
        {"one name, index 1", {"Fixture Sans"}, 1, {"Fixture Sans", "DejaVu Sans Book"}, 0, 1},
        {"index 255", {"Fixture Sans"}, 255, {"Fixture Sans", "DejaVu Sans Book"}, 0, 1},
        {"no names", {}, 0, {"DejaVu Sans Book"}, 0, 0},
        {"the default font listed",
         {"Fixture Sans", "DejaVu Sans Book"},
         7,
         {"Fixture Sans", "DejaVu Sans Book"},
         0,
         1},
    };
    // An outline's shape wherever the line puts it: its contours and its box's size.
    struct Outline {
        int contours;
        float width, height;
    };
    auto outline = [](CCharacter* ch) {
        const floatBBox box = BoxOf(ch->m_path);
        return Outline{ch->m_path.subPaths.Filled(), box.right - box.left, box.top - box.bottom};
    };
    auto same = [](const Outline& a, const Outline& b) {
        return a.contours == b.contours && std::fabs(a.width - b.width) < 1e-4f &&
               std::fabs(a.height - b.height) < 1e-4f;
    };
    // The H in the default font, as a text naming it lays it out; the fixture face's is wider.
    auto named = Text({"MH"});
    named->m_fontNames.SetAt(0, "DejaVu Sans Book");
    named->LayoutText(0);
    const Outline book = outline(named->GetLine(0)->GetChar(1));
    ASSERT_NE(0, book.contours);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = Text({"MH"});
        text->m_fontNames.RemoveAll();
        for (const char* name : c.names)
            text->m_fontNames.Add(name);
        text->GetLine(0)->GetChar(1)->m_nFontIndex = c.index;
        text->LayoutText(0);
        EXPECT_TRUE(same(book, outline(text->GetLine(0)->GetChar(1)))) << "before storing";
        const Bytes stored = StoreObj([&](CArchive& ar) { text->Serialize(ar); });

        KeepSerials keep;
        CTextObj loaded;
        LoadObj(loaded, stored);
        std::vector<std::string> read;
        for (int i = 0; i < loaded.m_fontNames.GetSize(); ++i)
            read.emplace_back(LPCSTR(loaded.m_fontNames[i]));
        EXPECT_EQ(c.read, read);
        CCharacter* m = loaded.GetLine(0)->GetChar(0);
        CCharacter* h = loaded.GetLine(0)->GetChar(1);
        EXPECT_EQ(c.mIndex, m->m_nFontIndex);
        EXPECT_EQ(c.hIndex, h->m_nFontIndex);
        EXPECT_TRUE(same(book, outline(h))) << "read";
        // Stored again, it reads as it was stored.
        const Bytes again = StoreObj([&](CArchive& ar) { loaded.Serialize(ar); });
        CTextObj reread;
        LoadObj(reread, again);
        EXPECT_EQ(again, StoreObj([&](CArchive& ar) { reread.Serialize(ar); }));
        // A name added as a key adds one leaves every character in its font.
        const Outline mRead = outline(m);
        AddFontName(loaded.m_fontNames, "DejaVu Sans Bold");
        loaded.LayoutText(0);
        EXPECT_TRUE(same(book, outline(h))) << "after a name was added";
        EXPECT_TRUE(same(mRead, outline(m))) << "after a name was added";
    }
    EXPECT_EQ(0u, MessageBoxLog().size());
}

TEST_F(TextObjTest, ATextReadFromADesignTakesTheUsersKerningFiles) {
    // The user's files for the fixture face: M before H closer, H raised by half its size.
    WriteText(Kerning() / "Fixture Sans.wkp",
              "Kerning information for : Fixture Sans\r\n\r\nM,H : -0.125\r\n");
    WriteText(Kerning() / "Fixture Sans.wbs",
              "Auto Baseline Shift information for : Fixture Sans\r\n\r\nH-H : 50\r\n");
    auto text = Text({"MH"});
    text->GetLine(0)->m_bAutoBLShift = 1;
    const Bytes stored = StoreObj([&](CArchive& ar) { text->Serialize(ar); });

    CTextObj loaded;
    {
        KeepSerials keep;
        LoadObj(loaded, stored);
    }
    EXPECT_FLOAT_EQ(0.5f, loaded.GetLine(0)->GetChar(1)->m_fCustomBLShift);
    EXPECT_FLOAT_EQ(0.0f, loaded.GetLine(0)->GetChar(0)->m_fCustomBLShift);

    // The pair from the file, through a cache on the same folders.
    CFontCache cache(Folders());
    GeneralFont* font = cache.GetFont(GetFontIndex("Fixture Sans", cache));
    ASSERT_NE(nullptr, font->FindKerningPair('M', 'H'));
    EXPECT_FLOAT_EQ(-0.125f, font->FindKerningPair('M', 'H')->value);

    // Folders without the files: nothing of them is read.
    FontFolders elsewhere{FontDirectory, (DataFolder() / "other").string().c_str()};
    CFontCache other(elsewhere);
    EXPECT_EQ(nullptr,
              other.GetFont(GetFontIndex("Fixture Sans", other))->FindKerningPair('M', 'H'));
}

TEST_F(TextObjTest, DesignsReadInTurnShareTheProgramsKeptFonts) {
    WriteText(Kerning() / "Fixture Sans.wbs",
              "Auto Baseline Shift information for : Fixture Sans\r\n\r\nH-H : 50\r\n");
    auto text = Text({"MH", "oM"});
    text->GetLine(0)->m_bAutoBLShift = 1;
    const Bytes stored = StoreObj([&](CArchive& ar) { text->Serialize(ar); });
    CTextObj fresh;
    {
        KeepSerials keep;
        LoadObj(fresh, stored);
    }

    App().KeepFonts();
    CFontCache& kept = *App().GetFontCache();
    GeneralFont* first = nullptr;
    for (int n = 0; n < 5; ++n) {
        CTextObj loaded;
        {
            KeepSerials keep;
            LoadObj(loaded, stored);
        }
        // One font made for every design read, and each laid out as fresh fonts set it.
        ASSERT_EQ(1, kept.GetSize());
        if (first == nullptr) first = kept.GetFont(0);
        EXPECT_EQ(first, kept.GetFont(0));
        EXPECT_EQ(StoreObj([&](CArchive& ar) { fresh.Serialize(ar); }),
                  StoreObj([&](CArchive& ar) { loaded.Serialize(ar); }));
        EXPECT_FLOAT_EQ(0.5f, loaded.GetLine(0)->GetChar(1)->m_fCustomBLShift);
    }

    // Tables written later reach the kept font once it reads its files again.
    WriteText(Kerning() / "Fixture Sans.wbs",
              "Auto Baseline Shift information for : Fixture Sans\r\n\r\nH-H : 25\r\n");
    kept.ReadBaselineShiftFiles();
    CTextObj loaded;
    {
        KeepSerials keep;
        LoadObj(loaded, stored);
    }
    EXPECT_FLOAT_EQ(0.25f, loaded.GetLine(0)->GetChar(1)->m_fCustomBLShift);
    EXPECT_EQ(first, kept.GetFont(0));
}

} // namespace
