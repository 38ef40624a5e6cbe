#pragma once

#include "plugin/TKQPluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The state blob the host keeps in its project: the element "MYPLUGINSETTINGS" with the normalised
// value of each parameter as "_<ID>" and a copy of "PluginState", in JUCE's binary XML wrapper.
// The same bytes whichever plug-in format writes them.
//
// Threads: the thread the host saves or restores on; the plug-in state takes its own lock.
class TKQStateBlob
{
public:
    static void write(const juce::AudioProcessor& processor, const TKQPluginState& pluginState, juce::MemoryBlock& destData);

    // Adopts a saved "PluginState" (then emits its restored signal) and sets the parameters
    // (notifying the host). Bytes that are no state of this plug-in change nothing.
    static void read(juce::AudioProcessor& processor, TKQPluginState& pluginState, const void* data, int sizeInBytes);

    // The root element of a blob of this plug-in, or null. A blob shorter than the length in its
    // header is refused as cut off. An XML text longer than
    // maximumTextBytes or with more than maximumTags tags, a document type declaration (or any
    // "<!") and text that is no UTF-8 are refused before parsing: the parser's time grows steeply
    // with the length of an attribute, and its recursion with nesting and declared entities.
    // Saved states are far smaller: a full MIDI map takes about 5 kB.
    static std::unique_ptr<juce::XmlElement> unwrap(const void* data, int sizeInBytes);

    static constexpr int maximumTextBytes = 128 * 1024;
    static constexpr int maximumTags = 64;
};
