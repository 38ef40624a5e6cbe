/*
 * Gathers what the window knows about itself and its processor, and turns it into the diagnostics
 * menu or a text on the clipboard. Both start from the same sources, collected anew for each
 * request.
 */
#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/diagnostics/TKQDiagnostic.h"

// The result points into the preset controller and the preferences and its callback captures this,
// so it must not outlive the editor.
TKQDiagnosticSources TKQAudioProcessorEditor::diagnosticSources()
{
    TKQDiagnosticSources sources;
    sources.wrapperType = static_cast<int>(processor.wrapperType);
    sources.configuration = paramsSnapshot;
    sources.scaleFactor = hostScaleFactor;
    sources.presets = &presetController->presets;
    sources.prefsById = &prefs.prefsById;
    sources.settingsUrl = [this] { return getCurrentSettingsUrl(); };
    sources.hostDescription = juce::PluginHostType().getHostDescription();
    return sources;
}

juce::PopupMenu TKQAudioProcessorEditor::getDiagnosticsMenu()
{
    return TKQDiagnostic::getPopupMenu(TKQDiagnostic::collectInfo(diagnosticSources(), true), dspUsage, renderUsage, getLookAndFeel(),
                                       [editor = juce::Component::SafePointer<TKQAudioProcessorEditor>(this)] {
                                           // The menu can outlast the window; the safe pointer is
                                           // null once the editor is gone.
                                           if (editor != nullptr)
                                               editor->copyDiagnosticsToClipboard();
                                       });
}

void TKQAudioProcessorEditor::copyDiagnosticsToClipboard()
{
    const auto report = TKQDiagnostic::buildInfoText(TKQDiagnostic::collectInfo(diagnosticSources(), false), dspUsage, renderUsage, false);
    juce::SystemClipboard::copyTextToClipboard(TKQDiagnostic::joinedText(report));
}
