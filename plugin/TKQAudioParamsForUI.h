#pragma once

#include <cstdint>
#include <memory>

class MeterMessaging;

namespace juce
{
// The processing configuration as the editor and the render thread see it: an immutable value,
// published by preparation through the processor's two snapshot movers. The hub link is weak,
// so a snapshot that outlives a rebuild never keeps the old hub alive.
// The processor knows it as TKQAudioProcessor::AudioParamsForUI.
struct TKQAudioParamsForUI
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
    std::weak_ptr<MeterMessaging> meterHub;
};
} // namespace juce
