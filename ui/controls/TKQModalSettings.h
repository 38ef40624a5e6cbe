#pragma once

#include <juce_core/juce_core.h>

#include <map>

// What a modal view shows: whether it has a close button, and its values by key (key 0: a preset
// form's kind, 1 name, 2 note, 3 the preset's uuid, 4 make default).
struct TKQModalSettings
{
    bool closable = false;
    std::map<int, juce::var> values;

    bool operator==(const TKQModalSettings& other) const { return closable == other.closable && values == other.values; }
};
