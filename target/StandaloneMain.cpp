// The Standalone's entry point (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT): a check for a display and
// one of the settings file, then our Standalone application (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP), which
// writes the settings safely. JUCE opens $DISPLAY, or ":0" when it is unset, and without a server there
// the Standalone crashed on its first window without a word. JUCE reads its settings file with a reader
// that recurses per element and slows down per reference: a damaged file crashed or stalled every start,
// so it is moved aside before JUCE opens it.
#include "DamagedSettingsNotice.h"
#include "StandaloneApplication.h"
#include "base/DamagedXmlFile.h"
#include "base/UserHomeFolder.h"
#include "target/settings/SettingsFileLinks.h"
#include "target/settings/StandaloneSettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Empty when $DISPLAY names a server that accepts this process, else why not.
juce::String missingDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return "cannot open the X display \"" + juce::String::fromUTF8(name) + "\"";
    XCloseDisplay(display);
    return {};
}

// Why the Standalone does not start when a damaged settings file cannot be put aside, and what to move.
juce::String stuckSettingsMessage(const std::filesystem::path& file, const std::string& problem)
{
    return "The settings file \"" + juce::String::fromUTF8(file.c_str()) + "\" is damaged (" + juce::String::fromUTF8(problem.c_str())
           + ") and could not be put aside, so it is left as it is and " + JucePlugin_Name
           + " does not start. Move one of the kept copies \"" + juce::String::fromUTF8(damagedCopyOf(file).c_str()) + "\" to \""
           + juce::String::fromUTF8(damagedCopyOf(file, keptDamagedCopies - 1).c_str())
           + "\" away, or the settings file itself, and start again.";
}

// How the settings start: from the file, in memory for the run, or not at all.
enum class SettingsStart
{
    fromFile,
    inMemory,
    refused,
};

// Refused when the settings file is damaged and could not be moved aside. In memory when it is there but
// cannot be read: JUCE would start from nothing and replace the user's file with the defaults at exit; and
// when a link on the way is another user's, which is neither read nor written (linkMessage says why).
SettingsStart checkSettingsFile(const std::filesystem::path& file, juce::String& stuckMessage, juce::String& linkMessage)
{
    const SettingsFileLinks links = settingsFileLinksOf(file, JucePlugin_Name);
    if (links.state == SettingsFileLinks::State::foreignLink)
    {
        linkMessage = juce::String::fromUTF8(links.message.c_str());
        std::fprintf(stderr, "%s: %s\n", JucePlugin_Name, links.message.c_str());
        return SettingsStart::inMemory;
    }
    if (links.state == SettingsFileLinks::State::notYetWritten)
        return SettingsStart::fromFile;
    const auto check = keepDamagedXmlFileAside(file, standaloneSettingsLimits);
    switch (check.state)
    {
        case DamagedXmlFileCheck::State::keptAside:
            std::fprintf(stderr, "%s: the settings file \"%s\" is damaged (%s); it is kept as \"%s\" and the settings start from their defaults\n",
                         JucePlugin_Name, file.c_str(), check.problem.c_str(), check.keptAs.c_str());
            return SettingsStart::fromFile;
        case DamagedXmlFileCheck::State::unreadable:
            std::fprintf(stderr, "%s: the settings file \"%s\" cannot be read; it is left as it is and the settings are kept in memory for this run\n",
                         JucePlugin_Name, file.c_str());
            return SettingsStart::inMemory;
        case DamagedXmlFileCheck::State::stuck:
            stuckMessage = stuckSettingsMessage(file, check.problem);
            std::fprintf(stderr, "%s: %s\n", JucePlugin_Name, stuckMessage.toRawUTF8());
            return SettingsStart::refused;
        case DamagedXmlFileCheck::State::absent:
        case DamagedXmlFileCheck::State::intact:
            break;
    }
    return SettingsStart::fromFile;
}
} // namespace

extern "C" int main(int argc, char* argv[])
{
    if (const auto problem = missingDisplay(); problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s: no display: %s (the Standalone needs one; xvfb-run gives one on a machine without)\n",
                     JucePlugin_Name, problem.toRawUTF8());
        return 1;
    }
    // Static: the applications are created through plain function pointers.
    static std::filesystem::path file = standaloneSettingsFile(userHomeFolder(), JucePlugin_Name);
    static juce::String stuckMessage;
    static juce::String linkMessage;
    if (file.empty())
        std::fprintf(stderr, "%s: there is no home folder (HOME is not an absolute path and the user has none in the password database): "
                             "the settings are kept in memory for this run\n", JucePlugin_Name);
    const SettingsStart start = file.empty() ? SettingsStart::inMemory : checkSettingsFile(file, stuckMessage, linkMessage);
    if (start == SettingsStart::inMemory)
        file.clear();
    if (start == SettingsStart::refused)
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
            return new DamagedSettingsNotice("The settings file is damaged", stuckMessage);
        };
    else
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
            return new StandaloneApplication(file, standaloneSettingsLimits, linkMessage);
        };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
