/*
 * Tests a two-state crossfade that is stepped once per block and mixes the signals of the old and
 * the new state. The caller requests a state, advances by the block length, reads which state is
 * active and mixes only while a fade is running. The active state stays the old one until the fade
 * has finished, and a request made meanwhile waits for that. Timing is checked by block and by
 * sample, followed by early requests, resets and the equal-power curve.
 */
#include "dsp/QVNCrossfaded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Drives a crossfade the way the wrapper does, with the state "true" signal at 1 and the
// state "false" signal at 0, so that the output is the weight of state "true".
struct SwitchHarness
{
    // The block size fixes the length of both constant signals, so later calls must not ask for
    // more samples than this.
    explicit SwitchHarness(double rate = 48000.0, unsigned block = 512, float ms = 50.0f)
        : crossfade(QVNStreamConfig { static_cast<int32_t>(block), rate, nullptr, 1 },
                    QVNCrossfaded<float, bool>::linearCurve),
          onSignal(block, 1.0f), offSignal(block, 0.0f), out(block)
    {
        crossfade.setCrossfadeTime(ms);
        crossfade.resetTo(true);
        // A new crossfade switches at once on its first request; one quiet block ends that.
        crossfade.advance(block);
    }

    // One block; request is applied first when given.
    const std::vector<float>& block(unsigned n, int request = -1)
    {
        // The default -1 makes no request, 0 asks for state "false" and 1 for state "true".
        if (request >= 0)
            crossfade.requestState(request == 1);
        crossfade.advance(n);
        // Read after advance, since advancing can complete a fade and change the active state.
        const bool active = crossfade.getActiveState();
        const std::vector<float>& activeSignal = active ? onSignal : offSignal;
        const std::vector<float>& otherSignal = active ? offSignal : onSignal;
        // At rest the active signal is the output as it stands; during a fade the mix overwrites
        // it. The mix takes the active signal first and the one being faded to second.
        out = activeSignal;
        if (crossfade.isCrossfading())
            crossfade.mix(activeSignal.data(), otherSignal.data(), out.data(), n);
        // The returned reference points at this member, so the next call overwrites what the
        // caller sees.
        out.resize(n);
        return out;
    }

    QVNCrossfaded<float, bool> crossfade;
    std::vector<float> onSignal;
    std::vector<float> offSignal;
    std::vector<float> out;
};
}

TEST(QVNCrossfaded, AFiftyMillisecondFadeAtFortyEightKilohertzSpans2400SamplesOfTheSCurve)
{
    SwitchHarness harness;
    std::vector<float> output;
    std::vector<bool> active;
    for (int b = 0; b < 8; ++b)
    {
        const std::vector<float>& out = harness.block(512, b == 0 ? 0 : -1);
        output.insert(output.end(), out.begin(), out.end());
        active.push_back(harness.crossfade.getActiveState());
    }
    for (unsigned k = 0; k < 2400; ++k)
    {
        // The first sample already lies one step into the fade, hence k + 1. At k = 2399 t is 1,
        // which is why that sample is exactly 0.
        const double t = (k + 1) / 2400.0;
        ASSERT_NEAR(output[k], 1.0 - (3 * t * t - 2 * t * t * t), 2e-6) << k;
    }
    EXPECT_EQ(output[2399], 0.0f);
    for (unsigned k = 2400; k < output.size(); ++k)
        ASSERT_EQ(output[k], 0.0f) << k;
    // F reaches 1 in block 4; the state changes two blocks later.
    EXPECT_EQ(active, (std::vector<bool> { true, true, true, true, true, true, false, false }));
    EXPECT_FALSE(harness.crossfade.isCrossfading());
}

TEST(QVNCrossfaded, FadeLengthIsTheCrossfadeTimeAtEveryRate)
{
    // The expected lengths are 50 ms times the rate, for example 44100 * 0.05 = 2205.
    for (const auto& [rate, expected] : { std::pair { 44100.0, 2205u }, { 48000.0, 2400u }, { 96000.0, 4800u } })
    {
        SwitchHarness harness(rate, 256);
        harness.block(256, 0);
        EXPECT_EQ(harness.crossfade.position.getRampLength(), expected) << rate;
    }
}

TEST(QVNCrossfaded, AZeroTimeSwitchesInTheBlockOfTheRequest)
{
    SwitchHarness harness(48000.0, 64, 0.0f);
    EXPECT_EQ(harness.block(64, 0), std::vector<float>(64, 0.0f));
    // The output is already the "false" signal while the active state is still "true": the fade is
    // at its end, and the state itself follows one block later.
    EXPECT_TRUE(harness.crossfade.getActiveState());
    EXPECT_EQ(harness.block(64), std::vector<float>(64, 0.0f));
    EXPECT_FALSE(harness.crossfade.getActiveState());
}

TEST(QVNCrossfaded, ARequestDuringAFadeWaitsUntilTheFadeHasEnded)
{
    SwitchHarness harness(48000.0, 512);
    harness.block(512, 0);
    harness.block(512, 1);
    EXPECT_TRUE(harness.crossfade.isPending());
    EXPECT_TRUE(harness.crossfade.getRequestedState());
    int blocks = 2;
    while (harness.crossfade.getActiveState())
    {
        harness.block(512);
        ++blocks;
    }
    // The same count as for an undisturbed fade, where the state changes in the seventh block, so
    // the waiting request neither shortens nor lengthens it.
    EXPECT_EQ(blocks, 7);
    // The fade to "false" completed; the fade back starts in the next block.
    EXPECT_FALSE(harness.crossfade.isCrossfading());
    const std::vector<float> next = harness.block(512);
    EXPECT_TRUE(harness.crossfade.isCrossfading());
    // The fade back starts from 0 and has covered 512 of 2400 samples, which puts the last one
    // near 0.12.
    EXPECT_GT(next[0], 0.0f);
    EXPECT_LT(next[511], 1.0f);
}

TEST(QVNCrossfaded, ARequestTakenBackDuringAFadeLeavesTheNewStateAtRest)
{
    // Off, on again and off again while the first fade runs, in separate blocks and in one:
    // the fade to "false" ends there, and nothing fades towards "true" and jumps back.
    for (const bool sameBlock : { false, true })
    {
        SwitchHarness harness(48000.0, 512);
        harness.block(512, 0);
        if (sameBlock)
        {
            // Both requests fall between two advances, so the crossfade only ever sees the last
            // one.
            harness.crossfade.requestState(true);
            harness.block(512, 0);
        }
        else
        {
            harness.block(512, 1);
            harness.block(512, 0);
        }
        while (harness.crossfade.isCrossfading())
            harness.block(512);
        // Eight blocks are 4096 samples, longer than a whole fade, so a late fade towards "true"
        // would show up here.
        for (int b = 0; b < 8; ++b)
        {
            EXPECT_EQ(harness.block(512), std::vector<float>(512, 0.0f)) << "block " << b << (sameBlock ? " (one block)" : "");
            EXPECT_FALSE(harness.crossfade.isCrossfading());
            EXPECT_FALSE(harness.crossfade.getActiveState());
        }
    }
}

TEST(QVNCrossfaded, ResetToEndsAFadeAtOnce)
{
    SwitchHarness harness(48000.0, 512);
    harness.block(512, 0);
    harness.crossfade.resetTo(false);
    EXPECT_FALSE(harness.crossfade.isCrossfading());
    // The position measures progress away from the active state, not the weight of "true", so it
    // is 0 at rest in either state.
    EXPECT_EQ(harness.crossfade.position.value, 0.0f);
    EXPECT_EQ(harness.block(512), std::vector<float>(512, 0.0f));
}

TEST(QVNCrossfaded, EqualPowerCurveMixesBySineAndCosine)
{
    QVNCrossfaded<float, bool> crossfade(QVNStreamConfig { 128, 48000.0, nullptr, 1 },
                                         QVNCrossfaded<float, bool>::equalPowerCurve);
    // 10 ms are 480 samples, so one block of 128 leaves the fade in progress.
    crossfade.setCrossfadeTime(10.0f);
    crossfade.resetTo(true);
    crossfade.advance(128);
    crossfade.requestState(false);
    crossfade.advance(128);
    ASSERT_TRUE(crossfade.position.isRamping());
    std::vector<float> from(128, 1.0f), to(128, 0.5f), out(128);
    crossfade.mix(from.data(), to.data(), out.data(), 128);
    for (unsigned i = 0; i < 128; ++i)
    {
        // The position runs from 0 to 1 over a quarter turn: the old signal is weighted by the
        // cosine and the new one by the sine.
        const double angle = crossfade.position.output[i] * 1.5707963267948966;
        ASSERT_NEAR(out[i], 0.5 * std::sin(angle) + std::cos(angle), 1e-6) << i;
    }
}
