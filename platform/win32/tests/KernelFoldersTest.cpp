/*
 * Tests the kernel's folder and file functions on the host file system, each test inside its own
 * KernelScratchFolder. GetWindowsDirectoryA is derived from XDG_CONFIG_DIRS, which EnvOverride
 * sets only for its scope. The current folder can be changed with a backslashed path. MoveFileExA
 * and CopyFileA either refuse or replace an existing target, and each refusal has its own error
 * code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "EnvOverride.h"
#include "KernelScratchFolder.h"
#include "win32/kernel.h"

namespace {

TEST(KernelFoldersTest, WindowsFolderIsTheSharedSettingsFolder) {
    struct {
        const char* configDirs;
        const char* expected;
    } cases[] = {{"/shared:/b", "/shared/signdesk"},
                 {"/shared/", "/shared/signdesk"},
                 {nullptr, "/etc/xdg/signdesk"},
                 {":/b", "/etc/xdg/signdesk"},
                 {"/", "/signdesk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configDirs ? c.configDirs : "(unset)");
        EnvOverride configDirs("XDG_CONFIG_DIRS", c.configDirs);
        char buffer[MAX_PATH] = "";
        UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(n, std::strlen(c.expected));
    }
    EnvOverride configDirs("XDG_CONFIG_DIRS", "/shared");
    char small[4] = "abc";
    // A buffer that is too small stays untouched. The return is then the size needed including the
    // terminator: 16 + 1 = 17.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), std::strlen("/shared/signdesk") + 1);
    EXPECT_STREQ(small, "abc");
}

TEST(KernelFoldersTest, CurrentFolderChangesAndReportsWhyNot) {
    KernelScratchFolder scratch;
    char saved[4096];
    // The process-wide current folder is saved here and restored at the end, so that later tests
    // don't run inside the scratch folder.
    ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
    std::filesystem::create_directories(scratch.path("Sub Folder"));
    std::string backslashed = scratch.path("Sub Folder");
    // The last separator becomes a backslash, so the call has to translate it.
    backslashed[backslashed.rfind('/')] = '\\';
    ASSERT_TRUE(SetCurrentDirectoryA(backslashed.c_str()));
    char now[4096];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof now, now), scratch.path("Sub Folder").size());
    EXPECT_EQ(std::string(now), std::filesystem::canonical(scratch.path("Sub Folder")).string());

    EXPECT_FALSE(SetCurrentDirectoryA(scratch.path("missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // An empty path is reported as ERROR_INVALID_PARAMETER, not as a missing path.
    EXPECT_FALSE(SetCurrentDirectoryA(""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

TEST(KernelFoldersTest, MoveRenamesOrRefusesAnExistingTarget) {
    KernelScratchFolder scratch;
    scratch.write("a", "first");
    scratch.write("b", "second");
    const std::string a = scratch.path("a"), b = scratch.path("b"), c = scratch.path("c");

    // Without MOVEFILE_REPLACE_EXISTING, an existing target is refused and its content is kept.
    EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(scratch.read("b"), "second");

    EXPECT_TRUE(
        MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(scratch.read("a"), std::nullopt);
    EXPECT_EQ(scratch.read("b"), "first");

    EXPECT_TRUE(MoveFileExA(b.c_str(), c.c_str(), 0));
    EXPECT_EQ(scratch.read("c"), "first");

    // "a" no longer exists after the rename, so even the replacing move fails because the source
    // is missing.
    EXPECT_FALSE(MoveFileExA(a.c_str(), c.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directories(scratch.path("folder"));
    // A folder can't be replaced by a file, and the source stays where it was.
    EXPECT_FALSE(MoveFileExA(c.c_str(), scratch.path("folder").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(scratch.read("c"), "first");
}

TEST(KernelFoldersTest, CopyWritesTheWholeFileBesideTheTarget) {
    KernelScratchFolder scratch;
    // The embedded NUL and the trailing CRLF check that the copy is byte-exact, with no string or
    // text handling.
    std::string bytes(100000, 'x');
    bytes[5] = '\0';
    bytes += "\r\nend";
    scratch.write("src", bytes);
    scratch.write("dst", "old");
    const std::string src = scratch.path("src"), dst = scratch.path("dst");

    // With bFailIfExists set, the error is ERROR_FILE_EXISTS, where MoveFileExA gives
    // ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(scratch.read("dst"), "old");

    EXPECT_TRUE(CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(scratch.read("dst"), bytes);
    EXPECT_EQ(scratch.read("src"), bytes);
    EXPECT_TRUE(CopyFileA(src.c_str(), scratch.path("new").c_str(), TRUE));
    EXPECT_EQ(scratch.read("new"), bytes);
    // Nothing but the files themselves is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path()))
        ++entries;
    // The three entries are src, dst and new, so no temporary file is left behind.
    EXPECT_EQ(entries, 3);

    EXPECT_FALSE(CopyFileA(scratch.path("missing").c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA(src.c_str(), scratch.path("no/such/folder").c_str(), FALSE));
    // A target in a missing folder fails, and dst keeps its earlier content.
    EXPECT_EQ(scratch.read("dst"), bytes);
}

// A target whose name fills a directory entry is written through a temporary name that fits;
// one longer than an entry takes is refused as too long.
TEST(KernelFoldersTest, CopyToANameOfTheLongestLength) {
    KernelScratchFolder scratch;
    scratch.write("src", "bytes");
    const std::string src = scratch.path("src");
    const std::string wen = "\xE6\x96\x87"; // a letter of three bytes
    std::string letters;
    for (int i = 0; i < 82; ++i)
        letters += wen;
    // The names are 255, 251 and 253 bytes long; 255 is the usual limit for a single name on the
    // host.
    for (const std::string& name :
         {std::string(251, 'n') + ".wtp", letters + "n.wtp", std::string(249, 'n') + ".wtp"}) {
        SCOPED_TRACE(name.size());
        EXPECT_TRUE(CopyFileA(src.c_str(), scratch.path(name).c_str(), FALSE));
        EXPECT_EQ(scratch.read(name), "bytes");
        // A second copy onto the now-existing target takes the replacing path.
        EXPECT_TRUE(CopyFileA(src.c_str(), scratch.path(name).c_str(), FALSE));
        std::filesystem::remove(scratch.path(name));
    }
    // At 256 bytes, this is one byte past the limit.
    EXPECT_FALSE(CopyFileA(src.c_str(), scratch.path(std::string(256, 'n')).c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path()))
        ++entries;
    // Only src remains, so a refused copy leaves no temporary file behind.
    EXPECT_EQ(entries, 1);
}

} // namespace
