#pragma once

#include "base/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// The system's calls, but for one step of a write that fails with an error of the test's choosing,
// and a disk that fills up or takes only part of each write; and, through afterWalk, what another user
// may do to the folders between the walk to a file and its write. Install it with ScopedFileSystemCalls.
class FaultyFileSystemCalls : public FileSystemCalls
{
public:
    enum class Step
    {
        none,
        lockFileOpen,      // the sibling "<file>.lock", every open of it
        lockFileWriteOpen, // opening it for writing only, as a file of mode 0444 refuses another user
        lock,              // flock on the lock file
        temporaryLock,     // flock on a temporary: the writer's own, or a cleaner's on another's
        everyLock,         // every flock, as in a folder without a lock daemon
        folderOpen,        // the folder, opened to sync it
        temporaryOpen,     // creating the temporary
        modeChange,        // giving the temporary the file's mode once its bytes are whole
        write,             // every write to the temporary
        overwrite,         // writing over bytes of the temporary written before
        sizeCheck,         // fstat of the temporary
        fileSync,          // fsync of the temporary
        rename,            // the temporary over the file
        folderSync,        // fsync of the folder after the rename
        close,             // closing the temporary (it is closed all the same)
        aclRead,           // reading a folder's access ACL
        userLookup,        // every look-up in the password database
        groupLookup,       // every look-up in the group database
    };

    // One row of a table of faults.
    struct Fault
    {
        const char* what;
        Step step = Step::none;
        int error = ENOSPC;
        size_t roomLeft = SIZE_MAX;
        size_t largestWrite = SIZE_MAX;
        bool writesClaimAll = false;
    };

    // What a store's write meets on a full disk or a failing device: each fails the write.
    static std::vector<Fault> storeFaults()
    {
        return {
            { "a disk that fills after 10 bytes: a short write, then ENOSPC", Step::none, 0, 10 },
            { "no room at all", Step::none, 0, 0 },
            { "ENOSPC creating the temporary", Step::temporaryOpen, ENOSPC },
            { "ENOSPC from fsync", Step::fileSync, ENOSPC },
            { "EIO from fsync", Step::fileSync, EIO },
            { "EXDEV from rename", Step::rename, EXDEV },
            { "EACCES from rename", Step::rename, EACCES },
        };
    }

    // Where no lock can be had (network homes without a lock daemon, some FUSE folders, a lock file
    // that cannot be opened): each leaves the write to go on unlocked, as before the lock existed.
    static std::vector<Fault> lockRefusals()
    {
        return {
            { "ENOLCK from every flock", Step::everyLock, ENOLCK },
            { "EOPNOTSUPP from every flock", Step::everyLock, EOPNOTSUPP },
            { "ENOSYS from every flock", Step::everyLock, ENOSYS },
            { "EINVAL from every flock", Step::everyLock, EINVAL },
            { "ENOLCK from flock on the lock file only", Step::lock, ENOLCK },
            { "ENOLCK from flock on the temporaries only", Step::temporaryLock, ENOLCK },
            { "EACCES opening the lock file for writing: locked read-only", Step::lockFileWriteOpen, EACCES },
            { "ENOSPC creating the lock file", Step::lockFileOpen, ENOSPC },
            { "EACCES opening the lock file at all", Step::lockFileOpen, EACCES },
        };
    }

    FaultyFileSystemCalls() = default;
    explicit FaultyFileSystemCalls(const Fault& fault)
        : failing(fault.step), error(fault.error), roomLeft(fault.roomLeft), largestWrite(fault.largestWrite), writesClaimAll(fault.writesClaimAll)
    {
    }

    Step failing = Step::none;
    int error = ENOSPC;
    size_t roomLeft = SIZE_MAX;     // bytes the disk takes before every write fails with ENOSPC
    size_t largestWrite = SIZE_MAX; // each write takes at most this many bytes
    bool writesClaimAll = false;    // a write of part of the bytes reports all of them written
    // Runs once, at the first open, look or rename in a folder after a walk (the lock file's open, the
    // folder's for a write unlocked, the damaged-file check's look at the entry).
    std::function<void()> afterWalk;

    int openat(int folder, const char* path, int flags, mode_t mode) override
    {
        runAfterWalk();
        const std::string name(path);
        const Step step = name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0 ? Step::lockFileOpen
                          : (flags & O_DIRECTORY) != 0                                    ? Step::folderOpen
                          : (flags & O_EXCL) != 0                                         ? Step::temporaryOpen
                                                                                          : Step::none;
        if (fails(step) || (step == Step::lockFileOpen && (flags & O_ACCMODE) != O_RDONLY && fails(Step::lockFileWriteOpen)))
            return -1;
        const int descriptor = FileSystemCalls::openat(folder, path, flags, mode);
        if (step == Step::lockFileOpen)
            lockDescriptor = descriptor;
        else if (step == Step::folderOpen)
            folderDescriptor = descriptor;
        else if (step == Step::temporaryOpen)
            temporaryDescriptor = descriptor;
        return descriptor;
    }

    ssize_t write(int descriptor, const void* data, size_t size) override
    {
        if (descriptor == temporaryDescriptor && (fails(Step::write) || failsForRoom()))
            return -1;
        const size_t taken = std::min({ size, largestWrite, roomLeft });
        const ssize_t written = FileSystemCalls::write(descriptor, data, writesClaimAll ? taken / 2 : taken);
        if (written > 0 && roomLeft != SIZE_MAX)
            roomLeft -= static_cast<size_t>(written);
        return written > 0 && writesClaimAll ? static_cast<ssize_t>(size) : written;
    }

    ssize_t pwrite(int descriptor, const void* data, size_t size, off_t offset) override
    {
        return descriptor == temporaryDescriptor && fails(Step::overwrite) ? -1 : FileSystemCalls::pwrite(descriptor, data, size, offset);
    }

    int fstat(int descriptor, struct stat* status) override
    {
        return descriptor == temporaryDescriptor && fails(Step::sizeCheck) ? -1 : FileSystemCalls::fstat(descriptor, status);
    }
    int fchmod(int descriptor, mode_t mode) override
    {
        return fails(Step::modeChange) ? -1 : FileSystemCalls::fchmod(descriptor, mode);
    }
    int fsync(int descriptor) override
    {
        return fails(descriptor == folderDescriptor ? Step::folderSync : Step::fileSync) ? -1 : FileSystemCalls::fsync(descriptor);
    }
    int fstatat(int folder, const char* name, struct stat* status, int flags) override
    {
        runAfterWalk();
        return FileSystemCalls::fstatat(folder, name, status, flags);
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override
    {
        runAfterWalk();
        return fails(Step::rename) ? -1 : FileSystemCalls::renameat(fromFolder, from, toFolder, to);
    }
    int flock(int descriptor, int operation) override
    {
        // The writer locks only the lock file and temporaries.
        return fails(Step::everyLock) || fails(descriptor == lockDescriptor ? Step::lock : Step::temporaryLock)
                   ? -1
                   : FileSystemCalls::flock(descriptor, operation);
    }
    ssize_t getAccessAcl(int folder, void* buffer, size_t size) override
    {
        return fails(Step::aclRead) ? -1 : FileSystemCalls::getAccessAcl(folder, buffer, size);
    }
    int getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size, struct passwd** found) override
    {
        *found = nullptr;
        return fails(Step::userLookup) ? error : FileSystemCalls::getpwuid_r(user, entry, buffer, size, found);
    }
    int getgrgid_r(gid_t group, struct group* entry, char* buffer, size_t size, struct group** found) override
    {
        *found = nullptr;
        return fails(Step::groupLookup) ? error : FileSystemCalls::getgrgid_r(group, entry, buffer, size, found);
    }
    int close(int descriptor) override
    {
        const int closed = FileSystemCalls::close(descriptor);
        return descriptor == temporaryDescriptor && fails(Step::close) ? -1 : closed;
    }

private:
    void runAfterWalk()
    {
        if (afterWalk)
            std::exchange(afterWalk, nullptr)();
    }

    bool fails(Step step) const
    {
        if (step == Step::none || step != failing)
            return false;
        errno = error;
        return true;
    }

    bool failsForRoom() const
    {
        if (roomLeft != 0)
            return false;
        errno = ENOSPC;
        return true;
    }

    int lockDescriptor = -1;
    int folderDescriptor = -1;
    int temporaryDescriptor = -1;
};
