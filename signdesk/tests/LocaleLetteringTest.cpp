// Lettering and file names under locales of several scripts, the program wired as it runs and
// taking its locale's code page as it does at its start: lettering typed on the keyboard keeps
// its letters (their codes in the code page), each drawn from a glyph of the face (on a
// Japanese system the face the desktop prefers for Japanese); Save As with the name typed into
// the dialog's field writes the file under those letters, which the title, the dialog's list
// and the question before closing show; the design opens again with its lettering. The default
// locale's row takes a name in letters its code page lacks.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CDocument.h>
#include <mfc/FrameworkIds.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/ScopedLocale.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <text/TrueTypeFont.h>
#include <pathkit/Path.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/InputRouter.h>
#include <win32/commdlg.h>
#include <win32/controls.h>
#include <win32/nls.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace locale_lettering {

namespace fs = std::filesystem;

struct LocaleCase {
    const char* locale;
    UINT codePage;
    const char* lettering; // UTF-8
    const char* name;      // the design's file name without its extension, UTF-8
};

const LocaleCase kCases[] = {
    {"C", 1252, "Caf\xC3\xA9", "\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xA6"},
    {"pl_PL.UTF-8", 1250, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
    {"el_GR.UTF-8", 1253, "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
     "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
    {"ru_RU.UTF-8", 1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
     "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
    {"ja_JP.UTF-8", 932, "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7",
     "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7"},
};

std::u16string Wide(UINT codePage, const std::string& text) {
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string wide(size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// The codes lettering of these letters has in the ANSI code page: a byte, or lead x 256 + trail.
std::vector<int> AnsiCodes(const std::string& utf8) {
    std::vector<int> codes;
    for (char16_t c : Wide(CP_UTF8, utf8)) {
        char bytes[4] = {};
        BOOL lost = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, "?", &lost);
        EXPECT_FALSE(lost) << int(c);
        codes.push_back(n == 2 ? (BYTE(bytes[0]) << 8 | BYTE(bytes[1])) : BYTE(bytes[0]));
    }
    return codes;
}

std::string WindowText(HWND hwnd) {
    char text[1024] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// Letters typed as the display hands them over: a key with its character, released.
void TypeLetters(const std::string& utf8) {
    for (char16_t c : Wide(CP_UTF8, utf8)) {
        SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'A', 1, char32_t(c));
        SdRouteDisplayKeyCharacter(WM_KEYUP, 'A', LPARAM(0xC0000001u), 0);
        sdtest::PumpInput();
    }
}

// The face fontconfig puts first for Japanese text among those the program lists as Japanese
// faces of regular weight, by the English family name fontconfig gives; empty when none.
std::string DesktopJapaneseFace() {
    std::string chosen;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; sorted != nullptr && i < sorted->nfont && chosen.empty(); ++i) {
        for (int k = 0;; ++k) {
            FcChar8* family = nullptr;
            FcChar8* language = nullptr;
            if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, k, &family) != FcResultMatch) break;
            if (FcPatternGetString(sorted->fonts[i], FC_FAMILYLANG, k, &language) ==
                    FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(language), "en") != 0)
                continue;
            LOGFONTA wanted{};
            std::strncpy(wanted.lfFaceName, reinterpret_cast<const char*>(family), LF_FACESIZE - 1);
            wanted.lfCharSet = SHIFTJIS_CHARSET;
            wanted.lfWeight = FW_NORMAL;
            CString name;
            NEWTEXTMETRICA metrics{};
            // Its own family, not another whose name begins with it.
            const std::string own = reinterpret_cast<const char*>(family);
            if (FindTrueTypeFaceByLogFont(&wanted, name, &metrics) == 0 &&
                (std::string(name) == own || std::string(name).rfind(own + " ", 0) == 0))
                chosen = std::string(name);
            break;
        }
    }
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return chosen;
}

class LocaleLetteringTest : public SignAppTest, public ::testing::WithParamInterface<LocaleCase> {
protected:
    void SetUp() override {
        const LocaleCase& c = GetParam();
        locale.emplace(c.locale);
        if (locale->CodePage() != c.codePage) {
            locale.reset();
            GTEST_SKIP() << "the locale " << c.locale << " is not installed";
        }
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        ASSERT_NE(View(), nullptr);
        folder = DataFolder() / "designs";
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (app != nullptr) {
            if (CSignView* view = Frame() != nullptr ? View() : nullptr)
                if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
            Exit();
            SignAppTest::TearDown();
        }
        locale.reset();
    }
    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    CSignDoc* Doc() const { return dynamic_cast<CSignDoc*>(View()->GetDocument()); }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    // The design's lettering: its first text object.
    CTextObj* Lettering() const {
        for (int i = 0; i < Doc()->m_sheet.GetSize(); ++i)
            if (auto* text = dynamic_cast<CTextObj*>(Doc()->m_sheet.GetObj(i))) return text;
        return nullptr;
    }
    static std::vector<int> Codes(const CTextObj& text) {
        std::vector<int> codes;
        const CTextLine* line = text.GetLine(0);
        for (int i = 0; line != nullptr && i < line->GetCount(); ++i)
            codes.push_back(line->GetChar(i)->m_nCode);
        return codes;
    }

    std::optional<ScopedLocale> locale;
    fs::path folder;
};

TEST_P(LocaleLetteringTest, LetteringAndFileNamesKeepTheirLetters) {
    const LocaleCase& c = GetParam();
    const std::string fileName = std::string(c.name) + ".wtp";
    const fs::path saved = folder / fileName;

    // Lettering typed in the locale's letters, on a design of its own.
    Command(ID_FILE_NEW);
    Command(SignViewIds::TextTool);
    sdtest::DoubleClick(View()->m_hWnd, 200, 200);
    View()->SetFocus();
    TypeLetters(c.lettering);
    CTextObj* text = Lettering();
    ASSERT_NE(text, nullptr);
    const std::vector<int> codes = AnsiCodes(c.lettering);
    EXPECT_EQ(Codes(*text), codes);
    ASSERT_GT(text->m_fontNames.GetSize(), 0);
    const CString face = text->m_fontNames[0];
    if (c.codePage == 932) {
        // A Japanese system letters in the face the desktop prefers for Japanese.
        EXPECT_EQ(std::string(face), DesktopJapaneseFace());
    }
    // Every letter is a glyph of the face, not its missing-glyph box.
    std::unique_ptr<GeneralFont> font(CreateFontByName(face, app->GetFontFolders()));
    ASSERT_NE(font, nullptr) << face;
    for (int code : codes) {
        Path outline;
        EXPECT_EQ(font->GetCharPath(std::uint16_t(code), outline), 1) << std::hex << code;
    }

    // Save As, the name typed into the dialog's field.
    bool asked = false;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND d) {
        asked = true;
        HWND field = ::GetDlgItem(d, edt1);
        ::SetDlgItemTextA(d, edt1, (folder.string() + "/").c_str());
        ::SetFocus(field);
        ::SendMessageA(field, EM_SETSEL, 0x7FFF, 0x7FFF);
        TypeLetters(c.name);
        EXPECT_EQ(WindowText(field), folder.string() + "/" + c.name);
        sdtest::Click(d, IDOK);
    });
    Command(ID_FILE_SAVE_AS);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(fs::exists(saved)) << fileName;
    EXPECT_STREQ(Doc()->GetPathName(), saved.c_str());
    // The title: the name as the file system has it, shown in its letters.
    const std::string title = WindowText(Frame()->m_hWnd);
    EXPECT_EQ(title, fileName + " - signdesk");
    EXPECT_EQ(SdTextToWide(title.data(), title.size()), Wide(CP_UTF8, fileName + " - signdesk"));

    // The open dialog lists it in its letters.
    std::vector<std::u16string> listed;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND d) {
        ::SetDlgItemTextA(d, edt1, folder.string().c_str());
        sdtest::Click(d, IDOK); // into the folder
        HWND files = ::GetDlgItem(d, lst1);
        for (int i = 0; i < int(::SendMessageA(files, LB_GETCOUNT, 0, 0)); ++i) {
            char item[512] = {};
            ::SendMessageA(files, LB_GETTEXT, WPARAM(i), LPARAM(item));
            listed.push_back(SdTextToWide(item, std::strlen(item)));
        }
        sdtest::Click(d, IDCANCEL);
    });
    Command(ID_FILE_OPEN);
    EXPECT_EQ(listed, std::vector<std::u16string>{Wide(CP_UTF8, fileName)});

    // A change, then closing asks about the design by its name.
    text = Lettering();
    ASSERT_NE(text, nullptr);
    Doc()->SetModifiedFlag();
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDNO);
    ASSERT_NE(app->OpenDocumentFile(saved.c_str()), nullptr);
    sdtest::PumpInput();
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(SdTextToWide(log[0].text.data(), log[0].text.size()),
              Wide(CP_UTF8, "Save changes to " + fileName + "?"));

    // Opened again: the lettering as it was typed.
    ASSERT_STREQ(Doc()->GetPathName(), saved.c_str());
    text = Lettering();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Codes(*text), codes);
    EXPECT_EQ(std::string(text->m_fontNames[0]), std::string(face));
}

std::string CaseName(const ::testing::TestParamInfo<LocaleCase>& info) {
    const std::string locale = info.param.locale;
    return locale == "C" ? "Default" : locale.substr(0, locale.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleLetteringTest, ::testing::ValuesIn(kCases), CaseName);

} // namespace locale_lettering
