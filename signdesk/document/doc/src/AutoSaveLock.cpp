#include "doc/AutoSaveLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open lock file is still the one its name reaches.
bool StillNamed(int fd, const std::string& path) {
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

} // namespace

AutoSaveLock::AutoSaveLock(AutoSaveLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

AutoSaveLock& AutoSaveLock::operator=(AutoSaveLock&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

AutoSaveLock::Result AutoSaveLock::Take(const std::string& copyPath) {
    Release();
    const std::string path = copyPath + Suffix;
    // A holder that lets go removes the file: the one locked must still be the one named.
    for (int round = 0; round < 100; ++round) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EINTR) continue;
            return error == EWOULDBLOCK ? InUse : Failed;
        }
        if (StillNamed(fd, path)) {
            path_ = path;
            fd_ = fd;
            return Taken;
        }
        ::close(fd);
    }
    // Others take and let go of it faster than it can be looked at: someone is there.
    return InUse;
}

void AutoSaveLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so no one locks a file that no longer has the name.
    if (StillNamed(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}
