/*
 * Checks when the engine replaces dithered output with exact zeros and when it goes back to
 * dithering. The tests feed signals through an EngineHarness, then compare the output samples with
 * the state that the engine and its silence detector report. Detector state 1 stands for signal
 * and 0 for silence. That state carries over from one run to the next on the same harness, so the
 * order of the runs matters in the tests that make several.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t kOptimalAmount = 2;
constexpr int32_t kOptimalShaping = 0;

// Looks at the half-open range [from, to). A negative zero compares equal to 0.0f, so it counts as
// zero too.
size_t countNonZero(const std::vector<float>& v, size_t from, size_t to)
{
    size_t count = 0;
    for (size_t i = from; i < to; ++i)
        count += v[i] != 0.0f;
    return count;
}
}

TEST(DitherEngineBlanking, HalfASecondOfZerosAfterSignalStaysSignalThenTurnsToExactZeros)
{
    // 4850 loud samples, then 24000 zeros, in blocks of 480 at 48 kHz.
    constexpr size_t loud = 4850;
    // At 48 kHz, 24000 samples are exactly half a second, so the first run ends on the last zero
    // of the hold, at sample 28850. The next run then begins with the zero that crosses it.
    // Changing either length moves that boundary.
    constexpr size_t held = loud + 24000;
    EngineHarness::Signal first = constantSignal(2, held, 0.0f);
    const EngineHarness::Signal sine = sineSignal(2, loud, 0.5, 1000.0, 48000.0);
    for (size_t ch = 0; ch < 2; ++ch)
        std::copy(sine[ch].begin(), sine[ch].end(), first[ch].begin());

    EngineHarness harness(48000.0, 480);
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    const EngineHarness::Signal heldOutput = harness.run(first);
    EXPECT_EQ(harness.engine.getDetector().getState(), 1) << "24000 zeros keep the signal state";
    EXPECT_EQ(harness.engine.isBlanked(), 0);
    // Dither at 16 bits rounds many samples back to zero, so the bound is a loose 2000 out of
    // 24000 rather than nearly all of them.
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_GT(countNonZero(heldOutput[ch], loud, held), 2000u) << "zeros inside the hold are dithered";

    // The 24001st zero switches to silence: exact zeros from that sample on.
    const EngineHarness::Signal output = harness.run(constantSignal(2, 5000, 0.0f));
    EXPECT_EQ(harness.engine.getDetector().getState(), 0);
    EXPECT_EQ(harness.engine.isBlanked(), 1);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ(countNonZero(output[ch], 0, output[ch].size()), 0u);
}

TEST(DitherEngineBlanking, ThresholdSitsBetweenTwoAndThreeTimesTenToTheMinusTen)
{
    EngineHarness harness(48000.0, 512);
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    EngineHarness::Signal input = constantSignal(2, 512, 2e-10f);
    // Alternating signs in the second channel show that the magnitude is what counts, not the
    // signed value.
    for (size_t i = 0; i < 512; i += 2)
        input[1][i] = -2e-10f;
    EngineHarness::Signal output = harness.run(input);
    EXPECT_EQ(countNonZero(output[0], 0, 512) + countNonZero(output[1], 0, 512), 0u);
    EXPECT_EQ(harness.engine.isBlanked(), 1);
    EXPECT_EQ(harness.engine.getDetector().getState(), 0);

    input = constantSignal(2, 512, 0.0f);
    // A single sample in one channel has to wake both, and from its own position: samples 0 to 299
    // stay zero although the block as a whole is no longer silent.
    input[1][300] = 3e-10f;
    output = harness.run(input);
    EXPECT_EQ(harness.engine.getDetector().getState(), 1) << "one sample above ends silence";
    EXPECT_EQ(harness.engine.isBlanked(), 0);
    EXPECT_EQ(countNonZero(output[0], 0, 300) + countNonZero(output[1], 0, 300), 0u);
    EXPECT_GT(countNonZero(output[0], 300, 512) + countNonZero(output[1], 300, 512), 0u) << "dithered from there";
}

TEST(DitherEngineBlanking, BlockStartingSilentSplitsAtTheFirstLoudSample)
{
    EngineHarness harness(48000.0, 1024);
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    EngineHarness::Signal input = sineSignal(2, 1024, 0.3, 500.0, 48000.0);
    for (size_t ch = 0; ch < 2; ++ch)
        std::fill(input[ch].begin(), input[ch].begin() + 100, 0.0f);
    const EngineHarness::Signal output = harness.run(input);

    const auto& events = harness.engine.getDetector().getEvents();
    // Stops the test here on a wrong count, since the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].state, 0);
    EXPECT_EQ(events[0].start, 0);
    EXPECT_EQ(events[0].segmentLength, 100);
    EXPECT_EQ(events[1].state, 1);
    EXPECT_EQ(events[1].start, 100);
    // The two segments must cover the block without gap or overlap: 100 + 924 = 1024.
    EXPECT_EQ(events[1].segmentLength, 924);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ(countNonZero(output[ch], 0, 100), 0u);
}

TEST(DitherEngineBlanking, OffDithersSilenceAndSwitchingOnResetsTheDetector)
{
    EngineHarness harness(48000.0, 512);
    const EngineHarness::Signal loud = sineSignal(2, 512, 0.3, 500.0, 48000.0);
    const EngineHarness::Signal silence = constantSignal(2, 512, 0.0f);

    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    harness.run(loud);
    // The detector has to be in the signal state before blanking goes off; otherwise finding
    // silence at the end would prove nothing about the reset.
    ASSERT_EQ(harness.engine.getDetector().getState(), 1);

    harness.configure(16, kOptimalAmount, kOptimalShaping, 0);
    EngineHarness::Signal output = harness.run(silence);
    EXPECT_GT(countNonZero(output[0], 0, 512), 0u) << "with blanking off, silence is dithered";
    EXPECT_EQ(harness.engine.isBlanked(), 0);

    // Without the reset the detector would still be inside its half-second hold.
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    output = harness.run(silence);
    EXPECT_EQ(harness.engine.getDetector().getState(), 0);
    EXPECT_EQ(harness.engine.isBlanked(), 1);
    EXPECT_EQ(countNonZero(output[0], 0, 512) + countNonZero(output[1], 0, 512), 0u);
}

TEST(DitherEngineBlanking, EveryDitheredPassageAfterSilenceOrPlainRoundingStartsAlike)
{
    EngineHarness harness(48000.0, 512);
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    const EngineHarness::Signal passage = sineSignal(2, 2048, 0.3, 700.0, 48000.0, 1e-3);
    const EngineHarness::Signal first = harness.run(passage);

    // 30000 zeros outlast the 24000-sample hold, so the last 6000 are blanked before the passage
    // returns.
    harness.run(constantSignal(2, 30000, 0.0f)); // blanked silence in between
    // Compares all samples of both channels for equality. Noise or error feedback carried over
    // from the earlier passage would show up as a difference.
    EXPECT_EQ(harness.run(passage), first);

    harness.configure(16, 0, kOptimalShaping, 1); // "None": plain rounding in between
    harness.run(passage);
    harness.configure(16, kOptimalAmount, kOptimalShaping, 1);
    EXPECT_EQ(harness.run(passage), first);
}
