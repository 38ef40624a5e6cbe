// A stop signal at an exact step of a tool under test, loaded with LD_PRELOAD: the signal number
// QVN_STOP_AT_SIGNAL names is raised in the calling thread right before (QVN_STOP_AT_WHEN=before)
// or right after (after) the QVN_STOP_AT_COUNT-th call of QVN_STOP_AT_CALL (open, pread, write,
// fsync or renameat) whose file name holds the text QVN_STOP_AT_NAME: the descriptor's file name,
// the opened path's or the rename's new name. The signal's handler has run when the call returns,
// so the tool meets the stop at its next look, wherever that is. Each signal raised adds a line
// "raised" to the file QVN_STOP_AT_LOG names, when it names one.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace
{
std::atomic<int> calls { 0 };

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string fileNameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string fileNameOf(int descriptor)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length < 0 ? std::string() : fileNameOf(std::string(target, static_cast<std::size_t>(length)));
}

// Whether this call is the counted one: the named call, on a name holding the text.
bool isTheCall(const char* call, const std::string& name)
{
    if (setting("QVN_STOP_AT_CALL") != call)
        return false;
    const std::string wanted = setting("QVN_STOP_AT_NAME");
    if (wanted.empty() || name.find(wanted) == std::string::npos)
        return false;
    return ++calls == std::atoi(setting("QVN_STOP_AT_COUNT").c_str());
}

void raiseTheSignal()
{
    const int savedError = errno;
    if (const char* log = std::getenv("QVN_STOP_AT_LOG"))
        if (FILE* file = std::fopen(log, "a"))
        {
            std::fputs("raised\n", file);
            std::fclose(file);
        }
    ::raise(std::atoi(setting("QVN_STOP_AT_SIGNAL").c_str()));
    errno = savedError;
}

// Made before a call, given its result after it.
class Step
{
public:
    Step(const char* call, const std::string& name)
    {
        const int savedError = errno;
        const bool counted = isTheCall(call, name);
        const bool before = setting("QVN_STOP_AT_WHEN") == "before";
        errno = savedError;
        if (counted && before)
            raiseTheSignal();
        raiseAfter = counted && !before;
    }

    template <typename Result>
    Result done(Result result)
    {
        if (raiseAfter)
            raiseTheSignal();
        return result;
    }

private:
    bool raiseAfter = false;
};

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int openWith(const char* symbol, const char* path, int flags, va_list arguments)
{
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    Step step("open", fileNameOf(path));
    return step.done(next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode));
}
} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int result = openWith("open", path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int result = openWith("open64", path, flags, arguments);
    va_end(arguments);
    return result;
}

extern "C" ssize_t pread(int descriptor, void* into, size_t count, off_t offset)
{
    Step step("pread", fileNameOf(descriptor));
    return step.done(next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(descriptor, into, count, offset));
}

extern "C" ssize_t pread64(int descriptor, void* into, size_t count, off_t offset)
{
    Step step("pread", fileNameOf(descriptor));
    return step.done(next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(descriptor, into, count, offset));
}

extern "C" ssize_t write(int descriptor, const void* data, size_t count)
{
    Step step("write", fileNameOf(descriptor));
    return step.done(next<ssize_t (*)(int, const void*, size_t)>("write")(descriptor, data, count));
}

extern "C" int fsync(int descriptor)
{
    Step step("fsync", fileNameOf(descriptor));
    return step.done(next<int (*)(int)>("fsync")(descriptor));
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    Step step("renameat", fileNameOf(to));
    return step.done(next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to));
}
