// The toolkit's libraries as modules: each service reached by its ordinal, forwarding into the
// stand-in, including the services a test puts in place of the real ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <imaging/KovaFilter.h>
#include <win32/module.h>
#include <win32/resource.h>

#include "ImagingTestSupport.h"

namespace {

// Owns one loaded module and frees it on destruction; copying is deleted so FreeLibrary runs once.
// The handle is null when the load fails.
class Library {
public:
    explicit Library(const char* name) : m_handle(LoadLibraryA(name)) {}
    ~Library() {
        if (m_handle != nullptr) FreeLibrary(m_handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    HMODULE Handle() const { return m_handle; }
    // The entry under the ordinal, as a function of the stand-in's declared type.
    template <typename Function> Function* At(int ordinal, Function*) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(
            GetProcAddress(m_handle, MAKEINTRESOURCEA(WORD(ordinal)))));
    }

private:
    HMODULE m_handle;
};

// The directory is created once per process, on the first call, and named with the process id so
// concurrent runs do not share files.
std::string TempPath(const std::string& name) {
    static const std::string dir = [] {
        const auto d =
            std::filesystem::temp_directory_path() / ("kovamodules-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir + "/" + name;
}

TEST(ToolkitModules, EachOrdinalForwardsToItsEntry) {
    Library kern(KOVA_KERNEL_MODULE), fax(KOVA_FAX_MODULE), file(KOVA_FILE_MODULE);
    ASSERT_NE(kern.Handle(), nullptr);
    ASSERT_NE(fax.Handle(), nullptr);
    ASSERT_NE(file.Handle(), nullptr);
    // Casts every function pointer to void (*)() so entries of different types can be compared in
    // one table.
    auto address = [](auto* f) { return reinterpret_cast<void (*)()>(f); };
    struct Case {
        const Library& library;
        int ordinal;
        void (*expected)();
    };
    const Case cases[] = {
        {kern, 146, address(&KovaFltAllocBitmap)},
        {kern, 186, address(&KovaFltCreatePalette)},
        {kern, 191, address(&KovaFltGreyTable)},
        {kern, 203, address(&KovaFltAlloc)},
        {kern, 208, address(&KovaFltFree)},
        {kern, 217, address(&KovaFltClose)},
        {kern, 218, address(&KovaFltOpen)},
        {kern, 219, address(&KovaFltRead)},
        {kern, 220, address(&KovaFltSeek)},
        {kern, 221, address(&KovaFltWrite)},
        {kern, 106, address(&KovaDibFromBitmap)},
        {kern, 134, address(&KovaFreeBitmap)},
        // The ordinals both libraries use name different entries in each.
        {kern, 103, address(&KovaBitmapFromDDB)},
        {kern, 117, address(&KovaCopyBitmap)},
        {file, 100, address(&KovaFileInfo)},
        {file, 101, address(&KovaLoadFile)},
        {file, 103, address(&KovaSaveFile)},
        {file, 106, address(&KovaSetSaveOptions)},
        {file, 117, address(&KovaMemoryInfo)},
        {file, 119, address(&KovaLoadMemory)},
        {fax, 200, address(&KovaFaxDecode)},
        {fax, 201, address(&KovaFaxEncode)},
    };
    // A null void (*)() selects that type for At, so the looked-up entry compares directly with
    // the expected address.
    for (const Case& c : cases)
        EXPECT_EQ(c.library.At(c.ordinal, static_cast<void (*)()>(nullptr)), c.expected)
            << c.ordinal;
    // Ordinals a library does not have are not served.
    EXPECT_EQ(fax.At(146, &KovaFltAllocBitmap), nullptr);
    EXPECT_EQ(file.At(218, &KovaFltOpen), nullptr);
    EXPECT_EQ(kern.At(200, &KovaFaxDecode), nullptr);
}

TEST(ToolkitModules, FileMemoryAndCodecServicesByOrdinal) {
    Library kern(KOVA_KERNEL_MODULE), fax(KOVA_FAX_MODULE), file(KOVA_FILE_MODULE);
    auto open = kern.At(218, &KovaFltOpen);
    auto close = kern.At(217, &KovaFltClose);
    auto read = kern.At(219, &KovaFltRead);
    auto seek = kern.At(220, &KovaFltSeek);
    auto write = kern.At(221, &KovaFltWrite);
    auto alloc = kern.At(203, &KovaFltAlloc);
    auto release = kern.At(208, &KovaFltFree);
    ASSERT_TRUE(open && close && read && seek && write && alloc && release);

    const std::string path = TempPath("services.bin");
    // Mode 1 is used to write the file and mode 0 to read it; a handle below 0 means failure, as
    // the missing ".none" file below shows.
    const int w = open(path.c_str(), 1, 0);
    ASSERT_GE(w, 0);
    EXPECT_EQ(write(w, "abcdef", 6), 6);
    EXPECT_EQ(close(w), 0);
    const int r = open(path.c_str(), 0, 0);
    ASSERT_GE(r, 0);
    // Whence 2 seeks from the end and returns the size, 6; whence 0 seeks to 2, so a read of up to
    // 8 bytes returns the 4 left, "cdef". text starts zeroed, so text[4] ends the string.
    EXPECT_EQ(seek(r, 0, 2), 6);
    EXPECT_EQ(seek(r, 2, 0), 2);
    char text[8] = {};
    EXPECT_EQ(read(r, text, 8), 4);
    EXPECT_STREQ(text, "cdef");
    close(r);
    EXPECT_LT(open((path + ".none").c_str(), 0, 0), 0);
    void* block = alloc(64);
    ASSERT_NE(block, nullptr);
    release(block);

    KOVAFLTBITMAP target{};
    EXPECT_EQ(kern.At(146, &KovaFltAllocBitmap)(&target, 3, 2, 8), IMG_SUCCESS);
    EXPECT_TRUE(target.allocated);
    const RGBQUAD quads[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // RGBQUAD is blue, green, red, reserved, so the second quad {4, 5, 6, 0} has red 6.
    EXPECT_EQ(kern.At(186, &KovaFltCreatePalette)(&target, quads, 2), 2);
    EXPECT_EQ(target.palette[1].rgbRed, 6);
    EXPECT_EQ(kern.At(191, &KovaFltGreyTable)()[255], 30);

    // A Group 4 row through the fax codec's two ordinals.
    const BYTE rows[2] = {0xA5, 0x3C};
    BYTE* coded = nullptr;
    DWORD size = 0;
    ASSERT_EQ(fax.At(201, &KovaFaxEncode)(rows, 1, 8, 2, KOVA_FAX_G4, &coded, &size), IMG_SUCCESS);
    BYTE back[2] = {};
    // Encoding and then decoding must give back both bytes; the coded buffer is released through
    // the kernel's free entry.
    EXPECT_EQ(fax.At(200, &KovaFaxDecode)(coded, size, 8, 2, KOVA_FAX_G4, back, 1), IMG_SUCCESS);
    EXPECT_EQ(back[0], 0xA5);
    EXPECT_EQ(back[1], 0x3C);
    release(coded);

    // The file library describes and loads a picture by its ordinals.
    HGLOBAL dib = imagingtest::MakePicture(5, 4, 24);
    const std::string png = TempPath("a.png");
    ASSERT_EQ(imagingtest::Save(dib, png, IMG_PNG, 0), IMG_SUCCESS);
    KOVAFILEINFO info;
    KovaInitFileInfo(&info);
    ASSERT_EQ(file.At(100, &KovaFileInfo)(png.c_str(), &info), IMG_SUCCESS);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 4);
    KOVABITMAP loaded;
    // The bitmap is initialised to 1 x 1 before the load fills it; the 5 x 4 size comes from the
    // file.
    KovaInitBitmap(&loaded, 1, 1, 1);
    ASSERT_EQ(file.At(101, &KovaLoadFile)(png.c_str(), &loaded, 0, 1), IMG_SUCCESS);
    HGLOBAL pixels = kern.At(106, &KovaDibFromBitmap)(&loaded);
    ASSERT_NE(pixels, nullptr);
    // The pixels loaded by ordinal must equal those saved directly.
    EXPECT_EQ(imagingtest::PixelsOf(pixels), imagingtest::PixelsOf(dib));
    GlobalFree(pixels);
    GlobalFree(dib);
}

// The services a test puts in place answer through the modules' ordinals too.
struct RefusingServices {
    static inline int reads = 0, allocations = 0;
    static int Open(const char*, int, int) { return 5; }
    static int Close(int) { return 0; }
    static int Read(int, void*, DWORD) {
        ++reads;
        return -1;
    }
    static int Seek(int, long, int) { return 0; }
    static int Write(int, const void*, DWORD) { return -1; }
    static void* Alloc(DWORD) {
        ++allocations;
        return nullptr;
    }
    static void Free(void*) {}
};

TEST(ToolkitModules, ReplacedServicesAnswerThroughTheOrdinals) {
    // Static, so the table outlives the calls made while it is installed.
    static const KovaFilterServices services = {RefusingServices::Open,  RefusingServices::Close,
                                                RefusingServices::Read,  RefusingServices::Seek,
                                                RefusingServices::Write, RefusingServices::Alloc,
                                                RefusingServices::Free};
    // Installed before the kernel module is loaded and removed at the end; only EXPECT checks come
    // between, so the removal always runs.
    KovaTestingSetFilterServices(&services);
    Library kern(KOVA_KERNEL_MODULE);
    const int handle = kern.At(218, &KovaFltOpen)("anything", 0, 0);
    EXPECT_EQ(handle, 5);
    char buffer[4];
    EXPECT_EQ(kern.At(219, &KovaFltRead)(handle, buffer, 4), -1);
    EXPECT_EQ(kern.At(203, &KovaFltAlloc)(16), nullptr);
    EXPECT_EQ(RefusingServices::reads, 1);
    EXPECT_EQ(RefusingServices::allocations, 1);
    KovaTestingSetFilterServices(nullptr);
}

} // namespace
