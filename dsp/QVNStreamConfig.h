#pragma once

#include <cstdint>
#include <memory>

class QVNResetter;

// What a resettable building block is built from: its block size and rate, the resetter of
// the DSP that owns it (may be empty) and its channel count. QVNAbstractDSP names it StreamConfig.
struct QVNStreamConfig
{
    int32_t blockSize = 0;
    double sampleRate = 0.0;
    std::shared_ptr<QVNResetter> resetter;
    int32_t numChannels = 0;
};
