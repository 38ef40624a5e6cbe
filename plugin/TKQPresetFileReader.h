#pragma once

#include "plugin/TKPresetFile.h"
#include "plugin/TKPresetRecord.h"
#include "plugin/TKPresetSection.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

// Turns one parsed preset file into listed sections and presets (message thread).
namespace TKQPresetFileReader
{
// The channel counts of the main buses that "channels" filters are matched against.
struct ChannelCounts
{
    int32_t inputs = 0;
    int32_t outputs = 0;
};

// Appends the file's favourite, its sections that keep a preset and their presets. Throws at the
// first malformed entry (a JSON type error, say): what was appended before stays, and the section
// being read is not listed, so its presets name a section index that may not exist.
void read(const nlohmann::json& root, TKPresetFileKind kind, ChannelCounts channels,
          std::vector<TKPresetSection>& sections, std::vector<TKPresetRecord>& presets,
          std::vector<juce::String>& favourites);
} // namespace TKQPresetFileReader
