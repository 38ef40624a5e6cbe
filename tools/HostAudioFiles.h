#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

// The audio files qvn_plugin_host reads and the WAV files it writes. Both throw std::runtime_error
// with a one-line message naming the file.

struct InputAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    std::string warning; // a file cut short, or whose WAV data size was left at 0, says so here; empty otherwise
};

// A WAV, AIFF or FLAC file, opened and read as qvn_render_wav reads it (AudioInputFile.h), with the
// same reasons for a file it refuses; also refuses one of more frames than an AudioBuffer holds.
// Throws StopRequested when a stop signal arrives while reading.
InputAudio readInputAudio(const juce::File& file);

// 32-bit float, as FloatWavWriter writes it: an existing file stays whole when writing fails or a
// stop signal arrives (StopRequested).
void writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
