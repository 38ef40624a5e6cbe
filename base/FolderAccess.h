#pragma once

#include "base/ForeignEntry.h"

#include <sys/stat.h>
#include <vector>

// Who besides the user and root may search a folder, and who may both search and write it (create,
// rename or remove entries there): from its owner and mode and, where its group bits leave the question
// open, its access ACL, each of whose named users and groups counts as the group does. An ACL that cannot
// be read counts as one that lets others in; a file system without ACLs has none. Any thread.
struct FolderAccess
{
    bool othersMaySearch = false;
    std::vector<OtherWriter> writers;
};

// What is asked: only whether others may search it (the writers then may be left out), or both.
enum class FolderQuestion
{
    search,
    searchAndWrite,
};

FolderAccess folderAccessOf(int folder, const struct stat& status, FolderQuestion question);
