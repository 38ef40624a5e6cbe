#pragma once

#include <cstdint>
#include <map>
#include <utility>

// The kind of MIDI message a map entry listens to.
enum TKQMidiMessageType : int32_t
{
    pitchBendMessage = 0,  // the number is always -1
    controllerMessage = 1, // the number is the controller number
    noteMessage = 2,       // note on, note off and polyphonic pressure; the number is the note
    otherMessage = 3,      // never mapped and never learnt
};

// (message type, number) -> index of the parameter (0..4) the message drives, ordered by type,
// then number. The audio thread keeps its own copy; the plug-in state stores the map.
using TKQMidiMap = std::map<std::pair<TKQMidiMessageType, int32_t>, uint32_t>;

// Whether an entry is one that MIDI decoding can produce and a parameter exists for.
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
