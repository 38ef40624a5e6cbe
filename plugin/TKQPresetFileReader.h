#pragma once

#include "plugin/TKPresetFile.h"
#include "plugin/TKPresetRecord.h"
#include "plugin/TKPresetSection.h"

#include "base/NestingLimitedJson.h"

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

// A section the reader lists: an object whose "section" is a string.
bool isReadableSection(const nlohmann::json& section);

// A preset entry the reader lists (when its channels fit): an object whose "name" is a string,
// whose "note" is absent, null or a string, whose "uuid" is absent or a string, and whose
// "channels" is absent, null or a list in which every element of two holds numbers or booleans.
bool isReadableEntry(const nlohmann::json& entry);

// Appends the file's favourite, its sections that keep a preset and their presets. A favourite,
// section or entry of the wrong type is passed over and reading goes on; it stays in the file.
// Only a failed allocation throws: what was appended before stays, and the section being read is
// not listed, so its presets name a section index that may not exist.
void read(const nlohmann::json& root, TKPresetFileKind kind, ChannelCounts channels,
          std::vector<TKPresetSection>& sections, std::vector<TKPresetRecord>& presets,
          std::vector<juce::String>& favourites);

// The parts of a preset file read reads (the product's and the legacy member, the favourite, the sections it
// lists with their presets' names, notes, uuids, channels and values), so that a parse for listing builds
// only those: read lists the same from them as from the whole document.
const JsonParts& listedParts();
} // namespace TKQPresetFileReader
