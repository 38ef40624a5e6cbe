#pragma once

#include "plugin/TKQMidiMap.h"

#include <cstdint>

namespace juce
{
// Whether a MIDI-map entry is one that MIDI decoding can produce and that names a parameter:
// pitch bend with number -1, controllers and notes 0..127, parameters 0..4.
constexpr bool isValidMidiMapEntry(int64_t type, int64_t number, int64_t parameterIndex)
{
    if (parameterIndex < 0 || parameterIndex > 4)
        return false;
    if (type == pitchBendMessage)
        return number == -1;
    if (type == controllerMessage || type == noteMessage)
        return number >= 0 && number <= 127;
    return false;
}
} // namespace juce
