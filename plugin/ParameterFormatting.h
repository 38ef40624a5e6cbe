#pragma once

// Value texts and unit labels of the host parameters. Any thread except the audio thread:
// they allocate. A plain value of -1 or below (or NaN), or one whose integer part reaches the
// number of choice labels, throws std::out_of_range; callers pass snapped values.

#include "product/QVNParamSpec.h"
#include "product/TKParamSpec.h"

#include <juce_core/juce_core.h>

struct FormattedParameterValue
{
    juce::String text;
    bool fromValueLabel = false; // the text is one of the record's fixed value labels
};

// singleChoiceAsLabel: a record with one label shows it instead of "On"/"Off".
// keepFormatForZero: zero keeps the record's format even in display mode 10.
FormattedParameterValue formatParameterValue(unsigned int index, bool singleChoiceAsLabel, int language,
                                             bool keepFormatForZero, float plainValue);
FormattedParameterValue formatParameterValue(const TKParamSpec& record, const QVNParamSpec& dspSpec,
                                             bool singleChoiceAsLabel, int language, bool keepFormatForZero,
                                             float plainValue);

// The unit shown after a value text; empty when none. alwaysUnit keeps it after long texts.
juce::String parameterUnitLabel(unsigned int index, bool alwaysUnit, float plainValue);
juce::String parameterUnitLabel(const TKParamSpec& record, const QVNParamSpec& dspSpec, bool alwaysUnit,
                                float plainValue);
