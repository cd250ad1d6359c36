#include "doc/AutoSaveCopies.h"

#include <fcntl.h>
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
constexpr const char* UntitledBase = "AutoSave";
constexpr const char* UntitledExt = ".wtp";
constexpr const char* Marker = ".autosave";
// Copies of one design are numbered up to this.
constexpr int kMaxNumber = 999;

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

// After the last '.' of the file name; empty without one.
std::string ExtensionOf(const std::string& path) {
    const std::string name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The number a second and later copy of a design carries: "-2", "-3", ...
std::string NumberPart(int n) {
    return n < 2 ? std::string() : "-" + std::to_string(n);
}

// The design's file name as its copies' names hold it. The index keys copies by name, so a
// character no key can hold becomes '_': a control character, '=' or ']' anywhere, '[' or ';'
// in front.
std::string CopyDesignName(std::string name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '=' || c == ']' || (i == 0 && (c == '[' || c == ';')))
            name[i] = '_';
    }
    return name;
}

// A design's n-th copy: "AutoSave.wtp", "AutoSave-2.wtp"; "plan.autosave.wtp",
// "plan.autosave-2.wtp" for "plan.wtp".
std::string CopyName(std::string designName, int n) {
    if (designName.empty()) return UntitledBase + NumberPart(n) + UntitledExt;
    designName = CopyDesignName(std::move(designName));
    const std::size_t dot = designName.rfind('.');
    if (dot == std::string::npos) return designName + Marker + NumberPart(n) + ".";
    return designName.substr(0, dot) + Marker + NumberPart(n) + designName.substr(dot);
}

// Past a "-<digits>" at `at`; `at` itself when there is none.
std::size_t SkipNumber(const std::string& s, std::size_t at) {
    if (at >= s.size() || s[at] != '-') return at;
    std::size_t end = at + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])))
        ++end;
    return end > at + 1 ? end : at;
}

// Whether `name` is the name of a copy, and the design's file name it stands for ("plan.wtp";
// empty for an untitled design). Lock files and copies moved aside are none.
bool ParseCopyName(const std::string& name, std::string& designName) {
    designName.clear();
    const std::size_t base = std::strlen(UntitledBase);
    if (name.size() > base && EqualNoCase(name.substr(0, base), UntitledBase) &&
        EqualNoCase(name.substr(SkipNumber(name, base)), UntitledExt))
        return true;
    // The extension after the marker holds no dot, so only the last marker can be it.
    const std::size_t at = name.rfind(Marker);
    if (at == std::string::npos || at == 0) return false;
    const std::size_t end = SkipNumber(name, at + std::strlen(Marker));
    if (end >= name.size() || name[end] != '.') return false;
    const std::string ext = name.substr(end + 1);
    if (ext.find_first_of("./\\") != std::string::npos) return false;
    designName = name.substr(0, at) + (ext.empty() ? "" : "." + ext);
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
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
    return CString(
        (Folder() + CopyName(designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath)), 1)).c_str());
}

CString Claim(const CString& designPath, AutoSaveLock& lock, int& error) {
    lock.Release();
    error = 0;
    const std::string folder = Folder();
    const std::string designName = designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath));
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string path = folder + CopyName(designName, n);
        switch (lock.Take(path)) {
        case AutoSaveLock::InUse:
            continue;
        case AutoSaveLock::Taken:
            if (!Exists(path)) return CString(path.c_str());
            // A copy of a run that ended: it waits for the question at the next start.
            lock.Release();
            continue;
        case AutoSaveLock::Failed:
            break;
        }
        // Nothing tells whether a program writes this name: only one no file holds will do.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return CString(path.c_str());
        }
        if (errno != EEXIST) {
            error = errno;
            return CString();
        }
    }
    error = EEXIST;
    return CString();
}

CString Follow(const CString& copyPath, const CString& designPath, AutoSaveLock& lock) {
    const std::string from = LPCSTR(copyPath);
    const std::string designName = designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath));
    std::string copyOf;
    if (ParseCopyName(NameOf(from), copyOf) && copyOf == CopyDesignName(designName)) {
        Remember(copyPath, designPath);
        return copyPath;
    }
    AutoSaveLock taken;
    int error = 0;
    const CString to = Claim(designPath, taken, error);
    // Moved while both names are held. A copy is written in the layout its name's extension
    // tells, so one of another extension goes; the next autosave writes the new name.
    const auto moved = [&] {
        if (!EqualNoCase(ExtensionOf(from), ExtensionOf(LPCSTR(to))))
            return ::unlink(from.c_str()) == 0 || errno == ENOENT;
        return ::rename(from.c_str(), to) == 0 || errno == ENOENT;
    };
    if (!to.IsEmpty() && moved()) {
        Remember(to, designPath);
        Forget(copyPath);
        lock = std::move(taken);
        return to;
    }
    // No name for the design now: its next autosave claims one, or says why not. The old copy
    // is no copy of it any more.
    if (!to.IsEmpty()) ::unlink(to);
    ::unlink(from.c_str());
    Forget(copyPath);
    lock.Release();
    return CString();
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
    const std::string folder = Folder();
    // The names first: taking locks adds and removes lock files in the folder.
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    for (const std::string& name : names) {
        std::string designName;
        if (!ParseCopyName(name, designName)) continue;
        const std::string path = folder + name;
        AutoSaveCopy copy;
        // A running program writes it, or nothing tells whether one does: left alone.
        if (copy.lock.Take(path) != AutoSaveLock::Taken) continue;
        long long written = 0;
        if (!ModifiedTime(path, written)) continue;
        copy.written = std::time_t(written / 1000000000LL);
        copy.path = path.c_str();
        char design[4096] = {};
        ::GetPrivateProfileStringA(Section, name.c_str(), "", design, sizeof design,
                                   IndexFile().c_str());
        copy.design = design;
        copy.designName = designName.c_str();
        long long designWritten = 0;
        copy.newer = copy.design.IsEmpty() || !ModifiedTime(design, designWritten) ||
                     written > designWritten;
        copies.push_back(std::move(copy));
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
    std::string design;
    if (!ParseCopyName(NameOf(path), design) || design.empty()) design = "Untitled.wtp";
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
