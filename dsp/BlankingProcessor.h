#pragma once

#include "dsp/QVNThresholdProcessor.h"

namespace QVNDither
{
class DitherEngine;

/** The auto-blanking detector of the dither engine: marks silent segments as blanked, so that
    they are rounded plainly, and requantises each segment through the engine. Audio thread. */
template <typename T>
class BlankingProcessor final : public QVNThresholdProcessor<T>
{
public:
    BlankingProcessor(int32_t maxBlockSize, double rate, uint32_t numChannels, bool initiallyBlanked, DitherEngine& owner);

    void processAboveThreshold(QVNAudioBuffer<T>& segment, uint32_t n) override;
    void processBelowThreshold(QVNAudioBuffer<T>& segment, uint32_t n) override;
    void reset() override;

    /** 1 while the segment being requantised is silent. */
    int32_t isBlanked() const { return blanked; }

private:
    bool initialBlanked;
    int32_t blanked;
    DitherEngine* engine;
};

extern template class BlankingProcessor<double>;
}
