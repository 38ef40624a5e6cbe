#include "base/FileUpdateLock.h"

#include "base/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace
{
// Updates take milliseconds; a holder this slow is stuck, and a save then fails rather than hangs.
constexpr auto longestWait = std::chrono::seconds(5);
} // namespace

FileUpdateLock::FileUpdateLock(const std::filesystem::path& file)
{
    FileSystemCalls& calls = FileSystemCalls::current();
    const std::filesystem::path lockFile = lockFileOf(file);
    const int opened = calls.open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (opened < 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;)
    {
        if (calls.flock(opened, LOCK_EX | LOCK_NB) == 0)
        {
            descriptor = opened;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        {
            calls.close(opened);
            return;
        }
        std::this_thread::sleep_for(pause);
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
    return file.string() + ".lock";
}
