#pragma once

#include <filesystem>
#include <string>

// Why a per-user file could not be read or written, in words for the user: what is at the path where
// that is no file (a FIFO, a socket, a device, a folder), else the errno's text; empty for error 0 at a
// plain file. Looks at the path once, for the words only. Any thread.
std::string entryProblem(const std::filesystem::path& file, int error);

// The path as the user is shown it in a window: "~/" for the home folder (userHomeFolder), else whole.
std::string pathAsShown(const std::filesystem::path& file);
