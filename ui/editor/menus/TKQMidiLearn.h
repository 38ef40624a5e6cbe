#pragma once

#include "plugin/TKQAudioProcessor.h"
#include "ui/render/TKQSkiaComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The editor's side of MIDI learn: the menu listing the mappings, their removal, and the glowing
// frame shown while learning is armed. Message thread, except the frame's painter (render thread).

using TKQMidiMapKey = std::pair<int32_t, int32_t>; // (message type, number)

// "Pitch Bend", "CC #74", "Note Db4" (flat names, middle C is C4) or nothing for other types, then
// ": " and the parameter's display name.
juce::String midiMappingText(TKQMidiMapKey key, uint32_t parameterIndex);

// "Mapped (n) " listing every mapping in key order (choosing one removes it), "Clear All" when there is
// one, a separator and "MIDI Learn…", ticked while learning is armed. The removals go to clear.
juce::PopupMenu buildMidiLearnMenu(const juce::TKQMidiMap& map, bool learning,
                                   const std::function<void(std::vector<TKQMidiMapKey>)>& clear);

// Removes the keys from the plug-in state's map and hands the reduced map to the audio thread through
// the processor's map hand-over, which keeps the newest map until the audio thread takes it (a full
// ring cannot lose it). Returns the reduced map.
juce::TKQMidiMap removeMidiMappings(juce::TKQAudioProcessor& processor, const std::vector<TKQMidiMapKey>& keys);

// The frame over the whole editor while learning is armed: a deep pink stroke blurred into a glow along
// the inner edges. Takes no clicks.
class TKQMidiLearnOverlay : public juce::TKQSkiaComponent
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        // Render thread: the frame at the overlay's current size (read from its Scaffold).
        void paint(SkCanvas* canvas) override;
    };

    static constexpr uint32_t glowColour = 0xffff1493;

    TKQMidiLearnOverlay();
};
