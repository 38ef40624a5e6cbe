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
// there is no settings file (no home). Message thread.
class StandaloneApplication : public juce::JUCEApplication
{
public:
    // The settings are read from settingsBytes, the file as the check read it (SettingsFileStart), never
    // from the file. A settings notice, when given, is shown in a window over the Standalone's as it starts.
    StandaloneApplication(std::filesystem::path settingsFile, std::string settingsBytes, const XmlShapeLimits& settingsLimits,
                          juce::String settingsNotice);
    ~StandaloneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    const std::filesystem::path settingsPath;
    std::string settingsBytes; // until the settings are read from them
    const XmlShapeLimits settingsLimits;
    const juce::String settingsNotice;
    std::unique_ptr<AtomicPropertiesFile> settingsFile;
    juce::PropertySet settingsInMemory;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
