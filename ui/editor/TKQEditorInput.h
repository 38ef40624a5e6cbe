#pragma once

// The editor's rules for routing input, kept apart from the window so they can be checked alone.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace TKQEditorInput
{
// A right click without Shift, Alt or Ctrl opens the context menu (Ctrl is the command key here, so a
// Ctrl-click is a command click, never a menu click).
bool opensContextMenu(juce::ModifierKeys modifiers);

// The parameter of the control the host asks about: -1 while Alt alone is held (mouse buttons ignored),
// so that an Alt-click stays ours; otherwise the control's parameter, or -1 for anything else.
int32_t controlParameterIndex(const juce::Component* component, juce::ModifierKeys modifiers);

// Whether a Shift- or Ctrl-click on a control of group `clicked` copies its value to a control of group
// `other`: both grouped (not all zero); with Ctrl the first numbers match and, unless Shift is held too,
// the third; with Shift alone the first and second match.
bool copiesValueTo(const std::array<int32_t, 3>& clicked, const std::array<int32_t, 3>& other,
                   juce::ModifierKeys modifiers);

// A drag is offered to the sketch only when it carries exactly one file.
bool acceptsFileDrag(const juce::StringArray& files, const std::function<bool()>& sketchAccepts);
}
