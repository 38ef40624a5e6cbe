#pragma once

// Step and snapping rules of the parameter grids. Pure functions: safe on any
// thread, the audio thread included; they allocate nothing and never throw.
//
// The index overloads read the product's DSP table and trust index 0..4.

#include "product/QVNParamSpec.h"

#include <cstdint>

// How fine a grid a value snaps to or steps on. fine is the value grid itself: the processor, DSP,
// parameter manager and presets always snap with it; the controls step in all three. A value outside
// the three acts as standard.
enum class TKStepMode : int32_t
{
    fine = 0,
    standard = 1,
    coarse = 2
};

StepRatio stepForValue(const QVNParamSpec& paramSpec, TKStepMode mode, float value);
StepRatio stepForValue(unsigned int index, TKStepMode mode, float value);

// Rounds to the nearest multiple of the step (halves away from zero), then clamps
// into the range. NaN gives the lower bound; values too large for the integer grid
// clamp to the nearer end of the range.
float snapParameterValueForMode(const QVNParamSpec& paramSpec, TKStepMode mode, float value);
float snapParameterValueForMode(unsigned int index, TKStepMode mode, float value);

float snapParameterValue(unsigned int index, float value);

// Normalised 0..1 to the plain range, minValue + normalised x (maxValue - minValue), unsnapped.
float plainFromNormalised(unsigned int index, float normalised);
// The plain range to 0..1, (value - minValue) / (maxValue - minValue).
float normalisedFromPlain(unsigned int index, float plainValue);

// Normalised 0..1 to the plain range, then snapped to the value grid.
float snappedPlainValue(unsigned int index, float normalised);
