/*
 * Gives each test its own folder tree: a program folder "Sign Desk" and a shared configuration
 * folder. SetUp points XDG_CONFIG_DIRS and the shell's program folder at the tree, then seeds the
 * master list, Cutters.txt and stub program files. TearDown puts back the working folder, the
 * program folder setting and the environment. RunSetup and RunMaintenance script the dialog for
 * their class, then run the application object through the framework's entry, the same way the
 * program starts.
 */
#include "InstallerTree.h"

#include <cstdlib>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CCuttermanApp.h"

void InstallerTree::SetUp() {
    PlatformTest::SetUp();
    cwd_ = std::filesystem::current_path();
    root_ = DataFolder().string() + "/tree/";
    program_ = root_ + "Sign Desk/";
    shared_ = root_ + "shared/signdesk/";
    std::filesystem::create_directories(program_);
    // Saved so TearDown can restore the old value, or unset the variable if there was none.
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) hadDirs_ = true, savedDirs_ = dirs;
    setenv("XDG_CONFIG_DIRS", (root_ + "shared").c_str(), 1);
    SdSetShellProgramDir(program_.c_str());
    WriteMaster(MasterFixture());
    Write(program_ + "Cutters.txt", *Read(SD_TEST_DATA_DIR "/../../data/Cutters.txt"));
    MakeProgram(program_ + "signdesk");
    Write(program_ + "signdesk.so", "");
}

void InstallerTree::TearDown() {
    // Puts back the working folder saved in SetUp, so the next test does not start in a folder a
    // run left behind.
    std::filesystem::current_path(cwd_);
    SdSetShellProgramDir(nullptr);
    if (hadDirs_)
        setenv("XDG_CONFIG_DIRS", savedDirs_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_DIRS");
    PlatformTest::TearDown();
}

void InstallerTree::Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Written in binary mode so CR LF and NUL bytes land exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> InstallerTree::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives nullopt rather than an empty string, so tests can tell "absent" from
    // "empty".
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void InstallerTree::MakeProgram(const std::string& path) {
    // An executable shell stub, mode 0755, so the file counts as a program without doing anything.
    Write(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
}

std::string InstallerTree::MasterFixture() {
    return *Read(SD_TEST_DATA_DIR "/master.mst");
}

namespace {

// A run as the program makes it: the application object and the framework's entry.
int RunProgram(std::vector<std::string> arguments) {
    CCuttermanApp app;
    // argv[0] is the program name; the pointers point into arguments, which lives until AfxWinMain
    // returns.
    arguments.insert(arguments.begin(), "cutterman");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    return AfxWinMain(int(argv.size()), argv.data());
}

} // namespace

int InstallerTree::RunSetup(SdDialogScript script) {
    SetDialogScriptForClass(kSetupDialogClass, std::move(script));
    // A setup run is given the path of signdesk.ini; a maintenance run gets no argument.
    return RunProgram({program_ + "signdesk.ini"});
}

int InstallerTree::RunMaintenance(SdDialogScript script) {
    SetDialogScriptForClass(kMaintenanceDialogClass, std::move(script));
    return RunProgram({});
}
