/*
 * Filters a fixed list of window sizes by the allowed widths, then finds the steps up and down
 * from the current size within what is left.
 */
#include "ui/editor/preferences/TKQScaleChoices.h"

#include <cmath>

std::vector<float> offeredScalePercents(uint32_t minWidth, uint32_t maxWidth, uint32_t baseWidth)
{
    const float minimum = static_cast<float>(minWidth);
    const float maximum = static_cast<float>(maxWidth);
    const float base = static_cast<float>(baseWidth);
    std::vector<float> offered;
    for (const float percent : { 80.0f, 100.0f, 120.0f, 140.0f, 200.0f })
    {
        const float width = percent * base / 100.0f;
        // Both limits are inclusive: with a base of 500, 120 percent is 600 wide and passes a
        // maximum of 600.
        if (minimum <= width && width <= maximum)
            offered.push_back(percent);
    }
    return offered;
}

TKQScaleChoices scaleChoices(int32_t currentPercent, uint32_t minWidth, uint32_t maxWidth, uint32_t baseWidth)
{
    const std::vector<float> offered = offeredScalePercents(minWidth, maxWidth, baseWidth);
    // Returns no growing, no shrinking and 100 for both steps; front and back below need at least
    // one element.
    if (offered.empty())
        return {};

    const float current = static_cast<float>(currentPercent);
    size_t nearest = 0;
    // At 110 with all sizes offered, 100 and 120 are equally near. The strict comparison keeps
    // 100, so the steps are 80 and 120.
    for (size_t i = 1; i < offered.size(); ++i)
        if (std::abs(offered[i] - current) < std::abs(offered[nearest] - current))
            nearest = i;
    TKQScaleChoices choices;
    // Compared with the real current size, not the nearest choice: at 190 the nearest is 200, yet
    // canGrow is true and larger is 200.
    choices.canGrow = offered.back() > current;
    choices.canShrink = offered.front() < current;
    // At either end of the list the step stays on the nearest choice itself.
    choices.smaller = offered[nearest == 0 ? 0 : nearest - 1];
    choices.larger = offered[nearest + 1 == offered.size() ? nearest : nearest + 1];
    return choices;
}
