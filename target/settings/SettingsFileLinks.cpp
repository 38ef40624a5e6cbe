#include "target/settings/SettingsFileLinks.h"

#include "base/WriteDestination.h"

#include <sys/stat.h>

namespace
{
std::string ownerOf(const std::filesystem::path& link)
{
    struct stat status {};
    return ::lstat(link.c_str(), &status) == 0 ? "user id " + std::to_string(status.st_uid) : "another user";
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
                         + "\", which another user (" + ownerOf(destination.path) + ") owns. " + applicationName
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
