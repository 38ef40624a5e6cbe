/*
 * Converts a scale or percentage into a whole-number window size and picks the percentage a stored
 * window reopens at. Sizes go through the width: sizeForScale limits it and hands it to
 * sizeForWidth, which derives the scale and height from it. percentToOpenAt measures its
 * candidates with sizeForScale, so the width limits apply there too.
 */
#include "ui/editor/preferences/TKQWindowScale.h"

#include "ui/editor/preferences/TKQScaleChoices.h"

#include <algorithm>
#include <cmath>

namespace TKQWindowScale
{
WidthLimits widthLimitsFor(juce::AudioProcessor::WrapperType wrapper)
{
    if (wrapper == juce::AudioProcessor::wrapperType_AAX)
        return { canvasWidth, 1511 };
    return {};
}

WindowSize sizeForScale(float scale, WidthLimits limits)
{
    // A negative scale (or NaN) counts as 0.
    const float width = std::floor((scale > 0.0f ? scale : 0.0f) * static_cast<float>(canvasWidth));
    // Clamped as a float, so that a huge scale never overflows the integer.
    const float clamped = std::clamp(width, static_cast<float>(limits.minimum), static_cast<float>(limits.maximum));
    // The scale is taken again from the floored width: 0.5 gives width 226, scale about 0.4989 and
    // height 155, where 312 x 0.5 would be 156.
    return sizeForWidth(static_cast<int32_t>(clamped));
}

WindowSize sizeForWidth(int32_t width)
{
    WindowSize size;
    size.width = width;
    size.scale = static_cast<float>(width) / static_cast<float>(canvasWidth);
    size.height = static_cast<int32_t>(std::floor(static_cast<float>(canvasHeight) * size.scale));
    return size;
}

int32_t percentToOpenAt(int32_t storedPercent, WidthLimits limits, int32_t screenWidth, int32_t screenHeight)
{
    const auto offered = offeredScalePercents(static_cast<uint32_t>(limits.minimum), static_cast<uint32_t>(limits.maximum),
                                              static_cast<uint32_t>(canvasWidth));
    if (offered.empty())
        return storedPercent;
    const auto fitsScreen = [&](float percent) {
        const WindowSize size = sizeForScale(percent * 0.01f, limits);
        return screenWidth <= 0 || screenHeight <= 0 || (size.width <= screenWidth && size.height <= screenHeight);
    };
    const float stored = static_cast<float>(storedPercent);
    if (stored < offered.front())
        return static_cast<int32_t>(offered.front());
    if (fitsScreen(stored))
        return storedPercent;
    // The last fitting entry wins, so the offered list has to run from smallest to largest.
    float largestThatFits = offered.front();
    for (const float percent : offered)
        if (fitsScreen(percent))
            largestThatFits = percent;
    return static_cast<int32_t>(largestThatFits);
}

int32_t roundPercent(float value)
{
    // Adding a full 0.5f to 0.49999997f would round up to 1; with this constant the sum stays
    // below 1 and gives 0.
    constexpr float justBelowHalf = 0.49999997f;
    // Beyond what an int holds (or NaN) the conversion would be undefined.
    constexpr float limit = 2.0e9f;
    if (!(std::abs(value) < limit))
        return value > 0.0f ? static_cast<int32_t>(limit) : (value < 0.0f ? -static_cast<int32_t>(limit) : 0);
    return static_cast<int32_t>(value + std::copysign(justBelowHalf, value));
}
}
