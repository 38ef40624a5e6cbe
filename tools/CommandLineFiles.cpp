/*
 * Judges the paths a user names and returns any reason for refusal as text, empty when there is
 * none, so that callers can word their own messages. Whether two names mean one file is decided by
 * what the system reports, not by spelling, while outputNameProblem looks at the name alone.
 */
#include "CommandLineFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string inputFileProblem(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before error, which a missing file may set as well, so that the plain wording is
    // kept.
    if (status.type() == fs::file_type::not_found)
        return "no such file";
    if (error)
        return error.message();
    if (status.type() == fs::file_type::directory)
        return "it is a folder";
    if (status.type() != fs::file_type::regular)
        return "not a regular file";
    // On failure file_size returns the largest value and sets error, which the last line then
    // reports.
    if (fs::file_size(path, error) == 0 && !error)
        return "the file is empty";
    return error ? error.message() : std::string();
}

bool isSameFile(const fs::path& input, const fs::path& output)
{
    std::error_code error;
    // With an error code passed in, an output that does not exist yet gives false instead of an
    // exception.
    return fs::equivalent(input, output, error);
}

bool writesToStandardOutput(const fs::path& output)
{
    struct stat named {};
    struct stat standardOutput {};
    // Inode numbers repeat across file systems, so the device must match too. If either call
    // fails, the answer is false.
    return ::stat(output.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &standardOutput) == 0
           && named.st_dev == standardOutput.st_dev && named.st_ino == standardOutput.st_ino;
}

fs::path outputPathNamed(const std::string& argument)
{
    return argument == "-" ? fs::path("/dev/stdout") : fs::path(argument);
}

std::string outputNameProblem(const fs::path& output)
{
    // Entries are in lower case with the leading dot, the form the converted extension has when it
    // is looked up.
    static constexpr std::array<std::string_view, 22> otherAudioFormats {
        ".flac", ".mp3", ".aif", ".aiff", ".aifc", ".ogg", ".oga", ".opus", ".m4a", ".aac", ".wma",
        ".caf",  ".au",  ".w64", ".wv",   ".snd",  ".mp4", ".mka", ".webm", ".ac3", ".mp2", ".raw",
    };
    std::string extension = output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "Out.FLAC" is caught as ".flac", while a name with no extension or an unlisted one passes.
    if (std::find(otherAudioFormats.begin(), otherAudioFormats.end(), extension) == otherAudioFormats.end())
        return {};
    return "the output " + output.string() + " is named " + output.extension().string()
           + ", but the output is WAV (32-bit float); name it .wav";
}

std::string outputProblem(const fs::path& output)
{
    if (std::string problem = outputNameProblem(output); !problem.empty())
        return problem;
    // A terminal matters only when the output names it; a tool writing to an ordinary file may
    // still run in one.
    if (writesToStandardOutput(output) && ::isatty(STDOUT_FILENO) != 0)
        return "standard output is a terminal: WAV data is not written to one; redirect it to a file or a pipe (> out.wav), "
               "or name an output file";
    return {};
}
