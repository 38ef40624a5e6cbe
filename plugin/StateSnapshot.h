#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

class TKQPresetController;

// The five parameter values with the current preset and its modified flag: one side of an undo
// step or of the A/B comparison (message thread).
struct StateSnapshot
{
    juce::AudioProcessor* processor = nullptr;
    // (parameter index, normalised value), in the order recorded.
    juce::Array<std::pair<int, float>> values;
    juce::String presetUuid;
    // The controller's modified flag when taken; true when the controller no longer exists.
    bool modified = false;
    std::weak_ptr<TKQPresetController> presetController;

    // Replaces the values with those of parameters 0..4 and records the uuid and the flag.
    void capture(juce::String uuid);
    // Sets the parameters, then marks the preset current (or restores only the flag when the
    // snapshot names none). Without the controller only the values are restored.
    void apply() const;
};
