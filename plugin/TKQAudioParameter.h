#pragma once

#include "plugin/TKQAtomicFloatPair.h"
#include "plugin/TKQAudioParameterUI.h"
#include "plugin/TKQMetaParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

namespace juce
{
// One host parameter, built from the product's parameter record of its index. The value is kept
// as a plain value (a choice index) in an atomic; the host sees normalised values 0..1.
//
// Threads: setValue, getValue and the texts on any thread (the host's, the message thread, the
// audio thread); without links the value path neither locks nor allocates. Gestures, the default
// value and the editor poll on the message thread only.
class TKQAudioParameter : public AudioProcessorParameterWithID, public TKQAudioParameterUI, public TKQMetaParameter
{
public:
    // Who opened a change gesture; overlapping sources make one host gesture.
    enum GestureSource : int32_t
    {
        pointerGesture = 0,
        keyboardGesture = 1,
        automaticGesture = 2, // links, MIDI, dropped files
    };

    // parameterIndex 0..4 (others throw std::out_of_range); initialValue plain, stored unsnapped.
    // The parameter ID is the index's decimal text unless a format needs another.
    TKQAudioParameter(int32_t parameterIndex, float initialValue);
    TKQAudioParameter(int32_t parameterIndex, float initialValue, const String& parameterID);

    float getValue() const override;
    // Snaps and clamps; ignored while not editable or not enabled, and for NaN. Tells nobody.
    void setValue(float normalisedValue) override;
    // setValue for a caller that already snapped the value (the audio thread's MIDI changes):
    // snappedPlainValue must be what setValue would snap normalisedValue to.
    void setSnappedValue(float normalisedValue, float snappedPlainValue);
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    // The English value text with its unit; maximumLength is not applied.
    String getText(float normalisedValue, int maximumLength) const override;
    // A choice label (exact, then ignoring case) or else the leading number as a plain value.
    float getValueForText(const String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    bool takeChangedValue(float& current, float& previous) override;
    float getCurrentNormalisedValue() override;

    void setValueFromLink(bool notifyHost, float normalisedValue) override;
    void linkedParameterChanged(unsigned int changedIndex) override;

    // Hides AudioProcessorParameter::setValueNotifyingHost so that listeners and the host are
    // told the value the parameter now holds, never the unsnapped request.
    void setValueNotifyingHost(float normalisedValue);

    void beginGesture(int32_t source);
    void endGesture(int32_t source);
    // Open gestures of one source (a control ends its keyboard gesture only when one is open).
    int32_t getGestureCount(int32_t source) const;

    // Ends the gesture of its source if the scope is left by an exception; on the normal path
    // the owner ends the gesture and calls release().
    class ScopedGesture
    {
    public:
        ScopedGesture(TKQAudioParameter& parameterToUse, int32_t sourceToUse)
            : parameter(&parameterToUse), source(sourceToUse)
        {
        }
        ~ScopedGesture()
        {
            if (parameter != nullptr)
                parameter->endGesture(source);
        }
        ScopedGesture(const ScopedGesture&) = delete;
        ScopedGesture& operator=(const ScopedGesture&) = delete;

        void release() noexcept { parameter = nullptr; }

    private:
        TKQAudioParameter* parameter;
        int32_t source;
    };

    // Whether a plain value is allowed: in range, not a disabled choice, not a disabled value.
    bool isValidValue(float plainValue) const;

    // The value text in a language, one space, then the unit (the space also without a unit).
    String getTextWithUnit(int language, float plainValue) const;

    // Set by the audio thread when MIDI changed the value during a block; taken on the message thread.
    std::atomic<bool> midiChanged { false };
    // Plain; message thread.
    float defaultValue;
    // Refused by isValidValue; refilled by preparation for the current channel counts.
    std::unordered_set<float> disabledValues;
    // Cleared by preparation while a layout override fixes the value.
    std::atomic<bool> editable { true };
    bool hidden = false;

    std::atomic<float> value;          // plain
    std::atomic<float> previousForDSP; // the value the latest change replaced, for the audio thread
    std::atomic<float> previousForUI;  // the same, for the editor
    TKQAtomicFloatPair dspCache;       // {plain, snapped plain}, the audio thread's cache

private:
    float normalisedThroughCache(float plainValue) const;
    // Stores a snapped plain value with its previous values and the editor's flag; returns the
    // value it replaced.
    float storePlainValue(float plainValue);
    // Stores a linked value without telling anyone.
    void storeLinkedValue(float normalisedValue);

    std::map<int32_t, int32_t> gestureCounts { { pointerGesture, 0 }, { keyboardGesture, 0 }, { automaticGesture, 0 } };
    const int32_t numSteps;
    const std::vector<bool> disabledChoices;
    const bool hasDisabledChoices;
    const bool automatable;
    const bool discrete;
    mutable TKQAtomicFloatPair normalisedCache; // {plain, normalised}, the cache of getValue
};
} // namespace juce
