/*
 * Reduces float blocks to a chosen word length by way of a double working copy. process() first
 * applies the settings changed since the last block, then sends the copy through the detector,
 * whose hooks call requantize() back with segments of it; that either rounds plainly or adds
 * dither with error feedback. The noise streams, the quantiser's error memory and shapingUsed
 * carry over between blocks and are reset together, so that a dithered passage after silence
 * starts from a known state.
 */
#include "dsp/DitherEngine.h"

#include "dsp/KaiserWindow.h"
#include "dsp/NoiseShapingDesign.h"
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"
#include "dsp/RoundHalfAway.h"

#include <algorithm>
#include <cmath>

namespace QVNDither
{
namespace
{
constexpr double kBlankingThresholdDecibels = -192.65919722494806; // about 2^-32
constexpr double kBlankingHoldSeconds = 0.5;
constexpr double kShapingWindowBeta = 5.0;

// Float blocks in and out of the double working copy, with the product's channel-count rules:
// equal counts channel by channel, a mono side spread to or taken from every channel, else the
// channels both sides have.
void copyToWork(const QVNAudioBuffer<float>& io, QVNAudioBuffer<double>& work, uint32_t n)
{
    const uint32_t ioChannels = io.getNumChannels();
    const uint32_t workChannels = work.getNumChannels();
    const uint32_t channels = ioChannels == 1 ? workChannels : std::min(ioChannels, workChannels);
    for (uint32_t ch = 0; ch < channels; ++ch)
        vQVN_vCopy(io.getChannel(ioChannels == 1 ? 0 : ch), work.getChannel(ch), n);
}

void copyFromWork(const QVNAudioBuffer<double>& work, QVNAudioBuffer<float>& io, uint32_t n)
{
    const uint32_t ioChannels = io.getNumChannels();
    const uint32_t workChannels = work.getNumChannels();
    const bool spread = workChannels == 1 && ioChannels != 1;
    // A stereo work buffer fills a mono io from its first channel alone; with 2 work and 6 io
    // channels, io channels 2 to 5 keep their input.
    const uint32_t channels = spread ? ioChannels : std::min(ioChannels, workChannels);
    for (uint32_t ch = 0; ch < channels; ++ch)
        vQVN_vCopy(work.getChannel(spread ? 0 : ch), io.getChannel(ch), n); // rounds to nearest
}
}

DitherEngine::DitherEngine(int32_t maxBlockSize, double rate, uint32_t numChannels, bool initiallyBlanked)
    : sampleRate(rate),
      workBuffer(numChannels),
      noise(std::make_unique<DitherNoise>(maxBlockSize)),
      ditherBuffer(numChannels),
      // A prepared size of 0 still runs blocks of 1: the detector reserves its events for them.
      detector(std::max(maxBlockSize, 1), rate, numChannels, initiallyBlanked, *this),
      filterLength(filterLengthFor(rate, vQVN_getNumParallel(static_cast<const double*>(nullptr)))),
      designLength(designLengthFor(rate)),
      halfLength(designLength / 2),
      targetCurve(halfLength, true),
      targetDecibels(halfLength, true),
      feedbackCoefficients(designLength, true),
      shapingWindow(filterLength, true),
      quantiser(numChannels, filterLength),
      designer(std::make_unique<QVNMinimumPhaseDesigner>(designLength, rate))
{
    const uint32_t blockLength = static_cast<uint32_t>(std::max(maxBlockSize, 1));
    workBuffer.setNumSamples(blockLength);
    ditherBuffer.setNumSamples(blockLength);
    detector.setThreshold(kBlankingThresholdDecibels, kBlankingHoldSeconds);
    kaiserWindow(shapingWindow.data(), filterLength, kShapingWindowBeta);
    designer->refillBinFrequencies();
    fillTargetCurve(targetDecibels.data(), designer->getBinFrequencies(), halfLength, sampleRate);
    targetCurveToDecibels(targetDecibels.data(), halfLength);
    // The quantiser keeps this pointer, so the array must outlive it: feedbackCoefficients is
    // declared before quantiser and so destroyed after it.
    quantiser.setCoefficients(feedbackCoefficients.data());
}

DitherEngine::~DitherEngine() = default;

void DitherEngine::process(QVNAudioBuffer<float>& io, uint32_t n)
{
    const int32_t bits = bitDepth.value;
    if (bitDepth.changed)
    {
        // A new word length restarts the running state even when it turns requantising off; with 0
        // or 32 bits io is then left as it came.
        requantizeActive = bits != 0 && bits != 32;
        detector.reset();
        clearErrorMemory();
        noise->reseed(DitherNoise::kSeed);
        shapingUsed = false;
    }

    if (requantizeActive)
    {
        copyToWork(io, workBuffer, n);

        if (bitDepth.changed)
        {
            noise->setWordLength(bits);
            // For 16 bits the scale is 2^15 = 32768 and the step 1/32768; as powers of two both
            // are exact.
            quantScale = std::ldexp(1.0, bits - 1);
            quantStep = 1.0 / quantScale;
            applyDitherAmount();
        }
        else if (ditherAmount.changed)
        {
            applyDitherAmount();
        }

        if (noiseShaping.changed || bitDepth.changed)
            redesignNoiseShaping();

        const bool blankingOn = autoBlanking.value == 1;
        if (blankingOn != detector.isEnabled())
        {
            detector.setEnabled(blankingOn);
            if (blankingOn)
                detector.reset();
        }

        // Without the detector the whole block goes as one segment straight to the above-threshold
        // hook, which also clears the blanked flag that requantize() tests.
        if (detector.isEnabled())
            detector.process(workBuffer, n);
        else
            detector.processAboveThreshold(workBuffer, n);

        copyFromWork(workBuffer, io, n);
    }

    // Consumed last, since bitDepth.changed is tested several times above. Changes of amount or
    // shaping made while requantising is off are consumed unapplied, but nothing is lost: only a
    // bit-depth change can turn it on, and that applies both.
    bitDepth.consume();
    ditherAmount.consume();
    noiseShaping.consume();
    autoBlanking.consume();
}

void DitherEngine::requantize(QVNAudioBuffer<double>& segment, uint32_t n)
{
    if (detector.isBlanked() != 0 || ditherAmount.value == 0)
    {
        roundPlainly(segment, n);
        // Reseeding refills the whole stream bank, so it is done once on leaving a dithered
        // passage and not for every silent segment.
        if (shapingUsed)
        {
            // The next dithered passage starts afresh, as after a reset.
            clearErrorMemory();
            noise->reseed(DitherNoise::kSeed);
            shapingUsed = false;
        }
        return;
    }
    ditherAndShape(segment, n);
}

void DitherEngine::reset()
{
    detector.reset();
    clearErrorMemory();
    noise->reseed(DitherNoise::kSeed);
    shapingUsed = false;
}

void DitherEngine::applyDitherAmount()
{
    switch (ditherAmount.value)
    {
    case 0: noise->setAmount(0.0); break;
    case 1: noise->setAmount(0.6); break;
    case 2: noise->setAmount(0.8); break;
    default: noise->setAmount(1.0); break;
    }
}

void DitherEngine::redesignNoiseShaping()
{
    scaleTarget(targetDecibels.data(), halfLength, noiseShapingStrength(noiseShaping.value, bitDepth.value),
                targetCurve.data(), designer->getDesignInput());
    designer->design(feedbackCoefficients.data());
    finishFeedbackCoefficients(feedbackCoefficients.data(), designLength, shapingWindow.data(), filterLength);
    // The address is unchanged, but the quantiser derives its all-zero test, reversed tail and
    // partial sums from the values, so it has to be handed them again after each design.
    quantiser.setCoefficients(feedbackCoefficients.data());
}

void DitherEngine::clearErrorMemory()
{
    quantiser.clear();
}

void DitherEngine::roundPlainly(QVNAudioBuffer<double>& segment, uint32_t n)
{
    // At 3 bits the scale is 4: 0.3 becomes 1.2, rounds to 1 and comes out as 0.25.
    const double scale = quantScale;
    const double step = quantStep;
    for (uint32_t ch = 0; ch < segment.getNumChannels(); ++ch)
    {
        double* x = segment.getChannel(ch);
        for (uint32_t i = 0; i < n; ++i)
            x[i] = roundHalfAway(x[i] * scale) * step;
    }
}

void DitherEngine::ditherAndShape(QVNAudioBuffer<double>& segment, uint32_t n)
{
    shapingUsed = true;
    // One bank serves the channels in turn and moves on with each call, so each channel gets its
    // own dither values.
    for (uint32_t ch = 0; ch < ditherBuffer.getNumChannels(); ++ch)
        noise->generate(ditherBuffer.getChannel(ch), n);

    // The feedback uses the L - 1 most recent errors against c[0 .. L - 2]; c[L - 1] = -1 is
    // the present error, which the rounding itself supplies.
    quantiser.process(segment, ditherBuffer, n, quantScale, quantStep);
}

}
