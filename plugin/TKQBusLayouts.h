#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace juce
{
// Bus-layout codes 0..24: the channel sets the product definition knows, in code order.
// Any other set is -1; any other code gives the disabled set.
int32_t layoutForChannelSet(const AudioChannelSet& set);
AudioChannelSet channelSetForLayout(int32_t layoutCode);

// Of the supported (input, output) layout pairs, the one with the most channels; the earlier wins a tie.
std::pair<int32_t, int32_t> defaultBusLayouts();

// The DSP's speaker code of each channel of the set, in channel order.
std::vector<int32_t> channelCodesFor(const AudioChannelSet& set);
} // namespace juce
