// Modules read as data (LoadLibraryExA with DONT_RESOLVE_DLL_REFERENCES): resources by
// named type, their enumeration, and files that are no readable module.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/PlatformTest.h"
#include "win32/ModuleTesting.h"
#include "win32/kernel.h"
#include "win32/module.h"
#include "win32/resource.h"

namespace {

namespace fs = std::filesystem;

// Opens the file in binary mode and copies every byte into the vector; a file that cannot be
// opened gives an empty vector.
std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates on open, so each call fully replaces the file's earlier contents; an empty vector
// leaves an empty file.
void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Integer resource IDs print as "#" followed by the number, so ID 16000 becomes "#16000". String
// names are copied as given, which lets the enumeration results be compared with plain string
// lists.
std::string NameText(LPCSTR name) {
    return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(name))
                                : std::string(name);
}

// Collects the name of every resource of the given type. The vector's address travels through the
// LONG_PTR parameter to the capture-free callback. Returning TRUE asks for the next name. The
// call's own result is ignored, so a type with no resources yields an empty vector.
std::vector<std::string> Names(HMODULE module, LPCSTR type) {
    std::vector<std::string> names;
    EnumResourceNamesA(
        module, type,
        [](HMODULE, LPCSTR, LPSTR name, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::vector<std::string>*>(param)->push_back(NameText(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::string Bytes(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource) return "<none>";
    auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return std::string(data, SizeofResource(module, resource));
}

// Each test gets a fresh copy of the built module under a plug-in style name, plus a marker path
// that the module's code creates when it runs. Finding the marker absent shows that no module code
// was executed.
class DataModuleTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        source = fs::path(SdProgramFolder()) / "data-module.so";
        // Stops the test here if the module was not built, before the copy is attempted.
        ASSERT_TRUE(fs::exists(source));
        copy = DataFolder() / "Invert.8bf";
        fs::copy_file(source, copy);
        marker = DataFolder() / "constructed";
        // Set before any load so that code in the module can find the path; the final 1 overwrites
        // any earlier value.
        setenv("SD_DATA_MODULE_MARKER", marker.c_str(), 1);
    }
    void TearDown() override {
        // Cleared so later tests do not inherit this test's marker path.
        unsetenv("SD_DATA_MODULE_MARKER");
        PlatformTest::TearDown();
    }

    fs::path source, copy, marker;
};

TEST_F(DataModuleTest, ResourcesAreReadWithoutRunningAnyCode) {
    HMODULE data = LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(data, nullptr) << SdLastLoadError();
    EXPECT_GT(reinterpret_cast<UINT_PTR>(data), 32u);
    EXPECT_FALSE(fs::exists(marker));

    // Enumeration reports names in upper case, but the lookups below use "pipl", "second" and
    // "PIMI". Lookup of types and names therefore ignores case, and the string "#7" finds integer
    // ID 7.
    EXPECT_EQ(Names(data, "PIPL"), (std::vector<std::string>{"#16000", "SECOND"}));
    EXPECT_EQ(Names(data, "pimi"), (std::vector<std::string>{"#7"}));
    EXPECT_EQ(Bytes(data, MAKEINTRESOURCEA(16000), "pipl"), std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(Bytes(data, "second", "PIPL"), "two");
    EXPECT_EQ(Bytes(data, "#7", "PIMI"), "mi");
    EXPECT_EQ(Bytes(data, MAKEINTRESOURCEA(9), RT_RCDATA), std::string("raw\0bytes", 9));
    // ID 16000 exists only under "PIPL": a lookup must match the type as well as the name.
    EXPECT_EQ(Bytes(data, MAKEINTRESOURCEA(16000), RT_RCDATA), "<none>");
    char text[16];
    // String 5 is four characters long, so 4 comes back and the buffer holds the terminated text.
    EXPECT_EQ(LoadStringA(data, 5, text, sizeof text), 4);
    EXPECT_STREQ(text, "text");

    // Cleared so that the check on the error code sees only what this enumeration sets.
    SetLastError(0);
    EXPECT_FALSE(Names(data, "_8BFM").size());
    EXPECT_EQ(EnumResourceNamesA(
                  data, "_8BFM", [](HMODULE, LPCSTR, LPSTR, LONG_PTR) -> BOOL { return TRUE; }, 0),
              FALSE);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // A callback returning FALSE ends the enumeration after the first name. The call then fails
    // and reports ERROR_RESOURCE_ENUM_USER_STOP.
    int calls = 0;
    EXPECT_EQ(EnumResourceNamesA(
                  data, "PIPL",
                  [](HMODULE, LPCSTR, LPSTR, LONG_PTR param) -> BOOL {
                      ++*reinterpret_cast<int*>(param);
                      return FALSE;
                  },
                  reinterpret_cast<LONG_PTR>(&calls)),
              FALSE);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);

    // A module read as data exposes no exports, and the loader does not list it among loaded
    // modules.
    EXPECT_EQ(GetProcAddress(data, "DataModuleEntry"), nullptr);
    EXPECT_EQ(GetModuleHandleA(copy.c_str()), nullptr) << "read as data, it is not loaded";
    EXPECT_FALSE(fs::exists(marker));

    // Loaded as code it is another module; its code now runs.
    HMODULE code = LoadLibraryA(copy.c_str());
    ASSERT_NE(code, nullptr) << SdLastLoadError();
    // The code load is a separate module with its own handle, and it creates the marker.
    EXPECT_NE(code, data);
    EXPECT_TRUE(fs::exists(marker));
    // The cast goes through void* to turn the generic procedure address into a typed function
    // pointer.
    auto entry = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(code, "DataModuleEntry")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 42);
    EXPECT_EQ(Bytes(code, "SECOND", "PIPL"), "two");

    // Reloading the same file as data returns the existing handle and adds a reference. Two
    // FreeLibrary calls are therefore needed: after the first, the resources can still be read;
    // after the second, lookups fail.
    EXPECT_EQ(LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES), data);
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(Bytes(data, "SECOND", "PIPL"), "two") << "one reference is left";
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(FindResourceA(data, "SECOND", "PIPL"), nullptr);
    EXPECT_TRUE(FreeLibrary(code));
}

TEST_F(DataModuleTest, FilesThatAreNoReadableModuleAreRefused) {
    WriteAll(DataFolder() / "text.8bf", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    WriteAll(DataFolder() / "empty.8bf", {});
    std::vector<unsigned char> bytes = ReadAll(source);
    // Only this header byte differs from the working module.
    bytes[4] = 1; // 32-bit class
    WriteAll(DataFolder() / "class32.8bf", bytes);
    struct Case {
        fs::path path;
        DWORD error;
    };
    const Case cases[] = {
        {DataFolder() / "text.8bf", ERROR_BAD_EXE_FORMAT},
        {DataFolder() / "empty.8bf", ERROR_BAD_EXE_FORMAT},
        {DataFolder() / "class32.8bf", ERROR_BAD_EXE_FORMAT},
        // Dialog and menu templates are made when the module runs: not readable as data.
        {fs::path(SdProgramFolder()) / "test-res.so", ERROR_BAD_EXE_FORMAT},
        {DataFolder() / "absent.8bf", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Reset for every case, so each error code checked belongs to this load alone.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExA(c.path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES), nullptr)
            << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_FALSE(SdLastLoadError().empty()) << c.path;
    }
    // A non-null second argument makes the load fail even for the readable copy.
    EXPECT_EQ(LoadLibraryExA(copy.c_str(), reinterpret_cast<HANDLE>(1), DONT_RESOLVE_DLL_REFERENCES),
              nullptr);
    // None of the refused or damaged loads ran module code.
    EXPECT_FALSE(fs::exists(marker));
}

// Truncated and damaged copies are refused or read; never a crash, never code run.
TEST_F(DataModuleTest, DamagedFilesNeverCrashTheReader) {
    const std::vector<unsigned char> original = ReadAll(source);
    // A fixed seed produces the same damaged files on every run, so any failure can be reproduced.
    std::mt19937 random(56);
    fs::path damaged = DataFolder() / "damaged.8bf";
    int readable = 0, refused = 0;
    // Each attempt rewrites the same file. Readable results are exercised through enumeration and
    // lookup and then freed. Only the absence of a crash matters here, so the values returned are
    // ignored.
    auto attempt = [&](const std::vector<unsigned char>& bytes) {
        WriteAll(damaged, bytes);
        HMODULE m = LoadLibraryExA(damaged.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        if (m) {
            ++readable;
            Names(m, "PIPL");
            Bytes(m, "SECOND", "PIPL");
            FreeLibrary(m);
        } else {
            ++refused;
        }
    };
    // The step is size/64 + 1. For a 6400-byte module that gives 101, and cuts at 0, 101, …, 6363,
    // which is 64 prefixes. The +1 keeps the step non-zero for files under 64 bytes.
    for (std::size_t cut = 0; cut < original.size(); cut += original.size() / 64 + 1)
        attempt(std::vector<unsigned char>(original.begin(), original.begin() + long(cut)));
    for (int round = 0; round < 400; ++round) {
        std::vector<unsigned char> bytes = original;
        // Overwrites one to eight random positions. One position may be hit twice, and the new
        // value may equal the old byte.
        int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        attempt(bytes);
    }
    // Both outcomes must appear at least once: some damage reaches the checks and is refused,
    // while some leaves the module readable.
    EXPECT_GT(refused, 0);
    EXPECT_GT(readable, 0);
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
