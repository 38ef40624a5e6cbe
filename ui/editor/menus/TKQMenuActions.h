#pragma once

#include "plugin/TKQAudioProcessor.h"
#include "ui/editor/menus/TKQPopupInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

struct TKUIElementSpec;

// What the context menu's parameter and preset commands do to the processor. Message thread.
namespace TKQMenuActions
{
// The parameters a menu about a parameter or an element acts on: every parameter of the element, else
// the menu's parameter, else none. An element missing from the table has none.
std::vector<unsigned int> targetParameters(const TKQPopupInfo& info, const std::map<int, TKUIElementSpec>& elements);

// Sets each parameter to its record's default and tells the host, inside pointer gestures as a
// double-click reset does, so that hosts record the change and one undo takes it back.
void resetToFactoryDefault(juce::TKQAudioProcessor& processor, const std::vector<unsigned int>& parameterIndices);

// Loads the preset the plug-in state recorded (the default preset when none is) as one undo step.
// False, with nothing changed, when no such preset exists any more.
bool reloadRecordedPreset(juce::TKQAudioProcessor& processor);

// The manual at the element's identifier, else at the parameter's; empty when the menu is about
// neither or the element has no identifier.
juce::String manualLink(const TKQPopupInfo& info, const std::map<int, TKUIElementSpec>& elements);
} // namespace TKQMenuActions
