// Titles for the properties older clients read: Latin-1 STRING where every character is one of
// Latin-1's, else compound text with UTF-8 segments, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "../src/LegacyText.h"

namespace {

TEST(LegacyTextTest, Latin1WhereItFitsElseCompoundText) {
    const struct {
        const char* what;
        std::string utf8;
        bool compound;
        std::string bytes;
    } cases[] = {
        {"empty", "", false, ""},
        {"ASCII", "plan.wtp - signdesk", false, "plan.wtp - signdesk"},
        {"Latin-1", "Caf\xC3\xA9 \xC3\x9F\xC3\xBF", false, "Caf\xE9 \xDF\xFF"},
        {"tab and newline stay", "a\tb\nc", false, "a\tb\nc"},
        {"other controls", "a\x01" "b\x7F" "c\xC2\x85", false, "a?b?c?"},
        {"bytes that are no UTF-8", "a\xFF" "b\xC3", true,
         "a\x1B%G\xEF\xBF\xBD\x1B%@\x1B(Bb\x1B%G\xEF\xBF\xBD\x1B%@"},
        // Ł and ź are no Latin-1; ó is, in GR, designated again after the segment.
        {"Polish", "\xC5\x81\xC3\xB3" "d\xC5\xBA.wtp", true,
         "\x1B%G\xC5\x81\x1B%@\x1B-A\xF3\x1B(Bd\x1B%G\xC5\xBA\x1B%@\x1B(B.wtp"},
        {"a run of other letters is one segment", "x \xCE\xB1\xCE\xB2\xF0\x9F\x98\x80", true,
         "x \x1B%G\xCE\xB1\xCE\xB2\xF0\x9F\x98\x80\x1B%@"},
        {"Latin-1 before any segment needs no designation", "\xC3\xA9\xE6\x96\x87", true,
         "\xE9\x1B%G\xE6\x96\x87\x1B%@"},
        {"overlong and surrogate forms are no characters", "\xC0\xAF\xED\xA0\x80", true,
         "\x1B%G\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x1B%@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sdxcb::LegacyText text = sdxcb::LegacyTextOf(c.utf8);
        EXPECT_EQ(text.compound, c.compound);
        EXPECT_EQ(text.bytes, c.bytes);
    }
}

} // namespace
