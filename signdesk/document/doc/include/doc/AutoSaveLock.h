#pragma once
// A running program's hold on one autosave copy: an advisory lock (flock) on the empty file
// "<copy>.lock" beside it. The kernel lets the lock go when its holder ends, however it ends
// (kill -9 too), so a copy whose lock can be taken has no writer left. Every hold opens the
// lock file on its own, so two holds in one process exclude each other as two programs do.
// The lock file is removed when the lock is let go; one left by a program that was killed is
// taken over as it is.

#include <string>

class AutoSaveLock {
public:
    enum Result {
        Taken,
        // Another holder, a running program, has it.
        InUse,
        // No lock here (the file system takes none, or the lock file cannot be made): nothing
        // tells whether a program writes the copy.
        Failed,
    };

    // The lock file's name: the copy's followed by this.
    static constexpr char Suffix[] = ".lock";

    AutoSaveLock() = default;
    ~AutoSaveLock() { Release(); }
    AutoSaveLock(AutoSaveLock&& other) noexcept;
    AutoSaveLock& operator=(AutoSaveLock&& other) noexcept;
    AutoSaveLock(const AutoSaveLock&) = delete;
    AutoSaveLock& operator=(const AutoSaveLock&) = delete;

    // Lets go of the lock held, then tries once, without waiting, to take that of the copy.
    Result Take(const std::string& copyPath);
    void Release();

private:
    std::string path_;
    int fd_ = -1;
};
