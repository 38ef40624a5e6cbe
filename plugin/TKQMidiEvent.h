#pragma once

#include "plugin/TKQMidiMap.h"

#include <cstdint>

namespace juce
{
// One incoming MIDI message as the MIDI map sees it. The channel is ignored: a controller
// maps the same on every channel.
struct TKQMidiEvent
{
    int32_t sampleOffset = 0; // within the block
    int32_t type = otherMessage;
    int32_t number = 0;
    float value = 0.0f; // 0..1
    bool noteOn = false;
    bool isNote = false;

    // Audio thread: decodes the raw bytes; the offset is limited to the block's samples.
    static TKQMidiEvent decode(const uint8_t* data, int32_t size, int32_t timeStamp, int32_t blockSize) noexcept;
};
} // namespace juce
