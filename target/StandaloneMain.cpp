// The Standalone's entry point: JUCE's own (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT), after a
// check for a display and one of the settings file. JUCE opens $DISPLAY, or ":0" when it is unset, and
// without a server there the Standalone crashed on its first window without a word. JUCE reads its
// settings file with a reader that recurses per element and slows down per reference: a damaged file
// crashed or stalled every start, so it is moved aside before JUCE opens it.
#include "base/DamagedXmlFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

juce::JUCEApplicationBase* juce_CreateApplication();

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

// The file JUCE's Standalone application keeps its settings in, found as that application finds it.
std::filesystem::path settingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8(JucePlugin_Name);
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options.getDefaultFile().getFullPathName().toStdString();
}

// The real file is a few kilobytes, four levels deep, with a handful of entries and references.
constexpr XmlShapeLimits settingsLimits { 1u << 20, 64, 10000, 4000 };

// False when the Standalone must not start: the settings file is damaged and could not be moved aside.
bool settingsFileSafeToRead()
{
    const auto file = settingsFile();
    const auto check = keepDamagedXmlFileAside(file, settingsLimits);
    if (check.state == DamagedXmlFileCheck::State::keptAside)
        std::fprintf(stderr, "%s: the settings file \"%s\" is damaged (%s); it is kept as \"%s\" and the settings start from their defaults\n",
                     JucePlugin_Name, file.c_str(), check.problem.c_str(), check.keptAs.c_str());
    if (check.state != DamagedXmlFileCheck::State::stuck)
        return true;
    std::fprintf(stderr, "%s: the settings file \"%s\" is damaged (%s): move it away and start again\n", JucePlugin_Name,
                 file.c_str(), check.problem.c_str());
    return false;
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
    if (!settingsFileSafeToRead())
        return 1;
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
