// The settings as link text, for the menus and the preset forms. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"
#include "ui/editor/menus/TKQSettingsUrl.h"

#include <algorithm>

juce::String TKQAudioProcessorEditor::getCurrentSettingsUrl() const { return TKQSettingsUrl::currentSettingsUrl(processor); }

juce::String TKQAudioProcessorEditor::parametersToUrl(const float plainValues[QVNParameter::count])
{
    TKQSettingsUrl::PlainValues values {};
    std::copy(plainValues, plainValues + values.size(), values.begin());
    return TKQSettingsUrl::parametersToUrl(values);
}

void TKQAudioProcessorEditor::pasteParametersFromText(const juce::String& text)
{
    TKQSettingsUrl::pasteParametersFromText(processor, text);
}
