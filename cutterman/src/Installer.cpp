/*
 * Carries out the operations the installer's dialogs start on the device files. FindDataFolder
 * settles programName once per run and builds the data folder. In maintenance mode DeviceFolder
 * relies on it and seeds the user's Devices.ini from the shipped copy. FillLists loads the master
 * list and the device file into the list boxes and sets installed and baseline. UpdateDeviceFile
 * later compares the file's current sections with those two lists under the profile lock and
 * replaces the file whole. Every failure goes through Fail, which sets failed and adds its reason
 * to failure.
 */
#include "Installer.h"

#include <algorithm>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <win32/ProfileLock.h>
#include <win32/controls.h>
#include <win32/dialog.h>
#include <win32/kernel.h>
#include <win32/shlobj.h>

#include "DeviceText.h"
#include "InstallerDialogs.h"
#include "InstallerFiles.h"

namespace {

// ASCII-only upper case, so that PLOT, CUTTER and SPOOL are found in a name in any case.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Adds each name as its own entry in the given order; FillLists clears the boxes before calling
// it.
void fillBox(HWND dialog, int id, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, LPARAM(name.c_str()));
}

} // namespace

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& known) { return DeviceText::SameName(known, name); });
}

// Erases every entry that matches, not only the first.
void RemoveName(std::vector<std::string>& names, const std::string& name) {
    std::erase_if(names,
                  [&](const std::string& known) { return DeviceText::SameName(known, name); });
}

// folder must end with '/', because paths are built by concatenation; a folder that cannot be
// opened gives an empty list.
std::vector<std::string> ProgramCandidates(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        std::string path = folder + name;
        struct stat st;
        // stat follows links, so a link to an executable regular file counts. Entries that fail
        // stat, are not regular files or that this process may not run are skipped.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK))
            continue;
        std::string key = upper(name);
        // A name is excluded when PLOT, CUTTER or SPOOL appears anywhere in it, so "MyPlotView" is
        // passed over.
        if (key.find("PLOT") != std::string::npos || key.find("CUTTER") != std::string::npos ||
            key.find("SPOOL") != std::string::npos)
            continue;
        // A program of the suite loads its resource module from beside itself.
        if (!FileExists(path + ".so")) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // Sorted by byte value, so names in upper case come before those in lower case.
    std::sort(names.begin(), names.end());
    return names;
}

void Installer::ShowError(HWND owner, int text) {
    MessageBoxA(owner, texts[text].c_str(), texts[CutterTexts::ErrorTitle].c_str(), MB_OK);
}

void Installer::Fail(const std::string& why) {
    failed = true;
    // Reasons accumulate, joined by "; ", so a run that fails twice reports both.
    if (!failure.empty()) failure += "; ";
    failure += why;
}

std::string Installer::FindDataFolder(HWND owner) {
    // A name is chosen only while programName is empty, so the choice, and any prompt to the user,
    // happens once per run.
    if (programName.empty()) {
        std::vector<std::string> candidates = ProgramCandidates(programFolder);
        // One candidate is taken without asking, none falls back to the suite's folder name, and
        // several make the user pick.
        if (candidates.size() == 1)
            programName = candidates.front();
        else if (candidates.empty())
            programName = "signdesk"; // nothing to choose from: the suite's own folder
        else
            programName = SelectProgram(owner, candidates, texts);
    }
    // A "CommonDir" file in the program folder, found without case, selects the shared
    // application-data folder instead of the user's.
    const int csidl =
        FileExists(FilePath(programFolder, "CommonDir")) ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA;
    LPITEMIDLIST list = nullptr;
    char base[MAX_PATH];
    bool known =
        SHGetSpecialFolderLocation(owner, csidl, &list) == S_OK && SHGetPathFromIDListA(list, base);
    ILFree(list);
    // When either lookup fails, the program folder itself serves as the data folder.
    if (!known) return programFolder;
    return std::string(base) + "/" + programName + "/";
}

std::string Installer::DeviceFolder(HWND owner) {
    // Set-up mode edits the suite's own Devices.ini in the program folder and seeds nothing.
    if (setup) return programFolder;
    std::string folder = FindDataFolder(owner);
    // As the plot library does on first use: the user's copy starts as the shipped file.
    std::string device = FilePath(folder, "Devices.ini");
    std::string shipped = FilePath(programFolder, "Devices.ini");
    // The copy is made only when the user's file is missing, the shipped file exists and the two
    // paths differ; they are the same when the data folder fell back to the program folder. If the
    // shipped file cannot be read, nothing is copied and no failure is recorded.
    if (!FileExists(device) && FileExists(shipped) && device != shipped) {
        std::string bytes;
        if (ReadWholeFile(shipped, bytes) && !ReplaceWholeFile(device, bytes))
            Fail("cannot copy " + shipped + " to " + device);
    }
    return folder;
}

bool Installer::FillLists(HWND dialog) {
    SendDlgItemMessageA(dialog, 100, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, 101, LB_RESETCONTENT, 0, 0);
    // Both lists are cleared before any read, so a failure below leaves them empty rather than
    // stale.
    installed.clear();
    baseline.clear();

    std::string master = FilePath(programFolder, "Devices.mst");
    std::string bytes;
    if (!FileExists(master) || !ReadWholeFile(master, bytes)) {
        std::string text =
            texts[CutterTexts::DefinitionMissing] + "\r\n" + texts[CutterTexts::WillClose];
        MessageBoxA(dialog, text.c_str(), texts[CutterTexts::ErrorTitle].c_str(), MB_OK);
        return false;
    }
    fillBox(dialog, 100, DeviceText(bytes).ListedNames());

    // In maintenance mode DeviceFolder may create the user's device file here, before it is read.
    std::string device = FilePath(DeviceFolder(dialog), "Devices.ini");
    if (!FileExists(device) || !ReadWholeFile(device, bytes)) {
        // The dialog stays open with an empty list, so the message does not say it closes.
        MessageBoxA(dialog, texts[CutterTexts::DefinitionMissing].c_str(),
                    texts[CutterTexts::ErrorTitle].c_str(), MB_OK);
        return true;
    }
    installed = DeviceText(bytes).ListedNames();
    // baseline is the snapshot UpdateDeviceFile uses to tell the user's removals apart from
    // sections that other writers added meanwhile.
    baseline = installed;
    fillBox(dialog, 101, installed);
    return true;
}

bool Installer::UpdateDeviceFile(const std::string& folder, bool sizeOverride) {
    const std::string path = FilePath(folder, "Devices.ini");
    const std::string backup = FilePath(folder, "Devices.old");
    // The lock every writer of the file takes, the main program's profile writes included.
    ProfileLock lock(path.c_str());
    if (!lock.Held()) {
        Fail("cannot lock " + path);
        ShowError(nullptr, CutterTexts::WriteFailed);
        return false;
    }
    // The file and its backup are both cleaned, since both may be replaced whole below.
    RemoveLeftoverTemporaries(path);
    RemoveLeftoverTemporaries(backup);

    std::string bytes;
    // When the lock reports that it created the file, exists is false and no backup is written.
    const bool exists = !lock.Created();
    if (!ReadWholeFile(path, bytes)) {
        Fail("cannot read " + path);
        ShowError(nullptr, CutterTexts::WriteFailed);
        return false;
    }
    DeviceText file(bytes);

    // What the lists showed decides: the printer's own sections neither hold back a name
    // from being added nor are removed, except with a section of their name.
    const std::vector<std::string> listed = file.ListedNames();
    std::vector<std::string> remove, add;
    // Only names in both the file and baseline that the user took out are removed, and a name is
    // added only when the file lacks it. With baseline {A,B}, installed {A,D} and the file listing
    // {A,B,C}, remove is {B} and add is {D}; C, written by someone else since FillLists, stays.
    for (const std::string& name : listed)
        if (ContainsName(baseline, name) && !ContainsName(installed, name)) remove.push_back(name);
    for (const std::string& name : installed)
        if (!ContainsName(listed, name)) add.push_back(name);

    std::string masterBytes;
    // An unreadable master list reads as empty, so every name to add ends up in notFound.
    ReadWholeFile(FilePath(programFolder, "Devices.mst"), masterBytes);
    DeviceText master(masterBytes);
    // The size override applies only when it is asked for and MediaWidth gives a non-zero number.
    const bool override = sizeOverride && texts.Number(CutterTexts::MediaWidth) != 0;
    std::vector<std::vector<DeviceLine>> sections;
    std::vector<std::string> notFound;
    for (const std::string& name : add) {
        std::vector<DeviceLine> section = master.SectionLines(name);
        if (section.empty()) {
            notFound.push_back(name);
            continue;
        }
        if (override) {
            // Starts at 1 to skip the header. The key matches without case; MaxX takes the media
            // height and MaxY the width, so height 600 and width 1200 give "MaxX=600" and
            // "MaxY=1200", replacing the whole raw line.
            for (std::size_t i = 1; i < section.size(); ++i) {
                std::string key = DeviceText::KeyName(section[i].raw);
                if (DeviceText::SameName(key, "MaxX"))
                    section[i].raw =
                        "MaxX=" + std::to_string(texts.Number(CutterTexts::MediaHeight));
                else if (DeviceText::SameName(key, "MaxY"))
                    section[i].raw =
                        "MaxY=" + std::to_string(texts.Number(CutterTexts::MediaWidth));
            }
        }
        sections.push_back(std::move(section));
    }

    // The file is written only when something changes; otherwise only baseline is refreshed.
    if (!remove.empty() || !sections.empty()) {
        // The backup is a copy: the device file itself is only ever replaced whole.
        if (exists && (!backupMade || !remove.empty())) {
            if (!ReplaceWholeFile(backup, bytes)) {
                Fail("cannot write " + backup);
                ShowError(nullptr, CutterTexts::WriteFailed);
                return false;
            }
            backupMade = true;
        }
        file.RemoveSections(remove);
        for (std::vector<DeviceLine>& section : sections)
            file.AppendSection(std::move(section));
        if (!ReplaceWholeFile(path, file.Text())) {
            Fail("cannot write " + path);
            ShowError(nullptr, CutterTexts::WriteFailed);
            return false;
        }
    }
    // baseline becomes what the file now lists; names that could not be added are not in it, since
    // their sections were never written.
    baseline = file.ListedNames();
    if (!notFound.empty()) {
        // The rest of the update stands; the names it could not add are told, not passed over.
        std::string text = "These cutters were not added, as Devices.mst holds no definition "
                           "of them:";
        std::string names;
        // Each missing name goes on its own line in the message box and is joined by commas in the
        // failure reason.
        for (const std::string& name : notFound) {
            text += "\r\n" + name;
            names += (names.empty() ? "" : ", ") + name;
        }
        Fail("not in " + FilePath(programFolder, "Devices.mst") + ": " + names);
        MessageBoxA(nullptr, text.c_str(), texts[CutterTexts::ErrorTitle].c_str(), MB_OK);
        return false;
    }
    return true;
}
