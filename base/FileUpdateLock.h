#pragma once

#include "base/WriteDestination.h"
#include "base/WriteOutcome.h"

#include <chrono>
#include <filesystem>

// An advisory lock (flock) on "<file>.lock" beside the file a write replaces, held across reading,
// changing and replacing it, so that two processes (two hosts, a host and the Standalone) updating
// the same file take turns: the second reads what the first wrote. <file> is the path with its links
// followed, as AtomicFileWriter follows them (WriteDestination), so that two names of one file (two
// homes linking to one shared file) take turns as well. The lock takes the one walk of a locked update:
// the lock file, and the read and the write it guards (destination()), all go through the folder that walk
// opened, so that a folder swapped meanwhile changes nothing. Where a link on the way is another user's,
// nothing is locked or created anywhere, and the caller writes nothing. Two locks of one process on the same file
// take turns too (each opens the lock file anew); taking it twice on one thread would wait for itself.
//
// Where no lock can be had the caller writes unlocked, as before the lock existed (the last writer
// wins): a folder whose file system refuses flock (ENOLCK on a network home without a lock daemon,
// EOPNOTSUPP, ENOSYS, EINVAL), a lock entry that cannot be opened at all (a link, which is never
// followed, created through or written through; a missing folder). An entry that cannot be opened
// for writing (a folder, a file of mode 0444 left by a run as root) is locked through a read-only
// descriptor. Only another holder that keeps the lock past the wait, and another user's link on the
// way, refuse the write.
//
// The lock file is created private (0600): an account that may open it may hold it and keep every write
// of the user's waiting. Another account sharing the file (a group folder's) cannot open the user's lock and
// writes unlocked. The lock file stays: removing it would let a waiting process lock a file nobody else sees.
// Threads: any; one object stays on the thread that made it.
class FileUpdateLock
{
public:
    enum class Outcome
    {
        held,        // ours until the object ends
        unavailable, // no lock can be had here: write unlocked
        busy,        // another holder kept it past the wait: write nothing
        foreignLink, // a link on the way to the file is another user's: write nothing
    };

    // Tries at once, then while another holder has it until longestWait has passed (zero: once). With
    // MissingFolders::make the walk makes the missing folders of the path first.
    FileUpdateLock(const std::filesystem::path& file, std::chrono::milliseconds longestWait,
                   MissingFolders missing = MissingFolders::leave);
    // The same for a walk the caller took.
    FileUpdateLock(WriteDestination destination, std::chrono::milliseconds longestWait);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    Outcome outcome() const { return result; }
    // Held or unavailable: the caller goes on to write.
    bool allowsWriting() const { return result == Outcome::held || result == Outcome::unavailable; }
    // Where the file guarded is read and written while the lock is held: the walk the lock took.
    const WriteDestination& destination() const { return walked; }
    // What a write this lock refuses reports (busy or foreignLink); failed where it allows writing.
    WriteOutcome refusal() const;

    static std::filesystem::path lockFileOf(const std::filesystem::path& file);

private:
    WriteDestination walked;
    int descriptor = -1;
    Outcome result = Outcome::unavailable;
};
