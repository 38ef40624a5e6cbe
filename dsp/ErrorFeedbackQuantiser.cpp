#include "dsp/ErrorFeedbackQuantiser.h"

#include "dsp/RoundHalfAway.h"
#include "vector/QVNDispatch.h"

#include <algorithm>
#include <cmath>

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

// One sample to the grid; returns its error.
[[gnu::always_inline]] inline double quantise(double& sample, double dither, double feedback, double scale, double step)
{
    const double target = sample - feedback;
    const double quantised = roundHalfAway((dither + target) * scale) * step;
    sample = quantised;
    return quantised - target;
}

// The newest error takes the next step of every tail sum still open; count is a whole number of
// vectors (the slots past the tail are never read), so the loop has no remainder.
template <typename Step>
[[gnu::always_inline]] inline void advanceTails(double* __restrict tails, const double* __restrict coefficients,
                                                double error, uint32_t count)
{
    for (uint32_t k = 0; k < count; k += ErrorFeedbackQuantiser::kTailVector)
#pragma GCC unroll 4
        for (uint32_t i = 0; i < ErrorFeedbackQuantiser::kTailVector; ++i)
            tails[k + i] = Step::step(error, coefficients[k + i], tails[k + i]);
}
}

// The shaped loops, written once for both kinds of step. Per sample: the newest error joins the
// memory; when a batch is due, the block sums of the next `batch` samples whose block errors are
// all known come from one sliding dot product; the sample's feedback is the last step of its tail
// plus its block sum, both ready before it; then, off the sample-to-sample path, the newest error
// advances the tails of the coming samples.
struct ErrorFeedbackQuantiser::Loop
{
    template <typename Step>
    [[gnu::always_inline]] static void run(ErrorFeedbackQuantiser& q, QVNAudioBuffer<double>& segment,
                                           const QVNAudioBuffer<double>& dither, uint32_t n, double scale,
                                           double step)
    {
        const uint32_t count = std::min(segment.getNumChannels(), static_cast<uint32_t>(q.channels.size()));
        uint32_t ch = 0;
        for (; ch + 1 < count; ch += 2)
            pair<Step>(q, q.channels[ch], q.channels[ch + 1], segment.getChannel(ch), segment.getChannel(ch + 1),
                       dither.getChannel(ch), dither.getChannel(ch + 1), n, scale, step);
        if (ch < count)
            single<Step>(q, q.channels[ch], segment.getChannel(ch), dither.getChannel(ch), n, scale, step);
        q.advance(q.phase, n);
    }

    static void next(Phase& p, uint32_t tailLength, uint32_t ringLength, uint32_t batch)
    {
        p.tail = p.tail + 1 >= tailLength ? 0 : p.tail + 1;
        p.block = p.block + 1 >= ringLength ? 0 : p.block + 1;
        p.untilBatch = p.untilBatch == 0 ? batch - 1 : p.untilBatch - 1;
    }

    // The ring slot of the first sample of the batch due now: the batch ends with the sample
    // `tail` ahead.
    static uint32_t batchStart(const Phase& p, uint32_t tailLength, uint32_t ringLength, uint32_t batch)
    {
        const uint32_t start = p.block + tailLength + 1 - batch;
        return start >= ringLength ? start - ringLength : start;
    }

    // The block sums of samples tail - batch + 1 .. tail ahead, whose windows start batch - 1
    // elements before that of the sample tail ahead, into their consecutive ring slots.
    [[gnu::always_inline]] static void computeBatch(const ErrorFeedbackQuantiser& q, Channel& channel,
                                                    uint32_t firstSlot)
    {
        gQVNSIMD->dotProductWindows(channel.memory->at(2 + q.tail.length - q.batch), q.coefficients,
                                    &channel.blocks[firstSlot], q.head, q.batch);
    }

    template <typename Step>
    [[gnu::always_inline]] static void pair(ErrorFeedbackQuantiser& q, Channel& a, Channel& b, double* xa, double* xb,
                                            const double* da, const double* db, uint32_t n, double scale,
                                            double step)
    {
        const uint32_t tailLength = q.tail.length;
        const uint32_t paddedTail = q.paddedTail();
        const uint32_t ringLength = static_cast<uint32_t>(a.blocks.size());
        const uint32_t taps = q.taps;
        const double* c = q.coefficients;
        const double last = c[taps - 1];
        QVNRealtimeCircBufferContiguous<double>& memoryA = *a.memory;
        QVNRealtimeCircBufferContiguous<double>& memoryB = *b.memory;
        Phase p = q.phase;
        for (uint32_t j = 0; j < n; ++j)
        {
            const double ea = a.error;
            const double eb = b.error;
            memoryA.push(ea);
            memoryB.push(eb);
            double sumA;
            double sumB;
            if (tailLength == 0)
            {
                gQVNSIMD->dotProduct2(memoryA.at(1), memoryB.at(1), c, &sumA, &sumB, taps);
            }
            else
            {
                if (p.untilBatch == 0)
                {
                    const uint32_t first = batchStart(p, tailLength, ringLength, q.batch);
                    computeBatch(q, a, first);
                    computeBatch(q, b, first);
                }
                sumA = Step::step(ea, last, a.tails[p.tail]) + a.blocks[p.block];
                sumB = Step::step(eb, last, b.tails[p.tail]) + b.blocks[p.block];
            }
            const double nextA = quantise(xa[j], da[j], sumA, scale, step);
            const double nextB = quantise(xb[j], db[j], sumB, scale, step);
            if (tailLength != 0)
            {
                const double* rotated = q.rotatedTail.data() + tailLength - p.tail;
                advanceTails<Step>(a.tails.data(), rotated, ea, paddedTail);
                advanceTails<Step>(b.tails.data(), rotated, eb, paddedTail);
                a.tails[p.tail] = 0.0;
                b.tails[p.tail] = 0.0;
            }
            a.error = nextA;
            b.error = nextB;
            if (!std::isfinite(nextA))
                q.recover(a);
            if (!std::isfinite(nextB))
                q.recover(b);
            next(p, tailLength, ringLength, q.batch);
        }
    }

    template <typename Step>
    [[gnu::always_inline]] static void single(ErrorFeedbackQuantiser& q, Channel& a, double* x, const double* d,
                                              uint32_t n, double scale, double step)
    {
        const uint32_t tailLength = q.tail.length;
        const uint32_t paddedTail = q.paddedTail();
        const uint32_t ringLength = static_cast<uint32_t>(a.blocks.size());
        const uint32_t taps = q.taps;
        const double* c = q.coefficients;
        const double last = c[taps - 1];
        QVNRealtimeCircBufferContiguous<double>& memory = *a.memory;
        Phase p = q.phase;
        for (uint32_t j = 0; j < n; ++j)
        {
            const double e = a.error;
            memory.push(e);
            double sum;
            if (tailLength == 0)
            {
                gQVNSIMD->dotProduct(memory.at(1), c, &sum, taps);
            }
            else
            {
                if (p.untilBatch == 0)
                    computeBatch(q, a, batchStart(p, tailLength, ringLength, q.batch));
                sum = Step::step(e, last, a.tails[p.tail]) + a.blocks[p.block];
            }
            const double nextError = quantise(x[j], d[j], sum, scale, step);
            if (tailLength != 0)
            {
                advanceTails<Step>(a.tails.data(), q.rotatedTail.data() + tailLength - p.tail, e, paddedTail);
                a.tails[p.tail] = 0.0;
            }
            a.error = nextError;
            if (!std::isfinite(nextError))
                q.recover(a);
            next(p, tailLength, ringLength, q.batch);
        }
    }
};

ErrorFeedbackQuantiser::ErrorFeedbackQuantiser(uint32_t numChannels, uint32_t filterLength)
    : taps(std::max(filterLength, 2u) - 1),
      tail(findDotProductTail(taps)),
      head(taps - tail.length),
      batch(std::min(kBatch, tail.length + 1)),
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
    }
    phase = startPhase();
}

void ErrorFeedbackQuantiser::recover(Channel& channel)
{
    // A NaN or infinite input would otherwise circulate in the feedback until the next reset.
    // Every partial sum in flight then covers only cleared errors, which sum to +0.
    channel.error = 0.0;
    channel.memory->clear();
    std::fill(channel.tails.begin(), channel.tails.end(), 0.0);
    std::fill(channel.blocks.begin(), channel.blocks.end(), 0.0);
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
    else if (tail.fused)
        processFused(segment, dither, n, scale, step);
    else
        processRounded(segment, dither, n, scale, step);
}

void ErrorFeedbackQuantiser::processRounded(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                            uint32_t n, double scale, double step)
{
    Loop::run<RoundedStep>(*this, segment, dither, n, scale, step);
}

void ErrorFeedbackQuantiser::processFused(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                          uint32_t n, double scale, double step)
{
    Loop::run<FusedStep>(*this, segment, dither, n, scale, step);
}

// Without feedback each sample stands alone; the errors still fill the memory, for a filter
// that comes later.
void ErrorFeedbackQuantiser::processUnshaped(QVNAudioBuffer<double>& segment, const QVNAudioBuffer<double>& dither,
                                             uint32_t n, double scale, double step)
{
    const uint32_t count = std::min(segment.getNumChannels(), static_cast<uint32_t>(channels.size()));
    for (uint32_t ch = 0; ch < count; ++ch)
    {
        Channel& channel = channels[ch];
        QVNRealtimeCircBufferContiguous<double>& memory = *channel.memory;
        double* x = segment.getChannel(ch);
        const double* d = dither.getChannel(ch);
        double error = channel.error;
        for (uint32_t j = 0; j < n; ++j)
        {
            memory.push(error);
            error = quantise(x[j], d[j], 0.0, scale, step);
            if (!std::isfinite(error))
            {
                recover(channel);
                error = 0.0;
            }
        }
        channel.error = error;
    }
}
}
