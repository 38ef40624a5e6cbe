#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Someone besides the user and root who may both reach a folder (search every folder above it and it)
// and write in it: who could put an entry there, or move one of the user's there.
struct OtherWriter
{
    enum class Kind
    {
        owner,      // the folder's owner, another user, who may change its mode and ACL at will
        group,      // its group (or its ACL's owning group), not the user's private one
        everyone,   // every user: its bits for others
        aclUser,    // a user its access ACL names
        aclGroup,   // a group its access ACL names
        unknownAcl, // whoever its access ACL names: the ACL could not be read
    };

    Kind kind = Kind::everyone;
    unsigned id = 0; // owner, aclUser: the user id; group, aclGroup: the group id; unknownAcl: the errno

    bool operator==(const OtherWriter&) const = default;
};

// An entry on the way to a per-user file that is not taken as the user's: a link another user owns, a
// link of the user's or root's in a folder others may write (another user could have put it there or moved
// it there), or a file of several names in such a folder (another user could have made that name a hard
// link to any file of the user's). Nothing is read, written or locked through it.
struct ForeignEntry
{
    std::filesystem::path entry;  // the link, or the file of several names, as the walk named it
    std::filesystem::path folder; // the folder it lies in
    uid_t owner = 0;              // the entry's owner
    bool severalNames = false;    // it has more than one hard link
    std::vector<OtherWriter> writers; // who else may reach and write that folder
    uid_t folderOwner = 0;            // who may change that: the folder's owner

    bool operator==(const ForeignEntry&) const = default;
};

// Why nothing is read or written through the entry, in the words every message uses: the entry and its
// folder, whose it is or who else may write that folder (names looked up, numbers where a look-up fails),
// and what makes the folder the user's alone (`chmod g-w '<folder>'` and the like, to be asked of the
// folder's owner where that is not the user). Whole sentences, the
// first in lower case, so that a message can lead into it with "<file> is not used: ". Any thread.
std::string foreignEntryText(const ForeignEntry& entry);
// The same without its last full stop, for a message that goes on after it.
std::string foreignEntryClause(const ForeignEntry& entry);
// The same in a few words, for a form's error line: who else may write the folder and the command that
// mends it, or whose link it is.
std::string foreignEntryBrief(const ForeignEntry& entry);
