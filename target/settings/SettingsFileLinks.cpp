#include "target/settings/SettingsFileLinks.h"

#include "base/WriteDestination.h"

#include <unistd.h>

namespace
{
// Who could have put the link there: its owner, or for the user's own (or root's) link, anyone who may
// write the folder it lies in.
std::string whoCouldHavePut(const WriteDestination& destination)
{
    if (destination.linkOwner != ::geteuid() && destination.linkOwner != 0)
        return "which another user (user id " + std::to_string(destination.linkOwner) + ") owns";
    return "which lies in a folder other users may write, so that another user could have put it there";
}
} // namespace

SettingsFileLinks settingsFileLinksOf(const std::filesystem::path& file, const std::string& applicationName)
{
    const WriteDestination destination = writeDestinationOf(file);
    switch (destination.kind)
    {
        case WriteDestination::Kind::foreignLink:
            return { SettingsFileLinks::State::foreignLink,
                     "The settings file \"" + file.string() + "\" leads through the link \"" + destination.path.string()
                         + "\", " + whoCouldHavePut(destination) + ". " + applicationName
                         + " does not follow it, so that nobody else chooses which of your files the settings overwrite: "
                           "the settings are kept in memory for this run and nothing is written. Remove that link, or point "
                           "the settings file at a file of your own, and start again." };
        case WriteDestination::Kind::newFile:
            return { SettingsFileLinks::State::notYetWritten, {} };
        case WriteDestination::Kind::file:
        case WriteDestination::Kind::none:
            break;
    }
    return {};
}
