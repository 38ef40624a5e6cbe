#pragma once

// The one-step moves of the controls on a parameter's rational step grid: arrow keys, the wheel and
// drags all land on it. Pure functions of the grid; nothing here touches a parameter.
//
// Every move is in a step mode (TKStepMode). Values are plain (0 to the maximum) unless called
// normalised.

#include "product/ParameterSnapping.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The step mode of a gesture from its modifier keys (mouse buttons ignored): Command alone is fine;
// Shift alone is coarse, or standard under the "Coarse" granularity preference; anything else is
// standard, or coarse under that preference.
TKStepMode stepModeFor(juce::ModifierKeys modifiers, bool coarseGranularity);

// x rounded to a multiple of the step n / d (halves away from zero); x itself for a zero step or a
// value that is not finite.
float snapToStep(float x, StepRatio step);

class TKQStepGrid
{
public:
    // The grid of one of the product's parameters (0..4; others throw std::out_of_range).
    static TKQStepGrid forParameter(unsigned int index, bool wrap);

    TKQStepGrid(const QVNParamSpec& paramSpec, std::vector<float> coarseSnapPoints, float maximum, bool wrap);

    StepRatio stepForValue(TKStepMode mode, float x) const;
    float snapParameterValueForMode(TKStepMode mode, float x) const;
    // Snapped in the mode, then (coarse mode with snap points) moved to the nearer snap point, the
    // lower one on a tie; never -0.
    float snapNormalisedValue(TKStepMode mode, float normalised) const;
    // The fine step to take from x in a direction, so that the move lands on the next value the
    // fine grid has there (the grid may be finer on one side of x than on the other).
    StepRatio nextSteppedValue(bool up, float x) const;

    // The next value above / below x in a step mode, wrapping past the ends when the grid wraps.
    float stepHelperUp(TKStepMode mode, float x) const;
    float stepHelperDown(TKStepMode mode, float x) const;

    // The step from e that skips values accepts() rejects (a parameter's disabled choices). Invalid
    // when there is none: without wrap when the search reaches the end of the range, with wrap after
    // one full cycle.
    QVNChecked<float> constrainedStep(bool up, TKStepMode mode, float e, const std::function<bool(float)>& accepts) const;

    float maximum() const { return maxValue; }
    bool wraps() const { return wrap; }

private:
    float snapFine(float x) const; // clamped into the range first, then snapped in fine mode

    QVNParamSpec paramSpec;
    std::vector<float> snapPoints;
    float maxValue;
    bool wrap;
};

struct TKParamSpec;

// The base rule of whether a control may take a step: always, except coarse steps of the bit-depth
// parameter of a toggle with unit kind 10 that would leave the 0..6 block or change its place in a
// group of three.
bool isStepAllowedByDefinition(const TKParamSpec& definition, TKStepMode mode, float from, float to);
