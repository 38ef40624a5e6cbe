/*
 * Forwards file operations to the system through virtual methods and keeps one process-wide
 * pointer that says whose methods are used. Callers fetch the object with current() for their
 * calls, so a ScopedFileSystemCalls reroutes them all while it lives. getAccessAcl alone does more
 * than forward, since it has two ways to reach the attribute.
 */
#include "base/FileSystemCalls.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
constexpr const char* aclName = "system.posix_acl_access";

FileSystemCalls& systemCalls()
{
    static FileSystemCalls calls;
    return calls;
}

// Null stands for the system's own calls. The pointer owns nothing, so an installed object must
// outlive its installation.
std::atomic<FileSystemCalls*> installed { nullptr };
} // namespace

int FileSystemCalls::openat(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }
ssize_t FileSystemCalls::write(int descriptor, const void* data, size_t size) { return ::write(descriptor, data, size); }
ssize_t FileSystemCalls::pwrite(int descriptor, const void* data, size_t size, off_t offset) { return ::pwrite(descriptor, data, size, offset); }
int FileSystemCalls::fstat(int descriptor, struct stat* status) { return ::fstat(descriptor, status); }
int FileSystemCalls::fchmod(int descriptor, mode_t mode) { return ::fchmod(descriptor, mode); }
int FileSystemCalls::fsync(int descriptor) { return ::fsync(descriptor); }
int FileSystemCalls::close(int descriptor) { return ::close(descriptor); }
int FileSystemCalls::fstatat(int folder, const char* name, struct stat* status, int flags) { return ::fstatat(folder, name, status, flags); }
int FileSystemCalls::renameat(int fromFolder, const char* from, int toFolder, const char* to) { return ::renameat(fromFolder, from, toFolder, to); }
int FileSystemCalls::unlinkat(int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); }
int FileSystemCalls::flock(int descriptor, int operation) { return ::flock(descriptor, operation); }

ssize_t FileSystemCalls::getAccessAcl(int folder, void* buffer, size_t size)
{
    // fgetxattr refuses an O_PATH descriptor; its /proc name reaches the folder it holds. Without /proc, the
    // folder opened for reading.
    const std::string name = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t got = ::getxattr(name.c_str(), aclName, buffer, size);
    // Only ENOENT leads on to the second way. ENODATA, ENOTSUP and ERANGE go back as they are,
    // because accessAclOf decides by them.
    if (got >= 0 || errno != ENOENT)
        return got;
    const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return -1;
    const ssize_t read = ::fgetxattr(readable, aclName, buffer, size);
    // close may overwrite errno, by which the caller tells a missing ACL from a buffer that is too
    // small.
    const int error = errno;
    ::close(readable);
    errno = error;
    return read;
}

int FileSystemCalls::getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size, struct passwd** found)
{
    return ::getpwuid_r(user, entry, buffer, size, found);
}

int FileSystemCalls::getgrgid_r(gid_t group, struct group* entry, char* buffer, size_t size, struct group** found)
{
    return ::getgrgid_r(group, entry, buffer, size, found);
}

FileSystemCalls& FileSystemCalls::current()
{
    // Pairs with the release store in install: a thread that sees the pointer also sees the object
    // as it was built before.
    FileSystemCalls* calls = installed.load(std::memory_order_acquire);
    return calls != nullptr ? *calls : systemCalls();
}

void FileSystemCalls::install(FileSystemCalls* calls)
{
    installed.store(calls, std::memory_order_release);
}

ScopedFileSystemCalls::ScopedFileSystemCalls(FileSystemCalls& calls) : previous(FileSystemCalls::current())
{
    FileSystemCalls::install(&calls);
}

ScopedFileSystemCalls::~ScopedFileSystemCalls()
{
    // Where nothing was installed before, this stores the system's object rather than null, and
    // current() returns the same object either way. Nested objects have to end in reverse order.
    FileSystemCalls::install(&previous);
}
