#pragma once

#include <filesystem>
#include <sys/types.h>

// Where a write to a path goes when the path is a link: the file its links lead to, so that a link a
// dotfiles manager keeps stays a link. A link is followed only where its owner is this process's user
// or root, for every link met on the way, in the last component and in the folders of each link's
// target (the protected-symlink rule the kernel keeps in sticky folders, here for every folder): where
// a user linked a file into a folder others may write, another user who swaps the shared file, or a
// folder on the way, for a link of their own chooses nothing this process writes. The folders of the
// path as given are the caller's and taken as they are. Any thread.
struct WriteDestination
{
    enum class Kind
    {
        file,        // an existing regular file
        newFile,     // nothing there yet: the path itself, or the missing target of the user's own link
                     // in an existing folder the user owns (a dotfiles manager links the file before it
                     // exists)
        foreignLink, // a link on the way is another user's: not followed, nothing is written or locked
        none,        // nothing can be written: a folder, a FIFO, a link loop, a link into a missing
                     // folder or into another's folder
    };

    Kind kind = Kind::none;
    // file and newFile: where the write goes (the path itself where it names no link); foreignLink:
    // the link that is not followed; none: the path given.
    std::filesystem::path path;
    mode_t mode = 0; // file: its permission bits
    int error = 0;   // foreignLink and none: the errno a write fails with (EACCES for a foreign link)
};

WriteDestination writeDestinationOf(const std::filesystem::path& file);
