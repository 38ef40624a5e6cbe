#include "target/settings/SettingsFileStart.h"

#include "base/DamagedXmlFile.h"
#include "target/settings/SettingsFileLinks.h"
#include "target/settings/StandaloneSettingsFile.h"

#include <utility>

namespace
{
// Appended in steps: GCC 12 warns falsely about "\"" + a temporary string.
std::string quoted(const std::filesystem::path& path)
{
    std::string text(1, '"');
    text += path.string();
    text += '"';
    return text;
}

// Why the Standalone does not start when a damaged settings file cannot be put aside, and what to move.
std::string stuckMessage(const std::filesystem::path& file, const std::string& problem, const std::string& applicationName)
{
    return "The settings file " + quoted(file) + " is damaged (" + problem + ") and could not be put aside, so it is left as it is and "
           + applicationName + " does not start. Move one of the kept copies " + quoted(damagedCopyOf(file)) + " to "
           + quoted(damagedCopyOf(file, keptDamagedCopies - 1)) + " away, or the settings file itself, and start again.";
}
} // namespace

SettingsFileStart startSettingsFile(const std::filesystem::path& file, const std::string& applicationName)
{
    // JUCE's reader started from nothing where the file could not be read, and replaced the user's file
    // with the defaults at exit: such a file is kept as it is and the settings live in memory.
    const SettingsFileLinks links = settingsFileLinksOf(file, applicationName);
    if (links.state == SettingsFileLinks::State::foreignLink)
        return { SettingsFileStart::State::inMemory, {}, links.message, true };
    if (links.state == SettingsFileLinks::State::notYetWritten)
        return {};
    auto check = keepDamagedXmlFileAside(file, standaloneSettingsLimits);
    switch (check.state)
    {
        case DamagedXmlFileCheck::State::keptAside:
            return { SettingsFileStart::State::fromFile, {},
                     "the settings file " + quoted(file) + " is damaged (" + check.problem + "); it is kept as " + quoted(check.keptAs)
                         + " and the settings start from their defaults",
                     false };
        case DamagedXmlFileCheck::State::unreadable:
            return { SettingsFileStart::State::inMemory, {},
                     "the settings file " + quoted(file) + " cannot be read; it is left as it is and the settings are kept in memory for this run",
                     false };
        case DamagedXmlFileCheck::State::stuck:
            return { SettingsFileStart::State::refused, {}, stuckMessage(file, check.problem, applicationName), true };
        case DamagedXmlFileCheck::State::intact:
            return { SettingsFileStart::State::fromFile, std::move(check.bytes), {}, false };
        case DamagedXmlFileCheck::State::absent:
            break;
    }
    return {};
}
