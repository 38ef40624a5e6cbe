#pragma once

#include "plugin/TKQMidiMap.h"
#include "base/TKQSignals.h"
#include "product/ParameterIndex.h"
#include "vector/QVNChecked.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <mutex>

// The processor's persistent extra state: the element "PluginState" that travels in the host's
// project with the last recorded preset, the instantiation version, the MIDI map, the parameter
// locks and the editor's own flags.
//
// Threads: the message thread, and the host's thread that saves or restores the state (on Linux
// not the message thread). One mutex guards the element and the MIDI-map cache; the audio thread
// never touches either.
class TKQPluginState : public TKQSignals::Trackable
{
public:
    // "LastPresetRecorded" empty, "InstantiationVersion" the product version, all locks off.
    TKQPluginState();

    void setLastPresetRecorded(const juce::String& uuid);
    juce::String getLastPresetRecorded() const;

    // The cached map, read from "MidiMap" first when the cache is invalid.
    juce::TKQMidiMap getMidiMap();
    // Writes "MidiMap" and caches the map. Tells nobody: the caller hands it to the audio side.
    void setMidiMap(const juce::TKQMidiMap& map);
    // Maps one (type, number) pair to a parameter within the stored map, as MIDI learn does.
    void setMidiMapEntry(std::pair<int32_t, int32_t> key, uint32_t parameterIndex);

    std::array<bool, QVNParameter::count> getParameterLockStates() const;
    void setParameterLockStates(std::array<bool, QVNParameter::count> flags);

    // The editor's own attributes ("AdvancedPaneOpen", "AdvancedPaneIsOpen").
    bool getBoolAttribute(const juce::Identifier& name) const;
    void setAttribute(const juce::Identifier& name, const juce::String& value);

    // A deep copy of the element, for saving.
    std::unique_ptr<juce::XmlElement> copyElement() const;
    // Replaces the element with a copy of a saved one and invalidates the cache; a saved element
    // without a version gets "3.6.4". The caller emits restored afterwards, outside the lock.
    void adopt(const juce::XmlElement& saved);

    // Emitted after a saved element was adopted, on the thread that restores; its one slot, the
    // processor's midiMapUpdated, is safe on any thread but the audio thread.
    TKQSignals::Signal<void()> restored;

private:
    mutable std::mutex mutex;
    juce::XmlElement element { "PluginState" };
    QVNChecked<juce::TKQMidiMap> midiMapCache;
};
