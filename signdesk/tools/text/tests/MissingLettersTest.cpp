// Letters a face lacks are drawn as its missing-glyph box. The text tool says so on the status
// bar when they are typed, pasted or given the face in the font list, naming the letters and a
// listed face that has them; a cut of lettering that holds boxes asks first, and No leaves the
// design as it was with nothing cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <mfc/CStatusBar.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/ScopedCodePage.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <text/MissingGlyphs.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <texttool/TextTools.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/UserTesting.h>
#include <win32/clipboard.h>
#include <win32/nls.h>

namespace missing_letters {

std::u16string Wide(UINT codePage, const std::string& text) {
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string wide(std::size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// UTF-8 letters as the bytes of the ANSI code page.
std::string Ansi(const std::string& utf8) {
    const std::u16string wide = Wide(CP_UTF8, utf8);
    char bytes[256] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes, sizeof bytes,
                                      nullptr, nullptr);
    return std::string(bytes, std::size_t(std::max(n, 0)));
}

// The codes lettering of these letters has: a byte, or lead x 256 + trail.
std::vector<std::uint16_t> Codes(const std::string& utf8) {
    std::vector<std::uint16_t> codes;
    const std::string bytes = Ansi(utf8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (IsDBCSLeadByte(b) && i + 1 < bytes.size())
            codes.push_back(std::uint16_t(b << 8 | static_cast<unsigned char>(bytes[++i])));
        else
            codes.push_back(b);
    }
    return codes;
}

struct FaceCase {
    const char* name;
    UINT codePage;
    const char* face;    // the face chosen
    const char* letters; // typed, UTF-8
    const char* lacking; // of them, those the face draws as boxes, each once, UTF-8
    const char* having;  // a face that has every letter
};

const FaceCase kCases[] = {
    {"KanaInALatinFace", 932, "C059 Bold", "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B",
     "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B", "IPAGothic"},
    {"KanaInAJapaneseFace", 932, "IPAGothic", "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B", "",
     "IPAGothic"},
    {"PolishInAScriptFace", 1250, "Dancing Script",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xC5\x81\xC5\xBA", "DejaVu Sans Book"},
    {"GreekInAScriptFace", 1253, "Dancing Script", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
     "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "DejaVu Sans Book"},
    {"CyrillicInAScriptFace", 1251, "Dancing Script",
     "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\x9C",
     "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "DejaVu Sans Book"},
    {"CyrillicInAFaceWithIt", 1251, "DejaVu Sans Book",
     "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "", "DejaVu Sans Book"},
    {"LatinInAUrwFace", 1252, "C059 Bold", "Caf\xC3\xA9", "", "C059 Bold"},
};

class MissingLettersTest : public ToolViewTest, public ::testing::WithParamInterface<FaceCase> {
protected:
    void SetUp() override {
        codePage.emplace(GetParam().codePage);
        appName = "Missing Letters Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        Settings().CharSize = 10;
        Settings().LineSpacing = 140;
        RegisterTextTools(registrar);
        SignViewHooks& hooks = ProgramServices().view;
        hooks.outputAllowed = LetteringMayBeOutput;
        hooks.cutJob = [this](CSignView&) { ++cuts; };
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        view->SetFocus();
        Command(ID_TEXT_TOOL_COMMAND);
        ASSERT_NE(Tool(), nullptr);
        for (const char* face : {GetParam().face, GetParam().having})
            if (Tool()->fontList.FindStringExact(-1, face) < 0)
                GTEST_SKIP() << face << " is not installed";
    }
    void TearDown() override {
        ToolViewTest::TearDown();
        codePage.reset();
    }

    TextMode* Tool() const { return dynamic_cast<TextMode*>(view->mode); }
    CTextObj* Text() const { return Tool() ? Tool()->EditedText() : nullptr; }
    // A new text at the height y, in the face.
    void StartText(const char* face, float y) {
        Settings().DefaultFont = face;
        SdAdvanceFakeClock(1000);
        const CPoint p = At(50, y);
        sdtest::DoubleClick(view->m_hWnd, p.x, p.y);
        view->SetFocus();
        ASSERT_NE(Text(), nullptr);
    }
    void ChooseFace(const char* face) {
        HWND bar = ::GetParent(Tool()->fontList.m_hWnd);
        ASSERT_TRUE(sdtest::Select(bar, IDC_TEXT_FONT, face));
    }
    void Paste(const std::string& bytes) {
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        std::memcpy(::GlobalLock(mem), bytes.c_str(), bytes.size() + 1);
        ::GlobalUnlock(mem);
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::SetClipboardData(CF_TEXT, mem);
        ::CloseClipboard();
        Command(SignViewIds::EditPaste);
    }
    // The codes the edited text draws as boxes, in order.
    std::vector<std::uint16_t> Boxed() const {
        std::vector<std::uint16_t> codes;
        CTextLine* line = Text()->GetLine(0);
        for (int i = 0; i < line->GetCount(); ++i)
            if (line->GetChar(i)->IsMissingGlyph()) codes.push_back(line->GetChar(i)->m_nCode);
        return codes;
    }
    // The status bar says what the case's face lacks and names a listed face that has it all;
    // without boxes it says nothing of them.
    void ExpectNote(const char* what) {
        const FaceCase& c = GetParam();
        const std::string status = Status();
        const std::u16string shown = SdTextToWide(status.data(), status.size());
        if (*c.lacking == 0) {
            EXPECT_EQ(shown.find(u" lacks "), std::u16string::npos) << what << ": " << status;
            return;
        }
        const std::u16string head =
            Wide(CP_UTF8, std::string(c.face) + " lacks " + c.lacking + " (drawn as boxes); ");
        const std::u16string tail = u" has them";
        ASSERT_EQ(shown.rfind(head, 0), 0u) << what << ": " << status;
        ASSERT_GT(shown.size(), head.size() + tail.size()) << what;
        ASSERT_EQ(shown.substr(shown.size() - tail.size()), tail) << what;
        const std::u16string otherWide =
            shown.substr(head.size(), shown.size() - head.size() - tail.size());
        const std::string other(otherWide.begin(), otherWide.end()); // face names are ASCII
        EXPECT_GE(Tool()->fontList.FindStringExact(-1, other.c_str()), 0) << what << ": " << other;
        std::unique_ptr<GeneralFont> font(
            CreateFontByName(other.c_str(), Settings().Lettering().Folders));
        ASSERT_NE(font, nullptr) << other;
        for (std::uint16_t code : Codes(c.lacking))
            EXPECT_FALSE(LacksGlyph(*font, code)) << what << ": " << other << " " << code;
    }

    std::optional<ScopedCodePage> codePage;
    int cuts = 0;
};

TEST_P(MissingLettersTest, TypingPastingAndAFaceChangeNameTheLettersAndACutAsksFirst) {
    const FaceCase& c = GetParam();
    const std::vector<std::uint16_t> codes = Codes(c.letters);
    const std::vector<std::uint16_t> lacking = Codes(c.lacking);
    auto boxedOf = [&](const std::vector<std::uint16_t>& typed) {
        std::vector<std::uint16_t> boxed;
        for (std::uint16_t code : typed)
            if (std::find(lacking.begin(), lacking.end(), code) != lacking.end())
                boxed.push_back(code);
        return boxed;
    };

    // Typed in the face.
    StartText(c.face, 150);
    sdtest::TypeText(Ansi(c.letters));
    ASSERT_EQ(Text()->GetLine(0)->GetCount(), int(codes.size()));
    EXPECT_EQ(Boxed(), boxedOf(codes));
    ExpectNote("typed");

    // Pasted into a text of the face.
    StartText(c.face, 120);
    Paste(Ansi(c.letters));
    ASSERT_EQ(Text()->GetLine(0)->GetCount(), int(codes.size()));
    EXPECT_EQ(Boxed(), boxedOf(codes));
    ExpectNote("pasted");

    // Typed in a face that has them, then given the face.
    StartText(c.having, 90);
    sdtest::TypeText(Ansi(c.letters));
    EXPECT_TRUE(Boxed().empty());
    EXPECT_EQ(Status().find(" lacks "), std::string::npos) << Status();
    Command(ID_TEXT_SELECT_ALL);
    ChooseFace(c.face);
    EXPECT_EQ(Boxed(), boxedOf(codes));
    ExpectNote("face chosen");

    // The cut: asked about the three texts when they hold boxes; No cuts nothing and leaves the
    // design as it is.
    const std::vector<BYTE> before = StoredBytes("before.wtp");
    const int steps = doc->GetStepCount();
    SdClearMessageBoxes();
    if (*c.lacking != 0) {
        PushMessageBoxAnswer(IDNO);
        Command(SignViewIds::CutJob);
        EXPECT_EQ(cuts, 0);
        const auto log = MessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        const std::u16string text = SdTextToWide(log[0].text.data(), log[0].text.size());
        const std::u16string named = Wide(CP_UTF8, std::string("\"") + c.letters + "\"");
        std::size_t count = 0;
        for (std::size_t at = text.find(named); at != std::u16string::npos;
             at = text.find(named, at + 1))
            ++count;
        EXPECT_EQ(count, 3u) << log[0].text;
        EXPECT_EQ(doc->GetStepCount(), steps);
        EXPECT_EQ(StoredBytes("after.wtp"), before);
        PushMessageBoxAnswer(IDYES);
    }
    Command(SignViewIds::CutJob);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(MessageBoxLog().size(), *c.lacking != 0 ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Faces, MissingLettersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace missing_letters
