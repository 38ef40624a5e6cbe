#pragma once

#include "base/FileContents.h"

#include <cstddef>
#include <filesystem>

// Reads a regular file of at most maximumBytes as any program on the system reads it: links followed
// wherever they lie, whoever owns them. For what the system installs and offers to every program (fonts
// fontconfig lists, the product's translations and drawings); per-user files go through readWholeFile.
// Absent for a path with no entry (a dangling link too); unreadable for an entry that is no regular file,
// cannot be opened or read, or is too large; never foreignLink. A FIFO is never waited on. Never throws but
// for a failed allocation. Any thread.
FileContents readPlainFile(const std::filesystem::path& file, size_t maximumBytes);
