#pragma once

#include <cstdint>
#include <vector>

// The window sizes offered around the current one, in percent of the base size.
struct TKQScaleChoices
{
    bool canGrow = false;
    bool canShrink = false;
    float smaller = 100.0f;
    float larger = 100.0f;
};

// Of 80, 100, 120, 140 and 200 percent, those whose width lies within [minWidth, maxWidth], ascending.
std::vector<float> offeredScalePercents(uint32_t minWidth, uint32_t maxWidth, uint32_t baseWidth);

// The offered percents; smaller and larger are the neighbours of the choice nearest to current (the smaller
// one on a tie).
TKQScaleChoices scaleChoices(int32_t currentPercent, uint32_t minWidth, uint32_t maxWidth, uint32_t baseWidth);
