/*
 * Checks that GeneralFont writes its kerning-pair and baseline-shift tables as CRLF text files
 * headed by the font's name and reads them back. Each test sets kerningFolder and fontName before
 * any write or read, since the two together pick the file under Kerning(). The cases cover round
 * trips, empty tables, how a name maps to a file name, double-byte codes under code page 932,
 * lenient parsing of bad lines and the table's size limit.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "testing/ScopedCodePage.h"
#include "text/GeneralFont.h"

namespace {

class KerningFileTest : public TextTest {};

TEST_F(KerningFileTest, PairsAndShiftsRoundTripInTheirTextForm) {
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "Sign Sans";
    font.SetKerningPair('A', 'V', -0.08f);
    // Values are written with six significant digits, so 0.123456789 goes to disk as 0.123457, and
    // that rounded value is what the read-back check expects.
    font.SetKerningPair('T', 'o', 0.123456789f);
    // Direction 1 is written as V and 0 as H, and the shift is written as a percentage: 0.5
    // becomes 50 and -0.25 becomes -25, in the order the calls were made.
    font.SetBaselineShift('x', 1, 0.5f);
    font.SetBaselineShift('x', 0, -0.25f);
    font.WriteKerningFile();
    font.WriteBaselineShiftFile();
    EXPECT_EQ("Kerning information for : Sign Sans\r\n\r\nA,V : -0.08\r\nT,o : 0.123457\r\n",
              ReadText(Kerning() / "Sign Sans.wkp"));
    EXPECT_EQ("Auto Baseline Shift information for : Sign Sans\r\n\r\nx-V : 50\r\nx-H : -25\r\n",
              ReadText(Kerning() / "Sign Sans.wbs"));

    // A fresh object, so the values compared below can only have come from the files.
    GeneralFont back;

    back.kerningFolder = KerningDirectory;
    back.fontName = "Sign Sans";
    back.ReadKerningFile();
    back.ReadBaselineShiftFile();
    ASSERT_EQ(2, back.kerningPairs.Filled());
    EXPECT_FLOAT_EQ(-0.08f, back.FindKerningPair('A', 'V')->value);
    EXPECT_FLOAT_EQ(0.123457f, back.FindKerningPair('T', 'o')->value);
    ASSERT_EQ(2, back.baselineShifts.Filled());
    EXPECT_FLOAT_EQ(0.5f, back.FindBaselineShift('x', 1)->shift);
    EXPECT_FLOAT_EQ(-0.25f, back.FindBaselineShift('x', 0)->shift);
}

TEST_F(KerningFileTest, EmptyArraysDeleteAnExistingFileElseWriteTheHeader) {
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "Plain";
    // With both tables empty and no file present yet, each write produces just the header line and
    // a blank line.
    font.WriteKerningFile();
    font.WriteBaselineShiftFile();
    EXPECT_EQ("Kerning information for : Plain\r\n\r\n", ReadText(Kerning() / "Plain.wkp"));
    EXPECT_EQ("Auto Baseline Shift information for : Plain\r\n\r\n",
              ReadText(Kerning() / "Plain.wbs"));
    // The tables are still empty, but the files now exist from the writes above, so these calls
    // delete them instead of rewriting the headers.
    font.WriteKerningFile();
    font.WriteBaselineShiftFile();
    EXPECT_FALSE(std::filesystem::exists(Kerning() / "Plain.wkp"));
    EXPECT_FALSE(std::filesystem::exists(Kerning() / "Plain.wbs"));
}

TEST_F(KerningFileTest, FileNamesTakeTheOemNameAndHeadersTheAnsiName) {
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "Caf\xE9 <1>"; // e acute: OEM 0x82, which the file functions read as U+201A
    font.SetKerningPair('A', 'V', 0.5f);
    font.WriteKerningFile();
    // The angle brackets of the name become underscores in the file name, while the header below
    // keeps the name exactly as it was set.
    std::filesystem::path expected = Kerning() / "Caf\xE2\x80\x9A _1_.wkp";
    ASSERT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ("Kerning information for : Caf\xE9 <1>\r\n\r\nA,V : 0.5\r\n", ReadText(expected));
    GeneralFont back;
    back.kerningFolder = KerningDirectory;
    back.fontName = "Caf\xE9 <1>";
    back.ReadKerningFile();
    // Reading applies the same name mapping, so it finds the renamed file.
    EXPECT_EQ(1, back.kerningPairs.Filled());
}

TEST_F(KerningFileTest, DoubleByteCodesUnder932) {
    // Code page 932 governs the rest of this test, so two-byte codes are read as lead and trail
    // bytes.
    ScopedCodePage japanese(932);
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "\x96\x7B"; // a kanji whose trail byte is not a name character problem
    // A code above 0xFF is written as its two bytes, lead byte first, as the expected header text
    // shows.
    font.SetKerningPair(0x82A0, 'A', 0.25f);
    font.SetBaselineShift(0x815C, 1, 0.1f); // trail byte 0x5C is '\' in ASCII
    font.WriteKerningFile();
    font.WriteBaselineShiftFile();
    std::filesystem::path wkp = Kerning() / "\xE6\x9C\xAC.wkp";
    ASSERT_TRUE(std::filesystem::exists(wkp));
    EXPECT_EQ("Kerning information for : \x96\x7B\r\n\r\n\x82\xA0,A : 0.25\r\n", ReadText(wkp));
    GeneralFont back;
    back.kerningFolder = KerningDirectory;
    back.fontName = "\x96\x7B";
    back.ReadKerningFile();
    back.ReadBaselineShiftFile();
    ASSERT_EQ(1, back.kerningPairs.Filled());
    // The two bytes read back as one 16-bit code, not as two separate characters.
    EXPECT_EQ(0x82A0, back.kerningPairs[0].first);
    EXPECT_EQ('A', back.kerningPairs[0].second);
    ASSERT_EQ(1, back.baselineShifts.Filled());
    EXPECT_EQ(0x815C, back.baselineShifts[0].code);
    EXPECT_EQ(1, back.baselineShifts[0].direction);
}

TEST_F(KerningFileTest, BadLinesAreSkippedAndUnreadableNumbersReadZero) {
    WriteText(Kerning() / "Bad.wkp",
              "Kerning information for : Bad\r\n"
              "\r\n"
              "A,V : -0.08\r\n"
              ",V : 0.5\r\n"   // empty first code
              "A, : 0.5\r\n"   // empty second code
              "A\r\n"          // short line
              "AV : 0.5\r\n"   // no comma
              "A,VW : 0.5\r\n" // two characters
              "A,V:0.5\r\n"    // no separator
              "B,C : x\r\n"    // no number: 0
              "D,E : nan\r\n"  // not finite: 0
              "F,G :  +2.5e-1 trailing\r\n" +
                  std::string(300, 'Q') +
                  "\r\n"            // a long line is one bad line, not several
                  ",,V : 0.25\n"    // a comma as first code, LF only
                  "A,V : 0.9\r\n"); // a duplicate is kept; lookups find the first
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "Bad";
    font.ReadKerningFile();
    // The six lines kept are A,V, B,C, D,E, F,G (extra spaces and trailing text ignored), the
    // comma pair ,,V with its LF ending, and the duplicate A,V.
    ASSERT_EQ(6, font.kerningPairs.Filled());
    EXPECT_FLOAT_EQ(-0.08f, font.FindKerningPair('A', 'V')->value);
    EXPECT_FLOAT_EQ(0.0f, font.FindKerningPair('B', 'C')->value);
    EXPECT_FLOAT_EQ(0.0f, font.FindKerningPair('D', 'E')->value);
    EXPECT_FLOAT_EQ(0.25f, font.FindKerningPair('F', 'G')->value);
    EXPECT_FLOAT_EQ(0.25f, font.FindKerningPair(',', 'V')->value);
    // The duplicate keeps its own value at index 5, even though a lookup of A,V returns -0.08 from
    // the first entry.
    EXPECT_FLOAT_EQ(0.9f, font.kerningPairs[5].value);

    WriteText(Kerning() / "Bad.wbs",
              "Auto Baseline Shift information for : Bad\r\n\r\n"
              "x-V : 50\r\n"
              "-V : 50\r\n"  // no code
              "y-VV : 5\r\n" // two letters
              "y+H : 5\r\n"  // no hyphen
              "z-Q : 10\r\n" // any letter but V is horizontal
              "w-H :\r\n");  // no number
    font.ReadBaselineShiftFile();
    // The three shifts kept are x-V, z-Q (read as horizontal, 10 becoming 0.1) and w-H (no number,
    // read as 0).
    ASSERT_EQ(3, font.baselineShifts.Filled());
    EXPECT_EQ('x', font.baselineShifts[0].code);
    EXPECT_EQ(1, font.baselineShifts[0].direction);
    EXPECT_FLOAT_EQ(0.5f, font.baselineShifts[0].shift);
    EXPECT_EQ(0, font.baselineShifts[1].direction);
    EXPECT_FLOAT_EQ(0.1f, font.baselineShifts[1].shift);
    EXPECT_FLOAT_EQ(0.0f, font.baselineShifts[2].shift);

    // A missing file empties the arrays.
    font.fontName = "None";
    font.ReadKerningFile();
    EXPECT_EQ(0, font.kerningPairs.Filled());
}

TEST_F(KerningFileTest, AFileLongerThanTheArrayStopsAtItsLimit) {
    std::string text = "Kerning information for : Many\r\n\r\n";
    for (int i = 0; i < 65540; ++i)
        text += "A,B : 1\r\n";
    WriteText(Kerning() / "Many.wkp", text);
    GeneralFont font;
    font.kerningFolder = KerningDirectory;
    font.fontName = "Many";
    font.ReadKerningFile();
    // 65540 lines are written but reading stops at 65534 pairs, so the last six are dropped
    // without an error.
    EXPECT_EQ(65534, font.kerningPairs.Filled());
}

} // namespace
