/*
 * Tests the palette file functions and the palette bar's grid. The file tests cover reading colour
 * lines with either line end and skipping bad lines, keeping or clearing the named entries on
 * load, saving CRLF lines with names, and importing a quoted CMYK list. The grid tests cover
 * layout, hit-testing, and edits refused under the lock. Load, save and import all read or fill
 * the one shared PaletteEntries list, so the fixture empties it before each test.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <app/CPaletteBar.h>
#include <app/PaletteFiles.h>
#include <testing/PlatformTest.h>

namespace {
class PaletteFilesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Entries left by an earlier test would otherwise give names to colours here and change
        // what is saved.
        PaletteEntries().RemoveAll();
    }
    // Writes the bytes unchanged into the test's data folder and returns the full path, ready for
    // the loaders.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path p = DataFolder() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
} // namespace

TEST_F(PaletteFilesTest, ReadsEitherLineEndAnyCaseAndSkipsJunkLines) {
    std::string junk(400, 'x');
    // The line is 400 bytes long with a NUL at index 3, so an over-long line with binary content
    // must be dropped without ending the read.
    junk[3] = '\0';
    const std::string path = Write("mixed.wpl", "FF0000 Red\r\n00ff00 Green\nzz0000 bad digits\n"
                                                "12345\n\n" +
                                                    junk + "\n0000FF");
    // Only three lines survive: the bad-digit line, the five-digit line, the empty line and the
    // junk line are skipped, and the last line counts though it has no line end.
    ASSERT_TRUE(LoadPaletteFile(path.c_str()));
    EXPECT_EQ(ParsePaletteEntries(),
              (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}));
    // The second argument picks how an unnamed colour is spelled, 0 as RGB and 1 as CMYK; a named
    // colour gives its name either way.
    EXPECT_STREQ(LPCSTR(GetColorName(RGB(255, 0, 0), 0)), "Red");
    EXPECT_STREQ(LPCSTR(GetColorName(RGB(255, 0, 0), 1)), "Red");
    EXPECT_STREQ(LPCSTR(GetColorName(RGB(0, 0, 255), 0)), "RGB(  0,  0,255)");
    EXPECT_STREQ(LPCSTR(GetColorName(RGB(0, 0, 255), 1)), "CMYK(255,255,  0,  0)");
}

TEST_F(PaletteFilesTest, AnUnopenableFileKeepsTheNames) {
    PaletteEntries().Add("FF0000 Red");
    // A file that cannot be opened returns FALSE and leaves the one existing entry in place.
    EXPECT_FALSE(LoadPaletteFile((DataFolder() / "missing.wpl").c_str()));
    EXPECT_EQ(PaletteEntries().GetSize(), 1);
    // Opened but holding nothing usable: the names go.
    EXPECT_TRUE(LoadPaletteFile(Write("empty.wpl", "no colours here\n").c_str()));
    EXPECT_EQ(PaletteEntries().GetSize(), 0);
}

TEST_F(PaletteFilesTest, SavesOneCrLfLineEachWithTheNameOfListedColours) {
    PaletteEntries().Add("FF0000");
    const std::string path = (DataFolder() / "out.wpl").string();
    // As a COLORREF, 0x0000FF is red because the low byte is red, so it is written "FF0000" and
    // takes the listed entry's missing name as its RGB text. The green colour is not listed, so it
    // gets an empty name after the blank.
    ASSERT_TRUE(SavePaletteFile({0x0000FF, 0x00FF00}, path.c_str(), 0));
    EXPECT_EQ(Read(path), "FF0000 RGB(255,  0,  0)\r\n00FF00 \r\n");
    // The save leaves no ".tmp" file beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ASSERT_TRUE(SavePaletteFile({0x0000FF}, path.c_str(), 1));
    EXPECT_EQ(Read(path), "FF0000 CMYK(  0,255,255,  0)\r\n");
    // A folder that cannot take the file leaves the old one as it was.
    EXPECT_FALSE(SavePaletteFile({0}, (DataFolder() / "no" / "such.wpl").c_str(), 0));
}

TEST_F(PaletteFilesTest, ImportsACmykList) {
    const std::string path = Write("list.txt", "\"Red\" 0 100 100 0\r\n\"Half\" 0 0 0 50\n"
                                               "no quotes 1 2 3 4\n\"Short\" 1 2\n"
                                               "\"Wild\" nan -20 1e300 inf\n");
    // Five lines go in and three come out: the line without quotes and the one with only two
    // numbers are dropped.
    ASSERT_TRUE(ImportCmykPalette(path.c_str()));
    ASSERT_EQ(PaletteEntries().GetSize(), 3);
    EXPECT_STREQ(LPCSTR(PaletteEntries()[0]), "FF0000 Red");
    // "Half" is K 50 % with no colour, which gives the grey 128 in each channel.
    EXPECT_EQ(ParsePaletteEntries()[1], RGB(128, 128, 128));
    // Values outside 0-100 % take the nearer end; what is no number is 0.
    EXPECT_STREQ(LPCSTR(PaletteEntries()[2]), "000000 Wild");
}

TEST_F(PaletteFilesTest, TheGridLaysOutItsCellsAndIndexesThem) {
    CPaletteBar bar;
    bar.colors.assign(30, RGB(1, 2, 3));
    bar.colors[0] = RGB(9, 9, 9);
    // A 205 by 40 area gives a 20-pixel cell, 10 columns and a page of 20 cells.
    bar.LayoutGrid(CRect(0, 0, 205, 40));
    EXPECT_EQ(bar.cellSize, 20);
    EXPECT_EQ(bar.columns, 10);
    EXPECT_EQ(bar.pageSize, 20);
    // Rows hold columns + 1 cells: the second row starts at index 11.
    EXPECT_EQ(bar.IndexAt(5, 25), 11);
    EXPECT_EQ(bar.ColorAt(5, 5), RGB(9, 9, 9));
    // With only 5 colours, the point in the second row gives the colour count 5, and ColorAt gives
    // COLORREF(-1) for "no colour" there.
    bar.colors.resize(5);
    EXPECT_EQ(bar.IndexAt(5, 25), 5);
    EXPECT_EQ(bar.ColorAt(5, 25), COLORREF(-1));
    bar.firstVisible = 25;
    bar.colors.assign(30, 0);
    // A first visible index of 25 lies past the last page start, so relayout pulls it back to 30
    // colours minus a 20-cell page, which is 10.
    bar.LayoutGrid(CRect(0, 0, 205, 40));
    EXPECT_EQ(bar.firstVisible, 10);
}

TEST_F(PaletteFilesTest, EditsObeyTheLock) {
    CPaletteBar bar;
    bar.SetColors({1, 2, 3});
    // Two zero colours are inserted at index 1, ahead of the old second colour.
    bar.InsertColors(1, 2);
    EXPECT_EQ(bar.colors, (std::vector<COLORREF>{1, 0, 0, 2, 3}));
    bar.RemoveColors(0, 2);
    EXPECT_EQ(bar.colors, (std::vector<COLORREF>{0, 2, 3}));
    bar.RemoveColors(2, 2); // past the end: refused
    EXPECT_EQ(bar.colors.size(), 3u);
    // PaletteLock is static and shared by every bar, so it is cleared again at once; otherwise
    // later tests would find the palette locked.
    CPaletteBar::PaletteLock = TRUE;
    bar.SetColors({7});
    CPaletteBar::PaletteLock = FALSE;
    EXPECT_EQ(bar.colors.size(), 3u);
}
