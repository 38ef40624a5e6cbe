#pragma once

#include "base/FileSystemCalls.h"

// Owns an open file descriptor (or -1 for none) and closes it, through the file-system calls in use, on
// every path out. One thread at a time.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : value(descriptor) {}
    ~FileDescriptor()
    {
        if (value >= 0)
            FileSystemCalls::current().close(value);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // Closes now, for callers that need the result.
    bool closeChecked()
    {
        const int descriptor = value;
        value = -1;
        return FileSystemCalls::current().close(descriptor) == 0;
    }

    int value;
};
