#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// What qvn_plugin_host prints after processing, gathered block by block from the plug-in's input and
// output (the same channels): the output's peak, the RMS of the difference, how the input's silent
// tail came out, and how many samples were not finite. NaN and infinite samples are counted apart
// and left out of the peak and the difference, so they never read as "no difference".
class ProcessSummary
{
public:
    // The next frames of the plug-in's input and of its output for them.
    void add(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int frames);

    juce::String text(double sampleRate) const;

private:
    std::int64_t frames = 0;
    // Past the last frame that was not exact zeros in every channel (0 while none was).
    std::int64_t inputSoundEnd = 0;
    std::int64_t outputSoundEnd = 0;
    double peak = 0.0;
    double sumOfSquares = 0.0;
    std::int64_t compared = 0;
    std::int64_t nonFiniteIn = 0;
    std::int64_t nonFiniteOut = 0;
};
