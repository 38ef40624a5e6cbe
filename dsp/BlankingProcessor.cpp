/*
 * Turns the threshold detector's verdict on a segment into the blanked flag, then hands the
 * segment to the engine, whose requantize() reads that flag back, so the flag must be set first.
 */
#include "dsp/BlankingProcessor.h"

#include "dsp/DitherEngine.h"

namespace QVNDither
{
template <typename T>
BlankingProcessor<T>::BlankingProcessor(int32_t maxBlockSize, double rate, uint32_t numChannels, bool initiallyBlanked,
                                        DitherEngine& owner)
    : QVNThresholdProcessor<T>(maxBlockSize, rate, numChannels),
      initialBlanked(initiallyBlanked),
      blanked(1),
      engine(&owner)
{
    // Only the base is reset, so blanked stays 1 here; initialBlanked takes effect from the first
    // reset() on.
    QVNThresholdProcessor<T>::reset();
}

template <typename T>
void BlankingProcessor<T>::processAboveThreshold(QVNAudioBuffer<T>& segment, uint32_t n)
{
    blanked = 0;
    engine->requantize(segment, n);
}

template <typename T>
void BlankingProcessor<T>::processBelowThreshold(QVNAudioBuffer<T>& segment, uint32_t n)
{
    blanked = 1;
    engine->requantize(segment, n);
}

template <typename T>
void BlankingProcessor<T>::reset()
{
    blanked = initialBlanked ? 1 : 0;
    QVNThresholdProcessor<T>::reset();
}

template class BlankingProcessor<double>;
}
