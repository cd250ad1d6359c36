/*
 * Checks wildcard searches through FindFirstFileA, FindNextFileA and FindClose against a scratch
 * folder. Patterns match names without regard to letter case and accept either slash. A
 * single-file search reports the file's size and attributes. An empty folder and a missing folder
 * fail with different error codes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KernelScratchFolder.h"
#include "win32/findfile.h"

namespace {

// Collects one search into a set so that order doesn't matter. An invalid first handle gives an
// empty set, and the loop must end with ERROR_NO_MORE_FILES rather than another failure.
std::set<std::string> findAll(const std::string& pattern) {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.insert(data.cFileName);
    } while (FindNextFileA(h, &data));
    EXPECT_EQ(DWORD(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST(FindFileTest, PatternMatchesWithoutCaseAndTakesBackslashes) {
    KernelScratchFolder dir;
    dir.write("a.wft", "1234");
    dir.write("B.WFT", "");
    // The pattern "*.wft" must not match this longer extension.
    dir.write("c.wftx", "");
    dir.write("d.txt", "");
    dir.write("Caf\xC3\xA9.wft", "");
    dir.write("\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7.wft", "");
    std::string winDir = dir.path();
    for (char& c : winDir)
        if (c == '/') c = '\\';
    // Names come back as the file system holds them, whatever letters they have, so that the
    // file functions open them again.
    EXPECT_EQ((std::set<std::string>{"a.wft", "B.WFT", "Caf\xC3\xA9.wft",
                                     "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7.wft"}),
              findAll(winDir + "\\*.wft"));
    // Here "?" stands for exactly one character, so only the one-letter names match, although the
    // pattern's case differs from both.
    EXPECT_EQ((std::set<std::string>{"a.wft", "B.WFT"}), findAll(dir.path() + "/?.Wft"));
    EXPECT_EQ((std::set<std::string>{"d.txt"}), findAll(dir.path() + "/D*"));

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir.path() + "/a.wft").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // The size is the length of "1234", as written above.
    EXPECT_EQ(4u, data.nFileSizeLow);
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h)); // stale handle
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), GetLastError());
}

TEST(FindFileTest, NothingFoundAndMissingFolder) {
    KernelScratchFolder dir;
    WIN32_FIND_DATAA data;
    // A folder that exists but holds no match gives ERROR_FILE_NOT_FOUND. A missing folder within
    // the path gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA((dir.path() + "/*.wft").c_str(), &data));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA((dir.path() + "/none/*.wft").c_str(), &data));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
}

} // namespace
