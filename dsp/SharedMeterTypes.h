#pragma once

#include "dsp/MeterData.h"
#include "dsp/QVNAudioBuffer.h"

#include <cstdint>
#include <memory>

// The items the audio thread hands to the meters of the render side.
namespace SharedMeterTypes
{
// One value per item (the status light's input).
template <typename T>
struct DataPoint : MeterData
{
    T value = 0;
};

// One block of audio per item. The buffer is built on the registering thread, sized to the
// longest block the meter accepts; a push copies numSamples samples into it.
template <typename T>
struct QVNAudioBufferMeter : MeterData
{
    QVNAudioBufferMeter(unsigned numChannels, unsigned maxSamples)
        : buffer(std::make_unique<QVNAudioBuffer<T>>(numChannels))
    {
        buffer->setNumSamples(maxSamples);
    }

    std::unique_ptr<QVNAudioBuffer<T>> buffer;
    int32_t numSamples = 0;
};
}
