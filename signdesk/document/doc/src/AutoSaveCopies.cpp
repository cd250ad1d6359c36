#include "doc/AutoSaveCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <settings/ProgramFolders.h>
#include <win32/kernel.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* Section = "Designs";
constexpr const char* UntitledName = "AutoSave.wtp";
constexpr const char* Marker = ".autosave.";

std::string Folder() {
    std::string folder = LPCSTR(GetDataFolder());
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

std::string IndexFile() {
    return Folder() + "AutoSave.ini";
}

std::string NameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The design's file name a copy's name stands for: "plan.autosave.wtp" -> "plan.wtp".
std::string DesignNameOf(const std::string& copyName) {
    const std::size_t at = copyName.rfind(Marker);
    if (at == std::string::npos) return "";
    return copyName.substr(0, at + 1) + copyName.substr(at + std::strlen(Marker));
}

bool IsCopyName(const std::string& name) {
    if (EqualNoCase(name, UntitledName)) return true;
    const std::size_t at = name.rfind(Marker);
    return at != std::string::npos && at > 0 &&
           name.find_first_of("/\\", at) == std::string::npos;
}

// The file's modification time in nanoseconds; false when it is no readable plain file.
bool ModifiedTime(const std::string& path, long long& when) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    when = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

namespace AutoSaveCopies {

CString PathFor(const CString& designPath) {
    if (designPath.IsEmpty()) return CString((Folder() + UntitledName).c_str());
    std::string name = NameOf(LPCSTR(designPath));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        name += ".autosave.";
    else
        name = name.substr(0, dot + 1) + "autosave." + name.substr(dot + 1);
    return CString((Folder() + name).c_str());
}

void Remember(const CString& copyPath, const CString& designPath) {
    const std::string key = NameOf(LPCSTR(copyPath));
    ::WritePrivateProfileStringA(Section, key.c_str(),
                                 designPath.IsEmpty() ? "" : LPCSTR(designPath),
                                 IndexFile().c_str());
}

void Forget(const CString& copyPath) {
    const std::string key = NameOf(LPCSTR(copyPath));
    if (fs::exists(IndexFile()))
        ::WritePrivateProfileStringA(Section, key.c_str(), nullptr, IndexFile().c_str());
}

std::vector<AutoSaveCopy> Find() {
    std::vector<AutoSaveCopy> copies;
    std::error_code ec;
    const std::string folder = Folder();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsCopyName(name)) continue;
        AutoSaveCopy copy;
        const std::string path = folder + name;
        long long written = 0;
        if (!ModifiedTime(path, written)) continue;
        copy.written = std::time_t(written / 1000000000LL);
        copy.path = path.c_str();
        char design[4096] = {};
        ::GetPrivateProfileStringA(Section, name.c_str(), "", design, sizeof design,
                                   IndexFile().c_str());
        copy.design = design;
        if (!EqualNoCase(name, UntitledName)) copy.designName = DesignNameOf(name).c_str();
        long long designWritten = 0;
        copy.newer = copy.design.IsEmpty() || !ModifiedTime(design, designWritten) ||
                     written > designWritten;
        copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const AutoSaveCopy& a, const AutoSaveCopy& b) {
        return a.written > b.written;
    });
    return copies;
}

CString MoveAside(const CString& copyPath) {
    const std::string path = LPCSTR(copyPath);
    long long writtenNs = 0;
    if (!ModifiedTime(path, writtenNs)) return CString();
    const std::time_t written = std::time_t(writtenNs / 1000000000LL);
    const std::string folder = path.substr(0, path.size() - NameOf(path).size());
    std::string name = NameOf(path);
    const std::string design = EqualNoCase(name, UntitledName) ? "Untitled.wtp" : DesignNameOf(name);
    const std::size_t dot = design.rfind('.');
    const std::string base = dot == std::string::npos ? design : design.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : design.substr(dot);
    char date[32] = {};
    std::tm local{};
    localtime_r(&written, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H-%M-%S", &local);
    for (int n = 1; n < 1000; ++n) {
        std::string target = folder + base + " (autosave " + date;
        if (n > 1) target += " " + std::to_string(n);
        target += ")" + ext;
        if (fs::exists(target)) continue;
        // link + unlink: never replaces a file that appeared in between.
        if (::link(path.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) continue;
            if (std::rename(path.c_str(), target.c_str()) != 0) return CString();
        } else {
            ::unlink(path.c_str());
        }
        Forget(copyPath);
        return CString(target.c_str());
    }
    return CString();
}

} // namespace AutoSaveCopies
