#pragma once

#include "base/DamagedFileCopies.h"
#include "base/XmlShape.h"

#include <filesystem>
#include <string>

// What was found at the path of an XML file a trusting reader is to read, and what became of it.
struct DamagedXmlFileCheck
{
    enum class State
    {
        absent,     // no entry at the path
        intact,     // within the limits; left where it is, its bytes in bytes
        unreadable, // a folder, a dangling link, a file that cannot be opened, the user's link to what
                    // cannot be copied (a FIFO, a device, a file over the limit), or whatever lies behind a
                    // link the walk refuses (WriteDestination): left alone, nothing read
        keptAside,  // damaged or no file at all (a FIFO, a socket, a device), and kept as keptAs
        stuck,      // damaged, and could not be kept: no free name, or the rename or the copy failed
    };

    State state = State::absent;
    std::string problem;          // what is wrong with a damaged file
    std::filesystem::path keptAs; // where a damaged file, or the copy of a linked one, now is
    std::string bytes;            // intact: the file as read, the only read of it
    int error = 0;                // unreadable, stuck: the errno of the call that failed (EISDIR for a folder, EFBIG
                                  // for a file over the limit, EEXIST when every kept name is taken); 0 where none did
};

// Reads the file once and checks its bytes against the limits, so that a reader that trusts them (JUCE's
// XML reader) is given those bytes and never the path, where another entry may be by then. A damaged file
// is renamed to the first free damagedCopyOf name, never over an earlier copy, so that the reader starts
// from nothing and the user's bytes stay on disk. So is an entry the reader would wait on or read without
// end (a FIFO, a socket, a device), which is never opened here. The user's link to a damaged file (a
// dotfiles manager's) stays, and so does its target, for the next write to replace: its bytes are copied
// to the first free name beside the link with the target's mode, or found there already. A link to what
// has no bytes to copy is left alone, and so is all behind a link another user owns or could have put
// there: nothing is read, moved or copied through it. A folder is left alone: the reader reads nothing
// from it, no write can replace it, and a folder the user or another program made is theirs to move. Every
// step after the walk names the entry in the folder the walk opened, never the path, so that a folder on the
// path exchanged meanwhile for a link moves nothing elsewhere. Message thread, before the reader runs.
DamagedXmlFileCheck keepDamagedXmlFileAside(const std::filesystem::path& file, const XmlShapeLimits& limits);
