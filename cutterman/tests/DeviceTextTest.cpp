/*
 * Checks DeviceText, the reader and writer for device lists. The tests cover which section headers
 * it lists, that any text is written back byte for byte, removal and copying of sections by name,
 * appending with the target file's line ends, and key names. The table shows how headers are read:
 * blanks around a name are trimmed, case is ignored, a missing closing bracket is tolerated, and
 * reading stops at a NUL. Headers shaped like the protected case, with Universal or Readable in
 * them, are not listed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceText.h"

namespace {

using Names = std::vector<std::string>;

TEST(DeviceTextTest, HeadersAreReadAsTheProfileEngineReadsThem) {
    struct Case {
        const char* what;
        std::string text;
        Names listed;
    } cases[] = {
        {"plain", "[A]\r\nk=1\r\n[B]\r\n", {"A", "B"}},
        {"blanks and case", "  [ Foo Bar ]  \n[foo bar]\n", {"Foo Bar"}},
        {"no closing bracket", "[Foo\n", {"Foo"}},
        {"empty name", "[]\n[ ]\n", {}},
        {"byte-order mark", "\xEF\xBB\xBF[A]\n", {"A"}},
        {"lone carriage returns", "[A]\rk=1\r[B]", {"A", "B"}},
        {"key before any header", "Driver=x\n[A]\n", {"A"}},
        {"bytes after a NUL", std::string("[A]\0[B]\n", 8), {"A"}},
        {"protected", "[Universal HP]\n[My Readable]\n[C]\n", {"C"}},
        {"Readable after a NUL", std::string("[A\0Readable]\n[B]\n", 17), {"A", "B"}},
        {"comment", ";[A]\n[B]\n", {"B"}},
    };
    // Each text must both list the expected names and come back unchanged from Text().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceText text(c.text);
        EXPECT_EQ(text.ListedNames(), c.listed);
        EXPECT_EQ(text.Text(), c.text); // read and written back byte for byte
    }
    // With true, a name is cut at its comma and trimmed. "[,]" leaves an empty name, which is
    // dropped, so three headers give two names.
    EXPECT_EQ(DeviceText("[A, COM1]\n[B,x]\n[,]\n").ListedNames(true), (Names{"A", "B"}));
}

TEST(DeviceTextTest, RemovingANameRemovesThatSectionOnly) {
    // Three sections match " FOO " once it is trimmed and case is ignored: [Foo], [foo] and the
    // printer's header [Foo] Readable. [Foo 2] and [Universal Foo] only contain the name.
    DeviceText text("; head\r\n[Foo]\r\nk=1\r\n\r\n[Foo 2]\r\nk=2\r\n[Universal Foo]\r\n"
                    "k=3\r\n[foo]\r\nk=4\r\n[Foo] Readable\r\nk=6\r\n[Bar]\r\nk=5");
    // The printer's own header goes with its name, not with a name it contains.
    EXPECT_EQ(text.RemoveSections({" FOO "}), 3);
    EXPECT_FALSE(text.HasSection("Foo"));
    // The blank line after k=1 belongs to [Foo]'s section, so it goes with it; the leading comment
    // stays.
    EXPECT_EQ(text.Text(), "; head\r\n[Foo 2]\r\nk=2\r\n[Universal Foo]\r\nk=3\r\n[Bar]\r\nk=5");
}

TEST(DeviceTextTest, ASectionIsCopiedFromItsHeaderNotFromAKeyNamingIt) {
    DeviceText master("[Foo]Readable\nDriver=printer\n[Other]\nComment=works like the Foo\n"
                      "[Foo]\r\nDriver=x\r\n\r\n  \r\nMaxX=5\n[Foo]\nDriver=second\n");
    // Skips the printer's [Foo]Readable header and the key that mentions Foo. It takes the first
    // plain [Foo] and stops at the next header, so the second [Foo] is not included.
    std::vector<DeviceLine> lines = master.SectionLines("foo");
    ASSERT_EQ(lines.size(), 4u);
    // A line's raw text excludes its line end, which is kept separately in eol.
    EXPECT_EQ(lines[0].raw, "[Foo]");
    EXPECT_EQ(lines[1].raw, "Driver=x");
    EXPECT_EQ(lines[2].raw, "  "); // only empty lines are left out
    EXPECT_EQ(lines[3].raw, "MaxX=5");
    // Each line keeps its own end, so the section mixes the CR LF of its first lines with this LF.
    EXPECT_EQ(lines[3].eol, "\n");
    // A header named exactly Universal counts as protected, so its section cannot be copied even
    // when asked for by that name.
    EXPECT_TRUE(master.SectionLines("Universal").empty());
    EXPECT_TRUE(DeviceText("[Universal]\nk=1\n").SectionLines("Universal").empty());
}

TEST(DeviceTextTest, AppendedSectionsTakeTheFilesLineEnd) {
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    } cases[] = {
        {"new file", "", "\r\n[N]\nk=1\n"},
        {"LF file without a last line end", "[A]\nk=0", "[A]\nk=0\n\n[N]\nk=1\n"},
        {"CR LF file", "[A]\r\n", "[A]\r\n\r\n[N]\nk=1\n"},
    };
    // An empty file takes CR LF, so a blank CR LF line comes first. An LF file first gets an LF to
    // end its last line, then a blank LF line. The copied lines keep the master's LF in every
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceText file(c.file);
        DeviceText master("[N]\nk=1\n");
        file.AppendSection(master.SectionLines("N"));
        EXPECT_EQ(file.Text(), c.expected);
    }
    // The master's last line without an end is ended with the file's.
    DeviceText file("[A]\r\n");
    file.AppendSection(DeviceText("[N]\nk=1").SectionLines("N"));
    EXPECT_EQ(file.Text(), "[A]\r\n\r\n[N]\nk=1\r\n");
}

// Mixes a byte-order mark, a key before any header, an unclosed header, an empty header, control
// bytes, a 100000-byte value, a NUL inside a line, a stray CR, 2000 small sections and a second
// [Long].
TEST(DeviceTextTest, JunkReadsWithoutHarmAndTheChosenSectionComesOutWhole) {
    std::string junk = "\xEF\xBB\xBForphan=1\r\n[Foo\r\n[]\r\nx=\x01\x02\xFF\r\n";
    junk += "[Long]\r\nValue=" + std::string(100000, 'v') + "\r\n\r\n";
    junk += std::string("[Bin]\0\x7F\r\n", 9) + "\r\r\n";
    for (int i = 0; i < 2000; ++i)
        junk += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    junk += "[Long]\r\nValue=duplicate\r\n";
    DeviceText master(junk);
    Names names = master.ListedNames();
    // 2003 is Foo, Long and Bin plus the 2000 S sections. The empty header is not listed, and the
    // duplicate [Long] is listed once.
    ASSERT_EQ(names.size(), 2003u);
    EXPECT_EQ(names[0], "Foo");
    EXPECT_EQ(names[1], "Long");
    EXPECT_EQ(names[2], "Bin");
    EXPECT_EQ(master.Text(), junk);

    DeviceText file("[Mine]\r\nk=1\r\n");
    // The copy takes the first [Long] only and leaves out its trailing empty line, so the
    // duplicate's "Value=duplicate" never appears.
    file.AppendSection(master.SectionLines("Long"));
    EXPECT_EQ(file.Text(),
              "[Mine]\r\nk=1\r\n\r\n[Long]\r\nValue=" + std::string(100000, 'v') + "\r\n");
}

// A key name is the trimmed text before "=". Comments, headers and lines without "=" give an empty
// name.
TEST(DeviceTextTest, KeyNames) {
    EXPECT_EQ(DeviceText::KeyName("  MaxX = 5"), "MaxX");
    EXPECT_EQ(DeviceText::KeyName("; MaxX=5"), "");
    EXPECT_EQ(DeviceText::KeyName("[MaxX=5]"), "");
    EXPECT_EQ(DeviceText::KeyName("MaxX"), "");
}

} // namespace
