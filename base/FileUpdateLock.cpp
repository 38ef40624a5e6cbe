#include "base/FileUpdateLock.h"

#include "base/AtomicFileWriter.h"
#include "base/FileSystemCalls.h"
#include "base/WriteDestination.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace
{
// Never through a link planted at the lock path, and never waiting on a FIFO there.
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The lock file opened for writing, created when missing; else, where writing is refused (a folder,
// a file of mode 0444), the entry as it is, read-only: flock does not ask for write access.
int openLockFile(FileSystemCalls& calls, const std::filesystem::path& lockFile)
{
    const int writable = calls.open(lockFile.c_str(), O_RDWR | O_CREAT | openFlags, 0666);
    return writable >= 0 ? writable : calls.open(lockFile.c_str(), O_RDONLY | openFlags, 0);
}
} // namespace

FileUpdateLock::FileUpdateLock(const std::filesystem::path& file, std::chrono::milliseconds longestWait)
{
    if (writeDestinationOf(file).kind == WriteDestination::Kind::foreignLink)
    {
        result = Outcome::foreignLink;
        return;
    }
    FileSystemCalls& calls = FileSystemCalls::current();
    const int opened = openLockFile(calls, lockFileOf(file));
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

std::filesystem::path FileUpdateLock::lockFileOf(const std::filesystem::path& file)
{
    return AtomicFileWriter::replacedFileOf(file).string() + ".lock";
}
