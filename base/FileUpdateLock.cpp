#include "base/FileUpdateLock.h"

#include "base/AtomicFileWriter.h"
#include "base/FileModes.h"
#include "base/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <utility>

namespace
{
// Never through a link planted at the lock path, and never waiting on a FIFO there.
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The lock file beside the file in the walk's folder, opened for writing, created when missing and private
// (an account that may open it may hold it and keep every write of the user's waiting); else,
// where writing is refused (a folder, a file of mode 0444), the entry as it is, read-only: flock does not
// ask for write access.
int openLockFile(FileSystemCalls& calls, const WriteDestination& destination)
{
    const std::string name = destination.name + ".lock";
    const int writable = calls.openat(destination.folder.value, name.c_str(), O_RDWR | O_CREAT | openFlags, privateFileMode);
    return writable >= 0 ? writable : calls.openat(destination.folder.value, name.c_str(), O_RDONLY | openFlags, 0);
}
} // namespace

FileUpdateLock::FileUpdateLock(const std::filesystem::path& file, std::chrono::milliseconds longestWait, MissingFolders missing)
    : FileUpdateLock(writeDestinationOf(file, missing), longestWait)
{
}

FileUpdateLock::FileUpdateLock(WriteDestination destination, std::chrono::milliseconds longestWait) : walked(std::move(destination))
{
    if (walked.kind == WriteDestination::Kind::foreignLink)
    {
        result = Outcome::foreignLink;
        return;
    }
    // Nothing to write, so nothing to lock (a missing folder, a folder at the path).
    if (walked.kind == WriteDestination::Kind::none)
        return;
    FileSystemCalls& calls = FileSystemCalls::current();
    const int opened = openLockFile(calls, walked);
    if (opened < 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;)
    {
        if (calls.flock(opened, LOCK_EX | LOCK_NB) == 0)
        {
            descriptor = opened;
            result = Outcome::held;
            return;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        // Any other refusal (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL) says that no lock is to be had here,
        // not that anyone holds one.
        const auto now = std::chrono::steady_clock::now();
        if (error != EWOULDBLOCK || now >= deadline)
        {
            result = error == EWOULDBLOCK ? Outcome::busy : Outcome::unavailable;
            calls.close(opened);
            return;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FileUpdateLock::~FileUpdateLock()
{
    // Closing the only descriptor of the open file releases the lock.
    if (descriptor >= 0)
        FileSystemCalls::current().close(descriptor);
}

WriteOutcome FileUpdateLock::refusal() const
{
    switch (result)
    {
        case Outcome::busy:
            return { WriteOutcome::Kind::busy, EWOULDBLOCK, {}, {} };
        case Outcome::foreignLink:
            return WriteOutcome::refusedAt(walked.foreign);
        case Outcome::held:
        case Outcome::unavailable:
            break;
    }
    return WriteOutcome::failedWith(0);
}

std::filesystem::path FileUpdateLock::lockFileOf(const std::filesystem::path& file)
{
    return AtomicFileWriter::replacedFileOf(file).string() + ".lock";
}
