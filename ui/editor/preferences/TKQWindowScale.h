#pragma once

// How a UI scale becomes a window size: the 453 x 312 canvas scaled by one factor, its width kept
// within the limits the plug-in format allows.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace TKQWindowScale
{
inline constexpr int32_t canvasWidth = 453;
inline constexpr int32_t canvasHeight = 312;

struct WidthLimits
{
    int32_t minimum = 100;
    int32_t maximum = 2000;
};

struct WindowSize
{
    int32_t width = 0;
    int32_t height = 0;
    // width / canvasWidth
    float scale = 1.0f;
};

// AAX hosts take 453 to 1511 points; every other format 100 to 2000.
WidthLimits widthLimitsFor(juce::AudioProcessor::WrapperType wrapper);

// The size asked for at a scale: floor(scale x 453) clamped to the limits (a negative scale counts as 0),
// the scale that width really gives, and floor(312 x that scale).
WindowSize sizeForScale(float scale, WidthLimits limits);

// The size a width the host gave shows at, without limits.
WindowSize sizeForWidth(int32_t width);

// The percent a stored window size opens at. The sizes the window-size menu offers bound it: below the
// smallest it opens at the smallest; a window wider or taller than the screen opens at the largest offered
// size that fits (the smallest when none does). A screen of 0 x 0 (none known) bounds nothing.
int32_t percentToOpenAt(int32_t storedPercent, WidthLimits limits, int32_t screenWidth, int32_t screenHeight);

// Rounds to the nearest whole number by adding the float just below one half with the value's sign and
// cutting the fraction off (in float arithmetic a half still goes away from zero), as the scale menus and
// the zoom buttons round their percentages.
int32_t roundPercent(float value);
}
