#pragma once

#include "dsp/DitherEngine.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

// Drives a dither engine the way the product does: settings before a block, then process.
struct EngineHarness
{
    using Signal = std::vector<std::vector<float>>; // per channel

    EngineHarness(double sampleRate, uint32_t maxBlock, uint32_t channels = 2)
        : engine(static_cast<int32_t>(maxBlock), sampleRate, channels, true), io(channels), blockSize(maxBlock)
    {
        io.setNumSamples(maxBlock);
    }

    void configure(int32_t bits, int32_t ditherAmount, int32_t noiseShaping, int32_t autoBlanking)
    {
        engine.setBitDepth(bits);
        engine.setDitherAmount(ditherAmount);
        engine.setNoiseShaping(noiseShaping);
        engine.setAutoBlanking(autoBlanking);
    }

    /** One block of n samples from offset of input; the result is written to output. */
    void processBlock(const Signal& input, Signal& output, size_t offset, uint32_t n)
    {
        for (uint32_t ch = 0; ch < io.getNumChannels(); ++ch)
            for (uint32_t i = 0; i < n; ++i)
                io.getChannel(ch)[i] = input[ch][offset + i];
        engine.process(io, n);
        for (uint32_t ch = 0; ch < io.getNumChannels(); ++ch)
            for (uint32_t i = 0; i < n; ++i)
                output[ch][offset + i] = io.getChannel(ch)[i];
    }

    /** The whole input in blocks of the maximum size (the last one shorter). */
    Signal run(const Signal& input)
    {
        Signal output(input.size(), std::vector<float>(input[0].size()));
        for (size_t offset = 0; offset < input[0].size(); offset += blockSize)
            processBlock(input, output, offset,
                         static_cast<uint32_t>(std::min<size_t>(blockSize, input[0].size() - offset)));
        return output;
    }

    QVNDither::DitherEngine engine;
    QVNAudioBuffer<float> io;
    uint32_t blockSize;
};

inline EngineHarness::Signal constantSignal(uint32_t channels, size_t length, float value)
{
    return EngineHarness::Signal(channels, std::vector<float>(length, value));
}

// A sine per channel (the channels a little apart in phase) plus a little uniform noise.
inline EngineHarness::Signal sineSignal(uint32_t channels, size_t length, double amplitude, double frequency,
                                        double sampleRate, double noiseAmplitude = 0.0, uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    EngineHarness::Signal signal(channels, std::vector<float>(length));
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < length; ++i)
            signal[ch][i] = static_cast<float>(
                amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate + 0.3 * ch) + noiseAmplitude * noise(random));
    return signal;
}
