// The filter plug-in host with the test filters of tests/plugins (built into the program
// folder's "testfilters"): the search, the list, and runs on a small picture.

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pathkit/AbortHandler.h>
#include <pathkit/TMatrix.h>

#include "rasterkit/CDib.h"
#include "rasterkit/PhotoShopInterface.h"
#include "rasterkit/TexturePaint.h"
#include "PiplReader.h"
#include "testing/PlatformTest.h"
#include "win32/ModuleTesting.h"

namespace photoshop_test {

namespace fs = std::filesystem;

// 5 x 4: rows padded, every byte different, the top-left pixel pure red.
CDib SamplePicture() {
    // Each byte gets 7 + 50y + 9x + 3c. Since 9x + 3c stays within 0 to 42, below the step of 50,
    // all 60 values differ. The largest, at x 4, y 3, c 2, is 199, so none wraps.
    CDib dib(5, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                dib.GetBits()[y * dib.GetBytesPerRow() + x * 3 + c] = BYTE(7 + y * 50 + x * 9 + c * 3);
    // Rows are stored bottom-up, so the top row of the picture is the fourth row in memory; the
    // invert test reads the same place.
    BYTE* topLeft = dib.GetBits() + 3 * dib.GetBytesPerRow();
    topLeft[0] = 0, topLeft[1] = 0, topLeft[2] = 255; // blue, green, red
    return dib;
}

// Copies only width * 3 bytes of each row, so row padding never enters a comparison; this assumes
// 24 bits per pixel.
std::vector<BYTE> Pixels(const CDib& dib) {
    std::vector<BYTE> out;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = dib.GetBits() + y * dib.GetBytesPerRow();
        out.insert(out.end(), row, row + dib.GetWidth() * 3);
    }
    return out;
}

// Takes the bytes by value and returns the inverted copy, leaving the caller's vector unchanged.
std::vector<BYTE> Inverted(std::vector<BYTE> bytes) {
    for (BYTE& b : bytes)
        b = BYTE(255 - b);
    return bytes;
}

// Keeps every progress value the host reports and counts the abort polls; when cancel is set, each
// poll also sets the inherited aborted flag.
struct RecordingHandler : AbortHandler {
    void SetProgress(float percent) override { progress.push_back(percent); }
    void CheckAbort() override {
        ++polls;
        if (cancel) aborted = 1;
    }
    std::vector<float> progress;
    int polls = 0;
    bool cancel = false;
};

class PhotoShopInterfaceTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        built = fs::path(SdProgramFolder()) / "testfilters";
        // Every test here needs the built module, so setup stops at once when it is missing.
        ASSERT_TRUE(fs::exists(built / "TestFilters.8bf"));
        marker = DataFolder() / "constructed";
        // The constructor of the test module creates a file at this path, so whether that file
        // exists later shows whether the module's code has run.
        setenv("SD_FILTER_MARKER", marker.c_str(), 1);
    }
    void TearDown() override {
        // The filter list is read through static members, so it is emptied here to keep one test's
        // filters out of the next.
        host.Collect("");
        host.Destroy();
        unsetenv("SD_FILTER_MARKER");
        PlatformTest::TearDown();
    }
    fs::path Place(const std::string& builtName, const fs::path& as) {
        fs::create_directories(as.parent_path());
        // Overwrites an earlier copy, so a test can place the same module again under the same
        // name.
        fs::copy_file(built / builtName, as, fs::copy_options::overwrite_existing);
        return as;
    }
    // The test filters alone, searched.
    void CollectTestFilters() {
        Place("TestFilters.8bf", DataFolder() / "filters" / "TestFilters.8bf");
        // With a blank middle field only the folder itself is searched; the sorting test shows
        // that R there takes in subfolders too.
        host.Collect(((DataFolder() / "filters").string() + "; ;").c_str());
        ASSERT_EQ(PhotoShopInterface::GetNoFilters(), 8);
    }
    int Run(const char* name, CDib& picture, AbortHandler* handler = nullptr) {
        // Both inverting filters, matched by the exact name "Invert" or the "Invert " prefix, are
        // in the Colour category; every other test filter is in Test.
        int i = PhotoShopInterface::Find(std::strcmp(name, "Invert") == 0 ||
                                                 std::strncmp(name, "Invert ", 7) == 0
                                             ? "Colour"
                                             : "Test",
                                         name);
        EXPECT_GE(i, 0) << name;
        return host.Run(i, picture, 1, handler);
    }

    PhotoShopInterface host;
    fs::path built, marker;
};

TEST_F(PhotoShopInterfaceTest, SearchReadsDescriptionsAndRunsNothing) {
    fs::path folder = DataFolder() / "search";
    fs::create_directories(folder);
    // A short file written here rather than built, which the search must pass over.
    std::ofstream(folder / "pe.8bf", std::ios::binary) << std::string("MZ\x90\0\3\0\0\0PE\0\0", 12);
    struct Case {
        const char* built;
        const char* as;
        int found;
    };
    // The search matches the .8bf ending without regard to case. It refuses other endings and a
    // bare ".8bf" name, and it counts a module without a description, this written file and an
    // absent file as giving none.
    const Case cases[] = {
        {"TestFilters.8bf", "Upper.8BF", 8},
        {"TestFilters.8bf", "Other.8bfx", 0},
        {"TestFilters.8bf", ".8bf", 0},
        {"NoPipl.8bf", "NoPipl.8bf", 0},
        {"NoCategory.8bf", "NoCategory.8bf", 1},
        {"PimiFilter.8bf", "Pimi.8bf", 1}, // its second PIMI has no _8BFM
        {nullptr, "pe.8bf", 0},
        {nullptr, "absent.8bf", 0},
    };
    // Starts from an empty list. SearchPluginsIn then appends in call order without sorting, so
    // indices 0 to 7 are the filters of Upper.8BF, 8 is NoCategory's and 9 is Pimi's.
    host.Collect("");
    int total = 0;
    for (const Case& c : cases) {
        fs::path path = c.built ? Place(c.built, folder / c.as) : folder / c.as;
        EXPECT_EQ(host.SearchPluginsIn(path.c_str()), c.found) << c.as;
        total += c.found;
    }
    ASSERT_EQ(PhotoShopInterface::GetNoFilters(), total);
    // The marker would exist if any module constructor had run while descriptions were read.
    EXPECT_FALSE(fs::exists(marker)) << "searching ran the module's code";

    host.Extract(8);
    EXPECT_STREQ(host.category, "");
    EXPECT_STREQ(host.name, "Nameless category");
    EXPECT_STREQ(host.entryPoint, "InvertFilter");
    // The PIMI description names the entry after its resource id, the name PimiFilter.cpp exports.
    host.Extract(9);
    EXPECT_STREQ(host.category, "Described");
    EXPECT_STREQ(host.name, "Inverted by PIMI");
    EXPECT_STREQ(host.entryPoint, "ENTRYPOINT16000");
    EXPECT_EQ(fs::path(host.module), folder / "Pimi.8bf");
    // One past the last filter: Extract gives empty strings, not the fields left over from the
    // previous call.
    host.Extract(10);
    EXPECT_STREQ(host.category, "");
    EXPECT_STREQ(host.name, "");
    EXPECT_STREQ(host.module, "");
}

TEST_F(PhotoShopInterfaceTest, CollectSortsAndFindMatchesWholeNames) {
    Place("TestFilters.8bf", DataFolder() / "top" / "TestFilters.8bf");
    Place("PimiFilter.8bf", DataFolder() / "top" / "sub" / "PimiFilter.8bf");
    std::string top = (DataFolder() / "top").string();
    // Without R the sub folder is skipped, giving the eight filters of TestFilters; with R, the
    // PIMI filter makes nine.
    host.Collect((top + "; ;").c_str());
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 8);
    host.Collect((top + ";R;").c_str());
    ASSERT_EQ(PhotoShopInterface::GetNoFilters(), 9);
    std::vector<std::string> order;
    for (int i = 0; i < 9; ++i) {
        host.Extract(unsigned(i));
        order.push_back(std::string(host.category) + "/" + host.name);
    }
    // Collect returns the list ordered by category and then by name in the order shown, whatever
    // order the search found them in.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Colour/Invert one plane at a time", "Colour/Invert", "Described/Inverted by PIMI",
                         "Test/Cancelling", "Test/Environment", "Test/Failing", "Test/Missing entry",
                         "Test/Outside", "Test/Scaled input"}));
    // "Invert one plane at a time" sorts first; it is not "Invert".
    EXPECT_EQ(PhotoShopInterface::Find("Colour", "Invert"), 1);
    EXPECT_EQ(PhotoShopInterface::Find("Colour", "Invert one plane at a time"), 0);
    // Find needs the whole category and the whole name; a prefix of either gives -1.
    EXPECT_EQ(PhotoShopInterface::Find("Colou", "Invert"), -1);
    EXPECT_EQ(PhotoShopInterface::Find("Test", "Fail"), -1);
    host.Collect("");
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 0);
    // Neither searching nor sorting ran any module code.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PhotoShopInterfaceTest, InvertingRunsKeepOrientationAndChannels) {
    CollectTestFilters();
    for (const char* name : {"Invert", "Invert one plane at a time"}) {
        CDib picture = SamplePicture();
        std::vector<BYTE> before = Pixels(picture);
        RecordingHandler handler;
        ASSERT_EQ(Run(name, picture, &handler), 0) << name;
        EXPECT_EQ(Pixels(picture), Inverted(before)) << name;
        const BYTE* topLeft = picture.GetBits() + 3 * picture.GetBytesPerRow();
        EXPECT_EQ(topLeft[0], 255); // red became cyan
        EXPECT_EQ(topLeft[1], 255);
        EXPECT_EQ(topLeft[2], 0);
        if (std::strcmp(name, "Invert") == 0) {
            // InvertFilter works in bands of two rows and reports rows done over the height: 2 of
            // 4, then 4 of 4, which reach the handler as 50 and 100.
            EXPECT_EQ(handler.progress, (std::vector<float>{50, 100}));
        }
    }
    // Unlike searching, running loads the module, so its constructor creates the marker.
    EXPECT_TRUE(fs::exists(marker)) << "the module's code runs in Run";
    host.Extract(unsigned(PhotoShopInterface::Find("Colour", "Invert")));
    EXPECT_STREQ(host.entryPoint, "InvertFilter");
}

TEST_F(PhotoShopInterfaceTest, ScaledInputIsTheTexturePaintedCopy) {
    CollectTestFilters();
    CDib picture = SamplePicture();
    // The expected result, built in the plug-in's order (RGB, rows top-down).
    CDib expected = SamplePicture();
    // Swaps blue and red and flips the rows. Each step undoes itself, so calling this twice
    // restores the original layout.
    auto toPluginOrder = [](CDib& dib) {
        for (int y = 0; y < dib.GetHeight(); ++y)
            for (int x = 0; x < dib.GetWidth(); ++x)
                std::swap(dib.GetBits()[y * dib.GetBytesPerRow() + x * 3],
                          dib.GetBits()[y * dib.GetBytesPerRow() + x * 3 + 2]);
        dib.Flip();
    };
    toPluginOrder(expected);
    // ScaledFilter asks for 5 / 2 by 4 / 2, a 2 x 2 input, which the host is expected to make by
    // scaling the whole picture with this matrix.
    CDib half(2, 2, 24);
    floatTMatrix m;
    m.Scale(2.0f / 5.0f, 2.0f / 4.0f);
    TexturePaint(expected, m, RECT{0, 0, 2, 2}, half, 2);
    // Two rows of 6 bytes (two pixels each) go to the top left in plugin order, which is where the
    // filter copies its input.
    for (int y = 0; y < 2; ++y)
        std::memcpy(expected.GetBits() + y * expected.GetBytesPerRow(),
                    half.GetBits() + y * half.GetBytesPerRow(), 6);
    toPluginOrder(expected);

    ASSERT_EQ(Run("Scaled input", picture), 0);
    EXPECT_EQ(Pixels(picture), Pixels(expected));
    // Makes sure the run actually changed the picture, so an untouched result cannot pass.
    EXPECT_NE(Pixels(picture), Pixels(SamplePicture()));
}

TEST_F(PhotoShopInterfaceTest, FailedRunsLeaveThePictureAsItWas) {
    CollectTestFilters();
    struct Case {
        const char* name;
        bool cancel;
        int result;
    };
    const Case cases[] = {
        {"Failing", false, -1},      // error in prepare
        {"Cancelling", true, -1},    // the abort callback says stop
        {"Outside", false, -1},      // asks for a row the picture does not have
        {"Missing entry", false, -3},
    };
    for (const Case& c : cases) {
        CDib picture = SamplePicture();
        std::vector<BYTE> before = Pixels(picture);
        RecordingHandler handler;
        handler.cancel = c.cancel;
        EXPECT_EQ(Run(c.name, picture, &handler), c.result) << c.name;
        // Whatever a failed filter wrote, such as the band CancelFilter inverts before it polls,
        // never reaches the picture.
        EXPECT_EQ(Pixels(picture), before) << c.name;
        if (c.cancel) {
            // CancelFilter polls once after its first band and stops, so exactly one CheckAbort
            // reaches the handler.
            EXPECT_EQ(handler.polls, 1);
        }
    }
    // A module removed since the search.
    int invert = PhotoShopInterface::Find("Colour", "Invert");
    host.Destroy();
    // The module file is removed after the search, so Run meets the missing file only when it
    // tries to load it.
    fs::remove(DataFolder() / "filters" / "TestFilters.8bf");
    CDib picture = SamplePicture();
    // Run gives -2 both for a module that cannot be loaded and for an index one past the last
    // filter, and the picture stays untouched.
    EXPECT_EQ(host.Run(invert, picture, 1, nullptr), -2);
    EXPECT_EQ(Pixels(picture), Pixels(SamplePicture()));
    EXPECT_EQ(host.Run(PhotoShopInterface::GetNoFilters(), picture, 1, nullptr), -2);
}

TEST_F(PhotoShopInterfaceTest, RunRestoresTheWholeFloatingPointEnvironment) {
    CollectTestFilters();
    // A known starting state: round to nearest with no exception flags raised.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    CDib picture = SamplePicture();
    ASSERT_EQ(Run("Environment", picture), 0);
    // At finish, EnvironmentFilter switches to upward rounding, raises inexact and underflow, and
    // on glibc enables the divide-by-zero trap; Run must undo all three.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
#if defined(__GLIBC__)
    EXPECT_EQ(fegetexcept(), 0);
#endif
    // The filter's inverting work still reaches the picture.
    EXPECT_EQ(Pixels(picture), Inverted(Pixels(SamplePicture())));
}

// Counts, lengths and strings stay inside the resource.
TEST(PiplReader, EverythingIsBoundedByTheResource) {
    // Builds a 16-byte property head with the four-character key byte-reversed at offset 4 and the
    // data length, in native byte order, at offset 12, followed by the data.
    auto property = [](const char* key, std::vector<unsigned char> data, std::uint32_t length) {
        std::vector<unsigned char> p(16, 0);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<unsigned char>(key[3 - i]);
        std::memcpy(&p[12], &length, 4);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    };
    auto pipl = [](std::uint32_t count, std::vector<std::vector<unsigned char>> properties) {
        // A 10-byte resource head with the property count at offset 6.
        std::vector<unsigned char> out(10, 0);
        std::memcpy(&out[6], &count, 4);
        for (auto& p : properties)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int names;
        std::string category, name, entry;
    };
    std::vector<unsigned char> abc = {3, 'A', 'b', 'c'};
    // ReadPipl returns 1 only when a name was read. Reading stops at the declared count or at the
    // end of the data, whichever comes first. A property whose length runs past the end is
    // dropped. A length byte larger than its data is cut to the data. An entry without a NUL ends
    // where its data ends. A resource shorter than the head yields nothing.
    const Case cases[] = {
        {"plain", pipl(2, {property("catg", abc, 4), property("name", abc, 4)}), 1, "Abc", "Abc", ""},
        {"count beyond the properties", pipl(0xFFFFFFFF, {property("name", abc, 4)}), 1, "", "Abc", ""},
        {"count short", pipl(1, {property("catg", abc, 4), property("name", abc, 4)}), 0, "Abc", "", ""},
        {"data past the end", pipl(2, {property("catg", abc, 4), property("name", abc, 5)}), 0, "Abc", "", ""},
        {"length byte past the data", pipl(1, {property("name", {200, 'x', 'y'}, 3)}), 1, "", "xy", ""},
        {"entry without its NUL", pipl(1, {property("wx86", {'R', 'u', 'n'}, 3)}), 0, "", "", "Run"},
        {"long name", pipl(1, {property("name", [] {
                                   std::vector<unsigned char> v(101, 'n');
                                   // A length byte of 100 followed by 100 characters; the reader
                                   // keeps only the first 79.
                                   v[0] = 100;
                                   return v;
                               }(), 101)}),
         1, "", std::string(79, 'n'), ""},
        {"shorter than a head", {0, 0, 0, 0, 0, 0, 1, 0, 0}, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh PiplFields for each case, so any field the reader leaves unset stays empty.
        PiplFields fields;
        EXPECT_EQ(ReadPipl(c.bytes.data(), c.bytes.size(), fields), c.names) << c.what;
        EXPECT_EQ(fields.category, c.category) << c.what;
        EXPECT_EQ(fields.name, c.name) << c.what;
        EXPECT_EQ(fields.entry, c.entry) << c.what;
    }
}

} // namespace photoshop_test
