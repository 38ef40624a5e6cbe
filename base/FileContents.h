#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

// A whole file read into memory, with the difference that matters before writing it again: a file
// that is absent may be created, one that is there but could not be read must be left alone.
struct FileContents
{
    enum class Status
    {
        absent,     // no entry at the path
        read,       // bytes holds the whole file
        unreadable, // an entry that is no regular file, could not be opened or read, or is too large
    };

    Status status = Status::absent;
    std::string bytes;
    mode_t mode = 0; // a read file's permission bits, which a copy of it keeps
};

// Reads a regular file of at most maximumBytes. A folder, a FIFO or a device, a dangling link or a
// link loop is unreadable, but for the user's own link to a missing file in a folder of theirs, which
// a write creates (WriteDestination::Kind::newFile): absent. A FIFO is never waited on. Never throws but for a failed allocation.
// Any thread.
FileContents readWholeFile(const std::filesystem::path& file, size_t maximumBytes);
