#pragma once

#include "base/FileSystemCalls.h"

#include <utility>

// Owns an open file descriptor (or -1 for none) and closes it, through the file-system calls in use, on
// every path out. One thread at a time.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor = -1) : value(descriptor) {}
    ~FileDescriptor() { reset(-1); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : value(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    // Closes what it holds and holds next instead.
    void reset(int next)
    {
        if (value >= 0)
            FileSystemCalls::current().close(value);
        value = next;
    }

    // Hands the descriptor over, no longer closing it.
    int release() { return std::exchange(value, -1); }

    // Closes now, for callers that need the result.
    bool closeChecked()
    {
        const int descriptor = value;
        value = -1;
        return FileSystemCalls::current().close(descriptor) == 0;
    }

    int value;
};
