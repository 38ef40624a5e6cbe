#pragma once

#include <filesystem>
#include <string>

// How the Standalone's settings start, decided before its window opens: from the links at the settings
// path and the damaged-file check, which reads the file once. Its bytes are the ones the settings are
// read from (AtomicPropertiesFile): the path is never read again, so an entry another user puts there
// after the read (a file nested past the stack, a FIFO, a link to another of the user's files) changes
// nothing. The Standalone always starts: whatever is wrong with the file, the settings start from their
// defaults at worst, and a file that is not to be written over is never written.
struct SettingsFileStart
{
    enum class State
    {
        fromFile, // the settings are read from bytes and written to the file
        inMemory, // the file cannot be read, is damaged and could not be kept aside, or a link on the way is
                  // another user's: it is left as it is, and the settings are kept in memory for the run
    };

    State state = State::fromFile;
    std::string bytes;  // fromFile: the checked file; empty when there is none yet or a damaged one was kept aside
    std::string title;  // the notice window's title; empty when all is well
    std::string notice; // what the window and stderr (after the application's name) say; empty when all is well
};

// Once, before the Standalone application starts and anything else reads or writes the settings file.
SettingsFileStart startSettingsFile(const std::filesystem::path& file, const std::string& applicationName);

// The start when there is no settings file at all (no usable home): the settings live in memory for the run.
SettingsFileStart startWithoutSettingsFile(const std::string& applicationName);
