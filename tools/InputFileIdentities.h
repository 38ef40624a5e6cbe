#pragma once

#include <sys/stat.h>

// The files this process opened as audio input, by device and inode, so that no output replaces one
// whatever path names it (/dev/stdout or /dev/fd/N leading to the input, a hard link, a link). The
// tools open their input on the main thread before their output; one thread.

// Notes the file open at descriptor as an input.
void noteInputFile(int descriptor);

// Whether the file of this status is one noted as an input.
bool isInputFile(const struct stat& status);
