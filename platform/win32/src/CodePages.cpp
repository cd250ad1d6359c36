/*
 * Holds the layer's code pages and converts text between them and UTF-16. Each page's tables are
 * built from iconv the first time the page is asked for. decode turns bytes (or UTF-8) into UTF-16
 * and encode turns UTF-16 back. MultiByteToWideChar, WideCharToMultiByte, CharToOemA, convertText
 * and the Sd text and path helpers all go through that pair. g_ansi, g_oem and g_language are
 * plain globals read by every call and are not locked. Until SdSetCodePage or SdUseLocaleCodePage
 * changes them, they give 1252, 850 and DefaultLanguage.
 */
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CodePageText.h"
#include "win32/CodePageTesting.h"
#include "WindowTable.h"
#include "win32/nls.h"

// Every code page is held as tables built once from the C library's converters: a byte (or
// lead × 256 + trail) to UTF-16 and back. Bytes a single-byte code page leaves undefined map
// to the code point of the same value, as the original platform's 1252 table does.

namespace {

// Marks a table slot with no character. decode turns it into Replacement, or fails when strict.
constexpr char16_t Undefined = 0xFFFF;
constexpr char16_t Replacement = 0xFFFD;

// toWide is indexed by a byte, or by lead << 8 | trail. fromWide is its reverse, and because it is
// filled with emplace, the first code that reaches a UTF-16 unit keeps it. lead is only filled for
// double-byte pages.
struct CodePageTable {
    bool doubleByte = false;
    std::array<bool, 256> lead{};
    std::vector<char16_t> toWide;                // 256 entries, or 65536 for double-byte pages
    std::unordered_map<char16_t, WORD> fromWide; // code: a byte, or lead << 8 | trail
};

// Converts one or two bytes (n is 1 or 2) to exactly one UTF-16 unit. The first iconv call resets
// the converter's shift state, so an earlier failed conversion cannot colour this one. The
// little-endian output is put back together from its bytes: {0x34, 0x12} gives 0x1234.
char16_t convertOne(iconv_t cd, const char* bytes, size_t n) {
    char in[2];
    std::memcpy(in, bytes, n);
    char* inPtr = in;
    size_t inLeft = n;
    unsigned char out[16];
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return Undefined;
    // A converter that composes (1258) holds its last character until it is flushed.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) return Undefined;
    if (sizeof out - outLeft != 2) return Undefined; // none, several, or outside the basic plane
    return char16_t(out[0] | (out[1] << 8));
}

// The upper half of 720, which the C library does not convert.
constexpr char16_t kArabicDosHigh[128] = {
    0x0080, 0x0081, 0x00E9, 0x00E2, 0x0084, 0x00E0, 0x0086, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x008D, 0x008E, 0x008F, 0x0090, 0x0651, 0x0652, 0x00F4, 0x00A4, 0x0640,
    0x00FB, 0x00F9, 0x0621, 0x0622, 0x0623, 0x0624, 0x00A3, 0x0625, 0x0626, 0x0627, 0x0628,
    0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633,
    0x0634, 0x0635, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0636, 0x0637, 0x0638,
    0x0639, 0x063A, 0x0641, 0x00B5, 0x0642, 0x0643, 0x0644, 0x0645, 0x0646, 0x0647, 0x0648,
    0x0649, 0x064A, 0x2261, 0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Every one of the 256 bytes ends with a value: ASCII maps to itself, and the upper half comes
// from iconv, from kArabicDosHigh for 720 (for which no converter is opened), or else from the
// byte's own value. So a single-byte toWide holds no Undefined slot, and decode never fails on
// such a page, even when strict. If iconv_open fails, the whole upper half maps to itself.
void buildSingleByte(CodePageTable& t, UINT cp) {
    t.toWide.assign(256, Undefined);
    const std::string name = "CP" + std::to_string(cp);
    iconv_t cd = cp == 720 ? iconv_t(-1) : iconv_open("UTF-16LE", name.c_str());
    for (int b = 0; b < 256; ++b) {
        char c = char(b);
        char16_t w = b < 0x80 ? char16_t(b) : Undefined;
        if (b >= 0x80 && cp == 720) w = kArabicDosHigh[b - 0x80];
        if (b >= 0x80 && cd != iconv_t(-1)) w = convertOne(cd, &c, 1);
        if (w == Undefined) w = char16_t(b);
        t.toWide[b] = w;
        t.fromWide.emplace(w, WORD(b));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
}

// Lead bytes as the original platform marks them: Shift-JIS 81-9F and E0-FC; GBK, the
// unified Hangul code and Big5 81-FE.
bool isLead(UINT cp, int b) {
    if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

// Lead bytes get no single-byte slot, so they stay Undefined on their own. Non-lead bytes at 0x80
// and up are converted one by one. Pairs iconv rejects stay Undefined and are left out of
// fromWide. If no converter opens, the table stays all Undefined.
void buildDoubleByte(CodePageTable& t, UINT cp) {
    t.doubleByte = true;
    t.toWide.assign(65536, Undefined);
    for (int b = 0; b < 256; ++b)
        t.lead[b] = isLead(cp, b);
    const std::string name = "CP" + std::to_string(cp);
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == iconv_t(-1)) return;
    for (int b = 0; b < 256; ++b) {
        if (t.lead[b]) continue;
        char c = char(b);
        char16_t w = b < 0x80 ? char16_t(b) : convertOne(cd, &c, 1);
        t.toWide[b] = w;
        if (w != Undefined) t.fromWide.emplace(w, WORD(b));
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        if (!t.lead[lead]) continue;
        // Only trails 0x40–0xFE (without 0x7F) are tried; pairs with any other trail stay
        // Undefined.
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char pair[2] = {char(lead), char(trail)};
            char16_t w = convertOne(cd, pair, 2);
            t.toWide[(lead << 8) | trail] = w;
            if (w != Undefined) t.fromWide.emplace(w, WORD((lead << 8) | trail));
        }
    }
    iconv_close(cd);
}

// The code pages the layer holds: the ANSI code pages of the original platform's locales and
// their OEM partners.
constexpr UINT kCodePages[] = {720, 737, 775, 850, 852, 857, 862, 866, 874, 932,
                               936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256,
                               1257, 1258};

// These four pages are built by buildDoubleByte and get lead bytes from isLead; every other listed
// page is single-byte.
bool isDoubleByte(UINT cp) {
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// Each page has its own once_flag and slot, matched by its index in kCodePages. A table is built
// at most once, even with concurrent callers, and only when first asked for. The pointer stays
// valid for the life of the program. A page not listed gives null, and so do CP_UTF8 and an
// unresolved CP_ACP, which is why callers resolve first.
const CodePageTable* tableFor(UINT cp) {
    constexpr size_t count = sizeof kCodePages / sizeof kCodePages[0];
    static std::once_flag once[count];
    static CodePageTable tables[count];
    for (size_t i = 0; i < count; ++i) {
        if (kCodePages[i] != cp) continue;
        std::call_once(once[i], [i, cp] {
            if (isDoubleByte(cp))
                buildDoubleByte(tables[i], cp);
            else
                buildSingleByte(tables[i], cp);
        });
        return &tables[i];
    }
    return nullptr;
}

// The OEM code page that goes with an ANSI one.
UINT oemFor(UINT ansi) {
    // Pages with no partner in the list (874, the double-byte pages, 1258) are their own OEM page,
    // so CharToOemA copies them unchanged. 1252 and anything unlisted fall to 850.
    switch (ansi) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1258: return ansi;
    default: return 850;
    }
}

// The pages SdSetCodePage accepts: 874, the four double-byte pages and 1250–1258.
bool isAnsiCodePage(UINT cp) {
    return cp == 874 || isDoubleByte(cp) || (cp >= 1250 && cp <= 1258);
}

UINT g_ansi = 1252;
UINT g_oem = 850;

// CP_ACP and CP_OEMCP resolved; 0 for an unknown code page.
UINT resolve(UINT cp) {
    // A literal page number passes only if it has a table or is CP_UTF8, so 0 means the callers
    // must refuse the page.
    if (cp == CP_ACP) return g_ansi;
    if (cp == CP_OEMCP) return g_oem;
    if (cp == CP_UTF8 || tableFor(cp) != nullptr) return cp;
    return 0;
}

// The length of a well-formed UTF-8 sequence at s[i], 0 when none starts there.
size_t utf8Sequence(const unsigned char* s, size_t n, size_t i) {
    // Lead bytes C0, C1 and F5–FF are refused at once, since they can only begin overlong or
    // out-of-range forms. The checks below refuse E0 9F 80 as overlong and ED A0 80 as a
    // surrogate.
    const unsigned c = s[i];
    const size_t need = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (need == 0 || i + need > n) return 0;
    for (size_t k = 1; k < need; ++k)
        if ((s[i + k] & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (need == 3 && ((c == 0xE0 && s[i + 1] < 0xA0) || (c == 0xED && s[i + 1] > 0x9F)))
        return 0;
    if (need == 4 && ((c == 0xF0 && s[i + 1] < 0x90) || (c == 0xF4 && s[i + 1] > 0x8F)))
        return 0;
    return need;
}

// Decodes bytes into UTF-16; false when a sequence is undefined and strict is set.
bool decode(UINT cp, const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    // A bad byte costs one U+FFFD, and the scan resumes at the next byte. Four bytes F0 9F 98 80
    // build v = 0x1F600. Subtracting 0x10000 leaves 0xF600, which splits into 0xD800 + 0x3D and
    // 0xDC00 + 0x200.
    if (cp == CP_UTF8) {
        size_t i = 0;
        while (i < n) {
            const size_t need = utf8Sequence(s, n, i);
            if (need == 0) {
                if (strict) return false;
                out.push_back(Replacement);
                ++i;
                continue;
            }
            unsigned v = need == 1 ? s[i] : need == 2 ? (s[i] & 0x1F) : need == 3 ? (s[i] & 0x0F) : (s[i] & 0x07);
            for (size_t k = 1; k < need; ++k)
                v = (v << 6) | (s[i + k] & 0x3F);
            if (v >= 0x10000) {
                v -= 0x10000;
                out.push_back(char16_t(0xD800 + (v >> 10)));
                out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
            } else {
                out.push_back(char16_t(v));
            }
            i += need;
        }
        return true;
    }
    // t is assumed non-null: callers pass a page resolve accepted. A lead byte at the end, or
    // followed by NUL, is looked up alone. Its slot is Undefined, so it becomes U+FFFD, or a
    // strict failure.
    const CodePageTable* t = tableFor(cp);
    for (size_t i = 0; i < n; ++i) {
        unsigned code = s[i];
        if (t->doubleByte && t->lead[code]) {
            if (i + 1 < n && s[i + 1] != 0) code = (code << 8) | s[++i];
        }
        char16_t w = code < t->toWide.size() ? t->toWide[code] : Undefined;
        if (w == Undefined) {
            if (strict) return false;
            w = Replacement;
        }
        out.push_back(w);
    }
    return true;
}

// usedDefault is only ever set, never cleared, so callers start it at false. The UTF-8 path
// ignores defaultChar.
void encode(UINT cp, const char16_t* w, size_t n, char defaultChar, std::string& out,
            bool& usedDefault) {
    if (cp == CP_UTF8) {
        for (size_t i = 0; i < n; ++i) {
            unsigned v = w[i];
            if (v >= 0xD800 && v <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 &&
                w[i + 1] <= 0xDFFF) {
                v = 0x10000 + ((v - 0xD800) << 10) + (w[i + 1] - 0xDC00);
                ++i;
            } else if (v >= 0xD800 && v <= 0xDFFF) {
                v = Replacement;
            }
            if (v < 0x80) {
                out.push_back(char(v));
            } else if (v < 0x800) {
                // For v = 0xE9: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
                out.push_back(char(0xC0 | (v >> 6)));
                out.push_back(char(0x80 | (v & 0x3F)));
            } else if (v < 0x10000) {
                out.push_back(char(0xE0 | (v >> 12)));
                out.push_back(char(0x80 | ((v >> 6) & 0x3F)));
                out.push_back(char(0x80 | (v & 0x3F)));
            } else {
                out.push_back(char(0xF0 | (v >> 18)));
                out.push_back(char(0x80 | ((v >> 12) & 0x3F)));
                out.push_back(char(0x80 | ((v >> 6) & 0x3F)));
                out.push_back(char(0x80 | (v & 0x3F)));
            }
        }
        return;
    }
    // Each UTF-16 unit is looked up on its own, so both halves of a surrogate pair fall to
    // defaultChar. A code above 0xFF is a double-byte pair and is written lead first.
    const CodePageTable* t = tableFor(cp);
    for (size_t i = 0; i < n; ++i) {
        auto it = t->fromWide.find(w[i]);
        if (it == t->fromWide.end()) {
            out.push_back(defaultChar);
            usedDefault = true;
            continue;
        }
        if (it->second > 0xFF) out.push_back(char(it->second >> 8));
        out.push_back(char(it->second & 0xFF));
    }
}

} // namespace

// Returns the previous ANSI page, or 0 with nothing changed for a page that is not ANSI. The OEM
// page always follows the new ANSI one.
UINT SdSetCodePage(UINT ansiCodePage) {
    if (!isAnsiCodePage(ansiCodePage)) return 0;
    const UINT before = g_ansi;
    g_ansi = ansiCodePage;
    g_oem = oemFor(ansiCodePage);
    return before;
}

namespace {
constexpr LANGID DefaultLanguage = 0x0409;
LANGID g_language = DefaultLanguage;

// What a locale's language (and for some its territory or script) stands for: the ANSI code
// page and the user's language of the original platform.
struct LocaleEntry {
    const char* language; // ISO 639 code
    const char* territory; // null: any
    UINT codePage;
    LANGID langId;
};

constexpr LocaleEntry kLocales[] = {
    {"ja", nullptr, 932, 0x0411},  {"ko", nullptr, 949, 0x0412},  {"zh", "TW", 950, 0x0404},
    {"zh", "HK", 950, 0x0C04},     {"zh", "MO", 950, 0x1404},     {"zh", "SG", 936, 0x1004},
    {"zh", nullptr, 936, 0x0804},  {"pl", nullptr, 1250, 0x0415}, {"cs", nullptr, 1250, 0x0405},
    {"sk", nullptr, 1250, 0x041B}, {"hu", nullptr, 1250, 0x040E}, {"sl", nullptr, 1250, 0x0424},
    {"hr", nullptr, 1250, 0x041A}, {"ro", nullptr, 1250, 0x0418}, {"sq", nullptr, 1250, 0x041C},
    {"bs", nullptr, 1250, 0x141A}, {"ru", nullptr, 1251, 0x0419}, {"uk", nullptr, 1251, 0x0422},
    {"be", nullptr, 1251, 0x0423}, {"bg", nullptr, 1251, 0x0402}, {"mk", nullptr, 1251, 0x042F},
    {"sr", nullptr, 1251, 0x0C1A}, {"kk", nullptr, 1251, 0x043F}, {"ky", nullptr, 1251, 0x0440},
    {"tt", nullptr, 1251, 0x0444}, {"mn", nullptr, 1251, 0x0450}, {"el", nullptr, 1253, 0x0408},
    {"tr", nullptr, 1254, 0x041F}, {"az", nullptr, 1254, 0x042C}, {"uz", nullptr, 1254, 0x0443},
    {"he", nullptr, 1255, 0x040D}, {"iw", nullptr, 1255, 0x040D}, {"yi", nullptr, 1255, 0x043D},
    {"ar", "EG", 1256, 0x0C01},    {"ar", "IQ", 1256, 0x0801},    {"ar", "JO", 1256, 0x2C01},
    {"ar", "MA", 1256, 0x1801},    {"ar", "DZ", 1256, 0x1401},    {"ar", "TN", 1256, 0x1C01},
    {"ar", "LB", 1256, 0x3001},    {"ar", "SY", 1256, 0x2801},    {"ar", "AE", 1256, 0x3801},
    {"ar", nullptr, 1256, 0x0401}, {"fa", nullptr, 1256, 0x0429}, {"ur", nullptr, 1256, 0x0420},
    {"lt", nullptr, 1257, 0x0427}, {"lv", nullptr, 1257, 0x0426}, {"et", nullptr, 1257, 0x0425},
    {"vi", nullptr, 1258, 0x042A}, {"th", nullptr, 874, 0x041E},  {"de", "AT", 1252, 0x0C07},
    {"de", "CH", 1252, 0x0807},    {"de", nullptr, 1252, 0x0407}, {"fr", "CA", 1252, 0x0C0C},
    {"fr", "BE", 1252, 0x080C},    {"fr", "CH", 1252, 0x100C},    {"fr", nullptr, 1252, 0x040C},
    {"it", nullptr, 1252, 0x0410}, {"es", nullptr, 1252, 0x0C0A}, {"pt", "BR", 1252, 0x0416},
    {"pt", nullptr, 1252, 0x0816}, {"nl", "BE", 1252, 0x0813},    {"nl", nullptr, 1252, 0x0413},
    {"sv", nullptr, 1252, 0x041D}, {"da", nullptr, 1252, 0x0406}, {"nb", nullptr, 1252, 0x0414},
    {"nn", nullptr, 1252, 0x0814}, {"no", nullptr, 1252, 0x0414}, {"fi", nullptr, 1252, 0x040B},
    {"is", nullptr, 1252, 0x040F}, {"ca", nullptr, 1252, 0x0403}, {"en", "GB", 1252, 0x0809},
    {"en", "AU", 1252, 0x0C09},    {"en", "CA", 1252, 0x1009},    {"en", "IE", 1252, 0x1809},
    {"en", nullptr, 1252, 0x0409},
};

// "language[_territory][.charset][@modifier]"; C, POSIX and names of no known language give
// 1252 and US English.
LocaleEntry entryFor(const std::string& locale) {
    // "sr_RS.UTF-8@latin" splits into language "sr", territory "RS" and modifier "latin", and
    // gives 1250. The charset is ignored. An empty name matches nothing and falls to the last
    // line.
    const size_t end = locale.find_first_of(".@");
    const std::string head = locale.substr(0, end);
    const size_t underscore = head.find('_');
    const std::string language = head.substr(0, underscore);
    const std::string territory =
        underscore == std::string::npos ? std::string() : head.substr(underscore + 1);
    const std::string modifier =
        locale.find('@') == std::string::npos ? std::string() : locale.substr(locale.find('@') + 1);
    for (const LocaleEntry& e : kLocales) {
        if (language != e.language) continue;
        if (e.territory != nullptr && territory != e.territory) continue;
        LocaleEntry found = e;
        // Serbian and Uzbek are written in both scripts: the modifier tells which.
        if (language == "sr" && modifier == "latin") found = {"sr", nullptr, 1250, 0x081A};
        if (language == "uz" && modifier == "cyrillic") found = {"uz", nullptr, 1251, 0x0843};
        return found;
    }
    return {"", nullptr, 1252, DefaultLanguage};
}

} // namespace

UINT SdCodePageOfLocale(const char* locale, LANGID* language) {
    // A null locale is treated as "" and gets the defaults.
    const LocaleEntry e = entryFor(locale != nullptr ? locale : "");
    if (language != nullptr) *language = e.langId;
    return e.codePage;
}

UINT SdUseLocaleCodePage() {
    // The C library takes the first of these that is set and not empty; a locale it cannot
    // load leaves it in "C".
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    std::string locale = "C";
    if (name != nullptr) {
        // newlocale only checks that the name loads; it is freed at once.
        if (locale_t loaded = newlocale(LC_CTYPE_MASK, name, locale_t(0))) {
            freelocale(loaded);
            locale = name;
        }
    }
    LANGID language = DefaultLanguage;
    const UINT cp = SdCodePageOfLocale(locale.c_str(), &language);
    // Every page in kLocales is an ANSI page, so this call always takes effect.
    SdSetCodePage(cp);
    g_language = language;
    return cp;
}

WORD SdSetUserDefaultLangID(WORD language) {
    const LANGID before = g_language;
    // 0 puts the default back; the previous language is returned either way.
    g_language = language != 0 ? language : DefaultLanguage;
    return before;
}

LANGID GetUserDefaultLangID() {
    return g_language;
}

UINT GetACP() {
    return g_ansi;
}

UINT GetOEMCP() {
    return g_oem;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    UINT cp = resolve(codePage);
    // UTF-8 and unknown pages are refused. A single-byte page gives FALSE for every byte.
    if (cp == 0 || cp == CP_UTF8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CodePageTable* t = tableFor(cp);
    return t->doubleByte && t->lead[testChar];
}

BOOL IsDBCSLeadByte(BYTE testChar) {
    return IsDBCSLeadByteEx(CP_ACP, testChar);
}

int GetSystemMetrics(int index) {
    // Answered from the current ANSI page's table; every other index goes to the window layer.
    if (index == SM_DBCSENABLED) return tableFor(g_ansi)->doubleByte ? 1 : 0;
    return sduser::systemMetric(index);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                        LPWSTR wideChar, int cchWideChar) {
    // Flags other than MB_ERR_INVALID_CHARS are ignored.
    UINT cp = resolve(codePage);
    if (cp == 0 || multiByte == nullptr || cbMultiByte == 0 || cbMultiByte < -1 ||
        cchWideChar < 0 || (cchWideChar > 0 && wideChar == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1, the terminator is converted too, so the count and the output include it.
    size_t n = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : size_t(cbMultiByte);
    std::u16string wide;
    if (!decode(cp, reinterpret_cast<const unsigned char*>(multiByte), n,
                (flags & MB_ERR_INVALID_CHARS) != 0, wide)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // The whole text is converted before the buffer is checked, so nothing is written when it is
    // too small; 0 asks only for the length.
    if (cchWideChar == 0) return int(wide.size());
    if (wide.size() > size_t(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wideChar, wide.data(), wide.size() * sizeof(char16_t));
    return int(wide.size());
}

// The flags are ignored. For UTF-8, passing defaultChar or usedDefaultChar is an invalid
// parameter.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    UINT cp = resolve(codePage);
    if (cp == 0 || wideChar == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && multiByte == nullptr) ||
        (cp == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (cchWideChar == -1) {
        while (wideChar[n] != 0)
            ++n;
        ++n;
    } else {
        n = size_t(cchWideChar);
    }
    std::string bytes;
    bool used = false;
    encode(cp, wideChar, n, defaultChar != nullptr ? *defaultChar : '?', bytes, used);
    // Set before the buffer check, so it is filled in even when the call then fails for lack of
    // room.
    if (usedDefaultChar != nullptr) *usedDefaultChar = used ? TRUE : FALSE;
    if (cbMultiByte == 0) return int(bytes.size());
    if (bytes.size() > size_t(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multiByte, bytes.data(), bytes.size());
    return int(bytes.size());
}

namespace {

// The source is decoded in full before anything is written, so destination may be the same buffer
// as source. It needs room for the converted bytes plus a NUL. decode's result is ignored, since
// without strict it always succeeds.
BOOL convertNames(UINT from, UINT to, LPCSTR source, LPSTR destination) {
    if (source == nullptr || destination == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t n = std::strlen(source);
    if (from == to) {
        std::memmove(destination, source, n + 1);
        return TRUE;
    }
    std::u16string wide;
    decode(from, reinterpret_cast<const unsigned char*>(source), n, false, wide);
    std::string bytes;
    bool used = false;
    encode(to, wide.data(), wide.size(), '?', bytes, used);
    // Both pages are single-byte here, so the result has the length of the source.
    std::memcpy(destination, bytes.data(), bytes.size());
    destination[bytes.size()] = 0;
    return TRUE;
}

} // namespace

std::string sdnls::convertText(UINT from, UINT to, const std::string& text) {
    const UINT source = resolve(from), target = resolve(to);
    // Pure ASCII, an unknown page on either side, or the same page on both sides give the text
    // back unchanged.
    if (source == 0 || target == 0 || source == target ||
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return text;
    std::u16string wide;
    decode(source, reinterpret_cast<const unsigned char*>(text.data()), text.size(), false, wide);
    std::string out;
    bool used = false;
    encode(target, wide.data(), wide.size(), '?', out, used);
    return out;
}

std::string sdnls::utf8Of(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::string();
    std::u16string wide;
    // For c >= 0x10000, a surrogate pair is built first, as decode does, and encode turns it back
    // into one four-byte sequence.
    if (c >= 0x10000)
        wide = {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    else
        wide = {char16_t(c)};
    std::string out;
    bool used = false;
    encode(CP_UTF8, wide.data(), wide.size(), '?', out, used);
    return out;
}

// Both directions use the pages current at the time of the call.
BOOL CharToOemA(LPCSTR source, LPSTR destination) {
    return convertNames(g_ansi, g_oem, source, destination);
}

BOOL OemToCharA(LPCSTR source, LPSTR destination) {
    return convertNames(g_oem, g_ansi, source, destination);
}

// Gives CP_UTF8 only when every byte forms well-formed UTF-8 and at least one sequence is longer
// than a byte. "caf\xC3\xA9" gives CP_UTF8. "caf\xE9" gives CP_ACP, because E9 needs three bytes
// and only one is left. Null text, pure ASCII and any bad byte also give CP_ACP.
UINT SdTextCodePage(const char* text, size_t length) {
    if (text == nullptr) return CP_ACP;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    bool beyondAscii = false;
    for (size_t i = 0; i < length;) {
        const size_t n = utf8Sequence(s, length, i);
        if (n == 0) return CP_ACP;
        beyondAscii = beyondAscii || n > 1;
        i += n;
    }
    return beyondAscii ? CP_UTF8 : CP_ACP;
}

std::u16string SdTextToWide(const char* text, size_t length) {
    std::u16string wide;
    if (text == nullptr || length == 0) return wide;
    decode(SdTextCodePage(text, length) == CP_UTF8 ? CP_UTF8 : g_ansi,
           reinterpret_cast<const unsigned char*>(text), length, false, wide);
    return wide;
}

std::string SdTextToUtf8(const char* text, size_t length) {
    if (text == nullptr || length == 0) return std::string();
    // Text that reads as UTF-8 is returned as it is; anything else is decoded as the ANSI page.
    if (SdTextCodePage(text, length) == CP_UTF8) return std::string(text, length);
    const std::u16string wide = SdTextToWide(text, length);
    std::string out;
    bool used = false;
    encode(CP_UTF8, wide.data(), wide.size(), '?', out, used);
    return out;
}

size_t SdCharLength(UINT codePage, const char* text, size_t length, size_t at) {
    if (text == nullptr || at >= length) return 1;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // CP_UTF8 is tested before resolve, because it has no table. An invalid byte counts as one.
    if (codePage == CP_UTF8) {
        const size_t n = utf8Sequence(s, length, at);
        return n == 0 ? 1 : n;
    }
    const CodePageTable* t = tableFor(resolve(codePage));
    // 2 only for a lead byte of a double-byte page with a non-NUL byte after it. Unknown pages
    // count 1.
    return t != nullptr && t->doubleByte && t->lead[s[at]] && at + 1 < length && s[at + 1] != 0
               ? 2
               : 1;
}

// For "a\xC3\xA9" cut at 2: byte 2 (A9) is a continuation, so the cut steps back to 1. Byte 1 (C3)
// is not, so "a" is returned and the half character is dropped.
std::string SdCutUtf8(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    const auto continuation = [&](size_t at) {
        return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    // A sequence has at most three bytes after its first; more are no UTF-8, cut anywhere.
    size_t cut = bytes;
    for (int back = 0; back < 3 && cut > 0 && continuation(cut); ++back)
        --cut;
    return text.substr(0, continuation(cut) ? bytes : cut);
}

std::string SdFilePathToNative(const char* path) {
    std::string result = path != nullptr ? path : "";
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

std::string SdAnsiPathToNative(const char* ansiPath) {
    std::string result;
    if (ansiPath == nullptr) return result;
    std::u16string wide;
    decode(g_ansi, reinterpret_cast<const unsigned char*>(ansiPath), std::strlen(ansiPath), false,
           wide);
    bool used = false;
    encode(CP_UTF8, wide.data(), wide.size(), '?', result, used);
    // Swapping after encoding is sound because every byte of a UTF-8 multi-byte sequence is 0x80
    // or above, so only a real backslash is 0x5C.
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

// False when native is not well-formed UTF-8, and then ansi is left as it was. False also when
// some character has no ANSI byte, and then ansi holds the text with '?' in its place.
bool SdNativeNameToAnsi(const std::string& native, std::string& ansi) {
    std::u16string wide;
    if (!decode(CP_UTF8, reinterpret_cast<const unsigned char*>(native.data()), native.size(), true,
                wide))
        return false;
    ansi.clear();
    bool used = false;
    encode(g_ansi, wide.data(), wide.size(), '?', ansi, used);
    return !used;
}
