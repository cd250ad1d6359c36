#include <doc/AutoSaveNames.h>

#include <gtest/gtest.h>
#include <win32/nls.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using AutoSaveNames::CopyName;
using AutoSaveNames::IsCopyNameOf;
using AutoSaveNames::MaxCopyName;
using AutoSaveNames::ParseCopyName;

// Every string of up to `count` pieces.
std::vector<std::string> Joined(const std::vector<std::string>& pieces, int count) {
    std::vector<std::string> all = {""}, last = {""};
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> next;
        for (const std::string& head : last)
            for (const std::string& piece : pieces)
                next.push_back(head + piece);
        all.insert(all.end(), next.begin(), next.end());
        last = std::move(next);
    }
    return all;
}

bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Names of dots, numbers and markers in every order: each copy's name reads back as its own
// design and number, so no two designs share one ("plan" and "plan.", "plan." and "plan..").
// The names of a copy's lock and of the temporary file a save writes it through are read as no
// copy's: a design's name that would be one holds '_' for a dot.
TEST(AutoSaveNamesTest, EveryNameMadeReadsBackAsItsDesign) {
    const std::vector<std::string> designs =
        Joined({"a", "Z", ".", "-", "2", ".autosave", "AutoSave", "wtp", ".lock"}, 4);
    int changed = 0;
    for (const std::string& design : designs) {
        for (const int n : {1, 2, 10, 999}) {
            const std::string name = CopyName(design, n);
            SCOPED_TRACE("'" + design + "' " + std::to_string(n) + ": " + name);
            const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(name);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_FALSE(ParseCopyName(name + ".lock").has_value());
            EXPECT_FALSE(ParseCopyName(name + ".a2Zq9X").has_value());
            if (parsed->designName != design) {
                ++changed;
                ASSERT_EQ(parsed->designName.size(), design.size());
                std::size_t differ = 0;
                for (std::size_t i = 0; i < design.size(); ++i)
                    if (parsed->designName[i] != design[i]) {
                        EXPECT_EQ(design[i], '.');
                        EXPECT_EQ(parsed->designName[i], '_');
                        ++differ;
                    }
                EXPECT_EQ(differ, 1u);
            }
            EXPECT_EQ(parsed->number, n);
            EXPECT_TRUE(IsCopyNameOf(name, design));
            // One dot more or less at the end is another design; but an earlier version named
            // the copy of "plan." as that of "plan".
            const bool dotless = !design.empty() && design.find('.') == std::string::npos;
            EXPECT_EQ(IsCopyNameOf(name, design + "."), dotless);
            if (!design.empty() && design.back() == '.') {
                EXPECT_FALSE(IsCopyNameOf(name, design.substr(0, design.size() - 1)));
            }
        }
    }
    // "a.autosave.lock", ".autosave.autosave.lock" and the like.
    EXPECT_GT(changed, 0);
}

// Only a name made now, or by an earlier version (which ended the copy of a design ending in a
// dot with a single dot), is read as a copy's.
TEST(AutoSaveNamesTest, NoOtherNameIsACopys) {
    for (const std::string& name :
         Joined({"a", ".", "-", "1", "2", "0", ".autosave", "AutoSave", ".wtp", ".lock"}, 4)) {
        const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(name);
        if (!parsed || parsed->designName.empty()) continue;
        SCOPED_TRACE(name);
        const std::string& design = parsed->designName;
        const bool current = CopyName(design, parsed->number) == name;
        const bool earlier = design.back() == '.' && CopyName(design, parsed->number) == name + ".";
        EXPECT_TRUE(current || earlier) << design;
    }
    const struct {
        const char* name;
        const char* design; // nullptr: no copy's name
        int number;
    } cases[] = {
        {"plan.autosave.wtp", "plan.wtp", 1},
        {"plan.autosave-2.wtp", "plan.wtp", 2},
        {".autosave.wtp", ".wtp", 1},
        {".autosave-3.plan", ".plan", 3},
        {"..autosave.wtp", "..wtp", 1},
        {"plan.autosave.", "plan", 1},
        {"plan.autosave..", "plan.", 1},
        {"plan..autosave..", "plan..", 1},
        {"plan..autosave.", "plan..", 1}, // an earlier version's
        {"x.autosave.autosave", "x.autosave", 1},
        {"AutoSave.wtp", "", 1},
        {"autosave-12.WTP", "", 12},
        {"plan.autosave-1.wtp", nullptr, 0},
        {"plan.autosave-02.wtp", nullptr, 0},
        {"plan.autosave-1000.wtp", nullptr, 0},
        {"plan.autosave.wtp.lock", nullptr, 0},
        // Locks and temporary files of copies of "x.autosave" and "x.autosave-2".
        {"x.autosave.autosave.lock", nullptr, 0},
        {"x.autosave-2.autosave.lock", nullptr, 0},
        {"x.autosave.autosave-2.lock", nullptr, 0},
        {"x.autosave.autosave.Q7tb0Z", nullptr, 0},
        {"x_autosave.autosave.lock", "x_autosave.lock", 1},
        {"x.autosave.autosave.Q7tb0", "x.autosave.Q7tb0", 1},
        {"x.autosave.autosave.lock.lock", nullptr, 0},
        {"plan.autosave.a.wtp", nullptr, 0},
        {".autosave.", nullptr, 0},
        {"plan.autosave...", nullptr, 0},
        {"plan (autosave 2024-01-02 03-04-05).wtp", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(c.name);
        ASSERT_EQ(parsed.has_value(), c.design != nullptr);
        if (!parsed) continue;
        EXPECT_EQ(parsed->designName, c.design);
        EXPECT_EQ(parsed->number, c.number);
    }
    // The earlier version's name of "plan." stands for it as well as for "plan".
    EXPECT_TRUE(IsCopyNameOf("plan.autosave.", "plan."));
    EXPECT_TRUE(IsCopyNameOf("plan.autosave.", "plan"));
    EXPECT_FALSE(IsCopyNameOf("plan.autosave..", "plan"));
}

// Names from 230 to 260 bytes, of letters of one to four bytes: the copy's name, its lock's
// and its save's temporary file's stay within NAME_MAX, the design's part is cut between
// letters, the extension stays, and the cut name is one of that design's and of no design of
// another beginning or extension.
TEST(AutoSaveNamesTest, ALongNameIsCutBetweenLetters) {
    for (const char* letterBytes : {"n", "\xC3\xA9", "\xE6\x96\x87", "\xF0\x9F\x93\x90"}) {
        const std::string letter = letterBytes;
        for (const char* extText : {".wtp", ".wmp", "", "."}) {
            const std::string ext = extText;
            for (std::size_t bytes = 230; bytes <= 260; ++bytes) {
                std::string stem;
                while (stem.size() + ext.size() + letter.size() <= bytes)
                    stem += letter;
                const std::string design = stem + ext;
                for (const int n : {1, 2, 999}) {
                    const std::string name = CopyName(design, n);
                    SCOPED_TRACE(std::to_string(design.size()) + " bytes, " +
                                 std::to_string(letter.size()) + "-byte letters, '" + ext + "', " +
                                 std::to_string(n));
                    const std::string after = ".autosave" +
                                              (n > 1 ? "-" + std::to_string(n) : std::string()) +
                                              (ext.empty()  ? "."
                                               : ext == "." ? ".."
                                                            : ext);
                    ASSERT_LE(name.size(), MaxCopyName);
                    EXPECT_LE(name.size() + std::strlen(".lock"), std::size_t(NAME_MAX));
                    EXPECT_LE(name.size() + std::strlen(".XXXXXX"), std::size_t(NAME_MAX));
                    ASSERT_GE(name.size(), after.size());
                    const std::string head = name.substr(0, name.size() - after.size());
                    EXPECT_EQ(name.substr(head.size()), after);
                    EXPECT_TRUE(IsUtf8(name));
                    EXPECT_EQ(head, stem.substr(0, head.size()));
                    EXPECT_EQ(head.size() % letter.size(), 0u);
                    // Cut only where it must be, and then by less than a letter too many.
                    if (design.size() + after.size() - ext.size() <= MaxCopyName) {
                        EXPECT_EQ(head, stem);
                    } else {
                        EXPECT_GT(name.size() + letter.size(), MaxCopyName);
                    }
                    const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(name);
                    ASSERT_TRUE(parsed.has_value());
                    EXPECT_EQ(parsed->number, n);
                    EXPECT_TRUE(IsCopyNameOf(name, design));
                    EXPECT_FALSE(IsCopyNameOf(name, "x" + design));
                    EXPECT_FALSE(IsCopyNameOf(name, stem + ".wvf"));
                }
            }
        }
    }
    // An extension that leaves no room is never cut: no name.
    EXPECT_EQ(CopyName("n." + std::string(239, 'x'), 1), std::string());
    EXPECT_EQ(CopyName("n." + std::string(238, 'x'), 1), ".autosave." + std::string(238, 'x'));
    EXPECT_EQ(CopyName("n." + std::string(236, 'x'), 2), ".autosave-2." + std::string(236, 'x'));
    EXPECT_EQ(CopyName("n." + std::string(237, 'x'), 2), std::string());
    EXPECT_EQ(AutoSaveNames::WholeCopyName("n." + std::string(241, 'x'), 1),
              "n.autosave." + std::string(241, 'x'));
}

TEST(AutoSaveNamesTest, NamesAreCutBetweenWholeUtf8Sequences) {
    const struct {
        std::string text;
        std::size_t bytes;
        std::string head;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xE6\x96\x87", 3, "a"},
        {"a\xE6\x96\x87", 4, "a\xE6\x96\x87"},
        {"\xF0\x9F\x93\x90\xF0\x9F\x93\x90", 7, "\xF0\x9F\x93\x90"},
        {"\xC3\xA9", 1, ""},
        // No UTF-8: cut where asked.
        {"caf\xE9 ok", 4, "caf\xE9"},
        {"\x80\x80\x80\x80\x80\x80", 5, "\x80\x80\x80\x80\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdCutUtf8(c.text, c.bytes), c.head) << c.text << " " << c.bytes;
}

} // namespace
