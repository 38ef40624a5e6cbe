/*
 * Answers routing questions about clicks, drags and the host's queries from the arguments alone,
 * holding no state, so the functions can be called in any order.
 */
#include "ui/editor/TKQEditorInput.h"

#include "ui/controls/parameter/TKQControl.h"

namespace TKQEditorInput
{
bool opensContextMenu(juce::ModifierKeys modifiers)
{
    return modifiers.isPopupMenu() && !modifiers.isShiftDown() && !modifiers.isAltDown() && !modifiers.isCommandDown();
}

int32_t controlParameterIndex(const juce::Component* component, juce::ModifierKeys modifiers)
{
    // The flags must equal Alt exactly: Ctrl+Alt over a control still yields its parameter.
    if (modifiers.withoutMouseButtons().getRawFlags() == juce::ModifierKeys::altModifier)
        return -1;
    if (const auto* control = dynamic_cast<const TKQControl*>(component))
        return static_cast<int32_t>(control->getParameterIndex());
    return -1;
}

bool copiesValueTo(const std::array<int32_t, 3>& clicked, const std::array<int32_t, 3>& other,
                   juce::ModifierKeys modifiers)
{
    const auto grouped = [](const std::array<int32_t, 3>& g) { return g[0] != 0 || g[1] != 0 || g[2] != 0; };
    if (!grouped(clicked) || !grouped(other))
        return false;
    // Ctrl is tested first, so an added Shift only loosens its rule: from {1,2,3}, Ctrl reaches
    // {1,5,3}, Ctrl+Shift also {1,5,9}, and Shift alone neither.
    if (modifiers.isCommandDown())
        return other[0] == clicked[0] && (modifiers.isShiftDown() || other[2] == clicked[2]);
    if (modifiers.isShiftDown())
        return other[0] == clicked[0] && other[1] == clicked[1];
    return false;
}

bool acceptsFileDrag(const juce::StringArray& files, const std::function<bool()>& sketchAccepts)
{
    return files.size() == 1 && sketchAccepts();
}
}
