#include "StandaloneApplication.h"

// The window's header relies on the modules it uses being included before it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

namespace
{
// JUCE's window, whose close button quits at once: this one leaves the quit to the application.
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow(const juce::String& title, juce::Colour background, juce::PropertySet* settings, std::function<void()> onClose)
        : StandaloneFilterWindow(title, background, settings, false), onClose(std::move(onClose))
    {
    }

    void closeButtonPressed() override { onClose(); }

private:
    const std::function<void()> onClose;
};

// Why the settings were not written, naming the file and the reason, for stderr and the window.
std::string whyNotWritten(const std::filesystem::path& file, const WriteOutcome& outcome)
{
    if (outcome.kind == WriteOutcome::Kind::foreignLink)
        return "The settings were not written to \"" + file.string() + "\": " + foreignEntryClause(outcome.foreign);
    if (outcome.kind == WriteOutcome::Kind::busy)
        return "The settings could not be written to \"" + file.string() + "\": another process holds it";
    return "The settings could not be written to \"" + file.string() + "\": " + (outcome.error != 0 ? std::strerror(outcome.error) : "the write failed");
}

void showNotice(const StandaloneApplication::Notice& notice)
{
    juce::AlertWindow::showAsync(
        juce::MessageBoxOptions().withIconType(juce::MessageBoxIconType::WarningIcon).withTitle(notice.title).withMessage(notice.message).withButton("OK"),
        [](int) {});
}
} // namespace

StandaloneApplication::StandaloneApplication(std::filesystem::path settingsFile, std::string settingsBytes, const XmlShapeLimits& settingsLimits,
                                             Notice settingsNotice)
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
    window = std::make_unique<StandaloneWindow>(
        getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId), settings,
        [this] { quitOnceSettingsAreWritten(); });
    window->setVisible(true);
    if (settingsNotice.message.isNotEmpty())
        showNotice(settingsNotice);
}

void StandaloneApplication::shutdown()
{
    // The window stores its place and the plug-in's state as it closes.
    window = nullptr;
    if (settingsFile == nullptr)
        return;
    if (const WriteOutcome outcome = settingsFile->writeIfNeeded(); !outcome)
        std::fprintf(stderr, "%s: %s. It keeps the settings it had.\n", JucePlugin_Name, whyNotWritten(settingsFile->file(), outcome).c_str());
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
    quitOnceSettingsAreWritten();
}

void StandaloneApplication::quitOnceSettingsAreWritten()
{
    if (askingToQuitUnwritten)
        return;
    if (settingsFile == nullptr || window == nullptr)
    {
        quit();
        return;
    }
    // What the window and its plug-in holder store as they close, stored now so that this write holds it;
    // storing the same values again as they close changes nothing, so nothing is left to write then.
    window->pluginHolder->savePluginState();
    window->pluginHolder->saveAudioDeviceState();
    settingsFile->setValue("windowX", window->getX());
    settingsFile->setValue("windowY", window->getY());
    const WriteOutcome outcome = settingsFile->writeIfNeeded();
    if (outcome)
    {
        quit();
        return;
    }
    askingToQuitUnwritten = true;
    const juce::String message = juce::String::fromUTF8(whyNotWritten(settingsFile->file(), outcome).c_str())
                                 + ". The file keeps the settings it had before; what changed in this run (the audio setup, the window's "
                                   "place, the plug-in's state) is lost if you quit now. Keep "
                                 + getApplicationName() + " open to mend it (free some room on the disk, say) and close it again, or quit without them.";
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("The settings could not be saved")
                                     .withMessage(message)
                                     .withButton("Keep open")
                                     .withButton("Quit"),
                                 [this](int result) {
                                     askingToQuitUnwritten = false;
                                     if (result == 0)
                                         quit();
                                 });
}
