/*
 * Checks properties of the engine's output that can be stated without a full model: untouched
 * pass-through, exact rounding, the spread of the dither, repeatability, recovery from non-finite
 * samples, no allocation, and mismatched channel counts. Most tests build a signal, configure an
 * EngineHarness and compare what run() returns with the input, a computed value or a second
 * engine. Engines keep state between runs, so tests use a fresh harness for each case unless the
 * carried state is the point.
 */
#include "base/AllocationCounter.h"
#include "EngineHarness.h"

#include "dsp/RoundHalfAway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
// Passed to the engine as plain integers, so the numbering matters. The reference model maps 0 to
// 3 to strengths 0, 0.6, 0.8 and 1.
enum DitherAmount
{
    kNone = 0,
    kLow = 1,
    kOptimal = 2,
    kHigh = 3
};
// Zero selects the optimal curve; no shaping is 1.
enum NoiseShaping
{
    kShapeOptimal = 0,
    kShapeNone = 1,
    kShapeLow = 2,
    kShapeMedium = 3,
    kShapeHigh = 4
};

// Compares bytes, so equal NaNs match while 0.0 and -0.0 differ. Sizes come from a, so b must be
// at least as large.
bool bitIdentical(const EngineHarness::Signal& a, const EngineHarness::Signal& b)
{
    for (size_t ch = 0; ch < a.size(); ++ch)
        if (std::memcmp(a[ch].data(), b[ch].data(), a[ch].size() * sizeof(float)) != 0)
            return false;
    return true;
}
}

TEST(DitherEngine, BitDepthsZeroAndThirtyTwoPassEverySampleUntouched)
{
    EngineHarness::Signal input = sineSignal(2, 3000, 0.7, 997.0, 48000.0, 1e-3);
    // Values that arithmetic tends to disturb: a NaN, an infinity, a sample beyond full scale, and
    // a denormal that flushing to zero would lose.
    input[0][10] = std::numeric_limits<float>::quiet_NaN();
    input[1][11] = std::numeric_limits<float>::infinity();
    input[0][12] = 1.5f;
    input[1][13] = 1e-40f; // denormal
    for (int32_t bits : { 0, 32 })
        for (int32_t amount : { kNone, kHigh })
            for (int32_t blanking : { 0, 1 })
            {
                EngineHarness harness(48000.0, 512);
                harness.configure(bits, amount, kShapeHigh, blanking);
                EXPECT_TRUE(bitIdentical(harness.run(input), input)) << bits << " bits";
            }
}

TEST(DitherEngine, DitherNoneRoundsPlainlyToTheStepWithoutClipping)
{
    EngineHarness::Signal input = sineSignal(2, 2048, 0.9, 441.0, 44100.0, 1e-4);
    // At 16 bits a step is 2^-15, so this is an exact tie, which must round away from zero on both
    // sides.
    const float halfStep = 0x1p-16f;
    input[0][0] = halfStep;
    input[1][0] = -halfStep;
    input[0][1] = 1.5f;
    input[1][1] = -1.0f;
    // Just under half a step, so it must give 0 although it lies very close to the tie.
    input[0][2] = 0.49999997f * 0x1p-15f;

    EngineHarness harness(44100.0, 256);
    harness.configure(16, kNone, kShapeOptimal, 1);
    const EngineHarness::Signal output = harness.run(input);

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[ch].size(); ++i)
        {
            // 1.5 becomes 49152 steps and comes back as 1.5; any clipping at full scale would show
            // here.
            const double expected = QVNDither::roundHalfAway(double { input[ch][i] } * 32768.0) / 32768.0;
            ASSERT_EQ(output[ch][i], static_cast<float>(expected)) << "channel " << ch << " sample " << i;
        }
    EXPECT_EQ(output[0][0], 0x1p-15f);
    EXPECT_EQ(output[1][0], -0x1p-15f);
    EXPECT_EQ(output[0][1], 1.5f);
    EXPECT_EQ(output[1][1], -1.0f);
    EXPECT_EQ(output[0][2], 0.0f);
}

TEST(DitherEngine, PlainRoundingAtEveryWordLength)
{
    const EngineHarness::Signal input = sineSignal(1, 1024, 0.8, 1000.0, 48000.0, 1e-2);
    for (int32_t bits : { 8, 12, 16, 20, 24 })
    {
        EngineHarness harness(48000.0, 1024, 1);
        // High shaping is selected on purpose: without dither it must leave no trace in the
        // output.
        harness.configure(bits, kNone, kShapeHigh, 0);
        const EngineHarness::Signal output = harness.run(input);
        const double scale = std::ldexp(1.0, bits - 1);
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_EQ(output[0][i], static_cast<float>(QVNDither::roundHalfAway(input[0][i] * scale) / scale)) << bits;
    }
}

TEST(DitherEngine, DitheredSilenceWithoutShapingIsTriangularAroundZero)
{
    const struct
    {
        int32_t amount;
        // For a triangle reaching a steps either way, the share beyond half a step is (1 - 0.5 /
        // a)^2. With a = 1 that is 0.25; with a = 0.8 it is 0.375^2, about 0.141.
        double outerShare; // chance of a step either way: the triangle beyond half a step
    } cases[] = { { kHigh, 0.25 }, { kOptimal, 2.0 * 0.5 * 0.375 * 0.375 } };
    for (const auto& c : cases)
    {
        EngineHarness harness(48000.0, 512);
        harness.configure(16, c.amount, kShapeNone, 0); // blanking off: silence is dithered too
        const EngineHarness::Signal output = harness.run(constantSignal(2, 48000, 0.0f));
        std::map<float, int> histogram;
        for (const auto& channel : output)
            for (float v : channel)
                ++histogram[v];
        // The dither stays below one step, so silence can only round to minus one, zero or plus
        // one step.
        ASSERT_EQ(histogram.size(), 3u);
        const double total = 96000.0;
        EXPECT_NEAR(histogram[0x1p-15f] / total, c.outerShare / 2.0, 0.005);
        EXPECT_NEAR(histogram[-0x1p-15f] / total, c.outerShare / 2.0, 0.005);
        EXPECT_NEAR(histogram[0.0f] / total, 1.0 - c.outerShare, 0.005);
    }
}

TEST(DitherEngine, SameSettingsSameOutputAndResetRepeatsTheFirstBlocks)
{
    const EngineHarness::Signal input = sineSignal(2, 4096, 0.25, 3000.0, 48000.0, 1e-3);
    EngineHarness a(48000.0, 512);
    EngineHarness b(48000.0, 512);
    a.configure(16, kOptimal, kShapeOptimal, 1);
    b.configure(16, kOptimal, kShapeOptimal, 1);
    const EngineHarness::Signal first = a.run(input);
    EXPECT_TRUE(bitIdentical(first, b.run(input)));
    // Guards the comparison above, which two engines that merely passed the input through would
    // also satisfy.
    EXPECT_FALSE(bitIdentical(first, input));

    // No configure() follows, so the settings must survive the reset while noise, error memory and
    // detector start over.
    a.engine.reset();
    EXPECT_TRUE(bitIdentical(a.run(input), first));
}

TEST(DitherEngine, NonFiniteInputDoesNotPoisonTheFeedback)
{
    const EngineHarness::Signal clean = sineSignal(2, 2048, 0.25, 1000.0, 48000.0, 1e-3);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        EngineHarness::Signal input = clean;
        // Falls inside the second 512-sample block, so recovery has to happen within a block and
        // not just at its border.
        input[0][700] = bad;
        EngineHarness reference(48000.0, 512);
        EngineHarness harness(48000.0, 512);
        reference.configure(16, kOptimal, kShapeHigh, 1);
        harness.configure(16, kOptimal, kShapeHigh, 1);
        const EngineHarness::Signal expected = reference.run(clean);
        const EngineHarness::Signal output = harness.run(input);
        // The error of the undisturbed run sets the bound. The outputs cannot be compared
        // directly, since the feedback after the bad sample no longer has the same past.
        float largestShapedError = 0.0f;
        for (size_t i = 0; i < clean[0].size(); ++i)
            largestShapedError = std::max(largestShapedError, std::abs(expected[0][i] - clean[0][i]));

        EXPECT_FALSE(std::isfinite(output[0][700])) << "the sample itself stays as computed";
        for (size_t i = 701; i < output[0].size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(output[0][i])) << "sample " << i;
            // Recovered at once: no larger an error than the undisturbed engine makes.
            ASSERT_NEAR(output[0][i], clean[0][i], 2.0f * largestShapedError) << "sample " << i;
        }
        EXPECT_EQ(output[1], expected[1]) << "the other channel is unaffected";
    }
}

TEST(DitherEngine, AudioPathNeverAllocates)
{
    EngineHarness harness(48000.0, 4096);
    const EngineHarness::Signal loud = sineSignal(2, 4096, 0.25, 1000.0, 48000.0, 1e-3);
    // Completes the hold and ends it at once. The blocks before it hold 5 * 4096 + 3520 = 24000
    // quiet samples, one short of the 24001 needed at 48000 Hz. Sample 0 supplies the last one and
    // switches to silence, and sample 1 switches back to signal.
    EngineHarness::Signal quietThenLoud = constantSignal(2, 4096, 0.0f);
    quietThenLoud[0][1] = 0.5f;
    const EngineHarness::Signal silence = constantSignal(2, 4096, 0.0f);
    EngineHarness::Signal output = silence;
    harness.configure(24, kOptimal, kShapeOptimal, 1);
    harness.processBlock(loud, output, 0, 4096); // first active block, outside the count

    // Signals, output and harness exist by now, so the count covers the configure(),
    // processBlock() and reset() calls below.
    AllocationCounter counter;
    const struct
    {
        int32_t bits, amount, shaping, blanking;
        const EngineHarness::Signal* input;
        uint32_t n;
    } steps[] = {
        { 16, kOptimal, kShapeHigh, 1, &loud, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 4096 },
        { 16, kOptimal, kShapeHigh, 1, &silence, 3520 },       // 24000 quiet samples: still signal
        { 16, kOptimal, kShapeHigh, 1, &quietThenLoud, 4096 }, // silence, signal: three events
        { 16, kNone, kShapeLow, 0, &loud, 64 },
        { 8, kHigh, kShapeMedium, 1, &loud, 1 },
        { 0, kHigh, kShapeNone, 1, &loud, 4096 },
        { 20, kLow, kShapeNone, 1, &loud, 4096 },
    };
    for (const auto& s : steps)
    {
        harness.configure(s.bits, s.amount, s.shaping, s.blanking);
        harness.processBlock(*s.input, output, 0, s.n);
    }
    harness.engine.reset();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(DitherEngine, MonoBlocksMeetMultichannelEnginesAndTheReverse)
{
    const struct
    {
        uint32_t engineChannels;
        uint32_t ioChannels;
    } cases[] = { { 2, 1 }, { 1, 2 }, { 3, 2 } };
    for (const auto& c : cases)
    {
        QVNDither::DitherEngine engine(64, 48000.0, c.engineChannels, true);
        engine.setBitDepth(8);
        // Without dither the output follows from the input alone, so a wrong channel mapping shows
        // as a wrong value.
        engine.setDitherAmount(kNone);
        QVNAudioBuffer<float> io(c.ioChannels);
        io.setNumSamples(64);
        for (uint32_t ch = 0; ch < c.ioChannels; ++ch)
            for (uint32_t i = 0; i < 64; ++i)
                io.getChannel(ch)[i] = 0.01f * static_cast<float>(i) * (ch == 0 ? 1.0f : -1.0f);
        engine.process(io, 64);
        for (uint32_t ch = 0; ch < c.ioChannels; ++ch)
            for (uint32_t i = 0; i < 64; ++i)
            {
                // A one-channel engine feeds every output channel from its one channel.
                const float source = 0.01f * static_cast<float>(i) * (ch == 0 || c.engineChannels == 1 ? 1.0f : -1.0f);
                ASSERT_EQ(io.getChannel(ch)[i], static_cast<float>(QVNDither::roundHalfAway(source * 128.0) / 128.0))
                    << c.engineChannels << " engine channels, " << c.ioChannels << " block channels, channel " << ch;
            }
    }
}
