/*
 * Tests where the program and data folders resolve, first-use copying of default files, a copy
 * that is killed midway, default folders, temporary file names, path splitting and
 * control-character reports. The fixture makes a program folder under the test's data folder and
 * points the shell's program directory at it; TearDown clears that setting. Plant writes files
 * into this folder, and an empty file can serve as a marker.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <mfc/CFileException.h>
#include <win32/KernelTesting.h>

#include "settings/PathNames.h"
#include "settings/ProgramFolders.h"
#include "settings/ProgramFoldersTesting.h"
#include "testing/PlatformTest.h"

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder of the test's own, beside its data folder.
class ProgramFoldersTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        program_ = (DataFolder() / "program").string();
        fs::create_directories(program_);
        SdSetShellProgramDir(program_.c_str());
    }
    void TearDown() override {
        SdSetShellProgramDir(nullptr);
        PlatformTest::TearDown();
    }
    // Missing parent folders are created, so nested names such as "a/b.krn" can be planted.
    fs::path Plant(const std::string& name, const std::string& text = "") {
        fs::path p = fs::path(program_) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }

    std::string program_;
};

TEST_F(ProgramFoldersTest, DataFolderFollowsCommonDir) {
    // The program folder is reported with a trailing '/'.
    EXPECT_EQ(std::string(GetProgramDir()), program_ + "/");
    std::string user = (DataFolder() / "signdesk/").string();
    EXPECT_EQ(std::string(GetDataFolder()), user);
    EXPECT_TRUE(fs::is_directory(user));

    fs::path common = DataFolder() / "common";
    ::setenv("XDG_CONFIG_DIRS", (common.string() + ":/etc/xdg").c_str(), 1);
    // While a CommonDir file is in the program folder, the data folder is the first
    // XDG_CONFIG_DIRS entry plus "signdesk/". Removing the file switches back, so the choice is
    // made on each call.
    Plant("CommonDir");
    EXPECT_EQ(std::string(GetDataFolder()), (common / "signdesk/").string());
    fs::remove(fs::path(program_) / "CommonDir");
    EXPECT_EQ(std::string(GetDataFolder()), user);
    ::unsetenv("XDG_CONFIG_DIRS");
}

TEST_F(ProgramFoldersTest, FirstUseCopiesOnceAndKeepsTheUsersChanges) {
    Plant("sd-test-defaults.ini", "[A]\nx=1\n");
    std::string path = std::string(GetDataFilePath("sd-test-defaults.ini"));
    EXPECT_EQ(path, (DataFolder() / "signdesk/sd-test-defaults.ini").string());
    EXPECT_EQ(Read(path), "[A]\nx=1\n");
    // The user's edit must survive a second call, so the copy is made only when the data file is
    // missing.
    std::ofstream(path) << "[A]\nx=2\n";
    GetDataFilePath("sd-test-defaults.ini");
    EXPECT_EQ(Read(path), "[A]\nx=2\n");

    // Neither folder has it: a path to a missing file.
    std::string missing = std::string(GetDataFilePath("sd-test-missing.ini"));
    // A path is still returned when neither folder has the file, but nothing is created.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ProgramFoldersTest, CopyReportsWriteErrorsAsFileExceptions) {
    fs::path source = Plant("sd-test-source.bin", std::string(20000, 'z'));
    fs::path copy = DataFolder() / "copy.bin";
    // The 20000-byte file must arrive whole.
    CopyProgramFileToData(source.c_str(), copy.c_str());
    EXPECT_EQ(fs::file_size(copy), 20000u);
    // An unreadable source copies nothing, without an error.
    CopyProgramFileToData((DataFolder() / "none").c_str(), (DataFolder() / "none2").c_str());
    EXPECT_FALSE(fs::exists(DataFolder() / "none2"));
    bool thrown = false;
    // Following the MFC convention, the exception is thrown as a pointer, and the catcher frees it
    // with Delete.
    try {
        CopyProgramFileToData(source.c_str(), "/nonexistent-folder/x/copy.bin");
    } catch (CFileException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(ProgramFoldersTest, ACopyKilledMidwayLeavesNoHalfFile) {
    fs::path source = Plant("sd-test-source.bin", std::string(20000, 'z'));
    fs::path copy = DataFolder() / "copy.bin";
    for (SdFileOperation kind : {SD_FILE_WRITE, SD_FILE_FSYNC, SD_FILE_RENAME}) {
        SCOPED_TRACE(int(kind));
        // Each kill point runs in a forked child, so the kill ends only that copy.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child is killed at the first operation of this kind. A write, an fsync or a
            // rename interrupted this way must leave no file at the destination.
            SdKillAtFileOperation(kind, 1);
            CopyProgramFileToData(source.c_str(), copy.c_str());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(fs::exists(copy));
    }
    // After the killed attempts, an uninterrupted copy still succeeds.
    CopyProgramFileToData(source.c_str(), copy.c_str());
    EXPECT_EQ(fs::file_size(copy), 20000u);
}

TEST_F(ProgramFoldersTest, DefaultFolderIsCompleteOnReturnAndTheCurrentDirectoryStays) {
    Plant("sd-test-kerning/a.krn", "a");
    Plant("sd-test-kerning/deep/b.krn", "b");
    fs::path before = fs::current_path();
    // Nested subfolders must be copied in full by the time the call returns.
    std::string folder = std::string(EnsureDefaultFolder("sd-test-kerning"));
    EXPECT_EQ(folder, (DataFolder() / "signdesk/sd-test-kerning/").string());
    EXPECT_EQ(Read(fs::path(folder) / "a.krn"), "a");
    EXPECT_EQ(Read(fs::path(folder) / "deep/b.krn"), "b");
    EXPECT_EQ(fs::current_path(), before);

    // Present already: nothing copied over the user's files.
    std::ofstream(fs::path(folder) / "a.krn") << "mine";
    EnsureDefaultFolder("sd-test-kerning");
    EXPECT_EQ(Read(fs::path(folder) / "a.krn"), "mine");

    // A 100-character folder name, with a backslash that must be treated as a separator: "e\\f"
    // becomes e/f.
    std::string deep = (DataFolder() / std::string(100, 'd') / "e\\f").string();
    MakeDirectories(deep.c_str());
    EXPECT_TRUE(fs::is_directory(DataFolder() / std::string(100, 'd') / "e/f"));
    MakeDirectories(deep.c_str()); // existing: passed through
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(ProgramFoldersTest, TempFileNamesAreNewAndEmpty) {
    ::setenv("TMPDIR", DataFolder().c_str(), 1);
    std::string a = std::string(MakeTempFileName("Tmp"));
    std::string b = std::string(MakeTempFileName("Tmp"));
    ::unsetenv("TMPDIR");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), DataFolder());
    EXPECT_EQ(fs::path(a).filename().string().rfind("Tmp", 0), 0u);
    // The file already exists and is empty.
    EXPECT_EQ(fs::file_size(a), 0u);
}

TEST(PathNames, SplitAtEitherSeparator) {
    struct Case {
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    } cases[] = {
        {"", "", "", ""},
        {"name", "", "name", ""},
        {"C:\\fonts\\Serif.ttf", "C:\\fonts", "Serif.ttf", "ttf"},
        {"/home/u/a.b/c", "/home/u/a.b", "c", "b/c"},
        {"dir/file.tar.gz", "dir", "file.tar.gz", "gz"},
        {"folder\\", "folder", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetPathDirectory(c.path), c.dir) << c.path;
        EXPECT_STREQ(GetPathFileName(c.path), c.file) << c.path;
        EXPECT_STREQ(GetPathExtension(c.path), c.ext) << c.path;
    }
    EXPECT_STREQ(GetPathFileName(nullptr), "");
}

TEST(PathNames, ControlCharactersAreFoundAndNamedByPlace) {
    struct Case {
        const char* name;
        std::size_t place;
        const char* message;
    } cases[] = {
        {"delkey.wtp", 0, ""},
        {"", 0, ""},
        {"\x7F"
         "elkey.wtp",
         1,
         "The file name \"?elkey.wtp\" has an invisible character (code 0x7F) at place 1. Use a "
         "name without it."},
        {"tab\there.wpf", 4,
         "The file name \"tab?here.wpf\" has an invisible character (code 0x09) at place 4. Use a "
         "name without it."},
        {"a\x1B"
         "b\x01",
         2,
         "The file name \"a?b?\" has an invisible character (code 0x1B) at place 2. Use a name "
         "without it."},
        // Bytes of other code pages are letters, not controls.
        {"Stra\xDF"
         "e \xE4\x80\xFF",
         0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlCharacterPlace(c.name), c.place) << c.name;
        EXPECT_STREQ(ControlCharacterMessage("The file name", c.name), c.message) << c.name;
    }
    // A null name reports no control character.
    EXPECT_EQ(ControlCharacterPlace(nullptr), 0u);
}

TEST(ProgramNames, FolderAndFileOfTheRunningProgram) {
    std::string dir = std::string(GetProgramDir());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::exists(dir + std::string(GetProgramFileName())));
    // The profile file name is empty in this test run.
    EXPECT_STREQ(GetProfileFileName(), "");
}

} // namespace
