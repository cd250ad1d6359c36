/*
 * Checks how the Win32 module layer turns DLL-style names into shared objects in the program
 * folder, counts the loads on each handle, and reports failures through GetLastError and
 * SdLastLoadError. Each test frees every load of test-res it takes, so that module's count is back
 * at zero when the test ends. The Sd* hooks mark modules or exports missing or move the program
 * folder, and SdResetModuleTesting clears the marks. The program and the layer library are reached
 * through GetModuleHandleA without any LoadLibraryA.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "testing/PlatformTest.h"
#include "win32/ModuleTesting.h"
#include "win32/kernel.h"
#include "win32/module.h"

namespace {

using ModuleTest = PlatformTest;

// GetModuleFileNameA returns the number of characters it copied, so an unknown or dead handle,
// which yields 0, gives an empty string rather than leftover stack bytes.
std::string FileNameOf(HMODULE module) {
    char path[4096];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, n);
}

// readlink neither terminates the path nor reports failure as a length. The count is therefore
// used directly, and a negative result becomes an empty string.
std::string ProgramPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

TEST_F(ModuleTest, DllNamesMapToSharedObjectsInTheProgramFolder) {
    HMODULE module = LoadLibraryA("test-res.dll");
    ASSERT_NE(module, nullptr) << SdLastLoadError();
    EXPECT_GT(reinterpret_cast<UINT_PTR>(module), 32u);
    // The .dll name is looked up as test-res.so in the program folder, with the suffix swapped.
    EXPECT_EQ(FileNameOf(module), SdProgramFolder() + "/test-res.so");

    // Every spelling of the same file gives the same handle, each counted.
    const std::string folder = SdProgramFolder();
    // Each of these resolves to the loaded file: another case, no suffix, the .so or .ocx suffix,
    // an absolute path with either slash, and a ./ step. Each call adds one to the count, which
    // reaches 9.
    const std::string spellings[] = {"TEST-RES.DLL",
                                     "test-res",
                                     "test-res.so",
                                     "Test-Res.Dll",
                                     "test-res.ocx",
                                     folder + "/test-res.dll",
                                     folder + "\\test-res.dll",
                                     folder + "/./test-res.so"};
    for (const std::string& name : spellings) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadLibraryA(name.c_str()), module) << SdLastLoadError();
    }
    // GetModuleHandleA takes no reference. The eight frees below plus one more bring the count of
    // 9 to zero, as the failing tenth free shows.
    EXPECT_EQ(GetModuleHandleA("TEST-RES.dll"), module);
    for (size_t i = 0; i < std::size(spellings); ++i)
        ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(FileNameOf(module), SdProgramFolder() + "/test-res.so"); // one load left
    ASSERT_TRUE(FreeLibrary(module));

    // Unloaded: the handle is dead for good, and the name no longer resolves.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleFileNameA(module, nullptr, 0), 0u);
    EXPECT_EQ(GetModuleHandleA("test-res.dll"), nullptr);
    // A reload after the last free is expected to give a handle other than the dead one.
    HMODULE again = LoadLibraryA("test-res.dll");
    EXPECT_NE(again, module);
    FreeLibrary(again);
}

TEST_F(ModuleTest, MissingAndBrokenModulesFailCleanly) {
    // The last error is cleared before each failing call, so the code compared is the one this
    // call set.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("no-such-module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(SdLastLoadError(), "");
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA("folder/"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

    // A module that is marked missing fails as if absent, in whatever spelling.
    SdSetModuleMissing("Test-Res.dll", true);
    // The mark ignores case and suffix. Set as Test-Res.dll, it catches three spellings and is
    // cleared below as plain test-res.
    for (const char* name : {"test-res.dll", "test-res", "TEST-RES.SO"}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    SdSetModuleMissing("test-res", false);
    HMODULE module = LoadLibraryA("test-res.dll");
    EXPECT_NE(module, nullptr);
    FreeLibrary(module);

    // Files that are not shared objects: empty, text, a truncated ELF header.
    const std::pair<const char*, std::string> broken[] = {
        {"empty.dll", ""},
        {"text.dll", "this is not a module\n"},
        {"short.dll", std::string("\x7f"
                                  "ELF\x02\x01\x01",
                                  7)}};
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        std::string path = (DataFolder() / name).string();
        // The temporary stream is destroyed at the end of the statement, so the file is written
        // and closed before LoadLibraryA opens it by full path.
        std::ofstream(path, std::ios::binary) << bytes;
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        EXPECT_NE(SdLastLoadError(), "");
    }

    // Another program folder: names without a folder are looked for there.
    SdSetProgramFolder(DataFolder().c_str());
    // With the folder moved to the data folder, the bare name is searched there and not found.
    // Passing nullptr restores the program's folder, and the successful load then leaves
    // SdLastLoadError empty.
    EXPECT_EQ(LoadLibraryA("test-res.dll"), nullptr);
    SdSetProgramFolder(nullptr);
    module = LoadLibraryA("test-res.dll");
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(SdLastLoadError(), "");
    FreeLibrary(module);

    // None of these values came from LoadLibraryA: a small integer, a stack address and an
    // arbitrary large number. FreeLibrary, GetProcAddress and GetModuleFileNameA refuse each one.
    int local = 0;
    for (HMODULE bogus : {reinterpret_cast<HMODULE>(1), reinterpret_cast<HMODULE>(&local),
                          reinterpret_cast<HMODULE>(0x10000001)}) {
        EXPECT_FALSE(FreeLibrary(bogus));
        EXPECT_EQ(GetProcAddress(bogus, "SdResourceTable"), nullptr);
        EXPECT_EQ(GetModuleFileNameA(bogus, nullptr, 0), 0u);
    }
}

TEST_F(ModuleTest, GetProcAddressFindsOnlyTheModulesOwnSymbols) {
    HMODULE module = LoadLibraryA("test-res.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "SdResourceTable"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr); // the C library's, not the module's
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), nullptr); // an ordinal
    EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);

    // An export marked missing is not found, in that module only, until unmarked or reset.
    SdSetModuleExportMissing("TEST-RES", "SdResourceTable", true);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "SdResourceTable"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Export marks are keyed by module name whatever the spelling: the mark is set through
    // TEST-RES and cleared here through test-res.dll. A mark on other.dll leaves this module
    // alone, and SdResetModuleTesting drops the mark set just before it.
    SdSetModuleExportMissing("test-res.dll", "SdResourceTable", false);
    EXPECT_NE(GetProcAddress(module, "SdResourceTable"), nullptr);
    SdSetModuleExportMissing("other.dll", "SdResourceTable", true);
    EXPECT_NE(GetProcAddress(module, "SdResourceTable"), nullptr);
    SdSetModuleExportMissing("test-res.dll", "SdResourceTable", true);
    SdResetModuleTesting();
    EXPECT_NE(GetProcAddress(module, "SdResourceTable"), nullptr);
    FreeLibrary(module);
}

TEST_F(ModuleTest, TheProgramAndModulesLoadedWithIt) {
    HMODULE program = GetModuleHandleA(nullptr);
    EXPECT_GT(reinterpret_cast<UINT_PTR>(program), 32u);
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
    EXPECT_EQ(FileNameOf(nullptr), ProgramPath());
    EXPECT_EQ(FileNameOf(program), ProgramPath());
    EXPECT_TRUE(FreeLibrary(program)); // the program stays
    EXPECT_EQ(FileNameOf(program), ProgramPath());

    // This library came with the program, not through LoadLibrary.
    HMODULE layer = GetModuleHandleA("libsdwin32.so");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(FileNameOf(layer).find("libsdwin32.so"), std::string::npos);
    EXPECT_EQ(GetModuleHandleA("LIBSDWIN32.SO"), layer);
    EXPECT_EQ(GetModuleHandleA("never-loaded.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, ModuleFileNameTruncatesLikeWindows) {
    const std::string path = ProgramPath();
    const DWORD length = DWORD(path.size());
    struct Case {
        DWORD size;
        DWORD result;
        bool insufficient;
    };
    // Each case gives the buffer size, the expected return and whether ERROR_INSUFFICIENT_BUFFER
    // is set. At size 5, four characters and a terminator are copied and 5 is returned. At size
    // length, one character is lost to the terminator, which still counts as an overflow. From
    // length + 1 the whole path fits and length is returned.
    const Case cases[] = {{1, 1, true},
                          {5, 5, true},
                          {length, length, true},
                          {length + 1, length, false},
                          {length + 50, length, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Eight guard bytes past the stated size show whether anything was written beyond it.
        std::string buffer(c.size + 8, '#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), c.size), c.result);
        EXPECT_EQ(GetLastError() == ERROR_INSUFFICIENT_BUFFER, c.insufficient);
        // This is the number of path characters before the terminator: 0 for size 1, and the whole
        // path once the size exceeds its length.
        size_t copied = std::min<size_t>(length, c.size - 1);
        EXPECT_EQ(buffer.substr(0, copied), path.substr(0, copied));
        EXPECT_EQ(buffer[copied], '\0');
        EXPECT_EQ(buffer[c.size], '#'); // nothing past the buffer
    }
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 0), 0u);
}

} // namespace
