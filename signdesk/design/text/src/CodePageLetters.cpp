/*
 * Works out which letters of UTF-16 text the current locale's ANSI code page can hold, turns those
 * into code-page bytes and gathers the rest, then builds a note naming the left-out letters, a
 * listed code page that holds them all and the current one. Every conversion goes through
 * WideCharToMultiByte, and kScripts fixes both the search order and the names shown.
 */
#include "text/CodePageLetters.h"

#include <algorithm>
#include <vector>

#include "TextSupport.h"
#include "text/TextResourceIds.h"
#include "win32/nls.h"

namespace {

constexpr char32_t ByteOrderMark = 0xFEFF, Replacement = 0xFFFD;

// The ANSI code pages of the locales, in the order a locale is looked for: each script's
// single-byte code page before the double-byte ones, which hold Latin, Greek and Cyrillic
// letters too. `locale` is one whose code page it is.
struct CodePageScript {
    UINT codePage;
    const char* script;
    const char* aScript; // with its article
    const char* locale;
};
constexpr CodePageScript kScripts[] = {
    {1252, "Western European", "a Western European", "en_US.UTF-8"},
    {1250, "Central European", "a Central European", "pl_PL.UTF-8"},
    {1251, "Cyrillic", "a Cyrillic", "ru_RU.UTF-8"},
    {1253, "Greek", "a Greek", "el_GR.UTF-8"},
    {1254, "Turkish", "a Turkish", "tr_TR.UTF-8"},
    {1255, "Hebrew", "a Hebrew", "he_IL.UTF-8"},
    {1256, "Arabic", "an Arabic", "ar_EG.UTF-8"},
    {1257, "Baltic", "a Baltic", "lt_LT.UTF-8"},
    {1258, "Vietnamese", "a Vietnamese", "vi_VN.UTF-8"},
    {874, "Thai", "a Thai", "th_TH.UTF-8"},
    {932, "Japanese", "a Japanese", "ja_JP.UTF-8"},
    {936, "Simplified Chinese", "a Simplified Chinese", "zh_CN.UTF-8"},
    {949, "Korean", "a Korean", "ko_KR.UTF-8"},
    {950, "Traditional Chinese", "a Traditional Chinese", "zh_TW.UTF-8"},
};

const CodePageScript* ScriptOf(UINT codePage) {
    for (const CodePageScript& s : kScripts)
        if (s.codePage == codePage) return &s;
    return nullptr;
}

// The letter's code in the code page; 0 when it has none. Code pages hold no letter past the
// basic plane.
std::uint16_t CodeIn(UINT codePage, char32_t letter) {
    // Zero, letters past the basic plane and surrogate halves get no code; ASCII is its own code
    // without asking the code page.
    if (letter == 0 || letter > 0xFFFF || (letter >= 0xD800 && letter <= 0xDFFF)) return 0;
    if (letter < 0x80) return std::uint16_t(letter);
    const WCHAR wide = WCHAR(letter);
    char out[4] = {};
    BOOL defaulted = FALSE;
    // With "?" as the default character, `defaulted` tells an unmappable letter from a real
    // question mark; a two-byte result is packed lead byte high, so lead 0x8A and trail 0x40 give
    // 0x8A40.
    const int n = WideCharToMultiByte(codePage, 0, &wide, 1, out, sizeof out, "?", &defaulted);
    if (defaulted || n < 1 || n > 2) return 0;
    return n == 1 ? std::uint16_t(BYTE(out[0])) : std::uint16_t(BYTE(out[0]) << 8 | BYTE(out[1]));
}

std::string Utf8Of(const std::u32string& letters) {
    std::u16string wide;
    for (char32_t c : letters) {
        // Letters past the basic plane become surrogate pairs: 0x1F600 gives 0xD83D 0xDE00; values
        // above 0x10FFFF become U+FFFD.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            wide += char16_t(0xD800 + ((c - 0x10000) >> 10));
            wide += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += char16_t(c > 0xFFFF ? Replacement : c);
        }
    }
    if (wide.empty()) return std::string();
    // The first call measures the UTF-8 length, the second fills the buffer.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(std::size_t(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr,
                            nullptr);
    return utf8;
}

} // namespace

std::uint16_t AnsiCodeOfLetter(char32_t letter) {
    return CodeIn(CP_ACP, letter);
}

std::string AnsiLettersOf(const std::u16string& text, std::u32string& leftOut) {
    std::string ansi;
    // Reading stops at the first NUL; a lead surrogate followed by a trail one makes one letter, a
    // lone half becomes U+FFFD, and a byte order mark is dropped.
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = Replacement;
        }
        if (c == ByteOrderMark) continue;
        // A two-byte code is written lead byte first; a letter with no code is not written and
        // joins leftOut only when leftOut lacks it, so letters from earlier calls are not listed
        // twice.
        if (const std::uint16_t code = AnsiCodeOfLetter(c)) {
            if (code > 0xFF) ansi += char(code >> 8);
            ansi += char(code & 0xFF);
        } else if (leftOut.find(c) == std::u32string::npos) {
            leftOut += c;
        }
    }
    return ansi;
}

UINT CodePageWithLetters(const std::u32string& letters) {
    if (letters.empty()) return 0;
    // The first code page in kScripts order, other than the current one, that codes every letter
    // wins; one letter past the basic plane has no code anywhere, so it makes the answer 0.
    for (const CodePageScript& s : kScripts)
        if (s.codePage != GetACP() && std::all_of(letters.begin(), letters.end(), [&](char32_t c) {
                return CodeIn(s.codePage, c) != 0;
            }))
            return s.codePage;
    return 0;
}

CString LeftOutLettersNote(const std::u32string& letters) {
    constexpr std::size_t NamedLetters = 8;
    // At most eight letters are named: ten left-out letters show the first eight followed by
    // "...".
    std::string named = Utf8Of(letters.substr(0, NamedLetters));
    if (letters.size() > NamedLetters) named += "...";
    // What is needed first: a narrow status bar shows the start.
    CString need;
    if (const CodePageScript* s = ScriptOf(CodePageWithLetters(letters)))
        need = FillParts(LoadTextString(IDS_LETTERS_NEED_LOCALE, "they need %s locale such as %s"),
                         {s->aScript, s->locale});
    else
        need = LoadTextString(IDS_LETTERS_NEED_NO_LOCALE, "no locale's code page has them all");
    CString own;
    own.Format("%u", GetACP());
    if (const CodePageScript* s = ScriptOf(GetACP())) own += CString(", ") + s->script;
    return FillParts(LoadTextString(IDS_LETTERS_LEFT_OUT,
                                    "%s left out: %s (lettering takes the letters of the locale's "
                                    "code page: here %s)"),
                     {CString(named.c_str()), need, own});
}
