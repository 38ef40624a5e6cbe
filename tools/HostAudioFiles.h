#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

// The WAV files qvn_plugin_host reads and writes. Both throw std::runtime_error with a one-line
// message naming the file.

struct WavAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    std::string warning; // a file cut short says so here; empty otherwise
};

// Any WAV file libsndfile reads (PCM, 32- or 64-bit float, WAVEX, RF64), as qvn_render_wav reads
// it; refuses a missing, empty or non-WAV file, one without channels, sample rate or samples.
// Throws StopRequested when a stop signal arrives while reading.
WavAudio readWavFile(const juce::File& file);

// 32-bit float, as FloatWavWriter writes it: an existing file stays whole when writing fails or a
// stop signal arrives (StopRequested).
void writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
