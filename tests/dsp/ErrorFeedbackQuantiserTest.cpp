// The error feedback, which computes each feedback sum in parts ahead of time, against a plain
// model that calls the backend's dot product over the whole memory for every sample. The errors
// are compared bit for bit, not only the rounded outputs: a changed last bit of a feedback sum
// almost never moves a rounded sample, but it always moves the error.
#include "dsp/ErrorFeedbackQuantiser.h"
#include "dsp/NoiseShapingDesign.h"
#include "dsp/RoundHalfAway.h"
#include "vector/QVNDispatch.h"

#include "dsp/BackendClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<double>>;

constexpr double kScale = 32768.0;
constexpr double kStep = 1.0 / kScale;

// The loop as written before it was pipelined: memory, one dot product, rounding, recovery.
class PlainFeedback
{
public:
    PlainFeedback(uint32_t channels, uint32_t filterLength)
        : taps(filterLength - 1), errors(channels, 0.0), memories(channels, std::vector<double>(taps, 0.0))
    {
    }

    void setCoefficients(const double* c) { coefficients = c; }

    void clear()
    {
        std::fill(errors.begin(), errors.end(), 0.0);
        for (auto& memory : memories)
            std::fill(memory.begin(), memory.end(), 0.0);
    }

    void process(Signal& x, const Signal& dither, size_t offset, uint32_t n)
    {
        for (size_t ch = 0; ch < errors.size(); ++ch)
            for (uint32_t j = 0; j < n; ++j)
            {
                std::vector<double>& memory = memories[ch];
                memory.erase(memory.begin());
                memory.push_back(errors[ch]);
                double feedback = 0.0;
                gQVNSIMD->dotProduct(memory.data(), coefficients, &feedback, taps);
                double& sample = x[ch][offset + j];
                const double target = sample - feedback;
                const double quantised = QVNDither::roundHalfAway((dither[ch][offset + j] + target) * kScale) * kStep;
                errors[ch] = quantised - target;
                sample = quantised;
                if (!std::isfinite(errors[ch]))
                {
                    errors[ch] = 0.0;
                    std::fill(memory.begin(), memory.end(), 0.0);
                }
            }
    }

    uint32_t taps;
    const double* coefficients = nullptr;
    std::vector<double> errors;
    std::vector<std::vector<double>> memories; // the taps latest errors before the newest, oldest first
};

// Terms of every size and sign, summing to well below 1, so that each summation order has its
// own bits and the loop stays bounded.
std::vector<double> randomFilter(uint32_t filterLength, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-13, -7);
    std::bernoulli_distribution negative(0.5);
    std::vector<double> c(filterLength);
    for (double& v : c)
        v = std::ldexp(negative(random) ? -mantissa(random) : mantissa(random), exponent(random));
    c.back() = -1.0;
    return c;
}

// Mostly far below one step, so that the errors carry every bit of the feedback sums; a loud
// dithered passage; NaN and infinities in both.
void makeInput(uint32_t channels, size_t length, Signal& x, Signal& dither)
{
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    x.assign(channels, std::vector<double>(length));
    dither.assign(channels, std::vector<double>(length, 0.0));
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < length; ++i)
        {
            const bool loud = i % 3000 >= 1800 && i % 3000 < 2400;
            x[ch][i] = loud ? 0.5 * unit(random) : std::ldexp(unit(random), -18);
            if (loud)
                dither[ch][i] = kStep * unit(random);
        }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        uint32_t channel;
        size_t index;
        double value;
    } nonFinite[] = { { 0, 1000, nan }, { channels - 1, 2100, inf }, { 0, 4001, -inf }, { channels - 1, 4002, nan } };
    // A shorter signal gets those that fall inside it.
    for (const auto& sample : nonFinite)
        if (sample.index < length)
            x[sample.channel][sample.index] = sample.value;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What happens before a segment.
enum class Event
{
    none,
    filterA,
    filterB,
    allZero,
    clear
};

void compareWithPlainLoop(uint32_t channels, uint32_t filterLength)
{
    const std::vector<double> filterA = randomFilter(filterLength, 1);
    const std::vector<double> filterB = randomFilter(filterLength, 2);
    const std::vector<double> zero(filterLength, 0.0);
    const std::vector<uint32_t> segments = { 1, 7, 64, 300, 2, 513, 3, 128, 1, 999 };
    const size_t length = 7000;

    Signal expected;
    Signal dither;
    makeInput(channels, length, expected, dither);
    Signal actual = expected;

    QVNDither::ErrorFeedbackQuantiser quantiser(channels, filterLength);
    PlainFeedback model(channels, filterLength);
    ASSERT_GT(quantiser.getTail().length, 0u) << "the feedback sums are not split on this backend";
    QVNAudioBuffer<double> segment(channels);
    QVNAudioBuffer<double> segmentDither(channels);

    size_t offset = 0;
    for (size_t s = 0; offset < length; ++s)
    {
        const Event events[] = { Event::filterA, Event::none, Event::none, Event::filterB, Event::none,
                                 Event::allZero, Event::none, Event::filterA, Event::clear, Event::none,
                                 Event::none, Event::allZero, Event::filterB, Event::none };
        const Event event = events[s % std::size(events)];
        const std::vector<double>* filter = event == Event::filterA   ? &filterA
                                            : event == Event::filterB ? &filterB
                                            : event == Event::allZero ? &zero
                                                                      : nullptr;
        if (filter != nullptr)
        {
            quantiser.setCoefficients(filter->data());
            model.setCoefficients(filter->data());
        }
        if (event == Event::clear)
        {
            quantiser.clear();
            model.clear();
        }

        const auto n = static_cast<uint32_t>(std::min<size_t>(segments[s % segments.size()], length - offset));
        for (uint32_t ch = 0; ch < channels; ++ch)
        {
            segment.pointChannelAt(ch, actual[ch].data() + offset);
            segmentDither.pointChannelAt(ch, dither[ch].data() + offset);
        }
        quantiser.process(segment, segmentDither, n, kScale, kStep);
        model.process(expected, dither, offset, n);

        for (uint32_t ch = 0; ch < channels; ++ch)
        {
            SCOPED_TRACE(::testing::Message() << "channel " << ch << " of " << channels << ", segment " << s
                                              << " at sample " << offset << ", filter length " << filterLength);
            for (uint32_t j = 0; j < n; ++j)
                ASSERT_TRUE(sameBits(actual[ch][offset + j], expected[ch][offset + j])) << "sample " << offset + j;
            ASSERT_TRUE(sameBits(quantiser.getLatestError(ch), model.errors[ch]));
            const double* memory = quantiser.getErrorMemory(ch) + 1;
            for (uint32_t i = 0; i < model.taps; ++i)
                ASSERT_TRUE(sameBits(memory[i], model.memories[ch][i])) << "memory " << i;
        }
        offset += n;
    }
}

using ErrorFeedbackQuantiser = WithBackendClass;
} // namespace

TEST_P(ErrorFeedbackQuantiser, ErrorsMatchThePlainLoopBitForBit)
{
    const uint32_t lanes = vQVN_getNumParallel(static_cast<const double*>(nullptr));
    // 96 kHz leaves a shorter tail on some backends: a batch then falls due just before its first sample.
    for (const double rate : { 48000.0, 96000.0, 384000.0 })
        for (const uint32_t channels : { 1u, 2u, 3u })
            compareWithPlainLoop(channels, QVNDither::filterLengthFor(rate, lanes));
}

// A channel that comes alone in some segments and beside its pair in others: work the lone
// channel left in flight is done before the pair goes on. Alone for a few samples at a time, so
// that some of those segments end within a batch; in the second run the pair's segments are
// short too, so that a wrong sum shows in the memory before a non-finite input clears it.
TEST_P(ErrorFeedbackQuantiser, AChannelAloneThenInAPairMatchesThePlainLoop)
{
    const uint32_t lanes = vQVN_getNumParallel(static_cast<const double*>(nullptr));
    const uint32_t filterLength = QVNDither::filterLengthFor(48000.0, lanes);
    const std::vector<double> filter = randomFilter(filterLength, 3);
    const size_t length = 2000;
    const std::vector<std::vector<uint32_t>> runs = {
        { 200, 3, 301, 5, 97, 6, 700, 2, 101, 7, 60 },
        { 20, 3, 21, 5, 19, 6, 22, 2, 23, 7, 17, 4, 25, 1, 26, 6, 27, 5 },
    };
    for (const std::vector<uint32_t>& run : runs)
    {
        Signal expected;
        Signal dither;
        makeInput(2, length, expected, dither);
        Signal actual = expected;

        QVNDither::ErrorFeedbackQuantiser quantiser(2, filterLength);
        PlainFeedback model(1, filterLength);
        quantiser.setCoefficients(filter.data());
        model.setCoefficients(filter.data());
        QVNAudioBuffer<double> alone(1);
        QVNAudioBuffer<double> aloneDither(1);
        QVNAudioBuffer<double> pair(2);
        QVNAudioBuffer<double> pairDither(2);
        size_t offset = 0;
        for (const uint32_t n : run)
        {
            const bool single = n < 8;
            QVNAudioBuffer<double>& segment = single ? alone : pair;
            QVNAudioBuffer<double>& segmentDither = single ? aloneDither : pairDither;
            for (uint32_t ch = 0; ch < segment.getNumChannels(); ++ch)
            {
                segment.pointChannelAt(ch, actual[ch].data() + offset);
                segmentDither.pointChannelAt(ch, dither[ch].data() + offset);
            }
            quantiser.process(segment, segmentDither, n, kScale, kStep);
            model.process(expected, dither, offset, n);
            for (uint32_t j = 0; j < n; ++j)
                ASSERT_TRUE(sameBits(actual[0][offset + j], expected[0][offset + j])) << "sample " << offset + j;
            ASSERT_TRUE(sameBits(quantiser.getLatestError(0), model.errors[0])) << "after sample " << offset + n;
            const double* memory = quantiser.getErrorMemory(0) + 1;
            for (uint32_t i = 0; i < model.taps; ++i)
                ASSERT_TRUE(sameBits(memory[i], model.memories[0][i])) << "memory " << i << " after sample " << offset + n;
            offset += n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ErrorFeedbackQuantiser, ::testing::ValuesIn(backendClasses), backendClassName);
