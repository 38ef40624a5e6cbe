#pragma once

#include <cstdint>
#include <memory>

class MeterMessaging;

namespace juce
{
// The nine numbers of a processing configuration: what a sketch is built for. Two configurations are equal
// when every field is.
struct TKQAudioConfiguration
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

    bool operator==(const TKQAudioConfiguration&) const = default;

    // A sketch can be built: blocks, a positive rate and channels on both sides.
    bool isUsable() const
    {
        return processingBlockSize != 0 && processingSampleRate > 0 && numInputChannels != 0 && numOutputChannels != 0;
    }
};

// The processing configuration as the editor and the render thread see it: an immutable value,
// published by preparation through the processor's two snapshot movers. The hub link is weak,
// so a snapshot that outlives a rebuild never keeps the old hub alive.
// The processor knows it as TKQAudioProcessor::AudioParamsForUI.
struct TKQAudioParamsForUI : TKQAudioConfiguration
{
    std::weak_ptr<MeterMessaging> meterHub;

    const TKQAudioConfiguration& configuration() const { return *this; }
};
} // namespace juce
