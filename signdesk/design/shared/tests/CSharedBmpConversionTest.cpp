// Pictures between the program's bitmaps and the imaging toolkit: in memory, and through a
// temporary bitmap file when memory is short; clones.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include <imaging/KovaKern.h>
#include <shared/CSharedBmp.h>
#include <testing/PlatformTest.h>
#include <win32/UserTesting.h>

namespace {

// Each test gets a temp folder of its own from UsePrivateTempFolder, so any file counted in it is
// one a conversion left behind.
class SharedBmpConversionTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        tempFolder_ = UsePrivateTempFolder();
    }
    // Temporary files of the conversions still there: the test's temp folder is its own.
    int TempFiles() const {
        // Counts the folder's entries; an empty directory_iterator ({}) is the end, so a fresh
        // folder gives 0.
        return int(std::distance(std::filesystem::directory_iterator(tempFolder_), {}));
    }
    // Fills a 7 x 5 picture: at 24 bits each pixel is x * 0x100401 + y * 0x30, so (2, 1) is
    // 0x200832; at 1 or 8 bits pixels alternate between indices 0 and 1 by (x + y) % 2, and
    // palette entry 1 gets a colour of its own so a lost palette shows.
    static void Picture(CDib& dib, int bits) {
        ASSERT_TRUE(dib.Create(7, 5, bits));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                unsigned v = bits == 24 ? unsigned(x * 0x100401 + y * 0x30) : unsigned(x + y) % 2;
                dib.SetPixel(x, y, v);
            }
        if (bits <= 8) dib.GetColorTab()[1] = RGBQUAD{10, 200, 30, 0};
    }
    // Empty on a match, else the two sizes or the first differing offset with both bytes, so a
    // failing EXPECT_EQ shows where the pictures part.
    static std::string Diff(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
        if (a.size() != b.size())
            return "sizes " + std::to_string(a.size()) + " " + std::to_string(b.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return "at " + std::to_string(i) + ": " + std::to_string(a[i]) + " " +
                       std::to_string(b[i]);
        return "";
    }
    static std::vector<BYTE> Bytes(const CDib& dib) {
        // Reads the DIB as one block from its info header: 40 header bytes, then the palette, then
        // the pixels.
        const BYTE* p = static_cast<const BYTE*>(static_cast<const void*>(dib.GetInfo()));
        return std::vector<BYTE>(p, p + 40 + dib.GetPaletteSize() + dib.GetTotalBytes());
    }

private:
    std::filesystem::path tempFolder_;
};

} // namespace

TEST_F(SharedBmpConversionTest, RoundTripsInMemoryAndThroughTemporaryFiles) {
    const int before = TempFiles();
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        CDib dib;
        Picture(dib, bits);
        dib.ChangeFromDIB(dib.ChangeToDIB()); // row padding zeroed, as every intake leaves it
        const std::vector<BYTE> original = Bytes(dib);
        KOVABITMAP bitmap;
        KovaInitBitmap(&bitmap, 1, 1, 1);

        // In memory.
        ASSERT_EQ(ConvertDibToToolkitBitmap(&dib, &bitmap), 0);
        // Conversion into the toolkit moves the picture, leaving the DIB empty.
        EXPECT_TRUE(dib.IsEmpty());
        ASSERT_EQ(ConvertToolkitBitmapToDib(&bitmap, &dib), 0);
        EXPECT_EQ(Diff(Bytes(dib), original), "");

        // The toolkit refuses the block: through a file, same pixels.
        KovaTestingFailCalls(KOVA_FAIL_FROM_DIB, 1);
        ASSERT_EQ(ConvertDibToToolkitBitmap(&dib, &bitmap), 0);
        // Handing it back fails: through a file again.
        KovaTestingFailCalls(KOVA_FAIL_TO_DIB, 1);
        ASSERT_EQ(ConvertToolkitBitmapToDib(&bitmap, &dib), 0);
        EXPECT_EQ(Diff(Bytes(dib), original), "");
        // Once the picture is back in the DIB, the toolkit bitmap holds no allocation.
        EXPECT_FALSE(bitmap.allocated);

        // The toolkit refuses it and cannot read the file: the picture stays.
        KovaTestingFailCalls(KOVA_FAIL_FROM_DIB, 1);
        KovaTestingFailCalls(KOVA_FAIL_LOAD_FILE, 1);
        // With both the in-memory and the file route failing, -1 comes back and the DIB keeps its
        // bytes.
        EXPECT_EQ(ConvertDibToToolkitBitmap(&dib, &bitmap), -1);
        EXPECT_EQ(Diff(Bytes(dib), original), "");
        EXPECT_FALSE(bitmap.allocated);
    }
    // Across all three depths every temporary file is removed again.
    EXPECT_EQ(TempFiles(), before);
}

TEST_F(SharedBmpConversionTest, NoMemoryAndNoFileIsReported) {
    CDib dib;
    Picture(dib, 8);
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    ASSERT_EQ(ConvertDibToToolkitBitmap(&dib, &bitmap), 0);
    KovaTestingFailCalls(KOVA_FAIL_TO_DIB, 1);
    KovaTestingFailCalls(KOVA_FAIL_SAVE_FILE, 1);
    // Queued before the call, since the failure shows a message box that needs an answer.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(ConvertToolkitBitmapToDib(&bitmap, &dib), -1);
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_FALSE(bitmap.allocated); // freed, not leaked
    ASSERT_FALSE(SdMessageBoxLog().empty());
    EXPECT_EQ(SdMessageBoxLog().back().text,
              "No memory and no hard disk space in the Temp directory");
}

// Clone copies pixels into new memory and leaves out the file name and the encoded size; Clone24
// raises the image to 24 bits and keeps the mask at 1 bit.
TEST_F(SharedBmpConversionTest, ClonesAreIndependentCopies) {
    CSharedBmp shared;
    Picture(shared.image, 8);
    ASSERT_TRUE(shared.mask.Create(7, 5, 1));
    shared.image.ChangeFromDIB(shared.image.ChangeToDIB()); // row padding zeroed
    shared.mask.ChangeFromDIB(shared.mask.ChangeToDIB());
    shared.fileName = "photo.png";
    std::unique_ptr<CSharedBmp> clone(shared.Clone()), clone24(shared.Clone24());
    EXPECT_EQ(Bytes(clone->image), Bytes(shared.image));
    EXPECT_NE(clone->image.GetInfo(), shared.image.GetInfo());
    EXPECT_EQ(Bytes(clone->mask), Bytes(shared.mask));
    EXPECT_TRUE(clone->fileName.IsEmpty());
    EXPECT_EQ(clone->encodedImageSize, 0u);
    EXPECT_EQ(clone24->image.GetBitsPerPixel(), 24);
    EXPECT_EQ(clone24->mask.GetBitsPerPixel(), 1);
    // Row 2 is compared as RGB because the clone holds direct colours where the source holds
    // palette indices.
    for (int x = 0; x < 7; ++x) {
        BYTE a[3], b[3];
        clone24->image.GetRGB(x, 2, a);
        shared.image.GetRGB(x, 2, b);
        EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x;
    }
}

TEST_F(SharedBmpConversionTest, ProbesMemory) {
    // A 1 MiB request succeeds and gives 0; with the next global request failing and Cancel
    // answered, -1.
    EXPECT_EQ(ProbeGlobalMemory(1 << 20), 0);
    FailGlobalRequests(1);
    PushMessageBoxAnswer(IDCANCEL); // the allocator's question whether to try again
    EXPECT_EQ(ProbeGlobalMemory(1 << 20), -1);
}
