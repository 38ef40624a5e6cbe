/*
 * Pure arithmetic on a preset index or an item's rectangle; nothing is kept between calls.
 */
#include "ui/editor/toolbars/TKQToolbarActions.h"

namespace TKQToolbarActions
{
QVNChecked<uint32_t> steppedPresetIndex(size_t presetCount, bool hasCurrentPreset, uint32_t currentIndex, int step)
{
    if (!hasCurrentPreset || currentIndex >= presetCount)
        return {};
    const auto count = static_cast<int64_t>(presetCount);
    // C++ keeps the sign in a remainder, so count is added before the second one: with 5 presets,
    // index 0 and step -1 give -1, then 4.
    const int64_t stepped = ((static_cast<int64_t>(currentIndex) + step) % count + count) % count;
    return static_cast<uint32_t>(stepped);
}

juce::Rectangle<int> menuAreaOf(const TKToolbarItemSpec& item)
{
    return { static_cast<int>(item.bounds.x), static_cast<int>(item.bounds.y), static_cast<int>(item.bounds.width),
             static_cast<int>(item.bounds.height) };
}

juce::Point<int> positionBelow(const TKToolbarItemSpec& item)
{
    return { static_cast<int>(item.bounds.x), static_cast<int>(item.bounds.y + item.bounds.height) };
}
} // namespace TKQToolbarActions
