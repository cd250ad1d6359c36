#pragma once
// A window's title as the properties older clients read (WM_NAME, WM_ICON_NAME) carry it, as X
// toolkits write them: ISO Latin-1 typed STRING when every character is one of Latin-1's, else
// compound text typed COMPOUND_TEXT. Compound text starts with ASCII in GL and Latin-1's right
// half in GR; a run of other characters is a UTF-8 segment (ESC % G ... ESC % @), after which
// the next Latin-1 run designates the half it needs again (ESC ( B, ESC - A). Control
// characters other than tab and newline, which neither type holds, become '?'; bytes that are
// no UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace sdxcb {

struct LegacyText {
    bool compound = false; // COMPOUND_TEXT; else STRING
    std::string bytes;
};

LegacyText LegacyTextOf(std::string_view utf8);

} // namespace sdxcb
