#pragma once

#include "base/FaultyFileSystemCalls.h"
#include "base/FileUpdateLock.h"
#include "base/HostileEntries.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// What a user's folder may hold at a file's "<file>.lock", and the lock each entry gives: one that
// cannot be opened for writing is locked read-only, one that cannot be opened at all (a link, never
// followed) leaves the write to go on unlocked. The entry itself stays as it was, and so does
// whatever a link there leads to.
namespace LockEntries
{
namespace fs = std::filesystem;

struct Row
{
    const char* what;
    std::function<void(const fs::path& lockFile)> place;
    FileUpdateLock::Outcome outcome;
    // The calls the lock is taken through: a file of mode 0444 refuses another user's write-open,
    // which root (the tests' user here) is not refused.
    FaultyFileSystemCalls::Fault fault = { "none" };
};

// The user's own file a link at the lock path leads to.
inline fs::path linkedFileBeside(const fs::path& lockFile) { return lockFile.parent_path() / "other-file.txt"; }

inline std::vector<Row> rows()
{
    using Outcome = FileUpdateLock::Outcome;
    const bool root = ::geteuid() == 0;
    return {
        { "a folder: locked read-only", HostileEntries::makeFolder, Outcome::held },
        { "a file of mode 0444 left by a run as root: locked read-only",
          [](const fs::path& lockFile) {
              HostileEntries::writeFile(lockFile, "");
              fs::permissions(lockFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
          },
          Outcome::held,
          root ? FaultyFileSystemCalls::Fault { "EACCES writing it", FaultyFileSystemCalls::Step::lockFileWriteOpen, EACCES }
               : FaultyFileSystemCalls::Fault { "none" } },
        { "a FIFO: locked, never waited on", HostileEntries::makeFifo, Outcome::held },
        { "a dangling link: not created through, written unlocked", HostileEntries::makeDanglingLink, Outcome::unavailable },
        { "a link to another file: not followed, written unlocked",
          [](const fs::path& lockFile) {
              HostileEntries::writeFile(linkedFileBeside(lockFile), "the user's own text");
              fs::create_symlink(linkedFileBeside(lockFile).filename(), lockFile);
          },
          Outcome::unavailable },
        { "a link loop: written unlocked", HostileEntries::makeLinkLoop, Outcome::unavailable },
        { "an entry no open reaches (EACCES): written unlocked", [](const fs::path&) {}, Outcome::unavailable,
          { "EACCES opening it", FaultyFileSystemCalls::Step::lockFileOpen, EACCES } },
    };
}

// What a store meets where its write goes on: every refused flock, with nothing at the lock path, then
// every kind of entry there.
struct WritingRow
{
    std::string what;
    std::function<void(const fs::path& lockFile)> place;
    FaultyFileSystemCalls::Fault fault;
};

inline std::vector<WritingRow> writingRows()
{
    std::vector<WritingRow> writing;
    for (const auto& fault : FaultyFileSystemCalls::lockRefusals())
        writing.push_back({ fault.what, [](const fs::path&) {}, fault });
    for (const auto& entry : rows())
        writing.push_back({ entry.what, entry.place, entry.fault });
    return writing;
}

// Another instance that holds a lock file until it lets go (hung, stopped, or on a slow network
// folder): an open of its own, as flock locks belong to an open, so that this process's locks wait
// for it as another process's would.
class OtherHolder
{
public:
    explicit OtherHolder(const fs::path& lockFile) : descriptor(::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherHolder() { letGo(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    void letGo()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }

    bool locked = false;

private:
    int descriptor;
};

// FaultyFileSystemCalls counting the tries of a lock; with a holder to let go, that holder lets go at
// the first try it refuses, as one that finishes its write while a bounded wait goes on (a try that
// does not wait stays refused). Install it with ScopedFileSystemCalls.
class WatchedLockCalls : public FaultyFileSystemCalls
{
public:
    int flock(int descriptor, int operation) override
    {
        ++tries;
        const int result = FaultyFileSystemCalls::flock(descriptor, operation);
        if (result != 0 && errno == EWOULDBLOCK && holderToLetGo != nullptr)
        {
            holderToLetGo->letGo();
            holderToLetGo = nullptr;
            errno = EWOULDBLOCK;
        }
        return result;
    }

    // Every flock: the lock files' and, while a file is written, its temporaries'.
    int tries = 0;
    OtherHolder* holderToLetGo = nullptr;
};
} // namespace LockEntries
