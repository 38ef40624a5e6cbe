#pragma once

#include "dsp/BlankingProcessor.h"
#include "dsp/DitherNoise.h"
#include "dsp/ErrorFeedbackQuantiser.h"
#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNMinimumPhaseDesigner.h"
#include "dsp/QVNTrackedValue.h"
#include "vector/QVNArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QVNDither
{
/** The signal path: requantises blocks to a word length with triangular dither, error-feedback
    noise shaping through a minimum-phase filter designed for the sample rate, and auto blanking
    of digital silence.

    Built where the product DSP is built (allocates everything then). The setters, process and
    reset run on the audio thread and never allocate, lock or throw; a change of bit depth or of
    the noise-shaping choice redesigns the filter in place within the next block. */
class DitherEngine
{
public:
    DitherEngine(int32_t maxBlockSize, double sampleRate, uint32_t numChannels, bool initiallyBlanked);
    ~DitherEngine();

    DitherEngine(const DitherEngine&) = delete;
    DitherEngine& operator=(const DitherEngine&) = delete;

    /** Word length in bits; 0 and 32 leave the audio untouched. */
    void setBitDepth(int32_t bits) { bitDepth.set(bits); }
    /** 0 "None" (plain rounding), 1 "Low", 2 "Optimal", 3 "High". */
    void setDitherAmount(int32_t index) { ditherAmount.set(index); }
    /** 0 "Optimal", 1 "None", 2 "Low", 3 "Medium", 4 "High". */
    void setNoiseShaping(int32_t index) { noiseShaping.set(index); }
    /** 1 stops the dither while the input stays digitally silent. */
    void setAutoBlanking(int32_t on) { autoBlanking.set(on); }

    /** Processes the first n samples of io in place; n is at most the maximum block size. */
    void process(QVNAudioBuffer<float>& io, uint32_t n);

    /** Requantises n samples of every channel of segment in place; called by the detector's hooks. */
    void requantize(QVNAudioBuffer<double>& segment, uint32_t n);

    /** Back to the initial running state: detector silent, error memories cleared, noise restarted.
        The settings and the filter stay. */
    void reset();

    /** 1 while the last requantised segment was silent (rounded plainly). */
    int32_t isBlanked() const { return detector.isBlanked(); }

    /** The dither-amount index in force; 0 means the last segment got no dither. */
    int32_t getDitherAmount() const { return ditherAmount.value; }
    const BlankingProcessor<double>& getDetector() const { return detector; }

    uint32_t getFilterLength() const { return filterLength; }
    uint32_t getDesignLength() const { return designLength; }
    /** designLength values: the reversed, negated feedback filter, zero from filterLength on. */
    const double* getFeedbackCoefficients() const { return feedbackCoefficients.data(); }
    /** halfLength values: the target of the last design in decibels, scaled by its strength. */
    const double* getTargetCurve() const { return targetCurve.data(); }
    const double* getShapingWindow() const { return shapingWindow.data(); }

private:
    void applyDitherAmount();
    void redesignNoiseShaping();
    void clearErrorMemory();
    void roundPlainly(QVNAudioBuffer<double>& segment, uint32_t n);
    void ditherAndShape(QVNAudioBuffer<double>& segment, uint32_t n);

    double sampleRate;
    QVNAudioBuffer<double> workBuffer;
    QVNTrackedValue<int32_t> bitDepth { 0 };
    QVNTrackedValue<int32_t> ditherAmount { 2 };
    QVNTrackedValue<int32_t> noiseShaping { 0 };
    QVNTrackedValue<int32_t> autoBlanking { 1 };
    bool shapingUsed = false;
    bool requantizeActive = false;
    std::unique_ptr<DitherNoise> noise;
    QVNAudioBuffer<double> ditherBuffer;
    double quantScale = 1.0;
    double quantStep = 1.0;
    BlankingProcessor<double> detector;
    uint32_t filterLength;
    uint32_t designLength;
    uint32_t halfLength;
    QVNArray<double> targetCurve;
    // The target in decibels before the strength: it depends on the sample rate alone, so it is
    // computed once and a redesign only scales it.
    QVNArray<double> targetDecibels;
    QVNArray<double> feedbackCoefficients;
    QVNArray<double> shapingWindow;
    ErrorFeedbackQuantiser quantiser;
    std::unique_ptr<QVNMinimumPhaseDesigner> designer;
};
}
