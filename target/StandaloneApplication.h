#pragma once

#include "target/settings/AtomicPropertiesFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <string>

namespace juce
{
class StandaloneFilterWindow;
}

// The Standalone application: JUCE's window around the plug-in (devices, window place and plug-in state
// kept in the settings), as JUCE's own application makes it, but with the settings read from the bytes
// the settings check read and written through AtomicPropertiesFile, or kept in memory for the run when
// there is no settings file to use. What became of a settings file it could not use, and a write of the
// settings that failed at quit, are told in a window over the Standalone's: a DAW-less user sees no
// stderr. Message thread.
class StandaloneApplication : public juce::JUCEApplication
{
public:
    // A window's title and text; nothing is shown for an empty text.
    struct Notice
    {
        juce::String title;
        juce::String message;
    };

    // The settings are read from settingsBytes, the file as the check read it (SettingsFileStart), never
    // from the file. The settings notice, when given, is shown in a window over the Standalone's as it starts.
    StandaloneApplication(std::filesystem::path settingsFile, std::string settingsBytes, const XmlShapeLimits& settingsLimits,
                          Notice settingsNotice);
    ~StandaloneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    // The window's close button and a quit the system asks for: the settings are written while the window
    // is still up, so that a write that fails (a full disk) can be told where the user sees it; the user
    // then keeps the Standalone open to mend it and close again, or quits without them.
    void quitOnceSettingsAreWritten();

    const std::filesystem::path settingsPath;
    std::string settingsBytes; // until the settings are read from them
    const XmlShapeLimits settingsLimits;
    const Notice settingsNotice;
    std::unique_ptr<AtomicPropertiesFile> settingsFile;
    juce::PropertySet settingsInMemory;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    bool askingToQuitUnwritten = false; // the window about a failed write at quit is up
};
