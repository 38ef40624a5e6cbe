#pragma once

#include "dsp/DotProductTail.h"
#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNRealtimeCircBufferContiguous.h"
#include "dsp/WindowSumSlices.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QVNDither
{
/** Requantisation with error feedback, the inner loop of the dither engine: from each sample the
    feedback sum (the vector backend's dot product of the channel's earlier errors with the
    filter) is subtracted, the dither added, the result rounded to the grid, and the error joins
    the channel's memory. A non-finite error clears that channel's memory.

    The feedback sum is the backend's dot product bit for bit, but computed in two parts at
    different times: the backend sums whole blocks of older errors first and the newest `tail`
    errors one after another, so the block part and all but the last step of the tail are done
    while earlier samples are still being quantised; a sample waits on its predecessor only
    for one multiply-add and one addition. A filter without a non-zero feedback tap ("None")
    skips the sum, which is then +0 for any finite memory, exactly.

    Built where the engine is built, with the backend it will run installed; the rest runs on
    the audio thread without allocating. */
class ErrorFeedbackQuantiser
{
public:
    ErrorFeedbackQuantiser(uint32_t numChannels, uint32_t filterLength);
    ~ErrorFeedbackQuantiser();

    ErrorFeedbackQuantiser(const ErrorFeedbackQuantiser&) = delete;
    ErrorFeedbackQuantiser& operator=(const ErrorFeedbackQuantiser&) = delete;

    /** The filter: filterLength values, the first filterLength - 1 against the earlier errors,
        oldest first (the last is the present error's own -1). Read in place until replaced. */
    void setCoefficients(const double* coefficients);

    /** Every error memory and partial sum back to zero. */
    void clear();

    /** Quantises n samples of every channel of segment in place to multiples of step = 1 / scale,
        after adding the same channel's dither. */
    void process(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                 double step);

    /** The newest error of a channel, which the next sample puts into its memory. */
    double getLatestError(uint32_t ch) const { return channels[ch].error; }
    /** The memory of a channel: filterLength earlier errors, oldest first. */
    const double* getErrorMemory(uint32_t ch) { return channels[ch].memory->at(0); }

    uint32_t getFilterLength() const { return taps + 1; }

    // Tail sums are advanced a 256-bit vector at a time; their slots are padded to whole vectors.
    static constexpr uint32_t kTailVector = 4;
    const DotProductTail& getTail() const { return tail; }

private:
    struct Channel
    {
        std::unique_ptr<QVNRealtimeCircBufferContiguous<double>> memory;
        double error = 0.0;
        // Tail sums of the coming samples, slot = sample index mod tail length; padded.
        std::vector<double> tails;
        // Block sums of the coming samples, slot = sample index mod its length, whole batches.
        std::vector<double> blocks;
        // The batch in flight whose block sums the fused loop computes a slice per sample.
        WindowSlices slices;
    };

    // Where the next sample stands in the rings, shared by every channel.
    struct Phase
    {
        uint32_t tail = 0;
        uint32_t block = 0;
        // Samples until the next batch of block sums is due.
        uint32_t untilBatch = 0;
    };

    // Block sums computed by one sliding dot product, at most: enough windows to share the
    // loads, few enough that the batch interleaves with the samples' serial rounding.
    static constexpr uint32_t kBatch = 8;

    struct Loop;

    void rebuildPartialSums();
    // Clears the channel after a non-finite error; returns the error to go on with.
    [[gnu::cold]] double recover(Channel& channel);
    void advance(Phase& phase, uint32_t n) const;
    Phase startPhase() const;
    uint32_t paddedTail() const { return (tail.length + kTailVector - 1) / kTailVector * kTailVector; }

    [[gnu::target("sse4.1")]] void processRounded(QVNAudioBuffer<double>& segment,
                                                  const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                                                  double step);
    [[gnu::target("avx,fma"), gnu::flatten]] void processFused(QVNAudioBuffer<double>& segment,
                                                 const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                                                 double step);
    [[gnu::target("avx512f,avx2,fma"), gnu::flatten]] void processWideSliced(QVNAudioBuffer<double>& segment,
                                                                         const QVNAudioBuffer<double>& dither,
                                                                         uint32_t n, double scale, double step);
    [[gnu::target("sse4.1")]] void processUnshaped(QVNAudioBuffer<double>& segment,
                                                   const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                                                   double step);

    uint32_t taps;
    DotProductTail tail;
    uint32_t head;
    uint32_t batch;
    // Samples by which the second channel of a pair computes its batch after the first: half a
    // batch where the tail leaves room for it.
    uint32_t lag;
    // The fused loop computes each batch in slices of this width (wide: a lone channel's only),
    // else in one call.
    SliceWidth sliceWidth = SliceWidth::none;
    const double* coefficients = nullptr;
    bool silent = true;
    // The tail coefficients reversed, twice over: the sum for the sample d ahead takes its next
    // step with coefficient taps - 1 - d, so a ring at phase p reads them from tail - p on.
    std::vector<double> rotatedTail;
    std::vector<Channel> channels;
    Phase phase;
};
}
