// The six filter modules side by side, called through their ordinal tables as the file library
// calls them, and pictures saved and read back through the file library's own ordinals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <imaging/KovaFilter.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "ImagingTestSupport.h"

namespace {

// Per-process directory, created once and shared by every test here.
std::string TempPath(const std::string& name) {
    static const std::string dir = [] {
        const auto d =
            std::filesystem::temp_directory_path() / ("filterprotocol-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir + "/" + name;
}

// Whole file as bytes; a missing file gives an empty vector.
std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns a loaded module; copying is deleted so the handle is freed exactly once.
class Library {
public:
    explicit Library(const std::string& name) : m_handle(LoadLibraryA(name.c_str())) {}
    ~Library() {
        if (m_handle != nullptr) FreeLibrary(m_handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // The second argument only fixes the function type; its value is ignored. The result is null
    // when the ordinal is absent.
    template <typename Function> Function* At(int ordinal, Function*) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(
            GetProcAddress(m_handle, MAKEINTRESOURCEA(WORD(ordinal)))));
    }
    HMODULE Handle() const { return m_handle; }

private:
    HMODULE m_handle;
};

// A file of the module's format: saved by the stand-in (through the module) from a test
// picture, or the AVI fixture made by another writer.
std::vector<BYTE> SampleFile(const char* module) {
    struct Sample {
        const char* module;
        int format, bits; // the save
        int pictureBits;
    };
    // Module, format and bits to save with, and the bit count of the test picture. The lma sample
    // is saved as IMG_CMP_BILEVEL and described as IMG_CMP_KOVA1.
    const Sample samples[] = {{"lma", IMG_CMP_BILEVEL, 1, 1},
                              {"wpg", IMG_WPG, 8, 8},
                              {"cals", IMG_CALS, 1, 1},
                              {"ras", IMG_SUN, 24, 24},
                              {"wfx", IMG_WFX_G4, 0, 1}};
    // The AVI sample is a fixture file, not a save.
    if (std::string(module) == "avi")
        return ReadBytes(std::string(SD_AVI_FIXTURES) + "/raw-bgr24.avi");
    for (const Sample& s : samples) {
        if (std::string(module) != s.module) continue;
        HGLOBAL dib = imagingtest::MakePicture(13, 7, s.pictureBits, 300);
        const std::string path = TempPath(std::string("sample.") + module);
        const int r = imagingtest::Save(dib, path, s.format, s.bits);
        GlobalFree(dib);
        EXPECT_EQ(r, IMG_SUCCESS) << module;
        return ReadBytes(path);
    }
    // Unknown module names give an empty file.
    return {};
}

// Files served from memory under the name "mem", with a failing read or a refused allocation
// on request; what is open and allocated is counted.
struct MemoryFiles {
    static inline std::vector<BYTE> bytes;
    static inline long offset = 0;
    static inline int open = 0, blocks = 0;
    static inline bool failRead = false, refuseAlloc = false;
    static int Open(const char* path, int mode, int) {
        // Unlike the Sun test's version, only mode 0 opens; a seek before the start is refused,
        // and a zero-byte allocation is served as one byte.
        if (mode != 0 || std::string(path) != "mem") return -1;
        offset = 0;
        ++open;
        return 9;
    }
    static int Close(int) {
        --open;
        return 0;
    }
    static int Read(int, void* buffer, DWORD count) {
        if (failRead) return -1;
        const long n = std::min<long>(long(count), long(bytes.size()) - offset);
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes.data() + offset, size_t(n));
        offset += n;
        return int(n);
    }
    static int Seek(int, long off, int origin) {
        const long base = origin == 2 ? long(bytes.size()) : origin == 1 ? offset : 0;
        // A seek before the start leaves the offset where it was and returns -1.
        if (base + off < 0) return -1;
        offset = base + off;
        return int(offset);
    }
    static int Write(int, const void*, DWORD) { return -1; }
    static void* Alloc(DWORD n) {
        if (refuseAlloc) return nullptr;
        ++blocks;
        return std::malloc(n == 0 ? 1 : n);
    }
    static void Free(void* p) {
        --blocks;
        std::free(p);
    }
    explicit MemoryFiles(std::vector<BYTE> file) {
        bytes = std::move(file);
        failRead = refuseAlloc = false;
        open = blocks = 0;
        static const KovaFilterServices services = {Open, Close, Read, Seek, Write, Alloc, Free};
        KovaTestingSetFilterServices(&services);
    }
    ~MemoryFiles() { KovaTestingSetFilterServices(nullptr); }
};

// flags, first row and row count of one callback.
struct Call {
    int flags, first, count;
};
struct Calls {
    std::vector<Call> calls;
    int answerZeroAt = 0; // the call (from 1) that answers 0; 0: none
    static int Take(void* user, KOVAFLTBITMAP*, const BYTE*, int flags, int first, int count, int) {
        auto* c = static_cast<Calls*>(user);
        c->calls.push_back({flags, first, count});
        return int(c->calls.size()) == c->answerZeroAt ? 0 : 1;
    }
};

// What fltInfo must report for each module's sample.
struct Expected {
    const char* module;
    int format, bits, perspective, colorOrder;
    const char* compression;
    DWORD flags;
    int pages, xResolution, yResolution;
};

// The Sun sample is a standard 24-bit file, so it is uncompressed with colour order 1.
const Expected kExpected[] = {
    {"lma", IMG_CMP_KOVA1, 1, 2, 0, "KOVA Proprietary", 0, 1, 0, 0},
    {"wpg", IMG_WPG, 8, 2, 0, "Run Length", 0, 1, 300, 300},
    {"cals", IMG_CALS, 1, 2, 0, "CALS Raster", 0x40, 1, 300, 300},
    {"ras", IMG_SUN, 24, 2, 1, "None", 0, 1, 0, 0},
    {"wfx", IMG_WFX_G4, 1, 2, 0, "CCITT Group 4 Fax", 0x40, 1, 204, 196},
    {"avi", IMG_AVI, 24, 2, 1, "None", 0, 3, 0, 0},
};

TEST(FilterProtocol, InfoFieldsAndRowCallbacksOfTheSix) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.module);
        Library module(std::string("imgflt-") + e.module);
        auto fltInfo = module.At(100, static_cast<KovaFltInfo>(nullptr));
        auto fltLoad = module.At(101, static_cast<KovaFltLoad>(nullptr));
        ASSERT_TRUE(fltInfo != nullptr && fltLoad != nullptr);
        MemoryFiles files(SampleFile(e.module));
        // A handle is opened by hand for fltInfo and closed straight after, so the open count
        // returns to 0.
        const int file = MemoryFiles::Open("mem", 0, 0);
        KOVAFLTINFO info{};
        KOVAFLTINFOREQUEST infoRequest{file, &info};
        ASSERT_EQ(fltInfo(&infoRequest), 1);
        MemoryFiles::Close(file);
        EXPECT_EQ(info.format, e.format);
        EXPECT_EQ(info.bitsPerPixel, e.bits);
        // Rows padded to 32 bits; the 13 × 7 Sun sample at 24 bits gives 40 × 7 = 280.
        EXPECT_EQ(info.sizeBytes,
                  DWORD((info.width * info.bitsPerPixel + 31) / 32 * 4 * info.height));
        EXPECT_EQ(info.perspective, e.perspective);
        EXPECT_EQ(info.colorOrder, e.colorOrder);
        EXPECT_STREQ(info.compression, e.compression);
        EXPECT_EQ(info.flags, e.flags);
        EXPECT_EQ(info.pages, e.pages);
        EXPECT_EQ(info.xResolution, e.xResolution);
        EXPECT_EQ(info.yResolution, e.yResolution);

        // Every row once, in order: 3 on each call, 4 on the first, 8 on the last.
        Calls calls;
        KOVAFLTBITMAP target{};
        KOVAFLTLOADREQUEST load{"mem", &target, 4096, Calls::Take, &calls, 0};
        ASSERT_EQ(fltLoad(&load), 1);
        ASSERT_FALSE(calls.calls.empty());
        int next = 0;
        // Each call must begin at the row after the previous call's last row.
        for (size_t i = 0; i < calls.calls.size(); ++i) {
            const Call& c = calls.calls[i];
            const int expected = 3 | (i == 0 ? 4 : 0) | (i + 1 == calls.calls.size() ? 8 : 0);
            EXPECT_EQ(c.flags, expected) << "call " << i;
            EXPECT_EQ(c.first, next) << "call " << i;
            next += c.count;
        }
        // Together the calls cover every row exactly once.
        EXPECT_EQ(next, info.height);
        EXPECT_EQ(target.width, info.width);
        EXPECT_EQ(target.bitsPerPixel, info.bitsPerPixel);
        EXPECT_EQ(target.perspective, info.perspective);
        // Nothing is left open or allocated after a successful load.
        EXPECT_EQ(MemoryFiles::open, 0);
        EXPECT_EQ(MemoryFiles::blocks, 0);
    }
}

TEST(FilterProtocol, FailuresOfTheSixFreeEverything) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.module);
        Library module(std::string("imgflt-") + e.module);
        auto fltInfo = module.At(100, static_cast<KovaFltInfo>(nullptr));
        auto fltLoad = module.At(101, static_cast<KovaFltLoad>(nullptr));
        ASSERT_TRUE(fltInfo != nullptr && fltLoad != nullptr);
        MemoryFiles files(SampleFile(e.module));
        Calls calls;
        KOVAFLTBITMAP target{};
        KOVAFLTLOADREQUEST load{"mem", &target, 4096, Calls::Take, &calls, 0};
        // A callback answering 0 (at its second call, or its only one) ends the load with 0.
        ASSERT_EQ(fltLoad(&load), 1);
        calls.answerZeroAt = calls.calls.size() > 1 ? 2 : 1;
        calls.calls.clear();
        target = {};
        EXPECT_EQ(fltLoad(&load), 0);
        // No row call follows the one that answered 0.
        EXPECT_EQ(int(calls.calls.size()), calls.answerZeroAt);

        struct Failure {
            const char* what;
            bool failRead, refuseAlloc;
            const char* path;
            int result;
        };
        const Failure failures[] = {{"failing read", true, false, "mem", FLT_ERR_READ},
                                    {"refused allocation", false, true, "mem", IMG_ERR_MEMORY},
                                    {"missing file", false, false, "none", FLT_ERR_OPEN}};
        // Each failure must return its own code before any row call.
        for (const Failure& f : failures) {
            MemoryFiles::failRead = f.failRead;
            MemoryFiles::refuseAlloc = f.refuseAlloc;
            calls.calls.clear();
            calls.answerZeroAt = 0;
            target = {};
            load.path = f.path;
            EXPECT_EQ(fltLoad(&load), f.result) << f.what;
            EXPECT_TRUE(calls.calls.empty()) << f.what;
        }
        // fltInfo's read failing.
        MemoryFiles::failRead = true;
        MemoryFiles::refuseAlloc = false;
        const int file = MemoryFiles::Open("mem", 0, 0);
        KOVAFLTINFO info{};
        KOVAFLTINFOREQUEST infoRequest{file, &info};
        EXPECT_EQ(fltInfo(&infoRequest), FLT_ERR_READ);
        MemoryFiles::Close(file);
        EXPECT_EQ(MemoryFiles::open, 0);
        EXPECT_EQ(MemoryFiles::blocks, 0);
    }
}

TEST(FilterProtocol, SavesRefused) {
    Library avi("imgflt-avi"), cals("imgflt-cals"), lma("imgflt-lma");
    ASSERT_NE(lma.Handle(), nullptr);
    // No ordinal 102 at all: lma only reads.
    EXPECT_EQ(lma.At(102, static_cast<KovaFltSave>(nullptr)), nullptr); // lma only reads
    struct Case {
        const Library& module;
        int format, bits, result;
    };
    const Case cases[] = {{avi, IMG_AVI, 24, FLT_ERR_NO_SAVE},
                          {avi, IMG_AVI, 8, FLT_ERR_NO_SAVE},
                          {cals, IMG_CALS, 8, FLT_ERR_BITS},
                          {cals, IMG_CALS, 24, FLT_ERR_BITS}};
    for (const Case& c : cases) {
        auto fltSave = c.module.At(102, static_cast<KovaFltSave>(nullptr));
        ASSERT_NE(fltSave, nullptr);
        HGLOBAL dib = imagingtest::MakePicture(5, 4, c.bits);
        KOVABITMAP bitmap;
        KovaInitBitmap(&bitmap, 1, 1, 1);
        ASSERT_EQ(KovaBitmapFromDib(&bitmap, dib), IMG_SUCCESS);
        const std::string path = TempPath("refused.out");
        std::filesystem::remove(path);
        KOVAFLTSAVEREQUEST request{path.c_str(), &bitmap, c.format, c.bits, 0};
        EXPECT_EQ(fltSave(&request), c.result) << c.format << " at " << c.bits;
        // A refused save must not leave a file behind.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.format << " at " << c.bits;
        KovaFreeBitmap(&bitmap);
    }
}

// A 24-bit picture saved by each code and read back, through the file library's ordinals
// (103 save, 100 describe, 101 load) as the export and the import call them.
TEST(FilterEndToEnd, SavedByEachCodeAndReadBackThroughTheFileLibrary) {
    Library file(KOVA_FILE_MODULE);
    // The address of the declared function supplies the pointer type; the function itself is not
    // called.
    auto save = file.At(103, &KovaSaveFile);
    auto describe = file.At(100, &KovaFileInfo);
    auto loadFile = file.At(101, &KovaLoadFile);
    ASSERT_TRUE(save && describe && loadFile);
    const int w = 64, h = 48;
    HGLOBAL gradient = imagingtest::MakePicture(w, h, 24);
    // A mid-grey picture: the fax reduction makes about half of it black.
    HGLOBAL grey = imagingtest::MakePicture(w, h, 24);
    {
        auto* p = static_cast<BYTE*>(GlobalLock(grey));
        // 64 pixels × 3 bytes is already a multiple of 4, so the fill covers 192 × 48 pixel bytes
        // after the 40-byte header.
        std::memset(p + 40, 128, size_t((w * 3 + 3) / 4 * 4 * h));
        GlobalUnlock(grey);
    }
    struct Case {
        int code, bits;
        bool grey;
        int readFormat, readBits;
        bool exact;
    };
    const Case cases[] = {
        {IMG_CMP_BILEVEL, 1, false, IMG_CMP_KOVA1, 1, false},
        {IMG_CALS, 1, false, IMG_CALS, 1, false},
        {IMG_WPG, 8, false, IMG_WPG, 8, false},
        {IMG_SUN, 24, false, IMG_SUN, 24, true},
        {IMG_WFX_G3, 0, true, IMG_WFX_G3, 1, false},
        {IMG_WFX_G4, 0, true, IMG_WFX_G4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HGLOBAL source = c.grey ? grey : gradient;
        // Each case works on a copy, so the sources stay untouched for the exact comparison and
        // for later cases.
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(source));
        std::memcpy(GlobalLock(copy), GlobalLock(source), GlobalSize(source));
        GlobalUnlock(source);
        GlobalUnlock(copy);
        KOVABITMAP bitmap;
        KovaInitBitmap(&bitmap, 1, 1, 1);
        ASSERT_EQ(KovaBitmapFromDib(&bitmap, copy), IMG_SUCCESS);
        const std::string path = TempPath("saved-" + std::to_string(c.code));
        ASSERT_EQ(save(path.c_str(), &bitmap, c.code, c.bits, 0), IMG_SUCCESS) << KovaFilterCause();
        KovaFreeBitmap(&bitmap);

        KOVAFILEINFO info;
        KovaInitFileInfo(&info);
        ASSERT_EQ(describe(path.c_str(), &info), IMG_SUCCESS);
        EXPECT_EQ(info.format, c.readFormat);
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.bitsPerPixel, c.readBits);
        KOVABITMAP back;
        // The loaded bitmap is sized from what describe reported.
        KovaInitBitmap(&back, info.width, info.height, info.bitsPerPixel);
        ASSERT_EQ(loadFile(path.c_str(), &back, 0, 1), IMG_SUCCESS);
        HGLOBAL dib = KovaDibFromBitmap(&back);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(imagingtest::BitsOf(dib), c.readBits);
        const imagingtest::Rgb rgb = imagingtest::PixelsOf(dib);
        EXPECT_EQ(rgb.width, w);
        EXPECT_EQ(rgb.height, h);
        // Only the Sun file is required to read back pixel for pixel.
        if (c.exact) {
            EXPECT_EQ(rgb, imagingtest::PixelsOf(source));
        }
        if (c.grey) {
            long black = 0;
            for (size_t i = 0; i < rgb.px.size(); i += 3)
                black += rgb.px[i] == 0 ? 1 : 0;
            // Counts pixels whose red byte is 0; between 42 and 58 percent must be black.
            EXPECT_NEAR(double(black) / (w * h), 0.5, 0.08);
        }
        GlobalFree(dib);
    }
    GlobalFree(gradient);
    GlobalFree(grey);
}

} // namespace
