#pragma once

#include "plugin/TKQMidiMap.h"

#include <string>

// The stored form of the MIDI map: a compact JSON array of [[type, number], parameter] items in
// map order, for example [[[0,-1],2],[[1,7],1]].
namespace TKQMidiMapJson
{
std::string write(const juce::TKQMidiMap& map);

// Never throws. Reading stops at the first item that is not an entry the processor can use
// (or at a JSON error) and keeps the entries read before it; a later item replaces an earlier
// one with the same key.
juce::TKQMidiMap read(const std::string& text);
} // namespace TKQMidiMapJson
