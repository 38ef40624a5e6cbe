#pragma once

#include "plugin/TKQAudioProcessor.h"
#include "product/ProductDSPDefinition.h"

#include <cmath>
#include <memory>

// A prepared processor on a test thread that is also the message thread.
namespace processor_test
{
inline std::unique_ptr<juce::TKQAudioProcessor> preparedProcessor(int blockSize, double sampleRate = 48000.0)
{
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}

// Plain value of a parameter, set as the host would.
inline void setPlain(juce::TKQAudioProcessor& processor, size_t index, float plainValue)
{
    processor.parameters[index]->setValue(plainValue / paramSpecs[index].maxValue);
}

// Requantisation alone: no dither, no noise shaping, so 8 bits are plain rounding to 2^-7 steps.
inline void plainRequantisation(juce::TKQAudioProcessor& processor)
{
    setPlain(processor, 2, 0.0f); // dither "None"
    setPlain(processor, 4, 1.0f); // noise shaping "None"
}

inline juce::AudioBuffer<float> sine(int numSamples, int channels = 2, float amplitude = 0.3f)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(c, i, amplitude * std::sin(0.0731f * static_cast<float>(i) + 0.5f * static_cast<float>(c)));
    return buffer;
}

inline bool onEightBitGrid(float sample)
{
    const float scaled = sample * 128.0f;
    return scaled == std::round(scaled);
}

inline juce::MidiMessage controller(int number, int value)
{
    return juce::MidiMessage::controllerEvent(1, number, value);
}
} // namespace processor_test
