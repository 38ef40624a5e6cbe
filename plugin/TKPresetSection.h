#pragma once

#include "plugin/TKPresetFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// One listed section: a contiguous run of presets of one file, at least one.
struct TKPresetSection
{
    juce::String title;
    bool expanded = false; // its state in the preset browser
    uint32_t firstPreset = 0;
    uint32_t presetCount = 0;
    uint32_t endPreset = 0; // firstPreset + presetCount
    TKPresetFileKind fileKind = TKPresetFileKind::factory;
};
