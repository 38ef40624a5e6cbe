#pragma once

#include "base/WriteDestination.h"

#include <filesystem>

// Where a write to a path the user named on a command line goes, resolved as the system resolves it
// (as sox, cp or a shell's > do): every link followed as the kernel follows it (fs.protected_symlinks:
// in a sticky folder anyone may write, only the user's and the folder owner's links), and a link to
// nothing leads to a new file at its target. The tools' output is no per-user store, so the trust rule of
// writeDestinationOf does not apply; a replacement through it (AtomicFileWriter::Replacement) renames
// its temporary over the link's final target, so the link stays.
//
// Kinds: file (a regular file, with its mode), newFile (nothing there yet, in an existing folder),
// none (a folder, any other kind of entry, a missing folder, a link loop, a link the kernel would not
// follow: error says which).
WriteDestination plainWriteDestinationOf(const std::filesystem::path& file);
