#pragma once

#include <cstddef>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>

// The system calls files are written through, so that a test can make any one of them fail as a full
// disk, a failing device or a short write would, or change the folders between the walk to a file
// (WriteDestination) and its write; and the look-ups by which the walk judges who else may write a folder.
// Every file is named within a folder the walk opened. Each returns what the system call returns and sets
// errno as it does. Any thread.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;

    virtual int openat(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t write(int descriptor, const void* data, size_t size);
    virtual ssize_t pwrite(int descriptor, const void* data, size_t size, off_t offset);
    virtual int fstat(int descriptor, struct stat* status);
    virtual int fchmod(int descriptor, mode_t mode);
    virtual int fsync(int descriptor);
    virtual int close(int descriptor);
    virtual int fstatat(int folder, const char* name, struct stat* status, int flags);
    virtual int renameat(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int unlinkat(int folder, const char* name, int flags);
    virtual int flock(int descriptor, int operation);
    // The folder's access ACL (the xattr system.posix_acl_access) of a descriptor, also an O_PATH one:
    // as getxattr returns it.
    virtual ssize_t getAccessAcl(int folder, void* buffer, size_t size);
    // As getpwuid_r and getgrgid_r: 0 or the error, with *found null where there is no such entry.
    virtual int getpwuid_r(uid_t user, struct passwd* entry, char* buffer, size_t size, struct passwd** found);
    virtual int getgrgid_r(gid_t group, struct group* entry, char* buffer, size_t size, struct group** found);

    // The calls in use: the system's, unless a test has installed others.
    static FileSystemCalls& current();

private:
    friend class ScopedFileSystemCalls;
    static void install(FileSystemCalls* calls);
};

// Puts calls in place for the lifetime of the object; nested ones restore the previous. For tests,
// installed while no file is being written.
class ScopedFileSystemCalls
{
public:
    explicit ScopedFileSystemCalls(FileSystemCalls& calls);
    ~ScopedFileSystemCalls();
    ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

private:
    FileSystemCalls& previous;
};
