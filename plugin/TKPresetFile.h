#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Which preset file a preset or a section came from.
enum class TKPresetFileKind : int32_t
{
    factory = 0,
    user = 1,
};

// One preset file. A user path may start with "~" for the home folder; a factory path is
// relative to the plug-in's bundle folder.
struct TKPresetFile
{
    TKPresetFileKind kind = TKPresetFileKind::factory;
    juce::String path;
};
