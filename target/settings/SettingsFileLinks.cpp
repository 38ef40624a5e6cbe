/*
 * Asks where a write to the settings path would land and maps the answer to a state, before the
 * file's bytes are read.
 */
#include "target/settings/SettingsFileLinks.h"

#include "base/WriteDestination.h"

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
} // namespace

SettingsFileLinks settingsFileLinksOf(const std::filesystem::path& file, const std::string& applicationName)
{
    const WriteDestination destination = writeDestinationOf(file);
    switch (destination.kind)
    {
        case WriteDestination::Kind::foreignLink:
            // The text from foreignEntryText has to end its own sentence and name the remedy,
            // which "once that is done" refers back to.
            return { SettingsFileLinks::State::foreignLink,
                     "The settings file " + quoted(file) + " is not used: " + foreignEntryText(destination.foreign) + " "
                         + applicationName + " keeps its settings in memory for this run and writes nothing; start it again once that is done." };
        case WriteDestination::Kind::newFile:
            return { SettingsFileLinks::State::notYetWritten, {} };
        // Both end in the default state, toCheck, so the caller's damaged-file check sorts them
        // out.
        case WriteDestination::Kind::file:
        case WriteDestination::Kind::none:
            break;
    }
    return {};
}
