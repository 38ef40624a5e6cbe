#include "dsp/ErrorFeedbackQuantiser.h"

#include "dsp/RoundHalfAway.h"
#include "vector/QVNDispatch.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <immintrin.h>

namespace QVNDither
{
namespace
{
// One step of a tail sum, as the backend takes it.
struct RoundedStep
{
    [[gnu::always_inline]] static double step(double error, double coefficient, double sum) { return sum + error * coefficient; }
};

struct FusedStep
{
    [[gnu::always_inline]] static double step(double error, double coefficient, double sum) { return __builtin_fma(error, coefficient, sum); }
};

// advanceTails for the fused loop, in whole 256-bit vectors. Not forced inline: processFused,
// which is built for the same instructions, takes it in whole.
[[gnu::target("avx,fma")]] inline void advanceFusedTails(double* __restrict tails, const double* __restrict coefficients,
                                                         double error, uint32_t count)
{
    const __m256d newest = _mm256_set1_pd(error);
    for (uint32_t k = 0; k < count; k += 4)
        _mm256_storeu_pd(tails + k,
                         _mm256_fmadd_pd(newest, _mm256_loadu_pd(coefficients + k), _mm256_loadu_pd(tails + k)));
}

// One sample to the grid; returns its error. The rounding is roundHalfAway of offset * scale; the
// sign of its half comes from offset, which has the product's sign (scale is a positive power of
// two), so that it does not wait for the product on the path from one sample to the next.
[[gnu::always_inline]] inline double quantise(double& sample, double dither, double feedback, double scale, double step)
{
    const double target = sample - feedback;
    const double offset = dither + target;
    const double quantised = std::trunc(offset * scale + std::copysign(kBelowHalf, offset)) * step;
    sample = quantised;
    return quantised - target;
}

// The newest error takes the next step of every tail sum still open; count is a whole number of
// vectors (the slots past the tail are never read), so the loop has no remainder.
template <typename Step>
[[gnu::always_inline]] inline void advanceTails(double* __restrict tails, const double* __restrict coefficients,
                                                double error, uint32_t count)
{
    static_assert(ErrorFeedbackQuantiser::kTailVector == 4);
    if constexpr (std::is_same_v<Step, FusedStep>)
        advanceFusedTails(tails, coefficients, error, count);
    else
        for (uint32_t k = 0; k < count; k += ErrorFeedbackQuantiser::kTailVector)
#pragma GCC unroll 4
            for (uint32_t i = 0; i < ErrorFeedbackQuantiser::kTailVector; ++i)
                tails[k + i] = Step::step(error, coefficients[k + i], tails[k + i]);
}
}

// The shaped loops, written once for both kinds of step and every way of computing the block
// sums. Per sample: the newest error joins the memory; when a batch is due, the block sums of
// `batch` coming samples whose block errors are all known are started; the sample's feedback is
// the last step of its tail plus its block sum, both ready before it; then, off the
// sample-to-sample path, the newest error advances the tails of the coming samples. The errors
// stay in registers from one sample to the next.
struct ErrorFeedbackQuantiser::Loop
{
    // Pairs and lone channels may compute their batches in different ways; a lone channel's
    // batch still in flight is then finished before the channel goes on in a pair.
    template <typename Step, typename PairBatches, typename SingleBatches = PairBatches>
    [[gnu::always_inline]] static void run(ErrorFeedbackQuantiser& q, QVNAudioBuffer<double>& segment,
                                           const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                                           double step)
    {
        const uint32_t count = std::min(segment.getNumChannels(), static_cast<uint32_t>(q.channels.size()));
        uint32_t ch = 0;
        if (q.tail.length == 0)
        {
            for (; ch + 1 < count; ch += 2)
                wholePair(q, q.channels[ch], q.channels[ch + 1], segment.getChannel(ch), segment.getChannel(ch + 1),
                          dither.getChannel(ch), dither.getChannel(ch + 1), n, scale, step);
            if (ch < count)
                wholeSingle(q, q.channels[ch], segment.getChannel(ch), dither.getChannel(ch), n, scale, step);
            return;
        }
        const PairBatches pairBatches(q);
        const SingleBatches singleBatches(q);
        for (; ch + 1 < count; ch += 2)
        {
            if constexpr (!std::is_same_v<PairBatches, SingleBatches>)
            {
                singleBatches.finish(q.channels[ch]);
                singleBatches.finish(q.channels[ch + 1]);
            }
            pair<Step>(q, pairBatches, q.channels[ch], q.channels[ch + 1], segment.getChannel(ch),
                       segment.getChannel(ch + 1), dither.getChannel(ch), dither.getChannel(ch + 1), n, scale, step);
        }
        if (ch < count)
            single<Step>(q, singleBatches, q.channels[ch], segment.getChannel(ch), dither.getChannel(ch), n, scale,
                         step);
        q.advance(q.phase, n);
    }

    static void next(Phase& p, uint32_t tailLength, uint32_t ringLength, uint32_t batch)
    {
        p.tail = p.tail + 1 >= tailLength ? 0 : p.tail + 1;
        p.block = p.block + 1 >= ringLength ? 0 : p.block + 1;
        p.untilBatch = p.untilBatch == 0 ? batch - 1 : p.untilBatch - 1;
    }

    // The ring slot of the first sample of the batch that fell due `delay` samples ago: the batch
    // ends with the sample `tail` ahead of the one it fell due at.
    static uint32_t batchStart(const Phase& p, uint32_t tailLength, uint32_t ringLength, uint32_t batch,
                               uint32_t delay)
    {
        return (p.block + ringLength + tailLength + 1 - batch - delay) % ringLength;
    }

    // Each batch in one call of the backend's sliding dot product, when it falls due. In a pair
    // the second channel's batch follows the first's by `lag` samples, so that the two long runs
    // of multiply-adds do not come back to back and each overlaps with the samples' serial
    // rounding.
    struct WholeBatches
    {
        const ErrorFeedbackQuantiser& q;
        // The countdown at which the second channel's batch is due.
        uint32_t lagged;

        explicit WholeBatches(const ErrorFeedbackQuantiser& quantiser)
            : q(quantiser), lagged((quantiser.batch - quantiser.lag) % quantiser.batch)
        {
        }

        [[gnu::always_inline]] void due(Channel& a, const Phase& p, uint32_t ringLength) const
        {
            if (p.untilBatch == 0)
                compute(a, p, ringLength, 0);
        }

        [[gnu::always_inline]] void due(Channel& a, Channel& b, const Phase& p, uint32_t ringLength) const
        {
            if (p.untilBatch == 0)
                compute(a, p, ringLength, 0);
            if (p.untilBatch == lagged)
                compute(b, p, ringLength, q.lag);
        }

        void afterRounding(Channel&) const {}

        // The block sums of the batch that fell due `delay` samples ago (samples tail - batch + 1
        // .. tail ahead of that one), whose windows start batch - 1 elements before that of its
        // last sample, into their consecutive ring slots. Its errors were all known then, so the
        // memory holds them `delay` places further back now.
        [[gnu::always_inline]] void compute(Channel& channel, const Phase& p, uint32_t ringLength, uint32_t delay) const
        {
            const uint32_t firstSlot = batchStart(p, q.tail.length, ringLength, q.batch, delay);
            gQVNSIMD->dotProductWindows(channel.memory->at(2 + q.tail.length - q.batch - delay), q.coefficients,
                                        &channel.blocks[firstSlot], q.head, q.batch);
        }
    };

    // Each batch in slices, one per sample after its rounding: each slice is issued beside the
    // rounding of the next sample instead of ahead of it. The batch falls due as a whole one
    // does; its errors are all known then and stay in place while the batch's samples push
    // theirs; its last slice ends before its first sum is read. A pair needs no lag: its two
    // channels' slices take turns.
    template <void (*Slice)(WindowSlices&, const double*, uint32_t)>
    struct SlicedBatches
    {
        const ErrorFeedbackQuantiser& q;

        explicit SlicedBatches(const ErrorFeedbackQuantiser& quantiser) : q(quantiser) {}

        [[gnu::always_inline]] void due(Channel& a, const Phase& p, uint32_t ringLength) const
        {
            if (p.untilBatch == 0)
                start(a, p, ringLength);
        }

        [[gnu::always_inline]] void due(Channel& a, Channel& b, const Phase& p, uint32_t ringLength) const
        {
            if (p.untilBatch == 0)
            {
                start(a, p, ringLength, 0);
                start(b, p, ringLength, 1);
            }
        }

        [[gnu::always_inline]] void afterRounding(Channel& a) const
        {
            if (a.slices.next < WindowSlices::kSlices)
                Slice(a.slices, q.coefficients, q.head);
        }

        void finish(Channel& a) const
        {
            while (a.slices.next < WindowSlices::kSlices)
                Slice(a.slices, q.coefficients, q.head);
        }

        void start(Channel& channel, const Phase& p, uint32_t ringLength, uint32_t stagger = 0) const
        {
            channel.slices.stagger = stagger;
            channel.slices.errors = channel.memory->at(2 + q.tail.length - q.batch);
            channel.slices.out = &channel.blocks[batchStart(p, q.tail.length, ringLength, q.batch, 0)];
            channel.slices.next = 0;
        }
    };

    template <typename Step, typename Batches>
    [[gnu::always_inline]] static void pair(ErrorFeedbackQuantiser& q, const Batches& batches, Channel& a, Channel& b,
                                            double* xa, double* xb, const double* da, const double* db, uint32_t n,
                                            double scale, double step)
    {
        const uint32_t tailLength = q.tail.length;
        const uint32_t paddedTail = q.paddedTail();
        const uint32_t ringLength = static_cast<uint32_t>(a.blocks.size());
        const double last = q.coefficients[q.taps - 1];
        QVNRealtimeCircBufferContiguous<double>& memoryA = *a.memory;
        QVNRealtimeCircBufferContiguous<double>& memoryB = *b.memory;
        Phase p = q.phase;
        double ea = a.error;
        double eb = b.error;
        for (uint32_t j = 0; j < n; ++j)
        {
            memoryA.push(ea);
            memoryB.push(eb);
            batches.due(a, b, p, ringLength);
            const double sumA = Step::step(ea, last, a.tails[p.tail]) + a.blocks[p.block];
            const double sumB = Step::step(eb, last, b.tails[p.tail]) + b.blocks[p.block];
            double nextA = quantise(xa[j], da[j], sumA, scale, step);
            double nextB = quantise(xb[j], db[j], sumB, scale, step);
            const double* rotated = q.rotatedTail.data() + tailLength - p.tail;
            advanceTails<Step>(a.tails.data(), rotated, ea, paddedTail);
            advanceTails<Step>(b.tails.data(), rotated, eb, paddedTail);
            a.tails[p.tail] = 0.0;
            b.tails[p.tail] = 0.0;
            if (!std::isfinite(nextA))
                nextA = q.recover(a);
            if (!std::isfinite(nextB))
                nextB = q.recover(b);
            batches.afterRounding(a);
            batches.afterRounding(b);
            ea = nextA;
            eb = nextB;
            next(p, tailLength, ringLength, q.batch);
        }
        a.error = ea;
        b.error = eb;
    }

    template <typename Step, typename Batches>
    [[gnu::always_inline]] static void single(ErrorFeedbackQuantiser& q, const Batches& batches, Channel& a, double* x,
                                              const double* d, uint32_t n, double scale, double step)
    {
        const uint32_t tailLength = q.tail.length;
        const uint32_t paddedTail = q.paddedTail();
        const uint32_t ringLength = static_cast<uint32_t>(a.blocks.size());
        const double last = q.coefficients[q.taps - 1];
        QVNRealtimeCircBufferContiguous<double>& memory = *a.memory;
        Phase p = q.phase;
        double e = a.error;
        for (uint32_t j = 0; j < n; ++j)
        {
            memory.push(e);
            batches.due(a, p, ringLength);
            const double sum = Step::step(e, last, a.tails[p.tail]) + a.blocks[p.block];
            double nextError = quantise(x[j], d[j], sum, scale, step);
            advanceTails<Step>(a.tails.data(), q.rotatedTail.data() + tailLength - p.tail, e, paddedTail);
            a.tails[p.tail] = 0.0;
            if (!std::isfinite(nextError))
                nextError = q.recover(a);
            batches.afterRounding(a);
            e = nextError;
            next(p, tailLength, ringLength, q.batch);
        }
        a.error = e;
    }

    // Without a split of the sums (no tail found): the backend's dot product over the whole memory.
    static void wholePair(ErrorFeedbackQuantiser& q, Channel& a, Channel& b, double* xa, double* xb, const double* da,
                          const double* db, uint32_t n, double scale, double step)
    {
        for (uint32_t j = 0; j < n; ++j)
        {
            a.memory->push(a.error);
            b.memory->push(b.error);
            double sumA;
            double sumB;
            gQVNSIMD->dotProduct2(a.memory->at(1), b.memory->at(1), q.coefficients, &sumA, &sumB, q.taps);
            a.error = quantise(xa[j], da[j], sumA, scale, step);
            b.error = quantise(xb[j], db[j], sumB, scale, step);
            if (!std::isfinite(a.error))
                q.recover(a);
            if (!std::isfinite(b.error))
                q.recover(b);
        }
    }

    static void wholeSingle(ErrorFeedbackQuantiser& q, Channel& a, double* x, const double* d, uint32_t n,
                            double scale, double step)
    {
        for (uint32_t j = 0; j < n; ++j)
        {
            a.memory->push(a.error);
            double sum;
            gQVNSIMD->dotProduct(a.memory->at(1), q.coefficients, &sum, q.taps);
            a.error = quantise(x[j], d[j], sum, scale, step);
            if (!std::isfinite(a.error))
                q.recover(a);
        }
    }
};

ErrorFeedbackQuantiser::ErrorFeedbackQuantiser(uint32_t numChannels, uint32_t filterLength)
    : taps(std::max(filterLength, 2u) - 1),
      tail(findDotProductTail(taps)),
      head(taps - tail.length),
      batch(std::min(kBatch, tail.length + 1)),
      lag(std::min(batch / 2, tail.length + 1 - batch)),
      rotatedTail(tail.length + paddedTail(), 0.0),
      channels(numChannels)
{
    // Whole batches, and room for the tail + 1 samples whose block sums may be in flight.
    const uint32_t ringLength = tail.length == 0 ? 0 : (tail.length + batch) / batch * batch;
    for (Channel& channel : channels)
    {
        channel.memory = std::make_unique<QVNRealtimeCircBufferContiguous<double>>(taps + 1);
        channel.tails.assign(paddedTail(), 0.0);
        channel.blocks.assign(ringLength, 0.0);
    }
    // Slices need the batch's first sample a whole batch ahead of the one it falls due at.
    if (tail.fused && batch == WindowSlices::kWindows && tail.length + 1 >= 2 * batch)
        sliceWidth = slicesReproducingBackend(head);
    phase = startPhase();
}

// Where the rings stand when every memory starts empty, its write position at the start of its
// storage: batches are due where their first window starts on a vector boundary of the memory
// (as often as the batch length allows), so that their loads do not straddle cache lines; each
// batch ends with the sample `tail` ahead and fills whole batches of the ring.
ErrorFeedbackQuantiser::Phase ErrorFeedbackQuantiser::startPhase() const
{
    Phase p;
    if (tail.length == 0)
        return p;
    const uint32_t lanes = std::max(gQVNSIMD->getAlignment() / static_cast<uint32_t>(sizeof(double)), 1u);
    // After the push of sample s the first window of its batch starts s + 3 + tail - batch
    // elements into the storage.
    p.untilBatch = (lanes - (3 + tail.length - batch) % lanes) % lanes % batch;
    p.block = (batch - (p.untilBatch + tail.length + 1) % batch) % batch;
    return p;
}

ErrorFeedbackQuantiser::~ErrorFeedbackQuantiser() = default;

void ErrorFeedbackQuantiser::setCoefficients(const double* newCoefficients)
{
    coefficients = newCoefficients;
    silent = std::all_of(coefficients, coefficients + taps, [](double c) { return c == 0.0; });
    for (uint32_t j = 0; j < 2 * tail.length; ++j)
        rotatedTail[j] = coefficients[taps - 1 - j % tail.length];
    // The partial sums are rebuilt whole, those of a batch in flight too.
    for (Channel& channel : channels)
        channel.slices.next = WindowSlices::kSlices;
    rebuildPartialSums();
}

void ErrorFeedbackQuantiser::clear()
{
    for (Channel& channel : channels)
    {
        channel.error = 0.0;
        channel.memory->clear();
        std::fill(channel.tails.begin(), channel.tails.end(), 0.0);
        std::fill(channel.blocks.begin(), channel.blocks.end(), 0.0);
        channel.slices.next = WindowSlices::kSlices;
    }
    phase = startPhase();
}

double ErrorFeedbackQuantiser::recover(Channel& channel)
{
    // A NaN or infinite input would otherwise circulate in the feedback until the next reset.
    // Every partial sum in flight then covers only cleared errors, which sum to +0.
    channel.error = 0.0;
    channel.memory->clear();
    std::fill(channel.tails.begin(), channel.tails.end(), 0.0);
    std::fill(channel.blocks.begin(), channel.blocks.end(), 0.0);
    channel.slices.next = WindowSlices::kSlices;
    return 0.0;
}

// The partial sums of the coming samples from the memory as it stands between two samples,
// with the coefficients now in force: the block sums of samples 0 .. tail - 1 ahead (later ones
// come from batches still due), and their tail sums as far as the memory reaches.
void ErrorFeedbackQuantiser::rebuildPartialSums()
{
    if (silent)
        return;
    const uint32_t length = tail.length;
    for (Channel& channel : channels)
    {
        QVNRealtimeCircBufferContiguous<double>& memory = *channel.memory;
        const uint32_t ringLength = static_cast<uint32_t>(channel.blocks.size());
        for (uint32_t ahead = 0; ahead < length; ++ahead)
        {
            gQVNSIMD->dotProduct(memory.at(ahead + 2), coefficients, &channel.blocks[(phase.block + ahead) % ringLength],
                                 head);
            double sum = 0.0;
            for (uint32_t k = 0; k + ahead + 1 < length; ++k)
            {
                const double error = *memory.at(head + 2 + ahead + k);
                sum = tail.fused ? std::fma(error, coefficients[head + k], sum) : sum + error * coefficients[head + k];
            }
            channel.tails[(phase.tail + ahead) % length] = sum;
        }
    }
}

void ErrorFeedbackQuantiser::advance(Phase& p, uint32_t n) const
{
    if (tail.length == 0 || channels.empty())
        return;
    p.tail = (p.tail + n) % tail.length;
    p.block = (p.block + n) % static_cast<uint32_t>(channels[0].blocks.size());
    p.untilBatch = (p.untilBatch + batch - n % batch) % batch;
}

void ErrorFeedbackQuantiser::process(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither, uint32_t n,
                                     double scale, double step)
{
    if (silent)
        processUnshaped(segment, dither, n, scale, step);
    else if (sliceWidth == SliceWidth::wide)
        processWideSliced(segment, dither, n, scale, step);
    else if (tail.fused)
        processFused(segment, dither, n, scale, step);
    else
        processRounded(segment, dither, n, scale, step);
}

void ErrorFeedbackQuantiser::processRounded(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                            uint32_t n, double scale, double step)
{
    Loop::run<RoundedStep, Loop::WholeBatches>(*this, segment, dither, n, scale, step);
}

void ErrorFeedbackQuantiser::processFused(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                          uint32_t n, double scale, double step)
{
    if (sliceWidth == SliceWidth::narrow)
        Loop::run<FusedStep, Loop::SlicedBatches<runSlice>>(*this, segment, dither, n, scale, step);
    else
        Loop::run<FusedStep, Loop::WholeBatches>(*this, segment, dither, n, scale, step);
}

// Only a lone channel's batches in slices: a pair's two chains of roundings already leave room
// for a whole batch beside them, and the wide slices made pairs slower, the more so at 96 and
// 192 kHz.
void ErrorFeedbackQuantiser::processWideSliced(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                               uint32_t n, double scale, double step)
{
    Loop::run<FusedStep, Loop::WholeBatches, Loop::SlicedBatches<runWideSlice>>(*this, segment, dither, n, scale, step);
}

// Without feedback each sample stands alone; the errors still fill the memory, for a filter
// that comes later. So the samples are rounded a chunk at a time, independently, and the chunk's
// errors join the memory together: after the newest non-finite one, whose recovery cleared it.
void ErrorFeedbackQuantiser::processUnshaped(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                             uint32_t n, double scale, double step)
{
    constexpr uint32_t kChunk = 128;
    const uint32_t count = std::min(segment.getNumChannels(), static_cast<uint32_t>(channels.size()));
    for (uint32_t ch = 0; ch < count; ++ch)
    {
        Channel& channel = channels[ch];
        QVNRealtimeCircBufferContiguous<double>& memory = *channel.memory;
        double* x = segment.getChannel(ch);
        const double* d = dither.getChannel(ch);
        // errors[0] is the error before the chunk, errors[j + 1] that of its sample j.
        double errors[kChunk + 1];
        errors[0] = channel.error;
        for (uint32_t start = 0; start < n; start += kChunk)
        {
            const uint32_t m = std::min(kChunk, n - start);
            // quantise with no feedback, two samples at a time; e - e is a NaN exactly for an
            // infinite or NaN error e.
            const __m128d zero = _mm_setzero_pd();
            const __m128d scales = _mm_set1_pd(scale);
            const __m128d steps = _mm_set1_pd(step);
            const __m128d halves = _mm_set1_pd(kBelowHalf);
            const __m128d signs = _mm_set1_pd(-0.0);
            __m128d unordered = zero;
            uint32_t j = 0;
            for (; j + 2 <= m; j += 2)
            {
                const __m128d target = _mm_sub_pd(_mm_loadu_pd(x + start + j), zero);
                const __m128d offset = _mm_add_pd(_mm_loadu_pd(d + start + j), target);
                const __m128d half = _mm_or_pd(_mm_and_pd(offset, signs), halves);
                const __m128d rounded = _mm_round_pd(_mm_add_pd(_mm_mul_pd(offset, scales), half),
                                                     _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
                const __m128d quantised = _mm_mul_pd(rounded, steps);
                _mm_storeu_pd(x + start + j, quantised);
                const __m128d error = _mm_sub_pd(quantised, target);
                _mm_storeu_pd(errors + j + 1, error);
                unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(_mm_sub_pd(error, error), zero));
            }
            bool nonFinite = _mm_movemask_pd(unordered) != 0;
            for (; j < m; ++j)
            {
                const double error = quantise(x[start + j], d[start + j], 0.0, scale, step);
                errors[j + 1] = error;
                nonFinite |= !std::isfinite(error);
            }
            uint32_t from = 0;
            if (nonFinite)
            {
                from = m;
                while (std::isfinite(errors[from]))
                    --from;
                errors[from] = recover(channel);
            }
            memory.write(errors + from, m - from);
            errors[0] = errors[m];
        }
        channel.error = errors[0];
    }
}
}
