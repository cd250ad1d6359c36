// imgflt-ras through the file library and through its ordinals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <imaging/KovaFilter.h>
#include <win32/ModuleTesting.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "ImagingTestSupport.h"

namespace {

using imagingtest::Rgb;

std::string TempPath(const std::string& name) {
    // Built once per process: one directory named after the process id, shared by every test.
    // Names are reused, so later tests overwrite earlier files.
    static const std::string dir = [] {
        const auto d =
            std::filesystem::temp_directory_path() / ("sunraster-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir + "/" + name;
}

// Replaces the file's contents with the bytes given.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The whole file as bytes; a missing file gives an empty vector.
std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends x big-endian, as the header fields need.
void Be(std::vector<BYTE>& v, std::uint32_t x) {
    v.insert(v.end(), {BYTE(x >> 24), BYTE(x >> 16), BYTE(x >> 8), BYTE(x)});
}

// A Sun raster file: header, map (three planes) and data as given.
std::vector<BYTE> Sun(std::uint32_t w, std::uint32_t h, std::uint32_t depth, std::uint32_t type,
                      const std::vector<BYTE>& map, const std::vector<BYTE>& data,
                      std::uint32_t mapType = 1) {
    // The magic bytes, then the seven header fields, the map and the data, in the order ReadHeader
    // expects.
    std::vector<BYTE> v = {0x59, 0xA6, 0x6A, 0x95};
    Be(v, w);
    Be(v, h);
    Be(v, depth);
    // The length field is the data size given; the reader never looks at it.
    Be(v, std::uint32_t(data.size()));
    Be(v, type);
    // The map type is 0 whenever the map is empty, so mapType matters only when a map is given, as
    // in the "raw map type" case.
    Be(v, map.empty() ? 0 : mapType);
    Be(v, std::uint32_t(map.size()));
    v.insert(v.end(), map.begin(), map.end());
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

// Always writes to the same in.ras file. Returns an empty Rgb when the load fails, with the result
// code stored in *result if it is given.
Rgb LoadRgb(const std::vector<BYTE>& file, int* result = nullptr) {
    const std::string path = TempPath("in.ras");
    WriteBytes(path, file);
    HGLOBAL dib = imagingtest::Load(path, result);
    if (dib == nullptr) return {};
    Rgb rgb = imagingtest::PixelsOf(dib);
    GlobalFree(dib);
    return rgb;
}

// Each expectation is R, G, B per pixel, rows from the top.
TEST(SunRasterRead, DepthsTypesAndMaps) {
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        Rgb expected;
    };
    // Two colours with no equal components, so any swapped channel order shows up.
    const BYTE r1 = 10, g1 = 20, b1 = 30, r2 = 200, g2 = 100, b2 = 50;
    const std::vector<BYTE> twoPixels = {r1, g1, b1, r2, g2, b2};
    // In the "1 bit" case each row is 3 pixels padded to 2 bytes. 0xA0 holds bits 1 0 1, so the
    // row is black, white, black; 0x40 holds 0 1 0, so white, black, white.
    const Case cases[] = {
        // 1 bit without a map: 1 is black; rows padded to 16 bits.
        {"1 bit",
         Sun(3, 2, 1, 1, {}, {0xA0, 0, 0x40, 0}),
         {3, 2, {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}}},
        // 8 bits with a map of two colours as three planes.
        {"8 bit map",
         Sun(2, 1, 8, 1, {r1, r2, g1, g2, b1, b2}, {1, 0}),
         {2, 1, {r2, g2, b2, r1, g1, b1}}},
        {"8 bit grey", Sun(1, 1, 8, 1, {}, {0x7F, 0}), {1, 1, {0x7F, 0x7F, 0x7F}}},
        // The standard type keeps B, G, R; type 3 R, G, B.
        {"24 standard", Sun(2, 1, 24, 1, {}, {b1, g1, r1, b2, g2, r2}), {2, 1, twoPixels}},
        {"24 rgb", Sun(2, 1, 24, 3, {}, {r1, g1, b1, r2, g2, b2}), {2, 1, twoPixels}},
        {"32 standard", Sun(1, 1, 32, 1, {}, {0, b1, g1, r1}), {1, 1, {r1, g1, b1}}},
        {"32 rgb", Sun(1, 1, 32, 3, {}, {0, r1, g1, b1}), {1, 1, {r1, g1, b1}}},
        // 0x80 0 is 0x80; 0x80 n v is n + 1 bytes of v.
        {"rle",
         Sun(5, 1, 8, 2, {}, {0x80, 0, 0x80, 2, 7, 9, 0}),
         {5, 1, {0x80, 0x80, 0x80, 7, 7, 7, 7, 7, 7, 7, 7, 7, 9, 9, 9}}},
        // x-5-5-5 with red first.
        {"16 bit", Sun(1, 1, 16, 1, {}, {0x7C, 0x1F}), {1, 1, {255, 0, 255}}},
    };
    // On a mismatch the case name and load result are printed.
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(LoadRgb(c.file, &result), c.expected) << c.name << " result " << result;
    }
}

TEST(SunRasterWrite, ByteExactStandardFiles) {
    // 24 bits: B, G, R kept, 3 x 3 bytes padded to 10.
    HGLOBAL dib = imagingtest::MakePicture(3, 2, 24);
    // The expected pixels are read before saving, to compare against the file and the reload.
    const Rgb rgb = imagingtest::PixelsOf(dib);
    const std::string path = TempPath("out24.ras");
    ASSERT_EQ(imagingtest::Save(dib, path, IMG_SUN, 0), IMG_SUCCESS);
    std::vector<BYTE> data;
    // Expected data: each pixel's bytes reversed to B, G, R, with one pad byte making the 9 pixel
    // bytes of each row 10.
    for (long y = 0; y < 2; ++y) {
        for (long x = 0; x < 3; ++x) {
            const BYTE* p = &rgb.px[size_t(3 * (y * 3 + x))];
            data.insert(data.end(), {p[2], p[1], p[0]});
        }
        data.push_back(0);
    }
    EXPECT_EQ(ReadBytes(path), Sun(3, 2, 24, 1, {}, data));
    EXPECT_EQ(LoadRgb(ReadBytes(path)), rgb);
    // A 16-bit request writes 24 bits.
    ASSERT_EQ(imagingtest::Save(dib, path, IMG_SUN, 16), IMG_SUCCESS);
    EXPECT_EQ(ReadBytes(path), Sun(3, 2, 24, 1, {}, data));
    GlobalFree(dib);

    // 1 bit: black and white without a map, 1 black, whichever index the picture's black has;
    // two other colours keep their map.
    struct OneBit {
        RGBQUAD table[2];
        std::vector<BYTE> map;
        BYTE row;
    };
    // Case one has black first, so 0xBF inverts and masks to 0x40. Case two has white first and is
    // kept as 0xA0. Case three is red then blue, written as the planes {255, 0}, {0, 0}, {0, 255}.
    const OneBit oneBit[] = {
        {{{0, 0, 0, 0}, {255, 255, 255, 0}}, {}, 0x40},                   // x 0 1 0: white
        {{{255, 255, 255, 0}, {0, 0, 0, 0}}, {}, 0xA0},                   // x 1 0 1: black
        {{{0, 0, 255, 0}, {255, 0, 0, 0}}, {255, 0, 0, 0, 0, 255}, 0xA0}, // red, blue
    };
    for (const OneBit& c : oneBit) {
        dib = imagingtest::MakePicture(3, 1, 1);
        // The picture is laid out as the 40-byte header, two 4-byte palette entries, then its
        // single row at offset 48.
        BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
        std::memcpy(p + 40, c.table, sizeof c.table);
        p[48] = 0xA0 | 0x1F; // pixels 1 0 1, then bits past the width
        GlobalUnlock(dib);
        const Rgb pixels = imagingtest::PixelsOf(dib);
        ASSERT_EQ(imagingtest::Save(dib, path, IMG_SUN, 0), IMG_SUCCESS);
        // One data byte plus the zero pad byte of the 16-bit row.
        EXPECT_EQ(ReadBytes(path), Sun(3, 1, 1, 1, c.map, {c.row, 0})) << int(c.row);
        EXPECT_EQ(LoadRgb(ReadBytes(path)), pixels);
        GlobalFree(dib);
    }

    // 4 and 8 bits read back as written.
    for (int bits : {4, 8}) {
        dib = imagingtest::MakePicture(5, 3, bits);
        ASSERT_EQ(imagingtest::Save(dib, path, IMG_SUN, 0), IMG_SUCCESS) << bits;
        EXPECT_EQ(LoadRgb(ReadBytes(path)), imagingtest::PixelsOf(dib)) << bits;
        GlobalFree(dib);
    }
}

TEST(SunRasterRead, LyingHeadersAndShortData) {
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int result;
    };
    std::vector<BYTE> shortHeader = Sun(1, 1, 8, 1, {}, {0, 0});
    // Cut to 20 bytes, shorter than the 32-byte header; through the file library this reads as
    // IMG_ERR_FORMAT.
    shortHeader.resize(20);
    // 771 is a multiple of 3 but above the 768-byte limit.
    std::vector<BYTE> bigMap(771, 0);
    // "run cut" passes the header bound (2 data bytes allow 344 against 64 needed) and fails in
    // the expansion. "runs short" needs 1600 bytes against a bound of 688 and fails at the header.
    // "data cut" is 1 byte short of 16.
    const Case cases[] = {
        {"short header", shortHeader, IMG_ERR_FORMAT},
        {"depth 7", Sun(1, 1, 7, 1, {}, {0, 0}), FLT_ERR_BITS},
        {"map too long", Sun(1, 1, 8, 1, bigMap, {0, 0}), FLT_ERR_FORMAT},
        {"map not planes", Sun(1, 1, 8, 1, {1, 2, 3, 4}, {0, 0}), FLT_ERR_FORMAT},
        {"raw map type", Sun(1, 1, 8, 1, {1, 2, 3}, {0, 0}, 2), FLT_ERR_FORMAT},
        {"unknown type", Sun(1, 1, 8, 9, {}, {0, 0}), FLT_ERR_FORMAT},
        {"huge size", Sun(65535, 65535, 24, 1, {}, {1, 2, 3}), FLT_ERR_FORMAT},
        {"zero width", Sun(0, 1, 8, 1, {}, {0, 0}), FLT_ERR_FORMAT},
        {"data cut", Sun(4, 4, 8, 1, {}, std::vector<BYTE>(15, 1)), FLT_ERR_FORMAT},
        {"run cut", Sun(8, 8, 8, 2, {}, {0x80, 200}), FLT_ERR_FORMAT},
        {"runs short", Sun(200, 8, 8, 2, {}, {0x80, 255, 1, 0x80, 255, 1}), FLT_ERR_FORMAT},
        {"embedded tiff", Sun(1, 1, 8, 4, {}, {0, 0}), FLT_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        int result = 0;
        // Each failing load gives an empty picture and exactly the listed code.
        EXPECT_EQ(LoadRgb(c.file, &result), Rgb{}) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// ---- the module's own entries ----

struct Entries {
    // The three ordinals are the module's info, load and save entries.
    HMODULE module = LoadLibraryA("imgflt-ras");
    KovaFltInfo info = reinterpret_cast<KovaFltInfo>(Entry(100));
    KovaFltLoad load = reinterpret_cast<KovaFltLoad>(Entry(101));
    KovaFltSave save = reinterpret_cast<KovaFltSave>(Entry(102));
    ~Entries() { FreeLibrary(module); }
    // MAKEINTRESOURCEA turns an ordinal into the name argument GetProcAddress takes.
    void (*Entry(int n))() {
        return reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(WORD(n))));
    }
};

// Files served from memory, with a read or an allocation that fails on request.
struct MemoryFiles {
    static inline std::vector<BYTE> bytes;
    static inline long offset = 0;
    static inline int opened = 0, allocated = 0;
    static inline bool failRead = false, refuseAlloc = false;
    static int Open(const char* path, int, int) {
        // Only "mem" opens; any other path fails, which the module reports as FLT_ERR_OPEN.
        if (std::string(path) != "mem") return -1;
        offset = 0;
        ++opened;
        return 7;
    }
    static int Close(int) {
        --opened;
        return 0;
    }
    static int Read(int, void* buffer, DWORD count) {
        if (failRead) return -1;
        // Gives at most what is left; at or past the end it returns 0.
        const long n = std::min<long>(long(count), long(bytes.size()) - offset);
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes.data() + offset, size_t(n));
        offset += n;
        return int(n);
    }
    static int Seek(int, long off, int origin) {
        // Origin 0 is the start, 1 the current position and 2 the end, so ReadHeader's Seek(file,
        // 0, 2) returns the byte count.
        offset = (origin == 2 ? long(bytes.size()) : origin == 1 ? offset : 0) + off;
        return int(offset);
    }
    // Writes always fail; these tests only describe and load through it.
    static int Write(int, const void*, DWORD) { return -1; }
    static void* Alloc(DWORD n) {
        if (refuseAlloc) return nullptr;
        // allocated goes up on each block and down on each Free, so 0 after a load means every
        // block was freed.
        ++allocated;
        return std::malloc(n);
    }
    static void Free(void* p) {
        --allocated;
        std::free(p);
    }
    MemoryFiles(std::vector<BYTE> file) {
        bytes = std::move(file);
        failRead = refuseAlloc = false;
        opened = allocated = 0;
        // Static, so the table's address stays valid after the constructor returns.
        static const KovaFilterServices services = {Open, Close, Read, Seek, Write, Alloc, Free};
        KovaTestingSetFilterServices(&services);
    }
    ~MemoryFiles() { KovaTestingSetFilterServices(nullptr); }
};

// Records the flags of each row call; answerAt is the 1-based call that answers 0, and -1 means
// none does.
struct Calls {
    std::vector<int> flags;
    int answerAt = -1; // the call that answers 0
    static int Take(void* user, KOVAFLTBITMAP*, const BYTE*, int flags, int, int, int) {
        auto* c = static_cast<Calls*>(user);
        c->flags.push_back(flags);
        return int(c->flags.size()) == c->answerAt ? 0 : 1;
    }
};

TEST(SunRasterModule, InfoFieldsAndCallbackProtocol) {
    Entries e;
    ASSERT_NE(e.module, nullptr);
    ASSERT_TRUE(e.info && e.load && e.save);
    // 5 pixels at 32 bits are 20 bytes a row, 60 in all, and 0x80 59 4 is a run of exactly 60
    // bytes of 4.
    MemoryFiles files(Sun(5, 3, 32, 2, {}, {0x80, 59, 4}));
    KOVAFLTINFO info{};
    // Handle 7 is never opened: Read and Seek ignore the handle, so opened stays 0.
    KOVAFLTINFOREQUEST ir{7, &info};
    ASSERT_EQ(e.info(&ir), 1);
    EXPECT_EQ(info.format, 55);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.bitsPerPixel, 24);
    // 5 pixels × 3 bytes is 15, padded to 16 per row.
    EXPECT_EQ(info.sizeBytes, 16u * 3u);
    EXPECT_EQ(info.perspective, 2);
    EXPECT_EQ(info.colorOrder, 1);
    EXPECT_STREQ(info.compression, "Run Length");
    EXPECT_EQ(info.flags, 0u);

    Calls calls;
    KOVAFLTBITMAP target{};
    KOVAFLTLOADREQUEST lr{"mem", &target, 4096, Calls::Take, &calls, 0};
    ASSERT_EQ(e.load(&lr), 1);
    // 3 on every call, plus 4 on the first and 8 on the last.
    EXPECT_EQ(calls.flags, (std::vector<int>{7, 3, 11}));
    EXPECT_EQ(target.colorOrder, 1);
    // Even the packed run buffer has been freed by the time the load returns.
    EXPECT_EQ(files.opened, 0);
    EXPECT_EQ(files.allocated, 0);

    // One row: 15 in one call.
    MemoryFiles one(Sun(2, 1, 8, 1, {}, {1, 2}));
    Calls single;
    KOVAFLTBITMAP t1{};
    KOVAFLTLOADREQUEST r1{"mem", &t1, 4096, Calls::Take, &single, 0};
    ASSERT_EQ(e.load(&r1), 1);
    EXPECT_EQ(single.flags, (std::vector<int>{15}));
}

TEST(SunRasterModule, FailuresFreeEverything) {
    Entries e;
    ASSERT_TRUE(e.load && e.save);
    // 4 × 3 at 8 bits: rows of 4 bytes, 12 bytes in all.
    MemoryFiles files(Sun(4, 3, 8, 1, {}, std::vector<BYTE>(12, 5)));
    Calls stop;
    // The second row call answers 0, so the load stops there and returns 0.
    stop.answerAt = 2;
    KOVAFLTBITMAP target{};
    KOVAFLTLOADREQUEST request{"mem", &target, 4096, Calls::Take, &stop, 0};
    EXPECT_EQ(e.load(&request), 0);
    EXPECT_EQ(stop.flags.size(), 2u);
    EXPECT_EQ(files.opened, 0);
    EXPECT_EQ(files.allocated, 0);

    Calls calls;
    request.user = &calls;
    // The header read fails first, before any allocation.
    MemoryFiles::failRead = true;
    EXPECT_EQ(e.load(&request), FLT_ERR_READ);
    MemoryFiles::failRead = false;
    // The header is read, then the first allocation is refused.
    MemoryFiles::refuseAlloc = true;
    // Cleared so the next load starts from an empty bitmap.
    target = {};
    EXPECT_EQ(e.load(&request), IMG_ERR_MEMORY);
    MemoryFiles::refuseAlloc = false;
    // Open refuses any path other than "mem".
    request.path = "missing";
    EXPECT_EQ(e.load(&request), FLT_ERR_OPEN);
    // None of the three failures reaches the callback.
    EXPECT_TRUE(calls.flags.empty());
    EXPECT_EQ(files.opened, 0);
    EXPECT_EQ(files.allocated, 0);
}

TEST(SunRasterHost, LoadsBesideMissingModules) {
    // Only imgflt-ras in the module folder: Sun files load, a CALS file names its module.
    const std::string dir = TempPath("modules");
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file("imgflt-ras.so", dir + "/imgflt-ras.so",
                               std::filesystem::copy_options::overwrite_existing);
    KovaTestingFilterFolder(dir.c_str());
    const std::string ras = TempPath("host.ras");
    // 3 pixels at 8 bits pad to 4-byte rows, 8 bytes in all; 0x80 7 9 is 8 bytes of 9.
    WriteBytes(ras, Sun(3, 2, 8, 2, {}, {0x80, 7, 9}));
    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    ASSERT_EQ(KovaFileInfo(ras.c_str(), &info), IMG_SUCCESS);
    EXPECT_EQ(info.format, IMG_SUN);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.sizeDisk, 8u);
    int result = 0;
    // Without a map, 8 bits use the grey ramp, so index 9 reads as 9, 9, 9.
    EXPECT_EQ(LoadRgb(ReadBytes(ras), &result), (Rgb{3, 2, std::vector<BYTE>(18, 9)}));
    const std::string cal = TempPath("host.cal");
    // A file the host hands to the CALS module, which is absent from the folder.
    WriteBytes(cal, std::vector<BYTE>(2100, ' '));
    EXPECT_EQ(imagingtest::Load(cal, &result), nullptr);
    EXPECT_EQ(result, IMG_ERR_FORMAT);
    EXPECT_STREQ(KovaFilterCause(), "imgflt-cals.so is missing");
    KovaTestingFilterFolder(nullptr);
}

TEST(SunRasterPeers, NetpbmBothWays) {
    // Skipped when either netpbm program is missing.
    if (!imagingtest::HasProgram("pnmtorast") || !imagingtest::HasProgram("rasttopnm"))
        GTEST_SKIP() << "netpbm is not installed";
    Rgb rgb{4, 3, {}};
    for (int i = 0; i < 4 * 3; ++i)
        rgb.px.insert(rgb.px.end(), {BYTE(i * 20), BYTE(250 - i * 7), BYTE(i * 13 + 1)});
    const std::string ppm = TempPath("peer.ppm");
    imagingtest::WritePpm(ppm, rgb);
    // Both a standard and a run-length file from pnmtorast must load exactly.
    for (const char* option : {"-standard", "-rle"}) {
        const std::string ras = TempPath("peer.ras");
        ASSERT_TRUE(
            imagingtest::RunShell("pnmtorast " + std::string(option) + " " + ppm + " > " + ras));
        EXPECT_EQ(LoadRgb(ReadBytes(ras)), rgb) << option;
    }
    // Ours read by rasttopnm.
    HGLOBAL dib = imagingtest::MakePicture(7, 5, 24);
    const std::string ours = TempPath("ours.ras");
    ASSERT_EQ(imagingtest::Save(dib, ours, IMG_SUN, 0), IMG_SUCCESS);
    const std::string back = TempPath("back.ppm");
    ASSERT_TRUE(imagingtest::RunShell("rasttopnm " + ours + " > " + back));
    EXPECT_EQ(imagingtest::ReadPnm(back), imagingtest::PixelsOf(dib));
    GlobalFree(dib);
}

TEST(SunRasterPeers, ImageMagickBothWays) {
    // Skipped when ImageMagick is missing.
    if (!imagingtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    Rgb rgb{6, 4, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            rgb.px.insert(rgb.px.end(), {BYTE(x * 40), BYTE(y * 60), BYTE((x + y) * 30)});
    const std::string ppm = TempPath("magick.ppm"), pbm = TempPath("magick.pbm");
    imagingtest::WritePpm(ppm, rgb);
    // The black-and-white source for the last case.
    ASSERT_TRUE(imagingtest::RunShell("convert " + ppm + " -monochrome " + pbm));
    // ImageMagick writes 8 bits with a colour map, else 24 or 32 bits in R, G, B order (type 3);
    // a black-and-white picture it writes at 24 bits too.
    struct Case {
        const char* options;
        int depth;
        bool blackAndWhite;
    };
    const Case cases[] = {{"-type Palette", 8, false},
                          {"-type TrueColor", 24, false},
                          {"-type TrueColorAlpha", 32, false},
                          {"", 24, true}};
    for (const Case& c : cases) {
        const std::string ras = TempPath("magick.ras");
        ASSERT_TRUE(imagingtest::RunShell("convert " + (c.blackAndWhite ? pbm : ppm) + " " +
                                          c.options + " SUN:" + ras))
            << c.options;
        const std::vector<BYTE> file = ReadBytes(ras);
        ASSERT_GE(file.size(), 32u);
        // Byte 15 is the low byte of the big-endian depth field at offset 12.
        EXPECT_EQ(file[15], c.depth) << c.options;
        // The black-and-white file is compared with the pbm's own pixels, because the monochrome
        // conversion changed them.
        EXPECT_EQ(LoadRgb(file), c.blackAndWhite ? imagingtest::ReadPnm(pbm) : rgb) << c.options;
    }
    // Ours, at 1, 8 and 24 bits, read by ImageMagick.
    for (int bits : {1, 8, 24}) {
        HGLOBAL dib = imagingtest::MakePicture(7, 5, bits);
        const std::string ours = TempPath("ours-magick.ras"), back = TempPath("back-magick.ppm");
        ASSERT_EQ(imagingtest::Save(dib, ours, IMG_SUN, 0), IMG_SUCCESS);
        ASSERT_TRUE(imagingtest::RunShell("convert SUN:" + ours + " -depth 8 PPM:" + back)) << bits;
        EXPECT_EQ(imagingtest::ReadPnm(back), imagingtest::PixelsOf(dib)) << bits;
        GlobalFree(dib);
    }
}

} // namespace

namespace {

// Each library is marked missing in turn, and the Sun and PNG loads show which formats still work.
TEST(SunRasterHost, MissingToolkitLibraries) {
    const std::string ras = TempPath("libraries.ras");
    WriteBytes(ras, Sun(3, 2, 8, 2, {}, {0x80, 7, 9}));
    HGLOBAL dib = imagingtest::MakePicture(4, 3, 24);
    const std::string png = TempPath("libraries.png");
    ASSERT_EQ(imagingtest::Save(dib, png, IMG_PNG, 0), IMG_SUCCESS);
    struct Case {
        const char* library;
        int result; // of loading the Sun file
        const char* cause;
    };
    const Case cases[] = {
        {KOVA_KERNEL_MODULE, IMG_ERR_FORMAT, "kovakern.so is missing"},
        // Sun raster needs neither the fax codec nor the file library.
        {KOVA_FAX_MODULE, IMG_SUCCESS, ""},
        {KOVA_FILE_MODULE, IMG_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        // The library is marked missing; the last step of the loop restores it.
        SdSetModuleMissing(c.library, true);
        int result = 0;
        HGLOBAL loaded = imagingtest::Load(ras, &result);
        EXPECT_EQ(result, c.result) << c.library;
        EXPECT_STREQ(KovaFilterCause(), c.cause) << c.library;
        if (loaded != nullptr) GlobalFree(loaded);
        HGLOBAL other = imagingtest::Load(png, &result);
        // The PNG must load whichever library is missing.
        EXPECT_NE(other, nullptr) << c.library;
        if (other != nullptr) GlobalFree(other);
        if (c.result != IMG_SUCCESS) {
            // Through its ordinal the module fails before it opens the file.
            MemoryFiles files(Sun(2, 1, 8, 1, {}, {1, 2}));
            Entries e;
            Calls calls;
            KOVAFLTBITMAP target{};
            KOVAFLTLOADREQUEST request{"mem", &target, 4096, Calls::Take, &calls, 0};
            // Through its ordinal the load fails with FLT_ERR_READ, opens nothing and makes no row
            // call.
            EXPECT_EQ(e.load(&request), FLT_ERR_READ);
            EXPECT_EQ(files.opened, 0);
            EXPECT_TRUE(calls.flags.empty());
        }
        SdSetModuleMissing(c.library, false);
    }
    GlobalFree(dib);
}

} // namespace
