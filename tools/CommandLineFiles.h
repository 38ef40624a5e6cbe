#pragma once

#include <filesystem>
#include <string>

// The checks both tools make on the files named on their command lines.

// Empty when path names a regular file with something in it; otherwise why it cannot be read
// ("no such file", "it is a folder", "the file is empty", ...).
std::string inputFileProblem(const std::filesystem::path& path);

// True when output names the input file, by any path (links included).
bool isSameFile(const std::filesystem::path& input, const std::filesystem::path& output);

// True when output names what standard output writes to (/dev/stdout, or the file or pipe it is
// redirected to), where a tool's summary line must not go.
bool writesToStandardOutput(const std::filesystem::path& output);

// The output file an argument names: "-" is standard output, as /dev/stdout is.
std::filesystem::path outputPathNamed(const std::string& argument);

// Empty when the output's name suits the WAV data both tools write; else why not: a name with
// another audio format's extension (out.flac, out.mp3, out.raw), which players would read as that format.
std::string outputNameProblem(const std::filesystem::path& output);

// Empty when the output suits the WAV data both tools write; else why not: outputNameProblem's
// reason, or standard output named while it is a terminal, where the data would be printed as
// garbage (refused as compressors refuse it).
std::string outputProblem(const std::filesystem::path& output);
