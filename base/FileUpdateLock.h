#pragma once

#include <filesystem>

// An advisory lock (flock) on "<file>.lock", held across reading, changing and replacing a file, so
// that two processes (two hosts, a host and the Standalone) updating the same file take turns: the
// second reads what the first wrote. Two locks of one process on the same file take turns as well
// (each opens the lock file anew); taking it twice on one thread would wait for itself.
//
// The lock file stays: removing it would let a waiting process lock a file nobody else sees.
// Threads: any; one object stays on the thread that made it.
class FileUpdateLock
{
public:
    // Waits a few seconds at most for another holder; not held afterwards when the lock file cannot
    // be opened (a folder that is missing or read-only) or another holder never let go.
    explicit FileUpdateLock(const std::filesystem::path& file);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    bool isHeld() const { return descriptor >= 0; }

    static std::filesystem::path lockFileOf(const std::filesystem::path& file);

private:
    int descriptor = -1;
};
