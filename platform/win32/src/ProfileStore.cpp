#include "ProfileStore.h"

#include <cerrno>

#include "KernelFiles.h"
#include "win32/ProfileLock.h"
#include "win32/ProfileTesting.h"
#include "win32/kernel.h"

std::mutex& profileMutex() {
    static std::mutex mutex;
    return mutex;
}

namespace {
struct AccessLog {
    std::mutex mutex;
    bool on = false;
    std::vector<SdProfileAccess> entries;
};
AccessLog& accessLog() {
    static AccessLog log;
    return log;
}
} // namespace

void logProfileAccess(bool write, std::vector<std::string> keys) {
    AccessLog& log = accessLog();
    std::lock_guard guard(log.mutex);
    if (log.on) log.entries.push_back({write, std::move(keys)});
}

void SdStartProfileLog() {
    AccessLog& log = accessLog();
    std::lock_guard guard(log.mutex);
    log.entries.clear();
    log.on = true;
}

std::vector<SdProfileAccess> SdStopProfileLog() {
    AccessLog& log = accessLog();
    std::lock_guard guard(log.mutex);
    log.on = false;
    return std::move(log.entries);
}

DWORD updateProfile(const std::string& path, DWORD lockTimeout,
                    const std::function<DWORD(IniDocument& document, bool found)>& edit) {
    std::lock_guard guard(profileMutex());
    ProfileLock lock(path.c_str(), lockTimeout);
    if (!lock.Held()) {
        if (lock.Error() != ERROR_PATH_NOT_FOUND) return lock.Error();
        // No folder, so no file: an edit that leaves it empty has nothing to write.
        IniDocument empty("");
        if (DWORD refused = edit(empty, false)) return refused;
        return empty.text().empty() ? 0 : lock.Error();
    }
    std::string bytes;
    int error = readFileBytes(path, bytes);
    // Never rewrite a file whose content could not be read: it would be lost.
    if (error != 0 && error != ENOENT) return win32ErrorFromErrno(error);
    // A file the lock had to create did not exist before.
    bool found = error == 0 && !(bytes.empty() && lock.Created());
    IniDocument document(bytes);
    std::string before = document.text();
    if (DWORD refused = edit(document, found)) return refused;
    std::string after = document.text();
    if (after == before) return 0;
    if (int failed = replaceFileBytes(path, after)) return win32ErrorFromErrno(failed);
    lock.KeepFile();
    return 0;
}
