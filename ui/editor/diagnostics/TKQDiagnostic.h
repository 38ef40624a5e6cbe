#pragma once

#include "plugin/TKPresetRecord.h"
#include "plugin/TKQAudioParamsForUI.h"
#include "plugin/TKQCPUUsage.h"
#include "ui/editor/diagnostics/TKQMachineFacts.h"
#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/text/TKQParagraphRuns.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using TKQTextRun = TKQStyledRun;

// What the diagnostics read of an editor and its surroundings; the editor fills one each time the
// diagnostics are built. Message thread only.
struct TKQDiagnosticSources
{
    int wrapperType = 0; // juce::AudioProcessor::WrapperType
    // The latest processing configuration the editor received; empty before the first.
    std::optional<juce::TKQAudioParamsForUI> configuration;
    float scaleFactor = 1.0f;
    const std::vector<TKPresetRecord>* presets = nullptr; // the preset controller's loaded presets
    const std::map<TKQUserPrefs::Prefs, TKQUserPrefs::PrefBase*>* prefsById = nullptr;
    // Full form only: the current settings as URL text.
    std::function<juce::String()> settingsUrl;
    // Full form only: JUCE's name for the host (juce::PluginHostType::getHostDescription). Linux has
    // no application bundles to take a host's own name and version from.
    juce::String hostDescription;
    // Full form only; read when the report is built.
    std::function<TKQMachineFacts()> machineFacts = &TKQMachineFacts::ofThisMachine;
};

// The facts a user reports about a running instance, and the text they are shown and copied as.
// Holds no state; message thread only.
struct TKQDiagnostic
{
    using Info = std::map<std::string, juce::String>;

    // The brief form stops after "prefsTest"; the full form adds the host, settings, machine and
    // preferences. Both write and read back the "Diagnostic" preference.
    static Info collectInfo(const TKQDiagnosticSources& sources, bool brief);

    // The display name of a bus-layout code: "Stereo", "Quad", "5.1", ...
    static juce::String describeLayout(int layoutCode);

    // The short text of the popup (forDisplay) or the whole report, whose run texts joined are
    // what goes to the clipboard. Either load record may be null.
    static std::vector<TKQTextRun> buildInfoText(Info info, std::shared_ptr<juce::TKQCPUUsage> dspUsage,
                                                 std::shared_ptr<juce::TKQCPUUsage> gpuUsage, bool forDisplay);

    // The diagnostics menu: one item (id 351) showing the display text with the loads, repainted every
    // second, that copies the report through onCopy when clicked and closes the menus 850 ms later.
    // Switches both load measurements on and restarts them. The look and feel takes no part: the item
    // paints with its own.
    static juce::PopupMenu getPopupMenu(Info info, std::shared_ptr<juce::TKQCPUUsage> dspUsage,
                                        std::shared_ptr<juce::TKQCPUUsage> gpuUsage, juce::LookAndFeel& lookAndFeel,
                                        std::function<void()> onCopy);

    // The run texts in order: the report as plain text.
    static juce::String joinedText(const std::vector<TKQTextRun>& runs);

    // Pieces of the text, exposed for their tests.
    static juce::String dspLoadText(const juce::TKQCPUUsage* usage);
    static juce::String gpuLoadText(const juce::TKQCPUUsage* usage);
    static juce::String latencyMillisecondsText(const juce::String& latencySamples, const juce::String& sampleRateKHz);
    static juce::String wrapperTypeName(int wrapperType);
    static juce::String preferencesText(const std::map<TKQUserPrefs::Prefs, TKQUserPrefs::PrefBase*>& prefsById);
};
