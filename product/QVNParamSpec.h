#pragma once

#include "product/StepRatio.h"

#include <cstdint>

// One parameter as the DSP and the snapping functions see it. The abstract DSP
// names this type as its nested ParamSpec and is built from a table of them.
struct QVNParamSpec
{
    int32_t index;
    float minValue;
    float maxValue;
    float defaultValue;
    StepRatio gridStep;      // granularity mode 0
    StepRatio coarseStep;    // granularity mode 2
    StepRatio standardStep;  // granularity mode 1 (and any unknown mode)
    bool threeDigitGrid;     // keep three significant digits in every mode
    bool threeDigitStepping; // keep three significant digits in modes 1 and 2 only
    bool finerBelowTen;      // ten times finer step while |value| < 10
    float rangeDivisor;      // > 0 narrows the clamping range; -1 for none
    const char* key;         // short DSP key
    bool finerBelowOne;      // modes 1 and 2: ten times finer while |value| < 1
    bool octaveSteps;        // modes 1 and 2: unit step becomes the nearest power of two
    bool finerBelowOneAlt;   // same effect as finerBelowOne
};
