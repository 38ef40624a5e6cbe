// Slow storage for a tool under test, loaded with LD_PRELOAD: each pread of the file that
// QVN_SLOW_READS_FILE names (its full path) first waits QVN_SLOW_READS_MILLISECONDS, as a read
// from a slow disk does whatever signal arrives, then appends a line to the file QVN_SLOW_READS_LOG
// names, for the test to wait on.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Pread = ssize_t (*)(int, void*, size_t, off_t);

bool isTheSlowFile(int descriptor)
{
    const char* slow = std::getenv("QVN_SLOW_READS_FILE");
    if (slow == nullptr)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    return std::strcmp(target, slow) == 0;
}

void waitAndLog()
{
    const char* milliseconds = std::getenv("QVN_SLOW_READS_MILLISECONDS");
    const long wait = milliseconds != nullptr ? std::atol(milliseconds) : 0;
    timespec left { wait / 1000, wait % 1000 * 1000000 };
    while (::nanosleep(&left, &left) != 0 && errno == EINTR)
    {
    }
    if (const char* log = std::getenv("QVN_SLOW_READS_LOG"))
    {
        const int descriptor = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor >= 0)
        {
            [[maybe_unused]] const ssize_t written = ::write(descriptor, "read\n", 5);
            ::close(descriptor);
        }
    }
}

ssize_t slowRead(const char* name, int descriptor, void* into, size_t count, off_t offset)
{
    const int savedError = errno;
    const bool slow = isTheSlowFile(descriptor);
    if (slow)
        waitAndLog();
    errno = savedError;
    return reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, name))(descriptor, into, count, offset);
}
} // namespace

extern "C" ssize_t pread(int descriptor, void* into, size_t count, off_t offset)
{
    return slowRead("pread", descriptor, into, count, offset);
}

extern "C" ssize_t pread64(int descriptor, void* into, size_t count, off_t offset)
{
    return slowRead("pread64", descriptor, into, count, offset);
}
