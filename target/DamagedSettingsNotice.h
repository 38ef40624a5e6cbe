#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Runs in the Standalone's place when its settings file is damaged and cannot be put aside: a window
// says why and what to move, and the application ends with 1 once the window is dismissed. It writes
// nothing. Message thread.
class DamagedSettingsNotice : public juce::JUCEApplication
{
public:
    DamagedSettingsNotice(juce::String title, juce::String message);

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override;
    void shutdown() override {}

private:
    const juce::String title;
    const juce::String message;
};
