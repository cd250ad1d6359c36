// Letters the code page lacks, typed on the keyboard or pasted from another program, are left
// out of lettering (never put in as "?"), with the letters the code page holds around them, and
// the status bar names them and the locale they need; a "?" typed is a "?". The same holds for
// a text frame's text on its page.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/ScopedCodePage.h>
#include <text/CCharacter.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <texttool/TextTools.h>
#include <tooltest/ToolViewTest.h>
#include <view/SignViewIds.h>
#include <win32/DisplayBackend.h>
#include <win32/InputRouter.h>
#include <win32/UserTesting.h>
#include <win32/clipboard.h>
#include <win32/nls.h>

namespace left_out_letters {

// Converts in two passes, first to get the length and then into the buffer; a failed or empty
// conversion gives an empty string.
std::u16string Utf16(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::u16string wide(std::size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

// A high surrogate joins the next unit into one code point: D801 followed by DC02 gives 0x10000 +
// (1 << 10) + 2 = 0x10402. A lone surrogate passes through as it is.
std::u32string Utf32(const std::string& utf8) {
    const std::u16string wide = Utf16(utf8);
    std::u32string letters;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        letters += c;
    }
    return letters;
}

// UTF-8 as the ANSI code page has it, "?" where it has no character.
std::string Ansi(const std::string& utf8) {
    const std::u16string wide = Utf16(utf8);
    if (wide.empty()) return std::string();
    // Two bytes per UTF-16 unit is enough for double-byte code pages; the result is cut to the
    // length written, and it is empty on failure.
    std::string bytes(wide.size() * 2, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(),
                                      int(bytes.size()), "?", nullptr);
    bytes.resize(std::size_t(std::max(n, 0)));
    return bytes;
}

// The codes lettering of ANSI text has: a byte, or lead x 256 + trail.
std::vector<std::uint16_t> Codes(const std::string& ansi) {
    std::vector<std::uint16_t> codes;
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        // A lead byte joins its trail byte: 0x81 then 0x40 gives 0x8140. A lead byte at the very
        // end stands alone.
        if (IsDBCSLeadByte(b) && i + 1 < ansi.size())
            codes.push_back(std::uint16_t(b << 8 | static_cast<unsigned char>(ansi[++i])));
        else
            codes.push_back(b);
    }
    return codes;
}

// One locale case: the test's name, the code page set for its run, a face the test skips without,
// the letters entered, what must remain, and the status line expected.
struct LettersCase {
    const char* name;
    UINT codePage;
    const char* face;
    const char* letters; // typed or pasted, UTF-8
    const char* kept;    // what the lettering holds, UTF-8
    const char* note;    // the status bar, UTF-8
};

const LettersCase kCases[] = {
    {"KanaUnderPolish", 1250, "DejaVu Sans Book", "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B", "",
     "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B left out: they need a Japanese locale such as "
     "ja_JP.UTF-8 (lettering takes the letters of the locale's code page: here 1250, Central "
     "European)"},
    {"CyrillicUnderPolish", 1250, "DejaVu Sans Book",
     "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F", "",
     "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F left out: they need a "
     "Cyrillic locale such as ru_RU.UTF-8 (lettering takes the letters of the locale's code "
     "page: here 1250, Central European)"},
    // Around the letters left out the others go in, a "?" of the user's too.
    {"CyrillicAmongPolish", 1250, "DejaVu Sans Book",
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F?",
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 ?",
     "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F left out: they need a "
     "Cyrillic locale such as ru_RU.UTF-8 (lettering takes the letters of the locale's code "
     "page: here 1250, Central European)"},
    {"KanaAmongCyrillic", 1251, "DejaVu Sans Book",
     "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F "
     "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B",
     "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F ",
     "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B left out: they need a Japanese locale such as "
     "ja_JP.UTF-8 (lettering takes the letters of the locale's code page: here 1251, Cyrillic)"},
    {"CyrillicAmongGreek", 1253, "DejaVu Sans Book",
     "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x9F\xD0\xB5",
     "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 ",
     "\xD0\x9F\xD0\xB5 left out: they need a Cyrillic locale such as ru_RU.UTF-8 (lettering "
     "takes the letters of the locale's code page: here 1253, Greek)"},
    {"PolishUnderTheDefault", 1252, "DejaVu Sans Book",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xC3\xB3"
     "d",
     "\xC5\x81\xC5\xBA left out: they need a Central European locale such as pl_PL.UTF-8 "
     "(lettering takes the letters of the locale's code page: here 1252, Western European)"},
    {"AnEmojiAmongJapanese", 932, "IPAGothic",
     "\xE3\x83\x91\xE3\x83\xB3\xF0\x9F\x98\x80\xE5\xB1\x8B", "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B",
     "\xF0\x9F\x98\x80 left out: no locale's code page has them all (lettering takes the "
     "letters of the locale's code page: here 932, Japanese)"},
};

class LeftOutLettersTest : public ToolViewTest, public ::testing::WithParamInterface<LettersCase> {
protected:
    void SetUp() override {
        // The code page is set before the base SetUp and restored only after the base TearDown, so
        // the whole program runs under it.
        codePage.emplace(GetParam().codePage);
        appName = "Left Out Letters Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        // Size and line spacing are fixed, and the text tool and the frame page maker are
        // registered, before the design opens.
        Settings().CharSize = 10;
        Settings().LineSpacing = 140;
        RegisterTextTools(registrar);
        ProgramServices().textFramePage = MakeTextFramePage;
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        view->SetFocus();
        Command(ID_TEXT_TOOL_COMMAND);
        ASSERT_NE(Tool(), nullptr);
        // On a machine without the face, the case is skipped rather than failed.
        if (Tool()->fontList.FindStringExact(-1, GetParam().face) < 0)
            GTEST_SKIP() << GetParam().face << " is not installed";
    }
    void TearDown() override {
        ToolViewTest::TearDown();
        codePage.reset();
    }

    TextMode* Tool() const { return dynamic_cast<TextMode*>(view->mode); }
    CTextObj* Text() const { return Tool() ? Tool()->EditedText() : nullptr; }
    // Starts a new text in the case's face by double-clicking at x 50 and height y, then asserts
    // that the tool is now editing a text.
    void StartText(float y) {
        Settings().DefaultFont = GetParam().face;
        SdAdvanceFakeClock(1000);
        const CPoint p = At(50, y);
        sdtest::DoubleClick(view->m_hWnd, p.x, p.y);
        view->SetFocus();
        ASSERT_NE(Text(), nullptr);
    }
    // Returns the codes of the first line's characters, the form that kept is compared in.
    std::vector<std::uint16_t> Lettering() const {
        std::vector<std::uint16_t> codes;
        const CTextLine* line = Text()->GetLine(0);
        for (int i = 0; i < line->GetCount(); ++i)
            codes.push_back(line->GetChar(i)->m_nCode);
        return codes;
    }
    // Each letter as the display hands it over with its key.
    static void TypeLetters(const std::string& utf8) {
        // Each code point is sent as a key down carrying that character and a key up carrying
        // none, with input pumped after each pair, so a surrogate pair arrives as one letter.
        for (char32_t c : Utf32(utf8)) {
            SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'A', 1, c);
            SdRouteDisplayKeyCharacter(WM_KEYUP, 'A', LPARAM(0xC0000001u), 0);
            sdtest::PumpInput();
        }
    }
    // Another program's text as the display's clipboard gives it: in the code page, "?" for
    // what it lacks, and as it was.
    static void OfferText(const std::string& utf8) {
        // Both formats are NUL-terminated copies in movable global memory: the code page text with
        // its "?" marks and the UTF-16 text. The clipboard is replaced with both as another
        // program's data.
        const std::string ansi = Ansi(utf8);
        const std::u16string wide = Utf16(utf8);
        HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
        std::memcpy(::GlobalLock(text), ansi.c_str(), ansi.size() + 1);
        ::GlobalUnlock(text);
        HGLOBAL unicode = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(char16_t));
        std::memcpy(::GlobalLock(unicode), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
        ::GlobalUnlock(unicode);
        const UINT formats[] = {CF_TEXT, CF_UNICODETEXT};
        const HANDLE mems[] = {text, unicode};
        SdClipboardReplaceForeign(formats, mems, 2);
    }

    std::optional<ScopedCodePage> codePage;
};

TEST_P(LeftOutLettersTest, TypedOrPastedTheLettersTheCodePageLacksAreLeftOutAndNamed) {
    const LettersCase& c = GetParam();
    // kept is turned into lettering codes under the case's code page, so it compares directly with
    // Lettering().
    const std::vector<std::uint16_t> kept = Codes(Ansi(c.kept));

    // Typed, pasted and copied text each start their own text, at heights 150, 120 and 90, and
    // each check reads that text's first line.
    StartText(150);
    TypeLetters(c.letters);
    EXPECT_EQ(Lettering(), kept) << "typed";
    EXPECT_EQ(Status(), c.note) << "typed";

    StartText(120);
    OfferText(c.letters);
    Command(SignViewIds::EditPaste);
    EXPECT_EQ(Lettering(), kept) << "pasted";
    EXPECT_EQ(Status(), c.note) << "pasted";

    // The program's own copy pastes as it was copied.
    Command(ID_TEXT_SELECT_ALL);
    Command(SignViewIds::EditCopy);
    // The copy holds the pasted text, selected whole, and the new text at height 90 receives it.
    StartText(90);
    Command(SignViewIds::EditPaste);
    EXPECT_EQ(Lettering(), kept) << "own copy";
}

// The page of a text frame: typed into its text field, and pasted over what it holds.
TEST_P(LeftOutLettersTest, ATextFramesTextLeavesThemOutToo) {
    // A frame with the case's face and empty text is added and put in edit; the script below then
    // drives its properties sheet.
    const LettersCase& c = GetParam();
    auto* frame = new CTextFrame(floatBBox{10, 10, 110, 60}, "", c.face, CTextFrame::Stretch, 1, 1,
                                 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0);
    doc->AddObject(frame, FALSE, -1);
    Tool()->EditObject(frame);
    std::string typed, typedNote, pasted, pastedNote;
    // The script runs when a CPropertySheet opens, so it is set before ID_TEXT_PROPERTIES and
    // cleared after; it finds, among the sheet's children, the page that holds IDC_FRAME_TEXT.
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        HWND page = nullptr;
        for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr && page == nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgItem(child, IDC_FRAME_TEXT) != nullptr) page = child;
        ASSERT_NE(page, nullptr);
        HWND field = ::GetDlgItem(page, IDC_FRAME_TEXT);
        ::SetFocus(field);
        TypeLetters(c.letters);
        typed = sdtest::TextOf(page, IDC_FRAME_TEXT);
        typedNote = Status();
        ::SendMessageA(field, EM_SETSEL, 0, -1);
        // The paste goes over the whole field, which was selected just before, so the field holds
        // only what was pasted.
        OfferText(c.letters);
        ::SendMessageA(field, WM_PASTE, 0, 0);
        pasted = sdtest::TextOf(page, IDC_FRAME_TEXT);
        pastedNote = Status();
        // OK writes the field back to the frame, and the last check reads the result from m_text.
        sdtest::Click(sheet, IDOK);
    });
    Command(ID_TEXT_PROPERTIES);
    SdClearDialogScripts();
    EXPECT_EQ(typed, Ansi(c.kept));
    EXPECT_EQ(typedNote, c.note);
    EXPECT_EQ(pasted, Ansi(c.kept));
    EXPECT_EQ(pastedNote, c.note);
    EXPECT_EQ(std::string(frame->m_text), Ansi(c.kept));
}

// Each case runs both tests and is named after its name field.
INSTANTIATE_TEST_SUITE_P(Locales, LeftOutLettersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LettersCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace left_out_letters
