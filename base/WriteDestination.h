#pragma once

#include "base/FileDescriptor.h"
#include "base/ForeignEntry.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Where a read or a write of a per-user file goes, found by one walk: from the root down, component by
// component, each looked at with O_PATH|O_NOFOLLOW in the folder opened before it (a relative path from the
// working folder's real path), the home and $XDG_CONFIG_HOME as all else. A link is followed, as the system
// would, only where nobody but the user or root could have put it there: owned by the user or root, in a
// folder nobody else may both reach and write. Nobody else reaches a folder below one that lets no one
// but the user and root search it (a 0700 home, a 0750 one of the user's private group). Nobody else
// writes a folder whose owner is the user or root and whose group bits, other bits and access ACL let
// no other user or group write (the user's private group aside); or one that is sticky, which keeps others
// from renaming the user's and root's entries, unless the link has a second name. That holds for the
// folders of the path and for every link met in a link's target, files and folders alike, so that another
// member of a group folder the user links into chooses nothing read or written: a link they planted, or
// one of the user's they moved there, is not followed, and a file of several names (a hard link they could
// have made to any file of the user's) is neither read nor written there. A dotfiles manager's links, a
// root-owned link such as /home -> /var/home, and the user's own link from a folder of theirs into a group
// folder, are followed; a link to nothing yet leads to a new file in an existing folder the user owns.
//
// The walk keeps the folder the file lies in open: every read and write of the file goes through that
// descriptor and the file's name in it, so that an entry swapped on the way after the walk changes
// nothing. Any thread; one object on one thread at a time.
struct WriteDestination
{
    enum class Kind
    {
        file,        // an existing regular file
        newFile,     // nothing there yet: the path itself, or the missing target of the user's own link
                     // in an existing folder the user owns (a dotfiles manager links the file before it
                     // exists)
        foreignLink, // a link on the way that someone else owns or could have put there, or a file of
                     // several names where others may write (ForeignEntry): not followed, nothing is read,
                     // written or locked
        none,        // nothing can be written: a folder, a FIFO, a link loop, a missing folder, a link into
                     // a missing folder or into another's folder; an entry of another kind (a FIFO, a socket,
                     // a device) is named by folder and name all the same, for a check to move it aside
    };

    Kind kind = Kind::none;
    // file and newFile: where the write goes, as the walk named it (the path itself where it meets no
    // link); foreignLink: the entry not taken as the user's (foreign.entry); none: the path given.
    std::filesystem::path path;
    mode_t mode = 0;    // file: its permission bits
    uid_t owner = 0;    // file: who owns it
    int error = 0;      // foreignLink and none: the errno a write fails with (EACCES for a foreign link)
    ForeignEntry foreign;         // foreignLink: the entry not taken as the user's, and who else may write its folder
    // file and newFile: who else may reach and write the folder the file lies in; where anyone may, a file
    // that has more than one name when it is opened is not the user's either.
    std::vector<OtherWriter> folderWriters;
    bool danglingLink = false;    // none: the entry at the path is a link whose target is missing
    bool pathIsLink = false;      // the entry at the path is a link the walk followed (the user's own)
    FileDescriptor folder;        // file, newFile and an entry of another kind: the folder it lies in (O_PATH), owned
    std::string name;             // file, newFile and an entry of another kind: its name in that folder
};

// Whether the walk makes the missing folders of the path as given (never those of a link's target).
enum class MissingFolders
{
    leave,
    make,
};

WriteDestination writeDestinationOf(const std::filesystem::path& file, MissingFolders missing = MissingFolders::leave);
