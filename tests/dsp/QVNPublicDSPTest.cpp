/*
 * Tests the wrapper between a host and the DSP: it routes host channels, fades between the
 * processed and the dry signal when power changes, and splits calls longer than the prepared block
 * size. A harness feeds a sine that can be recomputed at any position and collects the output, so
 * that a run with power changes can be compared with a reference run and with the input itself.
 * Further tests check that processing leaves the caller's floating-point control word intact,
 * allocates nothing and gives the same output when input and output share memory.
 */
#include "base/AllocationCounter.h"

#include "dsp/QVNPublicDSP.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Unscoped, so that the names convert to the plain index that setParameterValue takes.
enum Parameter : unsigned
{
    power = 0,
    bitDepth = 1,
    ditherAmount = 2
};

// The denormals-are-zero bit (0x0040) and the flush-to-zero bit (0x8000) of the SSE control and
// status register.
constexpr unsigned dazFtzBits = 0x8040;
// The sticky exception flags are status, not control: any arithmetic may raise them.
constexpr unsigned statusFlags = 0x3F;

// Host-side buffers around one wrapper; the processed path is plain 8-bit rounding, which is
// deterministic and visibly different from the input.
struct WrapperHarness
{
    WrapperHarness(uint32_t inputs, uint32_t outputs, uint32_t block, double rate = 48000.0)
        : wrapper(makeConfig(inputs, outputs, block, rate)), hostInput(inputs), hostOutput(outputs), blockSize(block)
    {
        hostInput.setNumSamples(block);
        hostOutput.setNumSamples(block);
        // With dither set to 0 two harnesses given the same input produce identical samples, which
        // the exact comparisons between runs need. Tests that want other settings override these
        // afterwards.
        wrapper.getDSP()->setParameterValue(bitDepth, 0.0f, false);
        wrapper.getDSP()->setParameterValue(ditherAmount, 0.0f, false);
    }

    static QVNAbstractDSP::HostConfig makeConfig(uint32_t inputs, uint32_t outputs, uint32_t block, double rate)
    {
        QVNAbstractDSP::HostConfig config;
        config.maxBlockSize = static_cast<int32_t>(block);
        config.sampleRate = rate;
        config.numInputChannels = inputs;
        config.numOutputChannels = outputs;
        return config;
    }

    // Depends on nothing but channel and position, so a test can work out the dry sample for any
    // place in the output. The phase differs per channel, so swapped channels would be noticed.
    static float inputSample(uint32_t channel, size_t index)
    {
        return 0.6f * std::sin(0.013f * static_cast<float>(index) + 0.7f * static_cast<float>(channel));
    }

    // Runs one block at position start; the power value is set first when given.
    void block(size_t start, int powerValue = -1)
    {
        // Set before processing, so the change already counts for this block.
        if (powerValue >= 0)
            wrapper.getDSP()->setParameterValue(power, static_cast<float>(powerValue), false);
        for (uint32_t c = 0; c < hostInput.getNumChannels(); ++c)
            for (uint32_t i = 0; i < blockSize; ++i)
                hostInput.getChannel(c)[i] = inputSample(c, start + i);
        wrapper.process(hostInput, hostOutput, blockSize, false);
        for (uint32_t c = 0; c < hostOutput.getNumChannels(); ++c)
        {
            output.resize(hostOutput.getNumChannels());
            // Blocks are appended, so an index into output equals the input position as long as
            // the blocks follow on from position 0 without gaps.
            output[c].insert(output[c].end(), hostOutput.getChannel(c), hostOutput.getChannel(c) + blockSize);
        }
    }

    // Blocks with the power value given per block (-1: unchanged).
    void run(const std::vector<int>& powerPerBlock)
    {
        // Block b starts at b * blockSize, so the sine continues without a break from block to
        // block.
        for (size_t b = 0; b < powerPerBlock.size(); ++b)
            block(b * blockSize, powerPerBlock[b]);
    }

    QVNPublicDSP wrapper;
    QVNAudioBuffer<float> hostInput;
    QVNAudioBuffer<float> hostOutput;
    uint32_t blockSize;
    std::vector<std::vector<float>> output;
};

std::vector<int> blocksWith(size_t count, std::initializer_list<std::pair<size_t, int>> changes)
{
    // Blocks that are not listed keep -1, meaning no change. The indexes must be below count, as
    // they are not checked.
    std::vector<int> blocks(count, -1);
    for (const auto& [index, value] : changes)
        blocks[index] = value;
    return blocks;
}

double smoothstep(double t)
{
    return 3.0 * t * t - 2.0 * t * t * t;
}
}

TEST(QVNPublicDSP, PowerOffPassesTheInputExactlyToEveryOutputOnceTheFadeIsOver)
{
    WrapperHarness harness(1, 2, 512);
    harness.run(blocksWith(12, { { 1, 0 } }));
    // The fade starts at sample 512 and lasts 2400, so it ends at 2912 in block 5. Comparison
    // starts at block 7, when the off state itself is active.
    const size_t settled = 512 * 7;
    for (uint32_t c = 0; c < 2; ++c)
        for (size_t k = settled; k < harness.output[c].size(); ++k)
            ASSERT_EQ(harness.output[c][k], WrapperHarness::inputSample(0, k)) << c << " " << k;
}

TEST(QVNPublicDSP, SwitchingOffFollowsTheSCurveOver2400SamplesAtFortyEightKilohertz)
{
    // The reference stays switched on throughout and supplies the processed signal that the fade
    // starts from.
    WrapperHarness reference(2, 2, 512);
    reference.run(blocksWith(10, {}));
    WrapperHarness harness(2, 2, 512);
    harness.run(blocksWith(10, { { 1, 0 } }));

    for (uint32_t c = 0; c < 2; ++c)
    {
        // Before the request both runs have the same settings and input, so they must agree
        // exactly.
        for (size_t k = 0; k < 512; ++k)
            ASSERT_EQ(harness.output[c][k], reference.output[c][k]) << k;
        for (size_t k = 0; k < 2400; ++k)
        {
            const size_t at = 512 + k;
            const double processed = reference.output[c][at];
            const double dry = WrapperHarness::inputSample(c, at);
            // Starts at the processed sample and moves to the dry one: halfway, at k = 1199, it is
            // the mean of the two.
            const double expected = processed + smoothstep((k + 1) / 2400.0) * (dry - processed);
            ASSERT_NEAR(harness.output[c][at], expected, 1e-6) << c << " " << k;
        }
        // F rests at 1 from the end of the ramp: dry up to the mix's rounding for the rest of
        // that block, exactly dry from the next block on.
        for (size_t at = 512 + 2400; at < 6 * 512; ++at)
            ASSERT_NEAR(harness.output[c][at], WrapperHarness::inputSample(c, at), 1e-7) << at;
        for (size_t at = 6 * 512; at < harness.output[c].size(); ++at)
            ASSERT_EQ(harness.output[c][at], WrapperHarness::inputSample(c, at)) << at;
    }
}

TEST(QVNPublicDSP, SwitchingOnDuringTheFadeCompletesItThenFadesBack)
{
    WrapperHarness reference(2, 2, 512);
    reference.run(blocksWith(16, {}));
    WrapperHarness harness(2, 2, 512);
    harness.run(blocksWith(16, { { 1, 0 }, { 2, 1 } }));

    const auto dryAt = [](size_t at) { return WrapperHarness::inputSample(0, at); };
    // The fade to off runs to the end: F reaches 1 in block 5, block 6 is dry through the mix
    // and block 7 is dry as the off state.
    for (size_t at = 6 * 512; at < 8 * 512; ++at)
        ASSERT_EQ(harness.output[0][at], dryAt(at)) << at;
    // The fade back starts in block 8 and lasts 2400 samples.
    const size_t start = 8 * 512;
    for (size_t k = 0; k < 2400; ++k)
    {
        const size_t at = start + k;
        const double processed = reference.output[0][at];
        // The same curve as when switching off, with the roles exchanged: dry is now the start and
        // processed the end.
        const double expected = dryAt(at) + smoothstep((k + 1) / 2400.0) * (processed - dryAt(at));
        ASSERT_NEAR(harness.output[0][at], expected, 1e-6) << k;
    }
    // The fade back ends at 4096 + 2400 = 6496, inside block 12. Rounding up to the next block
    // start gives 6656, from where the output must equal the reference exactly.
    for (size_t at = (start + 2400) / 512 * 512 + 512; at < harness.output[0].size(); ++at)
        ASSERT_EQ(harness.output[0][at], reference.output[0][at]) << at;
}

TEST(QVNPublicDSP, OffOnAndOffAgainDuringTheFadeStaysDryOnceTheFadeHasEnded)
{
    WrapperHarness harness(2, 2, 512);
    // Ten blocks, or 5120 samples, remain after block 6 begins, enough for an unwanted fade back
    // to become visible.
    harness.run(blocksWith(16, { { 1, 0 }, { 2, 1 }, { 3, 0 } }));
    // The fade to off ends F = 1 in block 5; from block 6 on the output is the dry input, with
    // no fade back towards the processed signal and no jump.
    for (uint32_t c = 0; c < 2; ++c)
        for (size_t at = 6 * 512; at < harness.output[c].size(); ++at)
            ASSERT_EQ(harness.output[c][at], WrapperHarness::inputSample(c, at)) << c << " " << at;
}

TEST(QVNPublicDSP, PowerOffInTheFirstBlockOrAfterAResetIsDryAtOnce)
{
    WrapperHarness fresh(2, 2, 256);
    // A power change in the very first block takes effect without a fade, so even sample 0 is dry.
    fresh.run(blocksWith(3, { { 0, 0 } }));
    for (uint32_t c = 0; c < 2; ++c)
        for (size_t at = 0; at < fresh.output[c].size(); ++at)
            ASSERT_EQ(fresh.output[c][at], WrapperHarness::inputSample(c, at)) << at;

    WrapperHarness reset(2, 2, 256);
    reset.run(blocksWith(2, {}));
    // The reset brings back the state of a new wrapper, in which the next power change applies at
    // once.
    reset.wrapper.reset();
    // Two blocks of 256 have been played, so position 512 keeps the input in step with the
    // collected output.
    reset.block(512, 0);
    for (size_t at = 512; at < 768; ++at)
        ASSERT_EQ(reset.output[0][at], WrapperHarness::inputSample(0, at)) << at;
}

TEST(QVNPublicDSP, TheDSPRunsWithoutDenormalsAndTheCallersControlWordSurvives)
{
    const unsigned callerWord = _mm_getcsr() & ~statusFlags;
    // Three control words are tried: denormal handling off, denormal handling on, and off with
    // rounding towards zero, so that a changed rounding mode would be noticed as well.
    for (const unsigned word : { callerWord & ~dazFtzBits, callerWord | dazFtzBits, (callerWord & ~dazFtzBits) | 0x6000u })
    {
        WrapperHarness harness(1, 1, 128);
        harness.wrapper.getDSP()->setParameterValue(bitDepth, 6.0f, false); // "Pass Thru"
        // One ordinary block has to come first, since a power change in the first block would
        // switch without the fade that this test needs.
        harness.block(0);
        harness.wrapper.getDSP()->setParameterValue(power, 0.0f, false);
        // A denormal input while the fade mixes it with itself: the mix only gives 0 when
        // denormals are treated as zero inside the call.
        std::fill_n(harness.hostInput.getChannel(0), 128, 1e-39f);
        // Set straight before the call, so that the harness setup runs under the caller's own
        // word. The input of 1e-39 is below 1.18e-38, the smallest normal float.
        _mm_setcsr(word);
        harness.wrapper.process(harness.hostInput, harness.hostOutput, 128, false);
        const unsigned after = _mm_getcsr();
        // The word belongs to the thread and would stay in force, so it is put back before any
        // check runs.
        _mm_setcsr(callerWord);
        EXPECT_EQ(after & ~statusFlags, word);
        for (uint32_t i = 0; i < 128; ++i)
            ASSERT_EQ(harness.hostOutput.getChannel(0)[i], 0.0f) << i;
    }
}

TEST(QVNPublicDSP, ABlockLongerThanPreparedRunsInPiecesOfThePreparedSize)
{
    WrapperHarness reference(2, 2, 64);
    // Power goes off in block 2, at sample 128, which is where the harness below splits its two
    // calls.
    reference.run(blocksWith(8, { { 2, 0 } }));

    WrapperHarness harness(2, 2, 64);
    QVNAudioBuffer<float> longInput(2), longOutput(2);
    longInput.setNumSamples(512);
    longOutput.setNumSamples(512);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 512; ++i)
            longInput.getChannel(c)[i] = WrapperHarness::inputSample(c, i);
    harness.wrapper.process(longInput, longOutput, 128, false);
    harness.wrapper.getDSP()->setParameterValue(power, 0.0f, false);
    QVNAudioBuffer<float> inputRest(2), outputRest(2);
    for (uint32_t c = 0; c < 2; ++c)
    {
        // Points the channels into the long buffers 128 samples on, so the second call continues
        // where the first stopped, without copying.
        inputRest.pointChannelAt(c, longInput.getChannel(c) + 128);
        outputRest.pointChannelAt(c, longOutput.getChannel(c) + 128);
    }
    // 384 samples make six pieces of 64. The fade lasts 2400 samples and is still running at the
    // end, so each piece has to pick it up where the last one left it.
    harness.wrapper.process(inputRest, outputRest, 384, false);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 512; ++i)
            ASSERT_EQ(longOutput.getChannel(c)[i], reference.output[c][i]) << c << " " << i;
}

TEST(QVNPublicDSP, ProcessingAllocatesNothingWithMetersActiveAndDuringAFade)
{
    WrapperHarness harness(2, 2, 256);
    MeterMessaging& hub = *harness.wrapper.getDSP()->getMeterHub();
    int delivered = 0;
    hub.registerDataPointMeter([&](MeterData const&) { ++delivered; });
    hub.registerAudioBufferMeter(
        0, [&](MeterData const&) { ++delivered; }, 2, 256);
    hub.registerAudioBufferMeter(
        1, [&](MeterData const&) { ++delivered; }, 2, 256);
    hub.setBlocked(false);
    harness.wrapper.getDSP()->setParameterValue(ditherAmount, 2.0f, false);
    harness.wrapper.getDSP()->setParameterValue(4, 3.0f, false);
    // Runs before counting starts, so anything allocated by the first block is left out of the
    // count.
    harness.block(0);

    harness.output.assign(2, std::vector<float>());
    harness.output[0].reserve(4096);
    harness.output[1].reserve(4096);
    AllocationCounter counter;
    // Calls the wrapper directly, because the harness's block method appends to vectors and could
    // allocate on its own account.
    for (size_t b = 1; b < 10; ++b)
    {
        // From block 2 on, 8 blocks of 256 make 2048 samples, fewer than the 2400 of the fade, so
        // it runs until the loop ends.
        if (b == 2)
            harness.wrapper.getDSP()->setParameterValue(power, 0.0f, false);
        harness.wrapper.process(harness.hostInput, harness.hostOutput, 256, false);
    }
    EXPECT_EQ(counter.count(), 0u);
    hub.dispatch();
    // Three registered meters times ten blocks: the one before counting and the nine in the loop.
    EXPECT_EQ(delivered, 3 * 10);
}

TEST(QVNPublicDSP, EveryLayoutRateAndBlockLengthRunsInsideItsBuffersWithoutAllocating)
{
    // In/out channel counts 0..16, rates 44.1k..384k, prepared sizes 0..8192 and calls shorter
    // and longer than prepared; silence then signal, so that the detector records switches,
    // and a power change, so that the fade runs.
    const struct
    {
        uint32_t inputs, outputs;
        double rate;
        int32_t prepared;
        std::vector<uint32_t> calls;
    } cases[] = {
        { 1, 1, 44100.0, 1, { 1, 1, 3, 1 } },
        { 2, 2, 48000.0, 0, { 1, 1, 5, 1 } },
        { 1, 16, 48000.0, 64, { 64, 17, 200, 1 } },
        { 16, 1, 88200.0, 100, { 100, 99, 301 } },
        { 3, 2, 96000.0, 4096, { 4096, 1, 5000 } },
        { 2, 3, 176400.0, 512, { 512, 7, 512 } },
        { 0, 2, 48000.0, 256, { 256, 256 } },
        { 5, 7, 192000.0, 333, { 333, 1000 } },
        { 16, 16, 384000.0, 8192, { 8192, 8192 } },
    };
    for (const auto& c : cases)
    {
        QVNAbstractDSP::HostConfig config;
        // The prepared size can be 0, as in the second case, and the calls that follow must still
        // be processed.
        config.maxBlockSize = c.prepared;
        config.sampleRate = c.rate;
        config.numInputChannels = c.inputs;
        config.numOutputChannels = c.outputs;
        QVNPublicDSP wrapper(config);
        QVNAbstractDSP& dsp = *wrapper.getDSP();
        dsp.setParameterValue(bitDepth, 2.0f, false); // 16 bits
        dsp.setParameterValue(ditherAmount, 3.0f, false);
        dsp.setParameterValue(4, 4.0f, false); // strongest shaping

        // The host buffers are sized for the longest call, which can exceed the prepared size:
        // 5000 against 4096 in one case.
        const uint32_t longest = *std::max_element(c.calls.begin(), c.calls.end());
        QVNAudioBuffer<float> input(c.inputs), output(c.outputs);
        input.setNumSamples(longest);
        output.setNumSamples(longest);
        // Starts after the wrapper and the buffers exist, so only parameter changes and processing
        // are counted.
        AllocationCounter counter;
        for (size_t k = 0; k < c.calls.size(); ++k)
        {
            const uint32_t n = c.calls[k];
            // In the first call the first half is silent and the rest is signal. A call of one
            // sample has no silent part, since 1 / 2 is 0.
            for (uint32_t ch = 0; ch < c.inputs; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    input.getChannel(ch)[i] = k == 0 && i < n / 2 ? 0.0f : WrapperHarness::inputSample(ch, i);
            // Each case has at least two calls, so the power change is reached in all of them.
            if (k == 1)
                dsp.setParameterValue(power, 0.0f, false);
            wrapper.process(input, output, n, false);
            for (uint32_t ch = 0; ch < c.outputs; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    ASSERT_TRUE(std::isfinite(output.getChannel(ch)[i])) << c.inputs << "x" << c.outputs << " " << i;
        }
        EXPECT_EQ(counter.count(), 0u) << c.inputs << " in, " << c.outputs << " out, prepared " << c.prepared;
    }
}

TEST(QVNPublicDSP, HostBuffersSharedInPlaceGiveTheSameOutputAsSeparateOnes)
{
    // Hosts usually hand one buffer whose first channels are both input and output.
    for (const auto& [inputs, outputs] : { std::pair<uint32_t, uint32_t> { 2, 2 }, { 1, 2 }, { 2, 1 } })
    {
        WrapperHarness separate(inputs, outputs, 256);
        separate.wrapper.getDSP()->setParameterValue(ditherAmount, 2.0f, false);
        // Block 9 starts at sample 2304 while the fade from block 2 runs until 2912, so power
        // comes back on during the fade.
        separate.run(blocksWith(12, { { 2, 0 }, { 9, 1 } }));

        WrapperHarness shared(inputs, outputs, 256);
        shared.wrapper.getDSP()->setParameterValue(ditherAmount, 2.0f, false);
        // Sized for the larger side; both views below start at channel 0, so the channels they
        // have in common share the same memory.
        QVNAudioBuffer<float> host(std::max(inputs, outputs));
        host.setNumSamples(256);
        QVNAudioBuffer<float> hostIn(host, 0, inputs), hostOut(host, 0, outputs);
        for (size_t b = 0; b < 12; ++b)
        {
            if (b == 2 || b == 9)
                shared.wrapper.getDSP()->setParameterValue(power, b == 2 ? 0.0f : 1.0f, false);
            // The input is written again for each block, because the previous call has overwritten
            // the shared channels with its output.
            for (uint32_t c = 0; c < inputs; ++c)
                for (uint32_t i = 0; i < 256; ++i)
                    host.getChannel(c)[i] = WrapperHarness::inputSample(c, b * 256 + i);
            shared.wrapper.process(hostIn, hostOut, 256, false);
            for (uint32_t c = 0; c < outputs; ++c)
                for (uint32_t i = 0; i < 256; ++i)
                    ASSERT_EQ(host.getChannel(c)[i], separate.output[c][b * 256 + i])
                        << inputs << " in, " << outputs << " out, block " << b << " channel " << c << " sample " << i;
        }
    }
}
