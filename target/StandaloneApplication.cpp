#include "StandaloneApplication.h"

// The window's header relies on the modules it uses being included before it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>
#include <utility>

StandaloneApplication::StandaloneApplication(std::filesystem::path settingsFile, std::string settingsBytes, const XmlShapeLimits& settingsLimits,
                                             juce::String settingsNotice)
    : settingsPath(std::move(settingsFile)), settingsBytes(std::move(settingsBytes)), settingsLimits(settingsLimits),
      settingsNotice(std::move(settingsNotice))
{
}

StandaloneApplication::~StandaloneApplication() = default;

const juce::String StandaloneApplication::getApplicationName()
{
    return juce::CharPointer_UTF8(JucePlugin_Name);
}

const juce::String StandaloneApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApplication::initialise(const juce::String&)
{
    if (!settingsPath.empty())
        settingsFile = std::make_unique<AtomicPropertiesFile>(settingsPath, std::exchange(settingsBytes, {}), settingsLimits);
    juce::PropertySet* settings = settingsFile != nullptr ? static_cast<juce::PropertySet*>(settingsFile.get()) : &settingsInMemory;
    window = std::make_unique<juce::StandaloneFilterWindow>(
        getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        settings, false);
    window->setVisible(true);
    if (settingsNotice.isNotEmpty())
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle("The settings file is not used")
                                         .withMessage(settingsNotice)
                                         .withButton("OK"),
                                     [](int) {});
}

void StandaloneApplication::shutdown()
{
    // The window stores its place and the plug-in's state as it closes.
    window = nullptr;
    if (settingsFile == nullptr)
        return;
    if (const WriteOutcome outcome = settingsFile->writeIfNeeded(); !outcome)
    {
        if (outcome.kind == WriteOutcome::Kind::foreignLink)
            std::fprintf(stderr, "%s: the settings were not written to \"%s\": %s\n", JucePlugin_Name, settingsFile->file().c_str(),
                         foreignEntryText(outcome.foreign).c_str());
        else
            std::fprintf(stderr, "%s: the settings could not be written to \"%s\"; it keeps the settings it had\n", JucePlugin_Name,
                         settingsFile->file().c_str());
    }
}

void StandaloneApplication::systemRequestedQuit()
{
    if (window != nullptr)
        window->pluginHolder->savePluginState();
    // A modal dialog (the audio settings) closes first; the quit is asked again once it has.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100, [] {
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });
        return;
    }
    quit();
}
