#pragma once

#include <filesystem>
#include <string>

// How the Standalone's settings start, decided before its window opens: from the links at the settings
// path and the damaged-file check, which reads the file once. Its bytes are the ones the settings are
// read from (AtomicPropertiesFile): the path is never read again, so an entry another user puts there
// after the read (a file nested past the stack, a FIFO, a link to another of the user's files) changes
// nothing.
struct SettingsFileStart
{
    enum class State
    {
        fromFile, // the settings are read from bytes and written to the file
        inMemory, // the file cannot be read, or a link on the way is another user's: neither read nor
                  // written, the settings are kept in memory for the run
        refused,  // the file is damaged and could not be kept aside: the Standalone does not start
    };

    State state = State::fromFile;
    std::string bytes;          // fromFile: the checked file; empty when there is none yet or a damaged one was kept aside
    std::string notice;         // what stderr says, after the application's name; empty when all is well
    bool shownInWindow = false; // the notice is shown in a window too: another user's link, or refused
};

// Once, before the Standalone application starts and anything else reads or writes the settings file.
SettingsFileStart startSettingsFile(const std::filesystem::path& file, const std::string& applicationName);
