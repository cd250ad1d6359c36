// Letters and the code page lettering is held in: text from the Linux side keeps the letters the
// code page has, as their codes, and leaves out the others, each named once; the note names them,
// the code page and a locale whose code page has them all.
#include <gtest/gtest.h>

#include <string>

#include "testing/ScopedCodePage.h"
#include "text/CodePageLetters.h"
#include "win32/nls.h"

namespace code_page_letters {

TEST(CodePageLettersTest, TextKeepsTheCodePagesLettersAsCodesAndLeavesOutTheOthers) {
    struct Case {
        UINT codePage;
        std::u16string text;
        std::string ansi;
        std::u32string leftOut;
    } cases[] = {
        // Polish kept, Cyrillic left out (each once), a real "?" and the line break kept.
        {1250, u"Za\u017C\u00F3\u0142\u0107 \u041F\u0435\u041F?\r\n", "Za\xBF\xF3\xB3\xE6 ?\r\n",
         U"\u041F\u0435"},
        // Double-byte letters as their two bytes; a letter past the basic plane is in no code
        // page.
        {932, u"\u30D1\u30F3\u5C4B \U0001F600", "\x83\x70\x83\x93\x89\xAE ", U"\U0001F600"},
        {1251, u"\u30D1\u041F\u0435", "\xCF\xE5", U"\u30D1"},
        // A byte-order mark is no letter; a lone surrogate is a damaged one; a NUL ends the text.
        {1252, std::u16string(u"\uFEFFCaf\u00E9 \xD800x\0y", 10), "Caf\xE9 x", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        ScopedCodePage codePage(c.codePage);
        std::u32string leftOut;
        EXPECT_EQ(AnsiLettersOf(c.text, leftOut), c.ansi) << c.codePage;
        EXPECT_EQ(leftOut, c.leftOut) << c.codePage;
        for (char32_t letter : c.leftOut)
            EXPECT_EQ(AnsiCodeOfLetter(letter), 0) << c.codePage << " " << unsigned(letter);
    }
    ScopedCodePage japanese(932);
    EXPECT_EQ(AnsiCodeOfLetter(U'\u5C4B'), 0x89AE);
    EXPECT_EQ(AnsiCodeOfLetter(U'?'), '?');
    EXPECT_EQ(AnsiCodeOfLetter(0), 0);
}

TEST(CodePageLettersTest, TheNoteNamesTheLettersTheCodePageAndALocaleThatHoldsThemAll) {
    struct Case {
        UINT codePage;
        std::u32string letters;
        const char* note; // UTF-8
    } cases[] = {
        {1250, U"\u30D1\u30F3\u5C4B",
         "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B left out: they need a Japanese locale such as "
         "ja_JP.UTF-8 (lettering takes the letters of the locale's code page: here 1250, Central "
         "European)"},
        // Cyrillic is in the Japanese code page too: its own comes first.
        {1250, U"\u041F\u0435\u043A\u0430\u0440\u043D\u044F",
         "\xD0\x9F\xD0\xB5\xD0\xBA\xD0\xB0\xD1\x80\xD0\xBD\xD1\x8F left out: they need a "
         "Cyrillic locale such as ru_RU.UTF-8 (lettering takes the letters of the locale's code "
         "page: here 1250, Central European)"},
        {1252, U"\u0141\u017A",
         "\xC5\x81\xC5\xBA left out: they need a Central European locale such as pl_PL.UTF-8 "
         "(lettering takes the letters of the locale's code page: here 1252, Western European)"},
        // Only the Japanese code page holds Cyrillic and kana together.
        {1253, U"\u041F\u30D1",
         "\xD0\x9F\xE3\x83\x91 left out: they need a Japanese locale such as ja_JP.UTF-8 "
         "(lettering takes the letters of the locale's code page: here 1253, Greek)"},
        // None holds Polish and Japanese together, nor a letter past the basic plane; a few
        // letters are named, then dots.
        {1251, U"\u0142\u30D1\U0001F600abcdefgh",
         "\xC5\x82\xE3\x83\x91\xF0\x9F\x98\x80"
         "abcde... left out: no locale's code page has them all (lettering takes the letters of "
         "the locale's code page: here 1251, Cyrillic)"},
    };
    for (const Case& c : cases) {
        ScopedCodePage codePage(c.codePage);
        EXPECT_EQ(std::string(LPCSTR(LeftOutLettersNote(c.letters))), c.note) << c.codePage;
    }
}

// The locale the note names takes the code page that holds the letters (Han letters are in the
// Japanese code page before the Chinese ones).
TEST(CodePageLettersTest, TheLocaleNamedTakesTheCodePageThatHoldsTheLetters) {
    struct Case {
        char32_t letter;
        const char* locale;
    } cases[] = {
        {U'\u00E9', "en_US.UTF-8"}, {U'\u0142', "pl_PL.UTF-8"}, {U'\u044F', "ru_RU.UTF-8"},
        {U'\u03A9', "el_GR.UTF-8"}, {U'\u011F', "tr_TR.UTF-8"}, {U'\u05D0', "he_IL.UTF-8"},
        {U'\u0639', "ar_EG.UTF-8"}, {U'\u0117', "lt_LT.UTF-8"}, {U'\u01A1', "vi_VN.UTF-8"},
        {U'\u0E01', "th_TH.UTF-8"}, {U'\u3042', "ja_JP.UTF-8"}, {U'\u4EEC', "zh_CN.UTF-8"},
        {U'\uAC00', "ko_KR.UTF-8"}, {U'\u2027', "zh_TW.UTF-8"},
    };
    for (const Case& c : cases) {
        // A code page in use that lacks the letter.
        ScopedCodePage inUse(c.letter == U'\u0E01' ? 1252 : 874);
        const std::u32string letters(1, c.letter);
        EXPECT_EQ(CodePageWithLetters(letters), SdCodePageOfLocale(c.locale, nullptr)) << c.locale;
        const std::string note(LPCSTR(LeftOutLettersNote(letters)));
        EXPECT_NE(note.find(std::string("such as ") + c.locale + " ("), std::string::npos) << note;
    }
}

} // namespace code_page_letters
