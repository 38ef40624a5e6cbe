#include "base/FileContents.h"

#include "base/FileDescriptor.h"
#include "base/FileModes.h"
#include "base/WriteDestination.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
FileContents withStatus(FileContents::Status status, int error = 0)
{
    return { status, {}, 0, error, {} };
}

// Why an opened entry is not read, as an errno; 0 for an entry that is neither a file nor a folder.
int whyNotRead(const struct stat& opened, size_t maximumBytes)
{
    if (S_ISDIR(opened.st_mode))
        return EISDIR;
    if (!S_ISREG(opened.st_mode))
        return 0;
    return static_cast<unsigned long long>(opened.st_size) > maximumBytes ? EFBIG : 0;
}

FileContents refusedAt(ForeignEntry entry)
{
    FileContents contents = withStatus(FileContents::Status::foreignLink);
    contents.foreign = std::move(entry);
    return contents;
}
} // namespace

FileContents readWholeFile(const std::filesystem::path& file, size_t maximumBytes)
{
    return readWholeFile(writeDestinationOf(file), maximumBytes);
}

FileContents readWholeFile(const WriteDestination& destination, size_t maximumBytes)
{
    switch (destination.kind)
    {
        case WriteDestination::Kind::foreignLink:
            return refusedAt(destination.foreign);
        // Only a path with no entry at all is absent: a dangling link is still the user's.
        case WriteDestination::Kind::none:
            return (destination.error == ENOENT || destination.error == ENOTDIR) && !destination.danglingLink
                       ? FileContents {}
                       : withStatus(FileContents::Status::unreadable, destination.error);
        case WriteDestination::Kind::file:
        case WriteDestination::Kind::newFile:
            break;
    }

    // Non-blocking, so that a FIFO put there since the walk does not wait for a writer; never through a
    // link put there since.
    const FileDescriptor descriptor(::openat(destination.folder.value, destination.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // A new file (the user's own link to a file not made yet, which the first write creates) holds nothing
    // while it is not there.
    if (descriptor.value < 0 && errno == ENOENT && destination.kind == WriteDestination::Kind::newFile)
        return {};
    struct stat opened {};
    if (descriptor.value < 0 || ::fstat(descriptor.value, &opened) != 0)
        return withStatus(FileContents::Status::unreadable, errno);
    if (!S_ISREG(opened.st_mode) || static_cast<unsigned long long>(opened.st_size) > maximumBytes)
        return withStatus(FileContents::Status::unreadable, whyNotRead(opened, maximumBytes));
    // Another user of the folder may have put a second name of one of the user's files there since the walk.
    struct stat folder {};
    if (opened.st_nlink > 1 && !destination.folderWriters.empty())
        return refusedAt({ destination.path, destination.path.parent_path(), opened.st_uid, true, destination.folderWriters,
                           ::fstat(destination.folder.value, &folder) == 0 ? folder.st_uid : 0 });

    return readOpenedFile(descriptor.value, opened, maximumBytes, modeKeptFrom(opened.st_mode, opened.st_uid));
}

FileContents readOpenedFile(int descriptor, const struct stat& opened, size_t maximumBytes, mode_t mode)
{
    FileContents contents { FileContents::Status::read, {}, mode, 0, {} };
    contents.bytes.reserve(static_cast<size_t>(opened.st_size));
    // Read to the end rather than to the size seen: the file may grow while it is read.
    char chunk[16384];
    for (;;)
    {
        const ssize_t got = ::read(descriptor, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return withStatus(FileContents::Status::unreadable, errno);
        if (contents.bytes.size() + static_cast<size_t>(got) > maximumBytes)
            return withStatus(FileContents::Status::unreadable, EFBIG);
        if (got == 0)
            break;
        contents.bytes.append(chunk, static_cast<size_t>(got));
    }
    return contents;
}
