#include "doc/AutoSaveCopies.h"

#include "doc/AutoSaveNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <settings/ProgramFolders.h>
#include <win32/ProfileSnapshot.h>
#include <win32/kernel.h>
#include <win32/nls.h>

namespace fs = std::filesystem;
using AutoSaveNames::CopyName;
using AutoSaveNames::IsCopyNameOf;
using AutoSaveNames::ParseCopyName;

namespace {

// Notes of the design's path, escaped; [Designs] holds those of earlier runs as they stand.
constexpr const char* Section = "Paths";
constexpr const char* PlainSection = "Designs";
// A note longer than this is not read (a path holds at most 4096 bytes, escaped three times).
constexpr std::size_t kMaxNote = 16384;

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

// The path as a note holds it whole: '%', control characters and DEL, and a blank or quote at
// either end (values lose blanks there, and a pair of quotes round them) as "%XX".
std::string Escaped(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        const bool end = i == 0 || i + 1 == path.size();
        if (c == '%' || c < 0x20 || c == 0x7F || (end && (c == ' ' || c == '"' || c == '\''))) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of an escaped note; none when a '%' is not followed by two hex digits.
std::optional<std::string> Unescaped(const std::string& note) {
    std::string out;
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (note[i] != '%') {
            out += note[i];
            continue;
        }
        const int high = i + 2 < note.size() ? HexDigit(note[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(note[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

// The note of a copy: its path unescaped, else the plain note of an earlier run; none when there
// is none or it cannot be read whole.
std::optional<std::string> NoteOf(const ProfileSnapshot& index, const std::string& key) {
    std::string value(kMaxNote, '\0');
    for (const char* section : {Section, PlainSection}) {
        const DWORD length =
            index.GetString(section, key.c_str(), "", value.data(), DWORD(value.size()));
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) continue;
        if (length + 1 >= value.size()) return std::nullopt;
        const std::string note = value.substr(0, length);
        return section == Section ? Unescaped(note) : std::optional<std::string>(note);
    }
    return std::nullopt;
}

// The name as the index keys it: without blanks at either end, and compared without case.
std::string IndexKey(const std::string& name) {
    constexpr const char* blanks = " \t\r\v\f";
    const std::size_t first = name.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    std::string key = name.substr(first, name.find_last_not_of(blanks) - first + 1);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Whether the folder holds another copy, or the lock of one, whose name the index keys as it
// keys this one ("Plan.autosave.wtp", "plan.autosave.wtp "): the index would give both one note.
bool HasKeyTwin(const std::string& folder, const std::string& name) {
    const std::string lock = name + AutoSaveLock::Suffix;
    const std::string key = IndexKey(name);
    const std::size_t suffix = std::strlen(AutoSaveLock::Suffix);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string other = entry.path().filename().string();
        if (other == name || other == lock) continue;
        const bool isLock = other.size() > suffix &&
                            EqualNoCase(other.substr(other.size() - suffix), AutoSaveLock::Suffix);
        if (IndexKey(other) == key ||
            (isLock && IndexKey(other.substr(0, other.size() - suffix)) == key))
            return true;
    }
    return false;
}

// Whether the section's first entry of the key is spelt exactly as the name.
bool KeyWrittenAs(const ProfileSnapshot& index, const char* section, const std::string& name) {
    std::string keys(4096, '\0');
    for (;;) {
        const DWORD length = index.GetString(section, nullptr, "", keys.data(), DWORD(keys.size()));
        if (length + 2 < keys.size()) {
            keys.resize(length);
            break;
        }
        if (keys.size() >= (std::size_t(1) << 26)) return false;
        keys.assign(keys.size() * 4, '\0');
    }
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = std::min(keys.find('\0', at), keys.size());
        if (keys.compare(at, end - at, name) == 0) return true;
        at = end + 1;
    }
    return false;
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
    const std::string designName = designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath));
    std::string name = CopyName(designName, 1);
    if (name.empty()) name = AutoSaveNames::WholeCopyName(designName, 1);
    return CString((Folder() + name).c_str());
}

CString Claim(const CString& designPath, AutoSaveLock& lock, int& error) {
    lock.Release();
    error = 0;
    const std::string folder = Folder();
    const std::string designName = designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath));
    for (int n = 1; n <= AutoSaveNames::MaxNumber; ++n) {
        const std::string name = CopyName(designName, n);
        // The design's extension alone leaves no room for a name and the files beside it.
        if (name.empty()) {
            error = ENAMETOOLONG;
            return CString();
        }
        const std::string path = folder + name;
        switch (lock.Take(path)) {
        case AutoSaveLock::InUse:
            continue;
        case AutoSaveLock::Taken:
            if (HasKeyTwin(folder, name)) {
                lock.Release();
                continue;
            }
            if (!Exists(path)) return CString(path.c_str());
            // A copy of a run that ended: it waits for the question at the next start.
            lock.Release();
            continue;
        case AutoSaveLock::Failed:
            break;
        }
        if (HasKeyTwin(folder, name)) continue;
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

CString Follow(const CString& copyPath, const CString& designPath, AutoSaveLock& lock,
               bool& recorded) {
    recorded = true;
    const std::string from = LPCSTR(copyPath);
    const std::string designName = designPath.IsEmpty() ? "" : NameOf(LPCSTR(designPath));
    if (IsCopyNameOf(NameOf(from), designName)) {
        recorded = Remember(copyPath, designPath);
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
        Forget(copyPath);
        recorded = Remember(to, designPath);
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

bool Remember(const CString& copyPath, const CString& designPath) {
    const std::string key = NameOf(LPCSTR(copyPath));
    const std::string design = designPath.IsEmpty() ? "" : LPCSTR(designPath);
    const std::string index = IndexFile();
    if (::WritePrivateProfileStringA(Section, key.c_str(), Escaped(design).c_str(),
                                     index.c_str()) &&
        NoteOf(ProfileSnapshot(index.c_str()), key) == design) {
        // A plain note of an earlier run under this name goes (the file is rewritten only
        // where there is one): it names another design.
        ::WritePrivateProfileStringA(PlainSection, key.c_str(), nullptr, index.c_str());
        return true;
    }
    // No note is better than one of another design.
    Forget(copyPath);
    return false;
}

void Forget(const CString& copyPath) {
    const std::string path = LPCSTR(copyPath);
    const std::string key = NameOf(path);
    const std::string index = IndexFile();
    if (!fs::exists(index)) return;
    // A note that another copy in the folder would read as its own is the copy's only when it
    // was written under its very name: a left-over "plan.autosave.wtp " moved aside leaves the
    // note of a running program's "plan.autosave.wtp" alone.
    const bool shared = HasKeyTwin(path.substr(0, path.size() - key.size()), key);
    const ProfileSnapshot notes(index.c_str());
    for (const char* section : {Section, PlainSection})
        if (!shared || KeyWrittenAs(notes, section, key))
            ::WritePrivateProfileStringA(section, key.c_str(), nullptr, index.c_str());
}

std::vector<AutoSaveCopy> Find() {
    std::vector<AutoSaveCopy> copies;
    const std::string folder = Folder();
    // The names first: taking locks adds and removes lock files in the folder.
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    const ProfileSnapshot index(IndexFile().c_str());
    for (const std::string& name : names) {
        const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(name);
        if (!parsed) continue;
        const std::string path = folder + name;
        AutoSaveCopy copy;
        // A running program writes it, or nothing tells whether one does: left alone.
        if (copy.lock.Take(path) != AutoSaveLock::Taken) continue;
        long long written = 0;
        if (!ModifiedTime(path, written)) continue;
        copy.written = std::time_t(written / 1000000000LL);
        copy.path = path.c_str();
        // Taken only when the copy's name is one of a design of the note's file name: a note
        // of another design's file (a key the index gave back for another name) would have the
        // copy open, and be saved, as that design.
        const std::optional<std::string> note = NoteOf(index, name);
        const bool named = note && IsCopyNameOf(name, NameOf(*note));
        const std::string design = named ? *note : std::string();
        copy.unrecorded = !named && !parsed->designName.empty();
        copy.design = design.c_str();
        copy.designName = (named ? NameOf(design) : parsed->designName).c_str();
        long long designWritten = 0;
        copy.newer =
            design.empty() || !ModifiedTime(design, designWritten) || written > designWritten;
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
    const std::optional<AutoSaveNames::ParsedName> parsed = ParseCopyName(NameOf(path));
    const std::string design =
        parsed && !parsed->designName.empty() ? parsed->designName : "Untitled.wtp";
    const std::size_t dot = design.rfind('.');
    const std::string base = dot == std::string::npos ? design : design.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : design.substr(dot);
    char date[32] = {};
    std::tm local{};
    localtime_r(&written, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H-%M-%S", &local);
    for (int n = 1; n < 1000; ++n) {
        std::string suffix = std::string(" (autosave ") + date;
        if (n > 1) suffix += " " + std::to_string(n);
        suffix += ")" + ext;
        // The design's name is cut where the whole would not fit in a directory entry.
        const std::string target =
            folder +
            (suffix.size() < NAME_MAX ? SdCutUtf8(base, NAME_MAX - suffix.size())
                                      : base) +
            suffix;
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
