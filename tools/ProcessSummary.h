#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What qvn_plugin_host prints after processing, from the plug-in's input and output (same
// channels and length): the output's peak, the RMS of the difference, how the input's silent
// tail came out, and how many samples were not finite. NaN and infinite samples are counted
// apart and left out of the peak and the difference, so they never read as "no difference".
juce::String summariseProcessing(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                 double sampleRate);
