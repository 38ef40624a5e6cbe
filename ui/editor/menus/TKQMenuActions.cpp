/*
 * Carries out parameter and preset commands on the processor and builds links into the manual. An
 * element id outranks a parameter index: targetParameters and manualLink look the id up in the
 * element table and do not fall back to the parameter when it is missing there. targetParameters
 * gives its indices in the form resetToFactoryDefault takes.
 */
#include "ui/editor/menus/TKQMenuActions.h"

#include "product/ProductDefinition.h"

namespace TKQMenuActions
{
namespace
{
const TKUIElementSpec* elementOf(const TKQPopupInfo& info, const std::map<int, TKUIElementSpec>& elements)
{
    if (!info.elementId.isValid())
        return nullptr;
    const auto found = elements.find(static_cast<int>(info.elementId.value()));
    // Points into the caller's map, so the result is good only while that entry exists.
    return found == elements.end() ? nullptr : &found->second;
}
} // namespace

std::vector<unsigned int> targetParameters(const TKQPopupInfo& info, const std::map<int, TKUIElementSpec>& elements)
{
    std::vector<unsigned int> indices;
    if (info.elementId.isValid())
    {
        if (const TKUIElementSpec* element = elementOf(info, elements))
            for (const int index : element->parameters)
                if (index >= 0)
                    indices.push_back(static_cast<unsigned int>(index));
    }
    else if (info.parameterIndex.isValid())
        indices.push_back(info.parameterIndex.value());
    return indices;
}

void resetToFactoryDefault(juce::TKQAudioProcessor& processor, const std::vector<unsigned int>& parameterIndices)
{
    std::vector<juce::TKQAudioParameter*> targets;
    for (const unsigned int index : parameterIndices)
        if (index < processor.parameters.size())
            targets.push_back(processor.parameters[index]);
    // Overlapping gestures: the host and the undo history see one change of all of them.
    for (auto* parameter : targets)
        parameter->beginGesture(juce::TKQAudioParameter::pointerGesture);
    for (auto* parameter : targets)
    {
        const TKParamSpec& record = paramDefinition(static_cast<std::size_t>(parameter->index));
        // The record holds plain units, the parameter a fraction of the maximum: a default of 5
        // with a maximum of 10 is set as 0.5.
        parameter->setValue(record.defaultValue / record.maxValue);
        // In JUCE setValue alone does not notify the host; this call does, with the value the
        // parameter now holds.
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
    }
    for (auto* parameter : targets)
        parameter->endGesture(juce::TKQAudioParameter::pointerGesture);
}

bool reloadRecordedPreset(juce::TKQAudioProcessor& processor)
{
    auto& presets = *processor.presetController;
    // The recorded preset itself, also where presets share its uuid or it has none.
    if (const auto recorded = presets.findRecordedPreset(); recorded.isValid())
        return presets.loadPreset(recorded.value(), TKQPresetController::undoableLoad, true);
    // Reached only when no recorded preset was found by the lookup above.
    return presets.loadPresetByUuid(presets.getLastPresetRecorded().toStdString());
}

juce::String manualLink(const TKQPopupInfo& info, const std::map<int, TKUIElementSpec>& elements)
{
    const juce::String manual = juce::String::fromUTF8(manualURL.c_str());
    if (info.elementId.isValid())
    {
        const TKUIElementSpec* element = elementOf(info, elements);
        // Without an identifier the link is empty, rather than the manual's address ending in a
        // bare "#".
        if (element == nullptr || element->identifier == nullptr || *element->identifier == '\0')
            return {};
        return manual + "#" + juce::String::fromUTF8(element->identifier);
    }
    if (info.parameterIndex.isValid() && info.parameterIndex.value() < paramDefinitions.size())
        return manual + "#" + juce::String::fromUTF8(paramDefinitions[info.parameterIndex.value()].identifier);
    return {};
}
} // namespace TKQMenuActions
