/*
 * Checks the code-page layer: the default ANSI and OEM pages, conversions both ways, lead-byte
 * detection, conversion errors and sizes, path and file-name translation, the mapping from locale
 * names and environment variables to a code page, UTF-8 detection for shown text, and the user
 * language. ScopedCodePage switches the active page for one scope. Tests that expect the default
 * page rely on each scope restoring it.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "testing/ScopedCodePage.h"
#include "win32/CodePageTesting.h"
#include "win32/nls.h"

namespace {

// The conversion runs twice: a null buffer first returns the length needed, then the second call
// fills the buffer and must report the same count. The length is passed explicitly, so no
// terminating NUL is converted.
std::u16string toWide(UINT cp, const std::string& bytes) {
    int n = MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string w(size_t(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(n, MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), w.data(), n));
    }
    return w;
}

std::string toBytes(UINT cp, const std::u16string& wide) {
    int n = WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string b(size_t(n), '\0');
    if (n > 0) {
        EXPECT_EQ(n, WideCharToMultiByte(cp, 0, wide.data(), int(wide.size()), b.data(), n, nullptr,
                                         nullptr));
    }
    return b;
}

// The buffer has room for the NUL and is then trimmed to the input length, which assumes
// CharToOemA writes one byte per input byte.
std::string oem(const std::string& ansi) {
    std::string out(ansi.size() + 1, '\0');
    EXPECT_TRUE(CharToOemA(ansi.c_str(), out.data()));
    out.resize(ansi.size());
    return out;
}

TEST(CodePageTest, DefaultIsWesternWithOem850) {
    EXPECT_EQ(1252u, GetACP());
    EXPECT_EQ(850u, GetOEMCP());
    EXPECT_EQ(0, GetSystemMetrics(SM_DBCSENABLED));
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    // 0x80 is the euro sign; 0x81 is undefined and maps to its own value.
    EXPECT_EQ(std::u16string(u"\u20AC\u0081\u00E9A"), toWide(CP_ACP, "\x80\x81\xE9"
                                                                     "A"));
    // The literal is split because a hex escape swallows every following hex digit, and "\xE9A"
    // would be one escape.
    EXPECT_EQ(std::string("\x80\xE9"
                          "A"),
              toBytes(CP_ACP, u"\u20AC\u00E9A"));
}

TEST(CodePageTest, CharToOemMapsWesternLettersTo850) {
    struct Case {
        const char* ansi;
        const char* oem;
    } cases[] = {
        {"\xE9", "\x82"},         // e acute
        {"\xC1\xE1", "\xB5\xA0"}, // A acute, a acute
        {"\xDC\xFC", "\x9A\x81"}, // U and u diaeresis
        {"\xF1\xD1", "\xA4\xA5"}, // n tilde
        {"Arial Bold", "Arial Bold"},
        {"\x80", "?"}, // the euro sign has no place in 850
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.oem), oem(c.ansi)) << c.ansi;
    // The source and destination are the same buffer, converted in place.
    char inPlace[] = "Caf\xE9";
    ASSERT_TRUE(CharToOemA(inPlace, inPlace));
    EXPECT_STREQ("Caf\x82", inPlace);
    char back[8];
    ASSERT_TRUE(OemToCharA("Caf\x82", back));
    EXPECT_STREQ("Caf\xE9", back);
}

TEST(CodePageTest, ShiftJisUnderCodePage932) {
    // The page stays 932 until the end of this test.
    ScopedCodePage japanese(932);
    EXPECT_EQ(932u, GetACP());
    EXPECT_EQ(932u, GetOEMCP());
    EXPECT_NE(0, GetSystemMetrics(SM_DBCSENABLED));
    // Every byte in this list must be a lead byte, and none in the next list.
    for (int b : {0x81, 0x9F, 0xE0, 0xFC})
        EXPECT_TRUE(IsDBCSLeadByte(BYTE(b))) << b;
    for (int b : {0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD})
        EXPECT_FALSE(IsDBCSLeadByte(BYTE(b))) << b;
    // Hiragana a, the kanji 0x967B, a half-width katakana and ASCII.
    std::u16string w = toWide(CP_ACP, "\x82\xA0\x96\x7B\xB1"
                                      "A");
    EXPECT_EQ(std::u16string(u"\u3042\u672C\uFF71A"), w);
    EXPECT_EQ(std::string("\x82\xA0\x96\x7B\xB1"
                          "A"),
              toBytes(CP_ACP, w));
    // CharToOemA copies: both code pages are the same.
    EXPECT_EQ(std::string("\x82\xA0"), oem("\x82\xA0"));
    // A lead byte at the end of the input is undefined.
    EXPECT_EQ(std::u16string(u"A\uFFFD"), toWide(CP_ACP, "A\x82"));
}

TEST(CodePageTest, ConversionErrorsAndSizes) {
    WCHAR wide[4];
    // An unknown code page number fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(0, MultiByteToWideChar(12345, 0, "a", 1, wide, 4));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    // A length of -1 counts the terminating NUL, so seven characters do not fit in four.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 4));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    // -1 converts the NUL too.
    EXPECT_EQ(4, MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4));
    EXPECT_EQ(u'\0', wide[3]);
    // With MB_ERR_INVALID_CHARS, an incomplete UTF-8 sequence fails instead of being replaced.
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3", 1, wide, 4));
    EXPECT_EQ(DWORD(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
    char bytes[8];
    BOOL usedDefault = FALSE;
    // A character the page lacks becomes '?' and sets usedDefault; two characters still give two
    // bytes.
    EXPECT_EQ(2, WideCharToMultiByte(CP_ACP, 0, u"\u3042x", 2, bytes, 8, nullptr, &usedDefault));
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ('?', bytes[0]);
    EXPECT_EQ(std::string("\xC3\xA9"), toBytes(CP_UTF8, u"\u00E9"));
}

TEST(CodePageTest, AnsiPathsBecomeUtf8) {
    // Backslashes become slashes and ANSI bytes become UTF-8. SdNativeNameToAnsi fails for a name
    // the current page cannot hold and succeeds once the page changes.
    EXPECT_EQ("/tmp/fonts/a.wft", SdAnsiPathToNative("/tmp\\fonts\\a.wft"));
    EXPECT_EQ("Caf\xC3\xA9", SdAnsiPathToNative("Caf\xE9"));
    std::string ansi;
    EXPECT_TRUE(SdNativeNameToAnsi("Caf\xC3\xA9", ansi));
    EXPECT_EQ("Caf\xE9", ansi);
    EXPECT_FALSE(SdNativeNameToAnsi("\xE3\x81\x82", ansi));
    ScopedCodePage japanese(932);
    EXPECT_TRUE(SdNativeNameToAnsi("\xE3\x81\x82", ansi));
    EXPECT_EQ("\x82\xA0", ansi);
}

// Each ANSI code page with its OEM partner: a letter of its script both ways, and the same
// letter in the OEM code page.
TEST(CodePageTest, EveryLocalesCodePageWithItsOemPartner) {
    // A null oemBytes means the OEM page is the ANSI page, so the bytes must come back unchanged.
    // doubleByte also predicts whether the first byte is a lead byte.
    struct Case {
        UINT ansi, oem;
        const char* bytes; // ANSI
        const char16_t* text;
        const char* oemBytes;
        bool doubleByte;
    } cases[] = {
        {1250, 852, "\xA3\xF3" "d\x9F", u"\u0141\u00F3d\u017A", "\x9D\xA2\x64\xAB", false},
        {1251, 866, "\xC6\xE8\xE2", u"\u0416\u0438\u0432", "\x86\xA8\xA2", false},
        {1253, 737, "\xD9\xEC\xDD", u"\u03A9\u03BC\u03AD", "\x97\xA3\xE2", false},
        {1254, 857, "\xFE\xF0", u"\u015F\u011F", "\x9F\xA7", false},
        {1255, 862, "\xF9\xEC", u"\u05E9\u05DC", "\x99\x8C", false},
        {1256, 720, "\xDA\xE1", u"\u0639\u0644", "\xE3\xE9", false},
        {1257, 775, "\xC0\xE0", u"\u0104\u0105", "\xB5\xD0", false},
        {874, 874, "\xA1\xD2", u"\u0E01\u0E32", "\xA1\xD2", false},
        {1258, 1258, "Vi\xEA", u"Vi\u00EA", "Vi\xEA", false},
        {932, 932, "\x83\x4A\x83\x74\x83\x46", u"\u30AB\u30D5\u30A7", nullptr, true},
        {936, 936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587", nullptr, true},
        {949, 949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00", nullptr, true},
        {950, 950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ansi);
        // The scope ends with each iteration, so every case starts from the default page.
        ScopedCodePage page(c.ansi);
        EXPECT_EQ(c.ansi, GetACP());
        EXPECT_EQ(c.oem, GetOEMCP());
        EXPECT_EQ(c.doubleByte ? 1 : 0, GetSystemMetrics(SM_DBCSENABLED));
        EXPECT_EQ(c.doubleByte, IsDBCSLeadByte(BYTE(c.bytes[0])) != FALSE);
        EXPECT_EQ(std::u16string(c.text), toWide(CP_ACP, c.bytes));
        EXPECT_EQ(std::string(c.bytes), toBytes(CP_ACP, c.text));
        const std::string expectedOem = c.oemBytes != nullptr ? c.oemBytes : c.bytes;
        EXPECT_EQ(expectedOem, oem(c.bytes));
        char back[16] = {};
        ASSERT_TRUE(OemToCharA(expectedOem.c_str(), back));
        EXPECT_STREQ(c.bytes, back);
    }
    // A page the layer does not hold changes nothing.
    EXPECT_EQ(0u, SdSetCodePage(65001));
    EXPECT_EQ(0u, SdSetCodePage(437));
    EXPECT_EQ(1252u, GetACP());
}

TEST(CodePageTest, LocaleNamesGiveTheirLanguagesCodePage) {
    struct Case {
        const char* locale;
        UINT codePage;
        LANGID language;
    } cases[] = {
        {"", 1252, 0x0409},
        {"C", 1252, 0x0409},
        {"POSIX", 1252, 0x0409},
        {"C.UTF-8", 1252, 0x0409},
        {"en_US.UTF-8", 1252, 0x0409},
        {"de_DE.UTF-8", 1252, 0x0407},
        {"pl_PL.UTF-8", 1250, 0x0415},
        {"pl_PL.ISO-8859-2", 1250, 0x0415},
        {"cs_CZ", 1250, 0x0405},
        {"ru_RU.UTF-8", 1251, 0x0419},
        {"uk_UA.UTF-8", 1251, 0x0422},
        {"sr_RS.UTF-8", 1251, 0x0C1A},
        {"sr_RS.UTF-8@latin", 1250, 0x081A},
        {"el_GR.UTF-8", 1253, 0x0408},
        {"tr_TR.UTF-8", 1254, 0x041F},
        {"he_IL.UTF-8", 1255, 0x040D},
        {"ar_EG.UTF-8", 1256, 0x0C01},
        {"ar_SA.UTF-8", 1256, 0x0401},
        {"lt_LT.UTF-8", 1257, 0x0427},
        {"vi_VN.UTF-8", 1258, 0x042A},
        {"th_TH.UTF-8", 874, 0x041E},
        {"ja_JP.UTF-8", 932, 0x0411},
        {"ja_JP.eucJP", 932, 0x0411},
        {"zh_CN.UTF-8", 936, 0x0804},
        {"zh_TW.UTF-8", 950, 0x0404},
        {"zh_HK.UTF-8", 950, 0x0C04},
        {"ko_KR.UTF-8", 949, 0x0412},
        {"xx_YY.UTF-8", 1252, 0x0409},
    };
    // The part after the dot does not decide: both Polish spellings give 1250. The @latin modifier
    // does decide for sr_RS. Unknown names, C and POSIX fall back to 1252 and language 0x0409.
    for (const Case& c : cases) {
        LANGID language = 0;
        EXPECT_EQ(c.codePage, SdCodePageOfLocale(c.locale, &language)) << c.locale;
        EXPECT_EQ(c.language, language) << c.locale;
    }
    // A null locale and a null language pointer are both accepted.
    EXPECT_EQ(1252u, SdCodePageOfLocale(nullptr, nullptr));
}

// The process's locale as the C library resolves it: LC_ALL before LC_CTYPE before LANG, a
// locale it cannot load taken as "C".
TEST(CodePageTest, ProgramsTakeTheCodePageOfTheirLocale) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"LC_ALL", "", false}, {"LC_CTYPE", "", false}, {"LANG", "", false}};
    // The three variables are saved and put back at the end, so later tests see the environment
    // unchanged.
    for (Saved& s : saved)
        if (const char* v = getenv(s.name)) s.value = v, s.set = true;
    const UINT before = GetACP();
    const LANGID languageBefore = GetUserDefaultLangID();
    // The check asks whether the C library can load the locale. A locale missing from the machine
    // expects 1252, just as a locale that does not exist does.
    auto installed = [](const char* name) {
        locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(0));
        if (l) freelocale(l);
        return l != locale_t(0);
    };
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* wanted; // the locale that decides, when installed
        UINT codePage;
    } cases[] = {
        {nullptr, nullptr, nullptr, "C", 1252},
        {nullptr, nullptr, "pl_PL.UTF-8", "pl_PL.UTF-8", 1250},
        {nullptr, "ja_JP.UTF-8", "pl_PL.UTF-8", "ja_JP.UTF-8", 932},
        {"el_GR.UTF-8", "ja_JP.UTF-8", "pl_PL.UTF-8", "el_GR.UTF-8", 1253},
        {"", "", "ru_RU.UTF-8", "ru_RU.UTF-8", 1251},
        {nullptr, nullptr, "xx_NO.UTF-8", "C", 1252}, // no such locale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // The values follow the order of saved: LC_ALL, LC_CTYPE, LANG. A null value unsets the
        // variable, and an empty string sets it empty.
        const char* values[] = {c.lcAll, c.lcCtype, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(saved[i].name, values[i], 1);
            else
                unsetenv(saved[i].name);
        }
        const UINT expected = installed(c.wanted) ? c.codePage : 1252;
        EXPECT_EQ(expected, SdUseLocaleCodePage());
        EXPECT_EQ(expected, GetACP());
    }
    for (const Saved& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    // Both the code page and the user language go back to what they were before the cases ran.
    SdSetCodePage(before);
    SdSetUserDefaultLangID(languageBefore);
}

// Windows show a text as UTF-8 only when all of it is well-formed UTF-8 and it holds more
// than ASCII: a file name of the Linux side. Text of an ANSI code page stays in its code page.
TEST(CodePageTest, TextIsShownAsUtf8OnlyWhenItIsAFileNamesUtf8) {
    struct Case {
        const char* text;
        UINT shown;
    } cases[] = {
        {"", CP_ACP},
        {"plan.wtp", CP_ACP},
        {"Caf\xC3\xA9.wtp", CP_UTF8},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA.wtp", CP_UTF8},
        {"\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xA6.wtp", CP_UTF8},
        {"\xF0\x9F\x98\x80", CP_UTF8},          // beyond the basic plane
        {"Caf\xE9", CP_ACP},                      // 1252
        {"\xA3\xF3" "d\x9F", CP_ACP},             // 1250
        {"\x83\x4A\x83\x74\x83\x46", CP_ACP},    // Shift-JIS
        {"Caf\xC3", CP_ACP},                      // cut short
        {"\xC0\xAF", CP_ACP},                     // overlong
        {"\xED\xA0\x80", CP_ACP},                 // a surrogate
        {"\xF4\x90\x80\x80", CP_ACP},             // past U+10FFFF
        {"\xC3\xA9 and \xE9", CP_ACP},             // UTF-8 and 1252 mixed
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, SdTextCodePage(c.text, std::strlen(c.text))) << c.text;
    // SdTextToWide reads each text in the page SdTextCodePage picks for it, so both spellings give
    // the same characters.
    EXPECT_EQ(std::u16string(u"Caf\u00E9"), SdTextToWide("Caf\xE9", 4));
    EXPECT_EQ(std::u16string(u"Caf\u00E9"), SdTextToWide("Caf\xC3\xA9", 5));
    EXPECT_EQ("Caf\xC3\xA9", SdTextToUtf8("Caf\xE9", 4));
    ScopedCodePage japanese(932);
    EXPECT_EQ("\xE3\x82\xAB", SdTextToUtf8("\x83\x4A", 2));
    EXPECT_EQ("\xE3\x82\xAB", SdTextToUtf8("\xE3\x82\xAB", 3));
    // Characters: a double-byte character's two bytes, a UTF-8 sequence's bytes.
    const char* mixed = "a\x83\x4A\xE3\x82\xAB";
    // SdCharLength returns the bytes in the character at an offset: 1 for the ASCII byte at 0, 2
    // for the double-byte character at 1, and 3 for the UTF-8 sequence at 3.
    EXPECT_EQ(1u, SdCharLength(CP_ACP, mixed, 6, 0));
    EXPECT_EQ(2u, SdCharLength(CP_ACP, mixed, 6, 1));
    EXPECT_EQ(3u, SdCharLength(CP_UTF8, mixed, 6, 3));
    EXPECT_EQ(1u, SdCharLength(CP_UTF8, mixed, 6, 1)); // no sequence starts there
    EXPECT_EQ(1u, SdCharLength(CP_ACP, "\x83", 1, 0)); // a lead byte at the end
}

TEST(CodePageTest, UserLanguageIsUsEnglishUnlessATestSetsIt) {
    EXPECT_EQ(0x0409, GetUserDefaultLangID());
    // The setter returns the previous language. Setting 0 goes back to the default, as the next
    // two checks show.
    EXPECT_EQ(0x0409, SdSetUserDefaultLangID(0x0401));
    EXPECT_EQ(0x0401, GetUserDefaultLangID());
    EXPECT_EQ(0x0401, SdSetUserDefaultLangID(0));
    EXPECT_EQ(0x0409, GetUserDefaultLangID());
}

} // namespace
