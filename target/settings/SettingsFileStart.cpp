#include "target/settings/SettingsFileStart.h"

#include "base/DamagedXmlFile.h"
#include "target/settings/SettingsFileLinks.h"
#include "target/settings/StandaloneSettingsFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
using State = SettingsFileStart::State;

// Appended in steps: GCC 12 warns falsely about "\"" + a temporary string.
std::string quoted(const std::filesystem::path& path)
{
    std::string text(1, '"');
    text += path.string();
    text += '"';
    return text;
}

// Why a file is not read, as the system would say it.
std::string whyUnreadable(const DamagedXmlFileCheck& check)
{
    if (check.error != 0)
        return std::strerror(check.error);
    return "it leads to no regular file";
}

// What frees a kept name or the room a copy needs, for a damaged file that could not be put aside.
std::string whatMendsIt(const std::filesystem::path& file, int error)
{
    if (error == EEXIST)
        return "move one of the kept copies " + quoted(damagedCopyOf(file)) + " to " + quoted(damagedCopyOf(file, keptDamagedCopies - 1))
               + " away, or the settings file itself";
    if (error == ENOSPC || error == EDQUOT)
        return "free some room on its disk, or move the settings file away";
    return "move the settings file away";
}

std::string stuckMessage(const std::filesystem::path& file, const DamagedXmlFileCheck& check, const std::string& applicationName)
{
    return "The settings file " + quoted(file) + " is damaged (" + check.problem + ") and could not be put aside, so it is left as it is. "
           + applicationName + " starts from its default settings and keeps them in memory for this run: nothing is written over the file. "
           "To keep settings again, " + whatMendsIt(file, check.error) + ", and start again.";
}
} // namespace

SettingsFileStart startSettingsFile(const std::filesystem::path& file, const std::string& applicationName)
{
    // JUCE's reader started from nothing where the file could not be read, and replaced the user's file
    // with the defaults at exit: such a file is kept as it is and the settings live in memory.
    const SettingsFileLinks links = settingsFileLinksOf(file, applicationName);
    if (links.state == SettingsFileLinks::State::foreignLink)
        return { State::inMemory, {}, "The settings file is not used", links.message };
    if (links.state == SettingsFileLinks::State::notYetWritten)
        return {};
    auto check = keepDamagedXmlFileAside(file, standaloneSettingsLimits);
    switch (check.state)
    {
        case DamagedXmlFileCheck::State::keptAside:
            return { State::fromFile, {}, "The settings file was damaged",
                     "The settings file " + quoted(file) + " is damaged (" + check.problem + "). It is kept as " + quoted(check.keptAs)
                         + ", and the settings start from their defaults." };
        case DamagedXmlFileCheck::State::unreadable:
            return { State::inMemory, {}, "The settings file cannot be read",
                     "The settings file " + quoted(file) + " cannot be read: " + whyUnreadable(check)
                         + ". It is left as it is, and the settings are kept in memory for this run: nothing is written to it." };
        case DamagedXmlFileCheck::State::stuck:
            return { State::inMemory, {}, "The settings file is damaged", stuckMessage(file, check, applicationName) };
        case DamagedXmlFileCheck::State::intact:
            return { State::fromFile, std::move(check.bytes), {}, {} };
        case DamagedXmlFileCheck::State::absent:
            break;
    }
    return {};
}

SettingsFileStart startWithoutSettingsFile(const std::string& applicationName)
{
    return { State::inMemory, {}, "The settings are not kept",
             "There is no home folder (HOME is not an absolute path and the user has none in the password database), so "
                 + applicationName + " has no settings file: the settings are kept in memory for this run." };
}
