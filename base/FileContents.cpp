#include "base/FileContents.h"

#include "base/FileDescriptor.h"
#include "base/WriteDestination.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FileContents unreadable()
{
    return { FileContents::Status::unreadable, {} };
}
} // namespace

FileContents readWholeFile(const std::filesystem::path& file, size_t maximumBytes)
{
    // Only a path with no entry at all is absent: a dangling link is still the user's, unless it is one
    // a write follows to create its target.
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileContents {} : unreadable();

    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // The user's own link to a file not made yet, which the first write creates, holds nothing yet.
    if (descriptor.value < 0 && errno == ENOENT && S_ISLNK(entry.st_mode)
        && writeDestinationOf(file).kind == WriteDestination::Kind::newFile)
        return {};
    struct stat opened {};
    if (descriptor.value < 0 || ::fstat(descriptor.value, &opened) != 0 || !S_ISREG(opened.st_mode)
        || static_cast<unsigned long long>(opened.st_size) > maximumBytes)
        return unreadable();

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
            return unreadable();
        if (got == 0)
            break;
        contents.bytes.append(chunk, static_cast<size_t>(got));
    }
    return contents;
}
