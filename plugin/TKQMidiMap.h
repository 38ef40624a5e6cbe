#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace juce
{
// What kind of MIDI message drives a parameter. The processor knows it as
// TKQAudioProcessor::MidiMessageType.
enum TKQMidiMessageType : int32_t
{
    pitchBendMessage = 0,  // number always -1
    controllerMessage = 1, // number = controller
    noteMessage = 2,       // note on, note off, polyphonic pressure; number = note
    otherMessage = 3,      // never mapped, never learnt
};

// (message type, number) -> index of the parameter 0..4 that the message drives.
using TKQMidiMap = std::map<std::pair<int32_t, int32_t>, uint32_t>;
} // namespace juce
