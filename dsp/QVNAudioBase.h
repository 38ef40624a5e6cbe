#pragma once

#include "dsp/QVNResettable.h"

#include <cstdint>

// A resettable block that works in blocks of samples at a fixed rate.
class QVNAudioBase : public QVNResettable
{
public:
    explicit QVNAudioBase(const QVNStreamConfig& config)
        : QVNResettable(config), blockSize(static_cast<uint32_t>(config.blockSize)), sampleRate(config.sampleRate)
    {
    }

    uint32_t getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }

protected:
    uint32_t blockSize;
    double sampleRate;
};
