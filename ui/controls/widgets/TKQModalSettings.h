#pragma once

#include <juce_core/juce_core.h>

#include <map>

// What a modal view shows: whether it has a close button, and its values by key (a preset form's
// keys are TKQPresetFormKey).
struct TKQModalSettings
{
    bool closable = false;
    std::map<int, juce::var> values;

    bool operator==(const TKQModalSettings& other) const { return closable == other.closable && values == other.values; }
};
