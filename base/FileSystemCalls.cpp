#include "base/FileSystemCalls.h"

#include <atomic>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
FileSystemCalls& systemCalls()
{
    static FileSystemCalls calls;
    return calls;
}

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

FileSystemCalls& FileSystemCalls::current()
{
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
    FileSystemCalls::install(&previous);
}
