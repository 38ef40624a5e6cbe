// The Standalone's entry point: JUCE's own (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT), after a
// check for a display. JUCE opens $DISPLAY, or ":0" when it is unset, and without a server there the
// Standalone crashed on its first window without a word.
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
} // namespace

extern "C" int main(int argc, char* argv[])
{
    if (const auto problem = missingDisplay(); problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s: no display: %s (the Standalone needs one; xvfb-run gives one on a machine without)\n",
                     JucePlugin_Name, problem.toRawUTF8());
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
