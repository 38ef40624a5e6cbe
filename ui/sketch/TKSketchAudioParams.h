#pragma once

#include "plugin/TKQAudioParamsForUI.h"

#include <cstdint>

// The audio configuration a sketch is built for: the processor's editor snapshot without its hub link.
// Two configurations are equal when every field is.
struct TKSketchAudioParams
{
    int32_t processingBlockSize = 0;
    int32_t hostBlockSize = 0;
    double processingSampleRate = 0.0;
    double hostSampleRate = 0.0;
    int32_t numInputChannels = 0;
    int32_t numOutputChannels = 0;
    int32_t latencySamples = 0;
    int32_t inputLayout = -1;
    int32_t outputLayout = -1;

    bool operator==(const TKSketchAudioParams&) const = default;

    // A sketch can be built: blocks, a positive rate and channels on both sides.
    bool isUsable() const
    {
        return processingBlockSize != 0 && processingSampleRate > 0 && numInputChannels != 0 && numOutputChannels != 0;
    }
};

inline TKSketchAudioParams sketchParamsOf(const juce::TKQAudioParamsForUI& p)
{
    return { p.processingBlockSize, p.hostBlockSize, p.processingSampleRate, p.hostSampleRate, p.numInputChannels,
             p.numOutputChannels, p.latencySamples, p.inputLayout, p.outputLayout };
}
