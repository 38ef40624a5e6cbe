#pragma once

#include "plugin/ChangeAction.h"
#include "plugin/StateSnapshot.h"
#include "base/TKQSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TKQPresetController;
class TKQUndoManager;

// Listens to the processor's parameters: re-emits their changes, records change gestures and
// preset loads as undo steps, runs the A/B comparison and applies the linked-parameter rules
// while a gesture is open on a driving parameter.
//
// Threads: audioProcessorParameterChanged on whichever thread changed the value (the host's for
// automation); without an open linked gesture it only emits valueChanged. Everything else on
// the message thread.
class TKQParameterManager : public juce::AudioProcessorListener, public TKQSignals::Trackable
{
public:
    TKQParameterManager(juce::AudioProcessor* processor, TKQUndoManager* undoManager);
    ~TKQParameterManager() override;

    TKQParameterManager(const TKQParameterManager&) = delete;
    TKQParameterManager& operator=(const TKQParameterManager&) = delete;

    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float normalisedValue) override;
    void audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* processor, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index) override;

    // A preset load (or a paste) opens one undo step of its own...
    void beginPresetChange(juce::String uuid);
    // ...recorded here; nothing happens without a matching begin.
    void endPresetChange(juce::String uuid);

    // Flips the side being edited and returns it (0 "A", 1 "B"). With copy both sides take the
    // current state; otherwise the side left is stored and the side entered, if stored, applied.
    int toggleAB(const juce::String& uuid, bool copy);
    void storeSnapshot(juce::String label, juce::String uuid);
    // The parameters that parameter index constrains.
    std::vector<int> linkedTargets(uint32_t index) const;

    TKQSignals::Signal<void(int, float)> valueChanged;
    juce::AudioProcessor* processor;
    TKQUndoManager* undoManager;
    std::unique_ptr<ChangeAction> pendingAction;
    std::map<std::string, std::shared_ptr<StateSnapshot>> abSnapshots;
    std::unordered_set<int> linkedGestures;
    std::weak_ptr<TKQPresetController> presetController;
    int abState = 0;

private:
    float normalisedValueOf(int index) const;
    bool controllerModified() const;
    void applyLinkRules(int index, float normalisedValue);
};
