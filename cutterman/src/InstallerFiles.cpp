/*
 * Finds the suite's files without case, and reads, replaces and locks them through POSIX calls.
 * Paths are built by plain concatenation, so every folder passed in must end with '/'.
 * FindEntryName tries the name as given first and scans the folder only when that misses. RunLock
 * keeps the one lock it holds in a file-scope pointer, so ReleaseHeld can let it go on exits that
 * skip destructors.
 */
#include "InstallerFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <settings/ProgramFolders.h>
#include <win32/fileio.h>
#include <win32/kernel.h>

namespace {

// stat follows links; any stat failure counts as not of the kind.
bool isKind(const std::string& path, bool wantFolder) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Keeps the trailing '/': "a/b/c.ini" gives "a/b/", and a bare name gives "./".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

std::string FindEntryName(const std::string& folder, const std::string& name, bool wantFolder) {
    // The exact spelling wins when it is of the wanted kind. Otherwise the first case-blind match
    // in readdir order is taken, with strcasecmp folding ASCII only.
    if (isKind(folder + name, wantFolder)) return name;
    std::string found = name;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, name.c_str()) == 0 &&
                isKind(folder + entry->d_name, wantFolder)) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

std::string FilePath(const std::string& folder, const std::string& name) {
    return folder + FindEntryName(folder, name, false);
}

bool FileExists(const std::string& path) {
    return isKind(path, false);
}

std::string SubFolder(const std::string& folder, const std::string& name) {
    std::string path = folder + FindEntryName(folder, name, true);
    // Gives empty when no entry was found, because FindEntryName then returned the name unchanged.
    return isKind(path, true) ? path + "/" : std::string();
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // Cleared first, so a read that cannot open leaves bytes empty. EINTR retries the read, and
    // the block size only bounds each read.
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        bytes.append(block, std::size_t(n));
    }
}

bool ReplaceWholeFile(const std::string& path, const std::string& bytes) {
    // The result of making the folder is not checked; only the replace's result is returned.
    MakeDirectories(folderOf(path).c_str());
    return SdReplaceFileContent(path.c_str(), bytes.data(), DWORD(bytes.size())) != FALSE;
}

void RemoveLeftoverTemporaries(const std::string& path) {
    std::string folder = folderOf(path);
    // For "/x/Devices.ini" the prefix is ".Devices.ini.", and only regular files exactly six
    // characters longer than it are unlinked.
    std::string prefix = "." + path.substr(folder.size()) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // The kernel's temporary names: the prefix and six characters of mkstemp.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            isKind(folder + name, false))
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

namespace {
RunLock* heldLock = nullptr;
}

RunLock::RunLock(const std::string& path) : path_(path) {
    MakeDirectories(folderOf(path).c_str());
    // A run letting go removes the file: a lock taken on a file removed meanwhile is no
    // lock, so it is taken again on the file now there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The open creates the file when it is missing. A failed open, or a lock already held
        // elsewhere, leaves fd_ at -1 without waiting.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        struct stat held = {};
        struct stat named = {};
        // The descriptor must still name the file at path; if a releasing run unlinked it between
        // the open and flock, the loop retries, and after 8 misses Held() stays false.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            heldLock = this;
            return;
        }
        ::close(fd);
    }
}

RunLock::~RunLock() {
    release();
}

void RunLock::release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str()); // while still held, so that nobody holds the name meanwhile
    ::close(fd_);
    fd_ = -1;
    // Clears the pointer only when it still points at this lock.
    if (heldLock == this) heldLock = nullptr;
}

void RunLock::ReleaseHeld() {
    if (heldLock) heldLock->release();
}
