#pragma once

#include <cstdint>

// A step size kept as an exact ratio, so that parameter grids never accumulate
// binary rounding errors; its value is numerator / denominator.
struct StepRatio
{
    int32_t numerator;
    int32_t denominator;

    bool operator==(const StepRatio&) const = default;
};
