// The Standalone's entry point (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT): a check for a display and
// one of the settings file, then our Standalone application (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP), which
// writes the settings safely. JUCE opens $DISPLAY, or ":0" when it is unset, and without a server there
// the Standalone crashed on its first window without a word. JUCE reads its settings with a reader that
// recurses per element and slows down per reference: a damaged file crashed or stalled every start, so the
// file is read once and checked here, and JUCE reads those bytes, never the file.
#include "StandaloneApplication.h"
#include "base/UserHomeFolder.h"
#include "target/settings/SettingsFileStart.h"
#include "target/settings/StandaloneSettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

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
} // namespace

extern "C" int main(int argc, char* argv[])
{
    if (const auto problem = missingDisplay(); problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s: no display: %s (the Standalone needs one; xvfb-run gives one on a machine without)\n",
                     JucePlugin_Name, problem.toRawUTF8());
        return 1;
    }
    // Static: the application is created through a plain function pointer.
    static std::filesystem::path file = standaloneSettingsFile(userHomeFolder(), JucePlugin_Name);
    static SettingsFileStart start = file.empty() ? startWithoutSettingsFile(JucePlugin_Name) : startSettingsFile(file, JucePlugin_Name);
    if (!start.notice.empty())
        std::fprintf(stderr, "%s: %s\n", JucePlugin_Name, start.notice.c_str());
    if (start.state == SettingsFileStart::State::inMemory)
        file.clear();
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new StandaloneApplication(file, std::move(start.bytes), standaloneSettingsLimits,
                                         { juce::String::fromUTF8(start.title.c_str()), juce::String::fromUTF8(start.notice.c_str()) });
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
