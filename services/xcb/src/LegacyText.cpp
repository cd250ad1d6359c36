/*
 * Turns a UTF-8 title into the bytes of a STRING or COMPOUND_TEXT property. decode yields code
 * points, LegacyTextOf replaces the characters neither type holds and picks the type, then writes
 * Latin-1 bytes as they are and wraps each run above U+00FF, re-encoded by appendUtf8, in a UTF-8
 * segment, keeping track of which halves are still designated.
 */
#include "LegacyText.h"

#include <vector>

namespace sdxcb {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The characters of UTF-8 text; a byte that starts no well-formed sequence is U+FFFD.
std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Lead bytes 0x80 to 0xC1 and 0xF5 up start nothing (length 0); 0xC0 and 0xC1 could only
        // begin overlong two-byte forms, so no two-byte overlong check is needed below.
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                          : lead >= 0xE0 && lead <= 0xEF  ? 3
                                          : lead >= 0xF0 && lead <= 0xF4  ? 4
                                                                          : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & (0x7F >> length);
        bool good = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            good = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        if (good && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                     (length == 4 && (c < 0x10000 || c > 0x10FFFF))))
            good = false;
        out.push_back(good ? c : kReplacement);
        // After a bad sequence only one byte is skipped, so the next byte is tried as a lead: E2
        // 41 gives U+FFFD and then 'A'.
        i += good ? std::size_t(length) : 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

LegacyText LegacyTextOf(std::string_view utf8) {
    std::vector<char32_t> text = decode(utf8);
    bool latin1 = true;
    for (char32_t& c : text) {
        // Replaced before the Latin-1 test, so C1 controls and DEL count as '?', never as
        // themselves, and the GR branch below only sees 0xA0 and up.
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c < 0xA0)) c = '?';
        latin1 = latin1 && c <= 0xFF;
    }
    LegacyText out;
    out.compound = !latin1;
    bool asciiInGL = true, latin1InGR = true, inUtf8 = false;
    for (char32_t c : text) {
        if (c > 0xFF) {
            if (!inUtf8) out.bytes += "\x1B%G";
            inUtf8 = true;
            appendUtf8(out.bytes, c);
            continue;
        }
        if (inUtf8) {
            out.bytes += "\x1B%@";
            // Closing a segment leaves neither half designated: in "a€b" the b follows ESC % @ and
            // then ESC ( B. In STRING output no character passes 0xFF, so no escape is ever
            // written.
            inUtf8 = asciiInGL = latin1InGR = false;
        }
        if (c < 0x80 && !asciiInGL) {
            out.bytes += "\x1B(B";
            asciiInGL = true;
        } else if (c >= 0xA0 && !latin1InGR) {
            out.bytes += "\x1B-A";
            latin1InGR = true;
        }
        out.bytes += char(c);
    }
    if (inUtf8) out.bytes += "\x1B%@";
    return out;
}

} // namespace sdxcb
