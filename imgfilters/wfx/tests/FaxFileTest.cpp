// imgflt-wfx through the file library and through its ordinals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <imaging/KovaFilter.h>
#include <win32/ModuleTesting.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "ImagingTestSupport.h"

namespace {

using imagingtest::Rgb;

// Checks the fax filter by building fax files byte by byte: drawings are packed into 1-bit rows,
// encoded with the toolkit's fax encoder and wrapped in page headers by AddPage. Pages are loaded
// through the module's ordinals, with Collected turning delivered rows back into drawings, and
// also through the toolkit's file library. Other tests feed lying headers, save dithered and
// bilevel pictures, wrap netpbm's Group 3 and 4 output, and mark the fax codec library missing.
// FaxTemp builds paths in one temporary directory per process, created on the first call.
std::string FaxTemp(const std::string& name) {
    static const std::string dir = [] {
        // The process id in the name keeps concurrent test runs from sharing files.
        const auto d =
            std::filesystem::temp_directory_path() / ("faxfile-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir + "/" + name;
}

void PutFax(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<BYTE> GetFax(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Drawing = std::vector<std::string>; // '#' black

std::vector<BYTE> Packed(const Drawing& d, DWORD& stride) {
    // The stride comes from the first row and is unpadded, so 13 pixels take 2 bytes; every row is
    // taken to be that wide, and '#' sets its bit high bit first.
    stride = DWORD((d[0].size() + 7) / 8);
    std::vector<BYTE> bits(stride * d.size(), 0);
    for (size_t y = 0; y < d.size(); ++y)
        for (size_t x = 0; x < d[y].size(); ++x)
            if (d[y][x] == '#') bits[stride * y + x / 8] |= BYTE(0x80 >> (x % 8));
    return bits;
}

std::vector<BYTE> Coded(const Drawing& d, int coding) {
    DWORD stride;
    const std::vector<BYTE> bits = Packed(d, stride);
    BYTE* coded = nullptr;
    DWORD size = 0;
    // EXPECT rather than ASSERT, so a failed encode still returns whatever size the encoder left,
    // normally nothing.
    EXPECT_EQ(
        KovaFaxEncode(bits.data(), stride, int(d[0].size()), int(d.size()), coding, &coded, &size),
        IMG_SUCCESS);
    std::vector<BYTE> out(coded, coded + size);
    KovaFltFree(coded);
    return out;
}

// A page: our header, then its data (after `gap` spare bytes).
void AddPage(std::vector<BYTE>& file, int coding, int w, int h, const std::vector<BYTE>& data,
             std::uint32_t gap = 0, std::uint32_t lengthOverride = 0xFFFFFFFF) {
    // Header byte 3 is coding - 1, as in FltSave; the rest of the 128 bytes stay zero.
    BYTE header[128] = {0x0B,    '#',          'd',     BYTE(coding - 1),
                        BYTE(w), BYTE(w >> 8), BYTE(h), BYTE(h >> 8)};
    // 0xFFFFFFFF means no override, so the header's length is the data's real size.
    const std::uint32_t length =
        lengthOverride != 0xFFFFFFFF ? lengthOverride : std::uint32_t(data.size());
    // The offset skips the gap, which is filled with 0xEE so that stray reads of it would decode
    // as data.
    const std::uint32_t offset = 128 + gap;
    for (int i = 0; i < 4; ++i) {
        header[8 + i] = BYTE(length >> (8 * i));
        header[12 + i] = BYTE(offset >> (8 * i));
    }
    file.insert(file.end(), header, header + 128);
    file.insert(file.end(), gap, 0xEE);
    file.insert(file.end(), data.begin(), data.end());
}

void AddPage(std::vector<BYTE>& file, int coding, const Drawing& d) {
    AddPage(file, coding, int(d[0].size()), int(d.size()), Coded(d, coding));
}

struct FaxEntries {
    HMODULE module = LoadLibraryA("imgflt-wfx");
    ~FaxEntries() { FreeLibrary(module); }
    template <class F> F Get(int n) {
        // GetProcAddress looks the entry up by ordinal number, and the cast through void (*)()
        // converts between function pointer types.
        return reinterpret_cast<F>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(WORD(n)))));
    }
};

struct Collected {
    Drawing rows;
    std::vector<int> flags;
    // Row callback: records each call's flags and turns the row into text, '#' for a set bit read
    // high bit first, one character per bitmap pixel; returning 1 lets the load go on.
    static int Take(void* user, KOVAFLTBITMAP* b, const BYTE* row, int flags, int, int count, int) {
        auto* c = static_cast<Collected*>(user);
        c->flags.push_back(flags);
        for (int i = 0; i < count; ++i) {
            std::string s;
            for (int x = 0; x < b->width; ++x)
                s += (row[x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
            c->rows.push_back(s);
        }
        return 1;
    }
};

int LoadPage(const std::string& path, int page, Collected& out) {
    FaxEntries e;
    auto load = e.Get<KovaFltLoad>(101);
    // -100 cannot be confused with any code the filter returns.
    if (load == nullptr) return -100;
    KOVAFLTBITMAP target{};
    KOVAFLTLOADREQUEST request{path.c_str(), &target, 4096, Collected::Take, &out, page};
    return load(&request);
}

// Widths 10, 10 and 13 and heights 4, 3 and 5, so a page mixed up with another fails the
// comparison.
const Drawing kPages[] = {
    {"#.......#.", ".#.....#..", "..#####...", "##########"},
    {"..........", "....##....", "...####..."},
    {"#.#.#.#.#.#.#", ".#.#.#.#.#.#.", "#############", ".............", "#...........#"},
};

// One file holds three pages, each in a different coding, so the walk has to step over data of
// every kind.
TEST(FaxFileRead, PagesWalkedInEveryCoding) {
    std::vector<BYTE> file;
    AddPage(file, KOVA_FAX_G4, kPages[0]);
    AddPage(file, KOVA_FAX_G3_1D, kPages[1]);
    AddPage(file, KOVA_FAX_G3_2D, kPages[2]);
    const std::string path = FaxTemp("three.fxs");
    PutFax(path, file);
    for (int page = 0; page < 3; ++page) {
        Collected c;
        ASSERT_EQ(LoadPage(path, page, c), 1) << page;
        EXPECT_EQ(c.rows, kPages[page]) << page;
    }
    Collected past;
    EXPECT_EQ(LoadPage(path, 3, past), FLT_ERR_FORMAT);

    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    // The library reports the first page alone: Group 4 at 10 x 4.
    ASSERT_EQ(KovaFileInfo(path.c_str(), &info), IMG_SUCCESS);
    EXPECT_EQ(info.format, IMG_WFX_G4);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(info.width, 10);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.xResolution, 204);
    EXPECT_EQ(info.yResolution, 196);

    // The module's own record and its callback flags.
    FaxEntries e;
    auto fltInfo = e.Get<KovaFltInfo>(100);
    ASSERT_NE(fltInfo, nullptr);
    const int handle = KovaFltOpen(path.c_str(), 0, 0);
    KOVAFLTINFO fi{};
    KOVAFLTINFOREQUEST ir{handle, &fi};
    ASSERT_EQ(fltInfo(&ir), 1);
    KovaFltClose(handle);
    EXPECT_EQ(fi.flags, 0x40u);
    // A width of 10 pads to 4 bytes per row, and 4 rows give 16.
    EXPECT_EQ(fi.sizeBytes, 16u);
    EXPECT_EQ(fi.perspective, 2);
    EXPECT_STREQ(fi.compression, "CCITT Group 4 Fax");
    Collected first;
    ASSERT_EQ(LoadPage(path, 0, first), 1);
    EXPECT_EQ(first.flags, (std::vector<int>{7, 3, 3, 11}));
}

TEST(FaxFileRead, LyingPageHeaders) {
    const std::vector<BYTE> data = Coded(kPages[0], KOVA_FAX_G4);
    struct Case {
        const char* name;
        std::vector<BYTE> file;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto build) {
        std::vector<BYTE> f;
        build(f);
        cases.push_back({name, f});
    };
    // A length of 100000 puts the data's end far past the file's end.
    add("length past the end", [&](auto& f) { AddPage(f, 3, 10, 4, data, 0, 100000); });
    add("offset inside header", [&](auto& f) {
        AddPage(f, 3, 10, 4, data);
        // An offset of 20 points inside the 128-byte header.
        f[12] = 20;
    });
    add("coding 3", [&](auto& f) {
        AddPage(f, 3, 10, 4, data);
        // Byte 3 is set to 3, one past the largest coding, after the signature has matched.
        f[3] = 3;
    });
    add("zero width", [&](auto& f) { AddPage(f, 3, 0, 4, data); });
    // 60000 rows cannot fit in a few bytes of data, even with the 64 spare bytes.
    add("rows past the data", [&](auto& f) { AddPage(f, 3, 10, 60000, data); });
    add("broken second page", [&](auto& f) {
        AddPage(f, 3, 10, 4, data);
        // The 40 trailing bytes are too short for a header; after a good page they still make the
        // file a format error.
        f.insert(f.end(), 40, 0x55);
    });
    // Zeroed data passes every header check and fails only in the decoder.
    add("damaged data", [&](auto& f) { AddPage(f, 3, 10, 4, std::vector<BYTE>(data.size(), 0)); });
    for (const Case& c : cases) {
        const std::string path = FaxTemp("bad.fxs");
        PutFax(path, c.file);
        Collected got;
        // The ordinal and the file library must agree on the code.
        EXPECT_EQ(LoadPage(path, 0, got), FLT_ERR_FORMAT) << c.name;
        int result = 0;
        EXPECT_EQ(imagingtest::Load(path, &result), nullptr) << c.name;
        EXPECT_EQ(result, FLT_ERR_FORMAT) << c.name;
    }
    // Data after a gap the offset names read.
    std::vector<BYTE> f;
    // A gap of 37 gives an offset of 165, so the reader must honour the offset and not assume 128.
    AddPage(f, 3, 10, 4, data, 37);
    PutFax(FaxTemp("gap.fxs"), f);
    Collected gap;
    ASSERT_EQ(LoadPage(FaxTemp("gap.fxs"), 0, gap), 1);
    EXPECT_EQ(gap.rows, kPages[0]);
}

// A picture of one grey level, w x h at 24 bits.
HGLOBAL Grey(int w, int h, BYTE level) {
    HGLOBAL dib = imagingtest::MakePicture(w, h, 24);
    // Skips the 40-byte header; a 24-bit picture has no colour table in front of its pixels.
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib)) + 40;
    // Rows are padded to 4 bytes, so 64 pixels take 192 bytes and 9 pixels take 28.
    std::memset(p, level, size_t((w * 3 + 3) / 4 * 4) * size_t(h));
    GlobalUnlock(dib);
    return dib;
}

TEST(FaxFileWrite, ReducedToOneBitRowForRow) {
    for (int format : {IMG_WFX_G3, IMG_WFX_G4}) {
        const std::string path = FaxTemp("grey.fxs");
        // Grey 128 should dither to about half black: between 1024 and 1536 of the 2560 pixels.
        HGLOBAL dib = Grey(64, 40, 128);
        ASSERT_EQ(imagingtest::Save(dib, path, format, 1), IMG_SUCCESS) << format;
        GlobalFree(dib);
        const std::vector<BYTE> file = GetFax(path);
        ASSERT_GT(file.size(), 128u);
        // Width 64 and height 40 appear as little-endian pairs, and byte 3 is 2 for Group 4 and 0
        // for Group 3, which is always written 1-D.
        const BYTE head[16] = {0x0B, '#', 'd', BYTE(format == IMG_WFX_G4 ? 2 : 0), 64, 0, 40, 0};
        std::vector<BYTE> expected(head, head + 16);
        // The length must cover everything after the header, so the file holds exactly one page.
        const std::uint32_t length = std::uint32_t(file.size() - 128);
        for (int i = 0; i < 4; ++i)
            expected[size_t(8 + i)] = BYTE(length >> (8 * i));
        expected[12] = 128;
        EXPECT_EQ(std::vector<BYTE>(file.begin(), file.begin() + 16), expected) << format;
        EXPECT_EQ(std::vector<BYTE>(file.begin() + 16, file.begin() + 128),
                  std::vector<BYTE>(112, 0));

        int result = 0;
        HGLOBAL back = imagingtest::Load(path, &result);
        ASSERT_NE(back, nullptr) << result;
        EXPECT_EQ(imagingtest::BitsOf(back), 1);
        const Rgb rgb = imagingtest::PixelsOf(back);
        EXPECT_EQ(rgb.width, 64);
        EXPECT_EQ(rgb.height, 40);
        long black = 0;
        for (size_t i = 0; i < rgb.px.size(); i += 3)
            black += rgb.px[i] == 0;
        EXPECT_GT(black, 64 * 40 * 4 / 10) << format;
        EXPECT_LT(black, 64 * 40 * 6 / 10) << format;
        GlobalFree(back);
    }
    // Black and white pictures keep every pixel; white and black stay as they are.
    HGLOBAL dib = imagingtest::MakePicture(23, 7, 1);
    const std::string path = FaxTemp("bw.fxs");
    ASSERT_EQ(imagingtest::Save(dib, path, IMG_WFX_G4, 0), IMG_SUCCESS);
    HGLOBAL back = imagingtest::Load(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(imagingtest::PixelsOf(back), imagingtest::PixelsOf(dib));
    GlobalFree(back);
    GlobalFree(dib);
    for (BYTE level : {BYTE(0), BYTE(255)}) {
        dib = Grey(9, 9, level);
        ASSERT_EQ(imagingtest::Save(dib, path, IMG_WFX_G3, 0), IMG_SUCCESS);
        back = imagingtest::Load(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(imagingtest::PixelsOf(back), imagingtest::PixelsOf(dib)) << int(level);
        GlobalFree(back);
        GlobalFree(dib);
    }
}

TEST(FaxFilePeers, NetpbmPagesInOurHeaders) {
    if (!imagingtest::HasProgram("pbmtog3")) GTEST_SKIP() << "netpbm is not installed";
    // A page of 1728 pels (the fax width) with text-like marks.
    const int w = 1728, h = 30;
    Rgb rgb{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ink = ((x / 7 + y / 3) % 5 == 0) || (y == 12 && x > 100 && x < 900);
            rgb.px.insert(rgb.px.end(), 3, ink ? 0 : 255);
        }
    const std::string pbm = FaxTemp("peer.pbm"), g3 = FaxTemp("peer.g3");
    imagingtest::WritePpm(FaxTemp("peer.ppm"), rgb);
    // The picture is thresholded to a bilevel PBM, so the loaded fax and the PBM can be compared
    // pixel for pixel.
    ASSERT_TRUE(imagingtest::RunShell("ppmtopgm " + FaxTemp("peer.ppm") +
                                      " | pgmtopbm -threshold > " + pbm));
    ASSERT_TRUE(imagingtest::RunShell("pbmtog3 " + pbm + " > " + g3));
    std::vector<BYTE> file;
    // pbmtog3 writes bare Group 3 1-D rows, which AddPage wraps in one page header.
    AddPage(file, KOVA_FAX_G3_1D, w, h, GetFax(g3));
    PutFax(FaxTemp("peer.fxs"), file);
    HGLOBAL back = imagingtest::Load(FaxTemp("peer.fxs"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(imagingtest::PixelsOf(back), imagingtest::ReadPnm(pbm));
    GlobalFree(back);
}

// The data of a one-strip TIFF (little- or big-endian), or nothing.
std::vector<BYTE> TiffStrip(const std::vector<BYTE>& tiff) {
    if (tiff.size() < 8) return {};
    // 'I' marks little-endian; anything else is read big-endian.
    const bool little = tiff[0] == 'I';
    auto u16 = [&](size_t at) -> std::uint32_t {
        return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto u32 = [&](size_t at) -> std::uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const std::uint32_t ifd = u32(4);
    if (ifd + 2 > tiff.size()) return {};
    std::uint32_t offset = 0, count = 0;
    // Stops at the entry count, or at the first 12-byte entry that would run past the file's end.
    for (std::uint32_t i = 0, n = u16(ifd); i < n && ifd + 14 + 12 * i <= tiff.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        // A SHORT value (type 3) sits in the first two bytes of the value field; other types are
        // read as 32 bits.
        const std::uint32_t value = u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
        // Only single-value entries count, so a file with several strips leaves the offset or
        // count at 0.
        if (u32(e + 4) != 1) continue;
        // Tags 273 and 279 are StripOffsets and StripByteCounts.
        if (u16(e) == 273) offset = value;
        if (u16(e) == 279) count = value;
    }
    // Returns nothing when no byte count was found or the strip runs past the file.
    if (count == 0 || std::uint64_t(offset) + count > tiff.size()) return {};
    return {tiff.begin() + offset, tiff.begin() + offset + count};
}

TEST(FaxFilePeers, NetpbmTiffStripsInOurHeaders) {
    if (!imagingtest::HasProgram("pamtotiff")) GTEST_SKIP() << "netpbm is not installed";
    const int w = 203, h = 37;
    Rgb rgb{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ink = (x * x + 3 * y * y) % 97 < 30 || (x > 20 && x < 180 && y == 9);
            rgb.px.insert(rgb.px.end(), 3, ink ? 0 : 255);
        }
    const std::string pbm = FaxTemp("strip.pbm");
    imagingtest::WritePpm(FaxTemp("strip.ppm"), rgb);
    ASSERT_TRUE(imagingtest::RunShell("ppmtopgm " + FaxTemp("strip.ppm") +
                                      " | pgmtopbm -threshold > " + pbm));
    struct Case {
        const char* options;
        int coding;
    };
    const Case cases[] = {
        {"-g3", KOVA_FAX_G3_1D}, {"-g3 -2d", KOVA_FAX_G3_2D}, {"-g4", KOVA_FAX_G4}};
    for (const Case& c : cases) {
        const std::string tif = FaxTemp("strip.tif");
        ASSERT_TRUE(imagingtest::RunShell("pamtotiff " + std::string(c.options) +
                                          " -rowsperstrip=10000 " + pbm + " > " + tif));
        const std::vector<BYTE> strip = TiffStrip(GetFax(tif));
        ASSERT_FALSE(strip.empty()) << c.options;
        std::vector<BYTE> file;
        AddPage(file, c.coding, w, h, strip);
        PutFax(FaxTemp("strip.fxs"), file);
        HGLOBAL back = imagingtest::Load(FaxTemp("strip.fxs"));
        ASSERT_NE(back, nullptr) << c.options;
        EXPECT_EQ(imagingtest::PixelsOf(back), imagingtest::ReadPnm(pbm)) << c.options;
        GlobalFree(back);
    }
}

} // namespace

namespace {

// Marks a toolkit library missing for the length of a scope.
struct MissingLibrary {
    const char* name;
    // The toolkit treats the named library as missing until the destructor clears the mark.
    explicit MissingLibrary(const char* n) : name(n) { SdSetModuleMissing(name, true); }
    ~MissingLibrary() { SdSetModuleMissing(name, false); }
};

TEST(FaxFileHost, WithoutTheFaxCodecFaxFilesFailByName) {
    std::vector<BYTE> file;
    AddPage(file, KOVA_FAX_G4, kPages[0]);
    const std::string fax = FaxTemp("nocodec.fxs");
    PutFax(fax, file);
    HGLOBAL dib = imagingtest::MakePicture(4, 3, 24);
    const std::string png = FaxTemp("nocodec.png");
    ASSERT_EQ(imagingtest::Save(dib, png, IMG_PNG, 0), IMG_SUCCESS);
    {
        MissingLibrary missing(KOVA_FAX_MODULE);
        int result = 0;
        EXPECT_EQ(imagingtest::Load(fax, &result), nullptr);
        EXPECT_EQ(result, IMG_ERR_FORMAT);
        EXPECT_STREQ(KovaFilterCause(), "kovafax.so is missing");
        EXPECT_EQ(imagingtest::Save(dib, FaxTemp("nocodec-out.fxs"), IMG_WFX_G4, 0),
                  IMG_ERR_UNSUPPORTED);
        EXPECT_STREQ(KovaFilterCause(), "kovafax.so is missing");
        // Called through its ordinal, the module fails before opening anything.
        Collected rows;
        // The load fails before any row reaches the callback, which the empty flags confirm.
        EXPECT_EQ(LoadPage(fax, 0, rows), FLT_ERR_READ);
        EXPECT_TRUE(rows.flags.empty());
        // The toolkit's own formats still load.
        HGLOBAL back = imagingtest::Load(png);
        ASSERT_NE(back, nullptr);
        GlobalFree(back);
    }
    Collected rows;
    // Once the scope has ended, the same file loads again through the ordinal.
    EXPECT_EQ(LoadPage(fax, 0, rows), 1);
    EXPECT_EQ(rows.rows, kPages[0]);
    GlobalFree(dib);
}

} // namespace
