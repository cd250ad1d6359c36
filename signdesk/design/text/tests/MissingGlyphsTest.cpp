// Letters a font lacks: each font kind draws them as its missing-glyph box, and the character
// knows it once its glyph is built (blanks never count); the face that has them is found among
// the listed ones; lettering with boxes is named, a few at a time, in the question before it
// goes out, and the answer decides.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LetteringTestSupport.h"
#include "ObjectArchive.h"
#include "model/COwnedObArray.h"
#include "testing/ScopedCodePage.h"
#include "text/CTextFrame.h"
#include "text/CTextObj.h"
#include "text/FontCache.h"
#include "text/IsfFormat.h"
#include "text/JpFont.h"
#include "text/LetteringSettings.h"
#include "text/MissingGlyphs.h"
#include "text/TarvelFont.h"
#include "text/TrueTypeFont.h"
#include "text/WftFormat.h"
#include "win32/FontTesting.h"
#include "win32/UserTesting.h"
#include "win32/nls.h"

namespace missing_glyphs {

using Bytes = std::vector<std::uint8_t>;

// 0 510 hsbw 0 vmoveto 500 hlineto 500 vlineto -500 hlineto -500 vlineto closepath endchar
constexpr char IpaGothicFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

const Bytes Square = {139, 248, 146, 13,  139, 4,   248, 136, 6, 248,
                      136, 7,   252, 136, 6,   252, 136, 7,   9, 14};

class MissingGlyphsTest : public LetteringTest {
protected:
    void SetUp() override {
        LetteringTest::SetUp();
        if (HasFatalFailure()) return;
        // A native font with 'M' only, and a double-byte family with the full-width A only.
        WftFontImage image("Native M");
        image.SetProgram('M', Square);
        WriteBytes(Fonts() / "native.wft", image.Bytes());
        Bytes member(27708, 0xFF);
        const std::uint8_t lead[] = {0x11, 0x01, 0x01, 0x20, 0x20};
        std::memcpy(member.data(), lead, sizeof lead);
        std::memcpy(member.data() + 112, "Family A", 9);
        const std::uint32_t at = std::uint32_t(member.size());
        const int index = 321; // JIS 0x2341, full-width A
        member[3 * index] = std::uint8_t(at);
        member[3 * index + 1] = std::uint8_t(at >> 8);
        member[3 * index + 2] = std::uint8_t(at >> 16);
        for (std::array<unsigned, 3> p :
             {std::array<unsigned, 3>{1, 6592, 26176}, {2, 26176, 26176}, {2, 26176, 16384}}) {
            const unsigned w0 = p[0] << 14 | p[1] >> 1, w1 = (p[1] & 1) << 15 | p[2];
            member.insert(member.end(), {std::uint8_t(w0), std::uint8_t(w0 >> 8), std::uint8_t(w1),
                                         std::uint8_t(w1 >> 8)});
        }
        member.insert(member.end(), 4, 0xFF);
        WriteBytes(Fonts() / "fam1.isf", member);
        Registry().Load(FontDirectory);
    }

    // A text in the face, its lines split at '|'.
    std::unique_ptr<CTextObj> Lettering(const char* face, const std::string& letters) {
        auto text = std::make_unique<CTextObj>();
        LetteringSettings settings;
        settings.DefaultFont = face;
        settings.Folders = Folders();
        CFontCache cache(Folders());
        std::size_t from = 0;
        for (std::size_t bar; (bar = letters.find('|', from)) != std::string::npos; from = bar + 1)
            AddTextLine(text.get(), letters.substr(from, bar - from).c_str(), cache, 1.2f,
                        settings);
        AddTextLine(text.get(), letters.substr(from).c_str(), cache, 1.2f, settings);
        return text;
    }
};

TEST_F(MissingGlyphsTest, EachFontKindsBoxesAreKnownAndBlanksNeverCount) {
    struct Case {
        const char* what;
        UINT codePage;
        const char* face;
        const char* letters;
        std::vector<std::uint16_t> boxed; // each once, in order
    } cases[] = {
        // A no-break space is a glyph without contours, never a box.
        {"an installed face", 1252, "Fixture Sans", "MoB xB\xA0.", {'B', 'x'}},
        {"an installed face with every letter", 1252, "DejaVu Sans Book", "MoB x\xA0", {}},
        {"a native font", 1252, "Native M", "M AM\tb", {'A', 'b'}},
        {"a double-byte family", 932, "Family A", "\x82\x60\x82\x61 \x82\x60", {0x8261}},
        {"a double-byte code in an installed face",
         932,
         "Fixture Sans",
         "\x81\x75\x88\x9F",
         {0x889F}},
    };
    for (const Case& c : cases) {
        ScopedCodePage codePage(c.codePage);
        std::unique_ptr<CTextObj> text = Lettering(c.face, c.letters);
        ASSERT_EQ(text->GetLineCount(), 1) << c.what;
        EXPECT_EQ(MissingGlyphCodes(*text), c.boxed) << c.what;
        // The box is an outline like any glyph's; a copy of the character keeps knowing it.
        CTextLine* line = text->GetLine(0);
        for (int i = 0; i < line->GetCount(); ++i) {
            CCharacter* ch = line->GetChar(i);
            if (!ch->IsMissingGlyph()) continue;
            EXPECT_GT(ch->m_path.subPaths.Filled(), 0) << c.what << " " << ch->m_nCode;
            std::unique_ptr<CSignObj> copy(ch->Duplicate());
            EXPECT_TRUE(static_cast<CCharacter*>(copy.get())->IsMissingGlyph()) << c.what;
        }
    }
    // Font indexes: only the characters of that font.
    std::unique_ptr<CTextObj> text = Lettering("Fixture Sans", "Bx");
    LetteringSettings other;
    other.DefaultFont = "Native M";
    other.Folders = Folders();
    CFontCache cache(Folders());
    AddTextLine(text.get(), "yB", cache, 1.2f, other);
    EXPECT_EQ(MissingGlyphCodes(*text), (std::vector<std::uint16_t>{'B', 'x', 'y'}));
    EXPECT_EQ(MissingGlyphCodes(*text, 0), (std::vector<std::uint16_t>{'B', 'x'}));
    EXPECT_EQ(MissingGlyphCodes(*text, 1), (std::vector<std::uint16_t>{'y', 'B'}));
}

TEST_F(MissingGlyphsTest, TheFaceNamedIsTheFirstListedOneWithTheLetters) {
    ScopedCodePage japanese(932);
    EnumTrueTypeFonts(Registry());
    ASSERT_EQ(FindFontName(Registry().TrueTypeFaceNames, "DejaVu Sans Book"), 0);
    ASSERT_EQ(FindFontName(Registry().TrueTypeFaceNames, "Fixture Sans"), 2);
    const std::uint16_t bracket = 0x8175, kanji = 0x889F; // only the fixture has the bracket
    const std::uint16_t userDefined = 0xF040;             // U+E000, which no face has
    struct Case {
        std::vector<std::uint16_t> codes;
        const char* except;
        const char* face;
    } cases[] = {
        {{'B', 'x'}, "Fixture Sans", "DejaVu Sans Book"},
        {{'M'}, nullptr, "DejaVu Sans Book"},
        {{'M'}, "DejaVu Sans Book", "DejaVu Sans Bold"},
        {{'M', 'o', bracket}, "DejaVu Sans Book", "Fixture Sans"},
        // None has them all: none is named, not even one with most of them.
        {{'B', 'x', bracket}, "DejaVu Sans Book", ""},
        {{'M', kanji, bracket}, "DejaVu Sans Book", ""},
        {{bracket, userDefined}, "DejaVu Sans Book", ""},
        {{kanji}, nullptr, ""},
        {{}, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LPCSTR(FaceWithGlyphs(c.codes, &Registry(), c.except)), c.face)
            << (c.except ? c.except : "-") << " " << c.codes.size();
    // Without a registry the installed faces are listed for the question.
    EXPECT_STREQ(LPCSTR(FaceWithGlyphs({'B'}, nullptr, "Fixture Sans")), "DejaVu Sans Book");

    // With the desktop's Japanese face installed: it has the hiragana, but not the
    // user-defined letter beside it.
    if (!std::filesystem::exists(IpaGothicFile)) GTEST_SKIP() << IpaGothicFile << " is missing";
    SdUseFontFiles(
        {(DataFolder() / "fixture.ttf").string(), DejaVuBookFile, DejaVuBoldFile, IpaGothicFile});
    FontRegistry japaneseFaces;
    EnumTrueTypeFonts(japaneseFaces);
    const std::uint16_t hiragana = 0x82A0;
    const Case withJapanese[] = {
        {{hiragana}, "DejaVu Sans Book", "IPAGothic"},
        {{hiragana, userDefined}, "DejaVu Sans Book", ""},
        {{userDefined, hiragana}, "DejaVu Sans Book", ""},
    };
    for (const Case& c : withJapanese)
        EXPECT_STREQ(LPCSTR(FaceWithGlyphs(c.codes, &japaneseFaces, c.except)), c.face)
            << c.codes.size();
    EXPECT_EQ(std::string(LPCSTR(
                  MissingLettersNote("DejaVu Sans Book", {hiragana, userDefined}, &japaneseFaces))),
              "DejaVu Sans Book lacks \xE3\x81\x82\xEE\x80\x80 (drawn as boxes); no installed "
              "font has them");
}

TEST_F(MissingGlyphsTest, TheNoteNamesTheFaceItsLettersAndAFaceWithThem) {
    EnumTrueTypeFonts(Registry());
    {
        // Letters of the code page come out in their letters.
        ScopedCodePage cyrillic(1251);
        EXPECT_EQ(std::string(LPCSTR(MissingLettersNote("Fixture Sans", {'B', 0xC6}, &Registry()))),
                  "Fixture Sans lacks B\xD0\x96 (drawn as boxes); DejaVu Sans Book has them");
    }
    {
        ScopedCodePage japanese(932);
        EXPECT_EQ(
            std::string(LPCSTR(MissingLettersNote("DejaVu Sans Book", {0x889F}, &Registry()))),
            "DejaVu Sans Book lacks \xE4\xBA\x9C (drawn as boxes); no installed font has "
            "them");
    }
    // A few letters, then dots.
    const std::vector<std::uint16_t> many = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    EXPECT_EQ(std::string(LPCSTR(MissingLettersNote("Fixture Sans", many, &Registry()))),
              "Fixture Sans lacks abcdefgh... (drawn as boxes); DejaVu Sans Book has them");
}

TEST_F(MissingGlyphsTest, OutputAsksAboutTheLetteringWithBoxesAndTheAnswerDecides) {
    COwnedObArray sheet;
    for (const char* letters : {"MoBo", "Moo", "xMMMMMMMMMMMMMMMMMMM", "Mob", "B|M", "MB"}) {
        std::unique_ptr<CTextObj> text = Lettering("Fixture Sans", letters);
        sheet.Add(text.release());
    }
    // A text frame whose font lacks a letter, and one whose font has them all.
    sheet.Add(new CTextFrame(floatBBox(0, 0, 100, 50), "AB\nC", "Fixture Sans", 1, 0, 0, 0.05f,
                             0.4f, 1, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0));
    sheet.Add(new CTextFrame(floatBBox(0, 0, 100, 50), "AB", "DejaVu Sans Book", 1, 0, 0, 0.05f,
                             0.4f, 1, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0));
    const std::vector<CString> found = LetteringWithMissingGlyphs(sheet, false);
    std::vector<std::string> names(found.begin(), found.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"MoBo", "xMMMMMMMMMMM...", "Mob", "B M", "MB", "AB C"}));

    // The selection: what a cut of it takes. One character of "Mob" selected, then its box.
    auto* mob = static_cast<CTextObj*>(sheet[3]);
    mob->GetLine(0)->GetChar(0)->Select();
    EXPECT_TRUE(LetteringWithMissingGlyphs(sheet, true).empty());
    EXPECT_TRUE(MayOutputMissingGlyphs(sheet, true));
    mob->GetLine(0)->GetChar(2)->Select();
    static_cast<CSignObj*>(sheet[6])->Select();
    names.assign({"Mob", "AB C"});
    const std::vector<CString> selected = LetteringWithMissingGlyphs(sheet, true);
    EXPECT_EQ(std::vector<std::string>(selected.begin(), selected.end()), names);

    // Three named, then how many more; No stops, Yes goes on.
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDNO);
    EXPECT_FALSE(MayOutputMissingGlyphs(sheet, false));
    PushMessageBoxAnswer(IDYES);
    EXPECT_TRUE(MayOutputMissingGlyphs(sheet, false));
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text,
              "Some lettering has letters its font lacks. They are drawn as boxes, and the boxes "
              "go out as they are:\n\"MoBo\"\n\"xMMMMMMMMMMM...\"\n\"Mob\"\nand 3 more\n\nGo on "
              "all the same?");
    EXPECT_EQ(log[0].style & 0xF, UINT(MB_YESNO));

    // Nothing with boxes: nothing asked.
    COwnedObArray plain;
    plain.Add(Lettering("DejaVu Sans Book", "MoB").release());
    EXPECT_TRUE(MayOutputMissingGlyphs(plain, false));
    EXPECT_EQ(MessageBoxLog().size(), 2u);
}

// A character whose outline came back without its glyph being built (undo restoring it as
// it was stored, not as a layout places it) is asked of its font.
TEST_F(MissingGlyphsTest, AnOutlineBroughtBackWithoutItsGlyphIsAskedOfItsFont) {
    COwnedObArray sheet;
    for (const char* letters : {"MB", "Mo"}) {
        std::unique_ptr<CTextObj> text = Lettering("Fixture Sans", letters);
        CTextLine* line = text->GetLine(0);
        for (int i = 0; i < line->GetCount(); ++i) {
            auto* restored = new CCharacter;
            LoadState(*restored, StoreState(*line->GetChar(i)));
            ASSERT_FALSE(restored->HasBuiltGlyph());
            ASSERT_FALSE(restored->IsMissingGlyph());
            ASSERT_GT(restored->m_path.subPaths.Filled(), 0);
            delete line->m_children.GetAt(i);
            line->m_children.SetAt(i, restored);
        }
        sheet.Add(text.release());
    }
    const std::vector<CString> found = LetteringWithMissingGlyphs(sheet, false);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), std::vector<std::string>{"MB"});
}

} // namespace missing_glyphs
