#pragma once

#include <atomic>

namespace juce
{
// What the editor's 16 ms timer polls on a parameter (message thread).
class TKQAudioParameterUI
{
public:
    virtual ~TKQAudioParameterUI() = default;

    // Whether the value was set since the last call; then current and previous receive the
    // normalised value and the one the latest change replaced. Otherwise both stay untouched.
    virtual bool takeChangedValue(float& current, float& previous) = 0;
    virtual float getCurrentNormalisedValue() = 0;

protected:
    // Set by every stored change, cleared by takeChangedValue.
    std::atomic<bool> changedForUI { false };
};
} // namespace juce
