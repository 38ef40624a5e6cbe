#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The WAV files qvn_plugin_host reads and writes. Both throw std::runtime_error with a one-line
// message naming the file.

struct WavAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Any WAV file libsndfile reads (PCM, 32- or 64-bit float, WAVEX, RF64), as qvn_render_wav reads
// it; refuses a missing, empty or non-WAV file and one without samples.
WavAudio readWavFile(const juce::File& file);

// 32-bit float.
void writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
