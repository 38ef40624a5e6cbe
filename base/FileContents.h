#pragma once

#include "base/ForeignEntry.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

struct stat;
struct WriteDestination;

// A whole file read into memory, with the difference that matters before writing it again: a file
// that is absent may be created, one that is there but could not be read must be left alone.
struct FileContents
{
    enum class Status
    {
        absent,      // no entry at the path
        read,        // bytes holds the whole file
        unreadable,  // an entry that is no regular file, could not be opened or read, or is too large
        foreignLink, // a link on the way that someone else owns or could have put there, or a file of
                     // several names where others may write (WriteDestination): nothing read; a write
                     // there is refused as well
    };

    Status status = Status::absent;
    std::string bytes;
    mode_t mode = 0;      // what a copy of a read file gets: its own mode where it is the user's (modeKeptFrom)
    int error = 0;        // unreadable: the errno of the call that failed, EISDIR for a folder, EFBIG for a file
                          // over the limit; 0 for another entry that is no regular file
    ForeignEntry foreign; // foreignLink: the entry not taken as the user's, and why
};

// Reads a regular file of at most maximumBytes, reached by the walk a write takes (WriteDestination), so
// that nothing is read through a link the write would refuse. A folder, a FIFO or a device, a dangling link
// or a link loop is unreadable, but for the user's own link to a missing file in a folder of theirs, which
// a write creates (WriteDestination::Kind::newFile): absent. A file that has a second name when it is
// opened, in a folder others may write, is a foreignLink as the walk would have found it. A FIFO is never
// waited on. Never throws but for
// a failed allocation. Any thread.
FileContents readWholeFile(const std::filesystem::path& file, size_t maximumBytes);
// The same through a walk already taken (the one a FileUpdateLock took for the read and the write it guards).
FileContents readWholeFile(const WriteDestination& destination, size_t maximumBytes);
// Reads an opened regular file (opened: its fstat) to its end, at most maximumBytes: unreadable with the
// errno where a read fails, EFBIG where the file grew past the limit. The readers above and readPlainFile
// share it; mode is what the result's copy gets.
FileContents readOpenedFile(int descriptor, const struct stat& opened, size_t maximumBytes, mode_t mode);
