#pragma once

#include <filesystem>
#include <string>

// What the links at the Standalone's settings path say about it before anything reads it. Any thread.
struct SettingsFileLinks
{
    enum class State
    {
        toCheck,       // a file, or something the damaged-file check looks at
        notYetWritten, // nothing there yet: the path itself, or the missing target of the user's own link
                       // in a folder of theirs (a dotfiles manager links it before it exists), which the
                       // first write creates, keeping the link
        foreignLink,   // a link on the way is another user's: neither read nor written
    };

    State state = State::toCheck;
    std::string message; // foreignLink: why, and what to do, for stderr and the window
};

SettingsFileLinks settingsFileLinksOf(const std::filesystem::path& file, const std::string& applicationName);
