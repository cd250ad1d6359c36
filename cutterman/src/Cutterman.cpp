/*
 * Reads the installer's command line, checks it and runs the installer dialog. The command line is
 * empty (no setup, program folder is the program's own), two arguments (folder and word), or one
 * "FOLDER/WORD" argument split at a slash; a setup run changes into the folder and uses it as
 * program folder. A lock in the user's application data folder keeps a second run out; then
 * Cutters.txt is loaded, the dialog runs and the spooler devices are refreshed. The status is 1
 * for a bad command line, a held lock or a failed install, 3 when dialogs went unanswered without
 * a display, else 0.
 */
#include "Cutterman.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <settings/ProgramFolders.h>
#include <win32/DialogTesting.h>
#include <win32/kernel.h>
#include <win32/module.h>
#include <win32/shlobj.h>
#include <win32/user.h>

#include "Installer.h"
#include "InstallerDialogs.h"
#include "InstallerFiles.h"

namespace {

std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::string native(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void loadTexts(Installer& in) {
    std::string bytes;
    std::string path = FilePath(in.programFolder, "Cutters.txt");
    // A missing or unreadable file is only reported; the texts keep what they held, and the run
    // goes on.
    if (!FileExists(path) || !ReadWholeFile(path, bytes)) {
        MessageBoxA(nullptr, "Text definition file missing\n The program will now use default text",
                    "Missing File", MB_OK);
        return;
    }
    in.texts.Parse(bytes);
}

// The lock of the run: in the user's settings folder, so that tests with folders of their own
// do not meet.
std::string runLockPath(const std::string& fallback) {
    char base[MAX_PATH];
    // Without the special folder, the lock lies in the program folder.
    if (SHGetSpecialFolderPathA(nullptr, base, CSIDL_APPDATA, FALSE))
        return std::string(base) + "/signdesk/cutterman.lock";
    return fallback + "cutterman.lock";
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.empty()) return line;
    line.setup = true;
    // Two arguments are taken as given, folder first, with no splitting.
    if (arguments.size() == 2) {
        line.folder = arguments[0];
        line.word = arguments[1];
    } else if (arguments.size() == 1) {
        const std::string& text = arguments[0];
        // A backslash marks a Windows path: it is split at its first '/', not its last.
        const bool windows = text.find('\\') != std::string::npos;
        std::size_t slash = windows ? text.find('/') : text.rfind('/');
        if (slash == std::string::npos) {
            line.valid = false;
            return line;
        }
        line.folder = trimRight(text.substr(0, slash));
        line.word = text.substr(slash + 1);
        // "C:\tools /setup" gives folder "C:\tools", trimmed and with the drive cut to "\tools",
        // which native makes "/tools"; the word is "setup", cut at any further '/'.
        if (windows) {
            line.word = line.word.substr(0, line.word.find('/'));
            if (line.folder.size() >= 2 && line.folder[1] == ':') line.folder.erase(0, 2);
        }
        // "/word" splits at position 0 and leaves an empty folder, which becomes the root "/".
        if (!windows && line.folder.empty() && slash == 0) line.folder.push_back('/');
    } else {
        line.valid = false;
        return line;
    }
    line.folder = native(line.folder);
    // A word holding a slash would name a path, not a word, so it makes the line invalid, as does
    // an empty folder or word.
    line.valid = !line.folder.empty() && !line.word.empty() &&
                 line.word.find('/') == std::string::npos &&
                 line.word.find('\\') == std::string::npos;
    return line;
}

int CheckCommandLine(const std::vector<std::string>& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    if (!line.valid) {
        std::fprintf(stderr, "cutterman: bad command line; use: cutterman [FOLDER/WORD]\n");
        return 1;
    }
    std::error_code error;
    // The error_code form reports a failed check as false instead of throwing; a bad folder ends
    // with status 1 before any lock or dialog.
    if (line.setup && !std::filesystem::is_directory(line.folder, error)) {
        std::fprintf(stderr, "cutterman: bad command line: cannot change to the folder %s\n",
                     line.folder.c_str());
        return 1;
    }
    return 0;
}

int RunCutterman(const std::vector<std::string>& arguments) {
    if (const int status = CheckCommandLine(arguments); status != 0) return status;
    // Parsed again because CheckCommandLine returns only a status.
    CommandLine line = ParseCommandLine(arguments);
    Installer in;
    in.setup = line.setup;
    in.word = line.word;
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    // A length of 0 means failure and one at or above the buffer size means the name did not fit;
    // both fall back to ".".
    in.windowsFolder = withSlash(n > 0 && n < sizeof windows ? windows : ".");
    if (in.setup) {
        // The folder is checked before this, but it can still fail here; the message and status
        // are the same.
        if (!SetCurrentDirectoryA(line.folder.c_str())) {
            std::fprintf(stderr, "cutterman: bad command line: cannot change to the folder %s\n",
                         line.folder.c_str());
            return 1;
        }
        char current[4096];
        DWORD length = GetCurrentDirectoryA(sizeof current, current);
        in.programFolder = withSlash(length > 0 && length < sizeof current ? current : ".");
    } else {
        in.programFolder = std::string(GetProgramDir());
    }

    RunLock lock(runLockPath(in.programFolder));
    if (!lock.Held()) {
        std::fprintf(stderr, "cutterman: another cutterman run is in progress\n");
        return 1;
    }

    loadTexts(in);
    // The icon lies in the installer's resource module, beside the program itself.
    in.resources = LoadLibraryA("cutterman-res.dll");
    // Only dialogs added during this run count, and only when no display is active: a run that
    // shows nobody anything reports 3.
    const int unanswered = SdUnscriptedDialogCount();
    RunInstallerDialog(in);
    const bool nobody = !SdDisplayActive() && SdUnscriptedDialogCount() > unanswered;
    in.RefreshSpoolerDevices();

    // The resource module is freed before either early status, and a failure takes precedence over
    // the unattended status.
    if (in.resources) FreeLibrary(in.resources);
    if (in.failed) {
        std::fprintf(stderr, "cutterman: %s\n", in.failure.c_str());
        return 1;
    }
    if (nobody) {
        std::fprintf(stderr, "cutterman: no display and no dialog script: nothing was changed\n");
        return 3;
    }
    return 0;
}
