/*
 * Opens the path once and does the checks and the reading on that descriptor, so replacing the
 * name meanwhile cannot swap in an unchecked file.
 */
#include "base/PlainFileRead.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

FileContents readPlainFile(const std::filesystem::path& file, size_t maximumBytes)
{
    // Non-blocking, so that a FIFO at the name does not wait for a writer.
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // ENOTDIR means a parent in the path is no folder, so nothing can exist there.
    if (descriptor.value < 0)
        return { errno == ENOENT || errno == ENOTDIR ? FileContents::Status::absent : FileContents::Status::unreadable, {}, 0, errno, {} };
    struct stat opened {};
    if (::fstat(descriptor.value, &opened) != 0 || !S_ISREG(opened.st_mode)
        || static_cast<unsigned long long>(opened.st_size) > maximumBytes)
        return { FileContents::Status::unreadable, {}, 0, 0, {} };

    // The mask drops the file type and keeps the permission bits.
    return readOpenedFile(descriptor.value, opened, maximumBytes, static_cast<mode_t>(opened.st_mode & 07777));
}
