#pragma once

#include "product/TKToolbarItemSpec.h"
#include "vector/QVNChecked.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

// The small decisions behind the toolbar and task-button commands, apart from the window that carries
// them out. Message thread.
namespace TKQToolbarActions
{
// The listed preset one step (+1 next, -1 previous) from the current one, wrapping from the last to the
// first and from the first to the last; invalid when there is no current preset to step from.
QVNChecked<uint32_t> steppedPresetIndex(size_t presetCount, bool hasCurrentPreset, uint32_t currentIndex, int step);

// Where a toolbar button's menu opens: beside its item, whose rectangle (canvas points, truncated) is the
// menu's target area; the menu starts at the item's left edge, below it or, without room, above it.
juce::Rectangle<int> menuAreaOf(const TKToolbarItemSpec& item);
// Just below an item: its bottom-left corner.
juce::Point<int> positionBelow(const TKToolbarItemSpec& item);
} // namespace TKQToolbarActions
