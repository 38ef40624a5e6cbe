#pragma once

#include "plugin/TKPresetFile.h"
#include "product/ParameterIndex.h"
#include "vector/QVNChecked.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// One preset as read from a preset file.
struct TKPresetRecord
{
    // The index its section would get in the controller's sections. After a read cut short (a
    // failed allocation) it may name no listed section (or a later file's section): check before use.
    uint32_t sectionIndex = 0;
    juce::String name;
    juce::String note; // empty when the file has none
    juce::String uuid; // empty when the file has none
    // Which of its file's listable entries with this uuid it is (0 the first): with the uuid it
    // names the one entry the writers change, also where uuids repeat. Entries without a uuid are
    // counted as those with an empty one.
    QVNChecked<uint32_t> uuidOccurrence;
    // Normalised values as read, by parameter ID 0..4, not range-checked; invalid where the file
    // gives no number.
    std::array<QVNChecked<float>, QVNParameter::count> values {};
    TKPresetFileKind fileKind = TKPresetFileKind::factory;
};
