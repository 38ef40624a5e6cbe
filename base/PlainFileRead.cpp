#include "base/PlainFileRead.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileContents readPlainFile(const std::filesystem::path& file, size_t maximumBytes)
{
    // Non-blocking, so that a FIFO at the name does not wait for a writer.
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (descriptor.value < 0)
        return { errno == ENOENT || errno == ENOTDIR ? FileContents::Status::absent : FileContents::Status::unreadable, {}, 0 };
    struct stat opened {};
    if (::fstat(descriptor.value, &opened) != 0 || !S_ISREG(opened.st_mode)
        || static_cast<unsigned long long>(opened.st_size) > maximumBytes)
        return { FileContents::Status::unreadable, {}, 0 };

    FileContents contents { FileContents::Status::read, {}, static_cast<mode_t>(opened.st_mode & 07777) };
    contents.bytes.reserve(static_cast<size_t>(opened.st_size));
    // Read to the end rather than to the size seen: the file may grow while it is read.
    char chunk[16384];
    for (;;)
    {
        const ssize_t got = ::read(descriptor.value, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || contents.bytes.size() + static_cast<size_t>(got) > maximumBytes)
            return { FileContents::Status::unreadable, {}, 0 };
        if (got == 0)
            break;
        contents.bytes.append(chunk, static_cast<size_t>(got));
    }
    return contents;
}
