// The read loop on scripted devices: grey, RGB and three-pass frames at depths 1, 8 and 16
// into packed bitmaps byte for byte, a height found while reading, and every way a device can
// break a scan (parameters changing between frames, data short or long, bad parameters,
// error and cancel statuses), which leave no picture and no memory behind.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include <win32/KernelTesting.h>
#include <win32/kernel.h>
#include <win32/wingdi.h>

#include "scanner/ScanReader.h"

namespace {

// One scripted frame: its parameters, its bytes, the status Read gives once the bytes run out, and
// the status Start gives.
struct Frame {
    SANE_Parameters p;
    std::vector<SANE_Byte> data;
    SANE_Status end = SANE_STATUS_EOF; // what follows the data
    SANE_Status start = SANE_STATUS_GOOD;
};

// Hands out its frames in reads of at most `chunk` bytes.
class ScriptedSource : public ScanSource {
public:
    // The default chunk of 7 bytes makes reads end in the middle of lines.
    explicit ScriptedSource(std::vector<Frame> frames, int chunk = 7) : frames(std::move(frames)), chunk(chunk) {}
    SANE_Status Start() override {
        // Past the last frame, Start reports NO_DOCS. Otherwise it moves to the next frame and
        // rewinds the read position.
        if (next >= frames.size()) return SANE_STATUS_NO_DOCS;
        current = &frames[next++];
        at = 0;
        return current->start;
    }
    SANE_Status GetParameters(SANE_Parameters& p) override {
        p = current->p;
        return SANE_STATUS_GOOD;
    }
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) override {
        *length = 0;
        // Once the data are used up, each read gives the frame's end status with length 0, so
        // ScanReader's one-byte probe after a known height sees it.
        if (at >= current->data.size()) return current->end;
        const size_t n = std::min({size_t(maxLength), size_t(chunk), current->data.size() - at});
        std::memcpy(data, current->data.data() + at, n);
        at += n;
        *length = SANE_Int(n);
        return SANE_STATUS_GOOD;
    }
    // Counted so that the tests can require exactly one Cancel per Read.
    void Cancel() override { ++cancels; }

    std::vector<Frame> frames;
    size_t next = 0;
    Frame* current = nullptr;
    size_t at = 0;
    int chunk;
    int cancels = 0;
};

SANE_Parameters Params(SANE_Frame f, int ppl, int lines, int depth, bool last = true, int pad = 0) {
    SANE_Parameters p{};
    p.format = f;
    p.last_frame = last;
    p.pixels_per_line = ppl;
    p.lines = lines;
    p.depth = depth;
    // The minimum that ScanReader accepts plus pad; 4 grey pixels at 8 bits with pad 1 give 5
    // bytes.
    p.bytes_per_line = (ppl * (f == SANE_FRAME_RGB ? 3 : 1) * depth + 7) / 8 + pad;
    return p;
}

// The bitmap's header, table and rows as read back from the block.
struct Picture {
    BITMAPINFOHEADER h{};
    std::vector<RGBQUAD> table;
    std::vector<BYTE> bits;
    // Row y from the top.
    const BYTE* Row(long y) const {
        const long stride = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
        // Maps y, counted from the top, onto the bottom-up stored rows using the same 4-byte
        // stride rule as the reader.
        return bits.data() + size_t(h.biHeight - 1 - y) * size_t(stride);
    }
};

// Copies the header, table and bits out of the block and then frees it, so the live-block count in
// TearDown balances.
Picture Take(HGLOBAL block) {
    Picture pic;
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    std::memcpy(&pic.h, p, sizeof pic.h);
    const int entries = pic.h.biBitCount <= 8 ? 1 << pic.h.biBitCount : 0;
    pic.table.resize(size_t(entries));
    if (entries > 0) std::memcpy(pic.table.data(), p + sizeof pic.h, size_t(entries) * 4);
    const SIZE_T total = GlobalSize(block);
    // The bits are taken up to the block's reported size, past the header and the table.
    pic.bits.assign(p + sizeof pic.h + size_t(entries) * 4, p + total);
    GlobalUnlock(block);
    GlobalFree(block);
    return pic;
}

class ScanReaderTest : public ::testing::Test {
protected:
    // Each test must free every block it is given, or TearDown finds more live global blocks than
    // SetUp did.
    void SetUp() override { liveBefore = SdLiveGlobalCount(); }
    void TearDown() override { EXPECT_EQ(liveBefore, SdLiveGlobalCount()); }
    SIZE_T liveBefore = 0;
};

TEST_F(ScanReaderTest, GreyLinesBecomeAnUprightGreyBitmap) {
    // Three lines of four pixels, with a pad byte per line the bitmap drops.
    Frame f{Params(SANE_FRAME_GRAY, 4, 3, 8, true, 1),
            {0, 10, 20, 30, 99, 40, 50, 60, 70, 99, 80, 90, 100, 110, 99}};
    ScriptedSource source({f});
    ScanReader reader;
    HGLOBAL block = reader.Read(source, 300);
    ASSERT_NE(block, nullptr) << reader.Failure();
    EXPECT_EQ(1, source.cancels);
    Picture pic = Take(block);
    EXPECT_EQ(4, pic.h.biWidth);
    EXPECT_EQ(3, pic.h.biHeight);
    EXPECT_EQ(8, pic.h.biBitCount);
    // 300 dpi gives 300 * 10000 / 254 = 11811 pixels per metre.
    EXPECT_EQ(11811, pic.h.biXPelsPerMeter);
    EXPECT_EQ(77, pic.table[77].rgbRed);
    // Row 0 is the first scanned line; the pad value 99 does not appear.
    EXPECT_EQ(0, std::memcmp(pic.Row(0), "\x00\x0A\x14\x1E", 4));
    EXPECT_EQ(0, std::memcmp(pic.Row(2), "\x50\x5A\x64\x6E", 4));
}

TEST_F(ScanReaderTest, OneBitLinesKeepTheirBitsWithBlackAsOne) {
    // 10 pixels at 1 bit take 2 bytes per line.
    Frame f{Params(SANE_FRAME_GRAY, 10, 2, 1), {0xF0, 0x40, 0x0F, 0xC0}};
    ScriptedSource source({f});
    ScanReader reader;
    Picture pic = Take(reader.Read(source));
    ASSERT_EQ(1, pic.h.biBitCount);
    EXPECT_EQ(255, pic.table[0].rgbRed);
    EXPECT_EQ(0, pic.table[1].rgbRed);
    EXPECT_EQ(0xF0, pic.Row(0)[0]);
    // Only the top two bits of the second byte are pixels; the rest is padding.
    EXPECT_EQ(0x40, pic.Row(0)[1] & 0xC0);
    EXPECT_EQ(0x0F, pic.Row(1)[0]);
}

TEST_F(ScanReaderTest, ColourAtSixteenBitsAndInThreePassesGiveTheSameBitmap) {
    // Two pixels, one line: (0x1234, 0x5678, 0x9ABC) and (0xFFFF, 0x0000, 0x8000), native order.
    const std::uint16_t samples[6] = {0x1234, 0x5678, 0x9ABC, 0xFFFF, 0x0000, 0x8000};
    Frame rgb{Params(SANE_FRAME_RGB, 2, 1, 16), {}};
    rgb.data.resize(12);
    std::memcpy(rgb.data.data(), samples, 12);
    ScriptedSource one({rgb});
    ScanReader reader;
    Picture a = Take(reader.Read(one));
    ASSERT_EQ(24, a.h.biBitCount);
    // Blue, green, red.
    EXPECT_EQ(0, std::memcmp(a.Row(0), "\x9A\x56\x12\x80\x00\xFF", 6));

    // The same picture as green, blue and red passes at 8 bits.
    std::vector<Frame> passes = {
        {Params(SANE_FRAME_GREEN, 2, 1, 8, false), {0x56, 0x00}},
        {Params(SANE_FRAME_BLUE, 2, 1, 8, false), {0x9A, 0x80}},
        {Params(SANE_FRAME_RED, 2, 1, 8, true), {0x12, 0xFF}},
    };
    // The passes come green, blue, red; the same reader is reused because Read resets its state.
    ScriptedSource three(passes);
    Picture b = Take(reader.Read(three));
    ASSERT_EQ(24, b.h.biBitCount);
    EXPECT_EQ(0, std::memcmp(b.Row(0), a.Row(0), 6));
}

TEST_F(ScanReaderTest, AnUnknownHeightGrowsWithTheLines) {
    // Two growth steps plus 3 lines, so the buffer must grow twice and then be trimmed.
    const long lines = ScanReader::GrowLines * 2 + 3;
    Frame f{Params(SANE_FRAME_GRAY, 3, -1, 8), {}};
    for (long y = 0; y < lines; ++y)
        for (int x = 0; x < 3; ++x)
            f.data.push_back(SANE_Byte(y));
    ScriptedSource source({f}, 1000);
    ScanReader reader;
    Picture pic = Take(reader.Read(source));
    EXPECT_EQ(lines, pic.h.biHeight);
    // Each byte holds its line number truncated to 8 bits.
    EXPECT_EQ(SANE_Byte(lines - 1), pic.Row(lines - 1)[2]);
    EXPECT_EQ(1, pic.Row(1)[0]);
}

TEST_F(ScanReaderTest, BrokenScansGiveNothing) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        SANE_Status status; // the device's status that ended it, GOOD for bad data
    };
    // 4 pixels at 8 bits make 4-byte lines, so 2 lines need 8 bytes.
    auto grey = [](int lines, size_t bytes) {
        return Frame{Params(SANE_FRAME_GRAY, 4, lines, 8), std::vector<SANE_Byte>(bytes, 1)};
    };
    Frame readError = grey(2, 4);
    readError.end = SANE_STATUS_IO_ERROR;
    Frame cancelled = grey(2, 4);
    cancelled.end = SANE_STATUS_CANCELLED;
    Frame notStarted = grey(2, 8);
    notStarted.start = SANE_STATUS_NO_DOCS;
    Frame oddBytes = grey(2, 8);
    // 3 bytes per line is fewer than the 4 the pixels need.
    oddBytes.p.bytes_per_line = 3;
    Frame deep = grey(2, 8);
    deep.p.depth = 4;
    Frame wide = grey(2, 8);
    wide.p.pixels_per_line = 40000;
    // 6 bytes of 4-byte lines end inside the second line.
    Frame partialLine = grey(-1, 6);
    Frame unknownKind = grey(2, 8);
    const int nine = 9;
    // Written with memcpy so that an integer no enumerator has reaches the format field.
    std::memcpy(&unknownKind.p.format, &nine, sizeof nine);
    const Case cases[] = {
        {"data short", {grey(2, 7)}, SANE_STATUS_GOOD},
        {"data long", {grey(2, 9)}, SANE_STATUS_GOOD},
        {"unknown height ending inside a line", {partialLine}, SANE_STATUS_GOOD},
        {"read error", {readError}, SANE_STATUS_IO_ERROR},
        {"cancelled", {cancelled}, SANE_STATUS_CANCELLED},
        {"not started", {notStarted}, SANE_STATUS_NO_DOCS},
        {"bytes per line short of the pixels", {oddBytes}, SANE_STATUS_GOOD},
        {"depth 4", {deep}, SANE_STATUS_GOOD},
        {"wider than a bitmap", {wide}, SANE_STATUS_GOOD},
        {"unknown frame", {unknownKind}, SANE_STATUS_GOOD},
        {"size changes between passes",
         {{Params(SANE_FRAME_RED, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_GREEN, 3, 1, 8, false), {1, 2, 3}},
          {Params(SANE_FRAME_BLUE, 2, 1, 8, true), {1, 2}}},
         SANE_STATUS_GOOD},
        {"depth changes between passes",
         {{Params(SANE_FRAME_RED, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_GREEN, 2, 1, 16, false), {1, 2, 3, 4}},
          {Params(SANE_FRAME_BLUE, 2, 1, 8, true), {1, 2}}},
         SANE_STATUS_GOOD},
        {"a pass twice",
         {{Params(SANE_FRAME_RED, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_RED, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_BLUE, 2, 1, 8, true), {1, 2}}},
         SANE_STATUS_GOOD},
        {"a pass missing",
         {{Params(SANE_FRAME_RED, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_BLUE, 2, 1, 8, true), {1, 2}}},
         SANE_STATUS_GOOD},
        {"grey then colour",
         {{Params(SANE_FRAME_GRAY, 2, 1, 8, false), {1, 2}},
          {Params(SANE_FRAME_RGB, 2, 1, 8, true), {1, 2, 3, 4, 5, 6}}},
         SANE_STATUS_GOOD},
        {"passes of unknown height that disagree",
         {{Params(SANE_FRAME_RED, 2, -1, 8, false), {1, 2, 3, 4}},
          {Params(SANE_FRAME_GREEN, 2, -1, 8, false), {1, 2}},
          {Params(SANE_FRAME_BLUE, 2, -1, 8, true), {1, 2, 3, 4}}},
         SANE_STATUS_GOOD},
    };
    // Each case gets a fresh source and reader. It must give null, a message, the expected status
    // and exactly one Cancel.
    for (const Case& c : cases) {
        ScriptedSource source(c.frames);
        ScanReader reader;
        EXPECT_EQ(nullptr, reader.Read(source)) << c.name;
        EXPECT_FALSE(reader.Failure().empty()) << c.name;
        // Cases with bad data expect GOOD; the others expect the device's own status.
        EXPECT_EQ(c.status, reader.Status()) << c.name;
        EXPECT_EQ(1, source.cancels) << c.name;
    }
}

TEST_F(ScanReaderTest, NoMemoryForThePictureGivesNothing) {
    Frame f{Params(SANE_FRAME_GRAY, 4, 2, 8), std::vector<SANE_Byte>(8, 5)};
    ScriptedSource source({f});
    SdFailGlobalRequests(1);
    ScanReader reader;
    EXPECT_EQ(nullptr, reader.Read(source));
    // NO_MEM is the status Read records when GlobalAlloc returns null.
    EXPECT_EQ(SANE_STATUS_NO_MEM, reader.Status());
    SdResetMemoryTesting();
}

} // namespace
