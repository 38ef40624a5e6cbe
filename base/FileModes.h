#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The modes the user's files are written with. Every file is created private (privateFileMode) and given
// its final mode only once its bytes are whole, so that nobody else can open it while it is written.
// Any thread.

// What every temporary, kept copy and lock file is created with, in the open call itself.
inline constexpr mode_t privateFileMode = 0600;

// The mode a new file of the user's gets: 0666 less the process's umask (0600 where the umask cannot be
// read, which the system always allows).
mode_t defaultFileMode();

// The mode a file written in place of the one described (a replacement, or a copy of its bytes) gets: its
// own where the user owns it, less the set-id bits a write to it would clear; the user's default mode for
// a file of another owner, whose mode says nothing of what the user wants.
mode_t modeKeptFrom(mode_t mode, uid_t owner);
