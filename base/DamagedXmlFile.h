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
        unreadable, // a folder, a dangling link or a file that cannot be opened: left alone, the reader
                    // finds nothing in it
        keptAside,  // damaged or no file at all (a FIFO, a socket, a device), and moved to keptAs
        stuck,      // damaged, and could not be moved: no free name or the rename failed
    };

    State state = State::absent;
    std::string problem;          // what is wrong with a damaged file
    std::filesystem::path keptAs; // where a damaged file now is
    std::string bytes;            // intact: the file as read, the only read of it
};

// Reads the file once and checks its bytes against the limits, so that a reader that trusts them (JUCE's
// XML reader) is given those bytes and never the path, where another entry may be by then. A damaged file
// is renamed to the first free damagedCopyOf name, never over an earlier copy, so that the reader
// starts from nothing and the user's bytes stay on disk. So is an entry the reader would wait on or read
// without end (a FIFO, a socket, a device, or a link to one), which is never opened here. A link to a regular
// file is checked by its target's bytes and moved as a link; the target stays where it is. A folder is left
// alone: the reader reads nothing from it, no write can replace it, and a folder the user or another
// program made is theirs to move. Message thread, before the reader runs.
DamagedXmlFileCheck keepDamagedXmlFileAside(const std::filesystem::path& file, const XmlShapeLimits& limits);
