/*
 * Puts up one asynchronous warning box at start and lets its callback stop the message loop, so
 * the run lasts as long as the box.
 */
#include "DamagedSettingsNotice.h"

#include <utility>

DamagedSettingsNotice::DamagedSettingsNotice(juce::String title, juce::String message)
    : title(std::move(title)), message(std::move(message))
{
}

const juce::String DamagedSettingsNotice::getApplicationName()
{
    return juce::CharPointer_UTF8(JucePlugin_Name);
}

const juce::String DamagedSettingsNotice::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void DamagedSettingsNotice::initialise(const juce::String&)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::WarningIcon)
                             .withTitle(title)
                             .withMessage(message)
                             .withButton("OK");
    // Returns at once; the capture of this holds because the application object outlives the
    // message loop that delivers the callback.
    juce::AlertWindow::showAsync(options, [this](int) {
        // Without this the process would exit with 0, as after a normal run.
        setApplicationReturnValue(1);
        quit();
    });
}
