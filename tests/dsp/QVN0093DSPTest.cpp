/*
 * Checks how QVN0093DSP turns host parameter values into engine settings, audio output, a status
 * value and meter traffic. The tests build a DSP from configFor, fill buffers with fillSine and
 * push them through runBlock, which fixes the order of calls for one block. Parameter writes made
 * between blocks take effect in the next runBlock. The meter tests also attach a MeterFixture to
 * the DSP's hub, and its callbacks fill vectors only when the test calls dispatch.
 */
#include "dsp/QVN0093DSP.h"
#include "dsp/SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// These values are the parameter indices handed to setParameterValue, so their order has to match
// the order of the DSP's parameters.
enum Parameter : unsigned
{
    power = 0,
    bitDepth = 1,
    ditherAmount = 2,
    autoBlanking = 3,
    noiseShaping = 4
};

QVNAbstractDSP::HostConfig configFor(uint32_t inputs, uint32_t outputs, int32_t block = 256)
{
    QVNAbstractDSP::HostConfig config;
    config.maxBlockSize = block;
    config.sampleRate = 48000.0;
    config.numInputChannels = inputs;
    config.numOutputChannels = outputs;
    return config;
}

QVNAudioBuffer<float> bufferOf(uint32_t channels, uint32_t n)
{
    QVNAudioBuffer<float> buffer(channels);
    buffer.setNumSamples(n);
    return buffer;
}

// Each channel is shifted by 0.3 radians, so swapped or duplicated channels show up in a
// comparison. Passing the number of samples already played as offset continues the wave across
// blocks: with blocks of 256, the third starts at offset 512.
void fillSine(QVNAudioBuffer<float>& buffer, uint32_t n, float amplitude, uint32_t offset = 0)
{
    for (uint32_t c = 0; c < buffer.getNumChannels(); ++c)
        for (uint32_t i = 0; i < n; ++i)
            buffer.getChannel(c)[i] = amplitude * std::sin(0.05f * static_cast<float>(offset + i) + 0.3f * c);
}

// One block as the wrapper runs it.
void runBlock(QVN0093DSP& dsp, QVNAudioBuffer<float>& in, QVNAudioBuffer<float>& out, uint32_t n)
{
    // The sidechain has no channels, so these tests exercise the main path alone.
    QVNAudioBuffer<float> sidechain(0);
    // The meter state is refreshed before the audio runs, so a registration made since the last
    // block counts in this one. The change flags are cleared last, because process and postProcess
    // must still be able to see which parameters moved.
    dsp.updateMeterState();
    dsp.process(in, out, sidechain, n, false);
    dsp.postProcess(out, n);
    dsp.clearChangeFlags();
}
}

// Pins the conversion functions directly, without running audio. In-range fractions are mostly cut
// towards zero, so 2.9 gives 16 bits like choice 2 and -0.5 still counts as choice 0. Values
// outside the choices fall back to 0 for bit depth and noise shaping and to 2 for dither amount.
// The exception to keep is 6.5, which expects 32 where exactly 6 expects 0.
TEST(QVN0093DSP, ParameterValuesMapOntoEngineSettingsWithFallbacksOutsideTheChoices)
{
    struct Case
    {
        unsigned parameter;
        float value;
        int32_t expected;
    };
    // NaN compares false with everything, so a range check can let it through; the table demands a
    // defined result of 8 for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { bitDepth, 0.0f, 8 },
        { bitDepth, 1.0f, 12 },
        { bitDepth, 2.0f, 16 },
        { bitDepth, 3.0f, 20 },
        { bitDepth, 4.0f, 24 },
        { bitDepth, 5.0f, 32 },
        { bitDepth, 6.0f, 0 },
        { bitDepth, 6.5f, 32 },
        { bitDepth, 2.9f, 16 },
        { bitDepth, -0.5f, 8 },
        { bitDepth, -1.0f, 0 },
        { bitDepth, 7.0f, 0 },
        { bitDepth, 1e10f, 0 },
        { bitDepth, nan, 8 },
        { ditherAmount, 0.0f, 0 },
        { ditherAmount, 1.0f, 1 },
        { ditherAmount, 3.0f, 3 },
        { ditherAmount, 3.9f, 3 },
        { ditherAmount, -1.0f, 2 },
        { ditherAmount, 7.0f, 2 },
        { ditherAmount, -1e10f, 2 },
        { noiseShaping, 0.0f, 0 },
        { noiseShaping, 1.0f, 1 },
        { noiseShaping, 4.0f, 4 },
        { noiseShaping, 5.0f, 0 },
        { noiseShaping, -1.0f, 0 },
        { noiseShaping, 2.5f, 2 },
        { autoBlanking, 0.0f, 0 },
        { autoBlanking, 1.0f, 1 },
        { autoBlanking, 1.7f, 1 },
    };
    for (const Case& c : cases)
    {
        // Whatever is not one of the three named parameters goes to autoBlankingFor, so a row for
        // a new parameter needs its own branch here.
        const int32_t actual = c.parameter == bitDepth       ? QVN0093DSP::bitDepthFor(c.value)
                               : c.parameter == ditherAmount ? QVN0093DSP::ditherAmountFor(c.value)
                               : c.parameter == noiseShaping ? QVN0093DSP::noiseShapingFor(c.value)
                                                             : QVN0093DSP::autoBlankingFor(c.value);
        EXPECT_EQ(actual, c.expected) << "parameter " << c.parameter << " value " << c.value;
    }
}

TEST(QVN0093DSP, ChangedParametersReachTheEngineAndUnchangedOnesStay)
{
    QVN0093DSP dsp(configFor(2, 2), 0);
    QVNAudioBuffer<float> in = bufferOf(2, 128);
    QVNAudioBuffer<float> out = bufferOf(2, 128);
    runBlock(dsp, in, out, 128);
    EXPECT_EQ(dsp.getEngine().getDitherAmount(), 2); // the default, applied in the first block

    // 8 bits without dither: every output sample lies on the 8-bit grid.
    dsp.setParameterValue(bitDepth, 0.0f, false);
    // 7 lies outside the choices, so the engine must receive the fallback 2 and not the raw
    // number.
    dsp.setParameterValue(ditherAmount, 7.0f, false);
    runBlock(dsp, in, out, 128);
    EXPECT_EQ(dsp.getEngine().getDitherAmount(), 2);
    // Dither has to be off before the grid check, since added noise is what the test must rule out
    // as a cause of off-grid samples.
    dsp.setParameterValue(ditherAmount, 0.0f, false);
    fillSine(in, 128, 0.5f);
    runBlock(dsp, in, out, 128);
    EXPECT_EQ(dsp.getEngine().getDitherAmount(), 0);
    for (uint32_t i = 0; i < 128; ++i)
    {
        // Eight signed bits give 128 steps per unit, so a sample of 0.5 becomes exactly 64.
        // Scaling by a power of two adds no rounding error here, which is why the comparison can
        // be exact.
        const float steps = out.getChannel(0)[i] * 128.0f;
        ASSERT_EQ(steps, std::round(steps)) << i;
    }

    // "Pass Thru" leaves the block untouched.
    dsp.setParameterValue(bitDepth, 6.0f, false);
    fillSine(in, 128, 0.5f);
    // Taken before the block runs, because the expectation is bit-for-bit equality with what went
    // in.
    const std::vector<float> original(in.getChannel(1), in.getChannel(1) + 128);
    runBlock(dsp, in, out, 128);
    EXPECT_EQ(std::vector<float>(out.getChannel(1), out.getChannel(1) + 128), original);
}

TEST(QVN0093DSP, LatencyIsZeroAndNormalisedValuesFollowTheRanges)
{
    QVN0093DSP dsp(configFor(2, 2), 0);
    EXPECT_EQ(dsp.getLatencySamples(), 0);
    EXPECT_EQ(dsp.getTailSamples(), 0);
    EXPECT_EQ(dsp.getNormaliseValue()(0, 1.0f), 1.0f);
    // Half of a range from 0 to 6: 3 / 6 = 0.5. The same value 3 gives 1 for index 2, whose top
    // choice is 3.
    EXPECT_EQ(dsp.getNormaliseValue()(1, 3.0f), 0.5f);
    EXPECT_EQ(dsp.getNormaliseValue()(2, 3.0f), 1.0f);
    EXPECT_EQ(dsp.getNormaliseValue()(3, 1.0f), 1.0f);
    EXPECT_EQ(dsp.getNormaliseValue()(4, 2.0f), 0.5f);
    // An index beyond the five parameters must give 0 and not read past the ranges.
    EXPECT_EQ(dsp.getNormaliseValue()(9, 2.0f), 0.0f);
}

TEST(QVN0093DSP, AMonoInputIsProcessedOnceAndCopiedToEveryOutput)
{
    // Choice 6 passes samples through unchanged and choice 2 quantises to 16 bits, so the copy to
    // the second output is checked both with and without processing.
    for (float bits : { 6.0f, 2.0f })
    {
        QVN0093DSP dsp(configFor(1, 2), 0);
        dsp.setParameterValue(bitDepth, bits, false);
        QVNAudioBuffer<float> in = bufferOf(1, 256);
        QVNAudioBuffer<float> out = bufferOf(2, 256);
        fillSine(in, 256, 0.5f);
        // The output is compared with the input buffer after the block, and that buffer is
        // expected to hold the processed samples by then. The untouched signal therefore has to be
        // saved first.
        const std::vector<float> original(in.getChannel(0), in.getChannel(0) + 256);
        runBlock(dsp, in, out, 256);
        for (uint32_t i = 0; i < 256; ++i)
        {
            ASSERT_EQ(out.getChannel(0)[i], in.getChannel(0)[i]) << i;
            ASSERT_EQ(out.getChannel(1)[i], in.getChannel(0)[i]) << i;
            if (bits == 6.0f)
                ASSERT_EQ(out.getChannel(0)[i], original[i]) << i;
            else
                ASSERT_NEAR(out.getChannel(0)[i], original[i], 0.01f) << i;
        }
    }
}

TEST(QVN0093DSP, StatusValueSaysWhetherTheEngineAddedNoDither)
{
    struct Case
    {
        float amount;
        float blanking;
        float amplitude;
        float expected;
    };
    const Case cases[] = {
        { 2.0f, 1.0f, 0.5f, 0.0f }, // dither on a signal
        { 0.0f, 1.0f, 0.5f, 1.0f }, // amount "None"
        { 2.0f, 1.0f, 0.0f, 1.0f }, // blanked silence
        { 3.0f, 0.0f, 0.0f, 0.0f }, // blanking off: silence is dithered too
    };
    for (const Case& c : cases)
    {
        QVN0093DSP dsp(configFor(2, 2), 0);
        dsp.setParameterValue(bitDepth, 2.0f, false);
        dsp.setParameterValue(ditherAmount, c.amount, false);
        dsp.setParameterValue(autoBlanking, c.blanking, false);
        QVNAudioBuffer<float> in = bufferOf(2, 256);
        QVNAudioBuffer<float> out = bufferOf(2, 256);
        // Four blocks, 1024 samples in all, run before the status is read, so the value reflects
        // continuous signal or silence and not just the first block.
        for (uint32_t block = 0; block < 4; ++block)
        {
            fillSine(in, 256, c.amplitude, block * 256);
            runBlock(dsp, in, out, 256);
        }
        EXPECT_EQ(dsp.statusValue(), c.expected) << c.amount << " " << c.blanking << " " << c.amplitude;
    }
}

namespace
{
// The three meters the editor registers, recording what each receives.
struct MeterFixture
{
    explicit MeterFixture(MeterMessaging& hub_) : hub(hub_)
    {
        // Earlier registrations go first, so each vector is fed by this fixture's callbacks alone.
        hub.clearRegistrations();
        hub.registerDataPointMeter([this](MeterData const& d) {
            status.push_back(static_cast<const SharedMeterTypes::DataPoint<float>&>(d).value);
        });
        hub.registerAudioBufferMeter(
            QVN0093DSP::inputMeter, [this](MeterData const& d) { inputs.push_back(copy(d)); },
            2, 256);
        hub.registerAudioBufferMeter(
            QVN0093DSP::outputMeter,
            [this](MeterData const& d) { outputs.push_back(copy(d)); }, 2, 256);
        hub.setBlocked(false);
    }

    static std::vector<float> copy(MeterData const& d)
    {
        // The cast is unchecked and relies on the hub delivering audio buffer items to these two
        // callbacks. Only channel 0 is kept, cut to the item's own sample count, so a block of 200
        // compares at its true length.
        const auto& item = static_cast<const SharedMeterTypes::QVNAudioBufferMeter<float>&>(d);
        return std::vector<float>(item.buffer->getChannel(0), item.buffer->getChannel(0) + item.numSamples);
    }

    MeterMessaging& hub;
    std::vector<float> status;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
};
}

TEST(QVN0093DSP, MetersReceiveTheInputBeforeAndTheStatusAndOutputAfterTheEngine)
{
    QVN0093DSP dsp(configFor(2, 2), 0);
    dsp.setParameterValue(bitDepth, 0.0f, false); // 8 bits: output visibly differs from input
    QVNAudioBuffer<float> in = bufferOf(2, 200);
    QVNAudioBuffer<float> out = bufferOf(2, 200);

    fillSine(in, 200, 0.5f);
    runBlock(dsp, in, out, 200); // not registered yet: nothing is pushed
    MeterFixture meters(*dsp.getMeterHub());
    dsp.getMeterHub()->dispatch();
    EXPECT_TRUE(meters.inputs.empty());

    fillSine(in, 200, 0.5f, 200);
    // Saved before processing, so the input meter can be shown to carry the signal as it was ahead
    // of the engine.
    const std::vector<float> input(in.getChannel(0), in.getChannel(0) + 200);
    runBlock(dsp, in, out, 200);
    dsp.getMeterHub()->dispatch();
    ASSERT_EQ(meters.inputs.size(), 1u);
    ASSERT_EQ(meters.outputs.size(), 1u);
    EXPECT_EQ(meters.inputs[0], input);
    EXPECT_EQ(meters.outputs[0], std::vector<float>(out.getChannel(0), out.getChannel(0) + 200));
    EXPECT_NE(meters.outputs[0], meters.inputs[0]);
    // Dither is at its default amount and a signal is playing, so the status is 0: the engine did
    // add dither.
    EXPECT_EQ(meters.status, std::vector<float> { 0.0f });
    EXPECT_FALSE(dsp.getMeterHub()->hasOverflowed());
}

TEST(QVN0093DSP, FullMeterRingsDropBlocksAndRaiseTheOverflowFlag)
{
    QVN0093DSP dsp(configFor(2, 2), 0);
    MeterFixture meters(*dsp.getMeterHub());
    QVNAudioBuffer<float> in = bufferOf(2, 64);
    QVNAudioBuffer<float> out = bufferOf(2, 64);
    // The first 45 blocks fit and the 46th does not, so the flag must rise exactly at index 45.
    for (uint32_t block = 0; block < 46; ++block)
    {
        // Each block holds its own constant, 0.001 for the first and 0.046 for the last, so the
        // delivered value tells which block it came from.
        for (uint32_t c = 0; c < 2; ++c)
            std::fill_n(in.getChannel(c), 64, 0.001f * static_cast<float>(block + 1));
        runBlock(dsp, in, out, 64);
        EXPECT_EQ(dsp.getMeterHub()->hasOverflowed(), block == 45) << block;
    }
    dsp.getMeterHub()->dispatch();
    ASSERT_EQ(meters.inputs.size(), 1u);
    // 0.045 is the constant of the 45th block: dispatch delivers just the newest stored block, and
    // the 46th was dropped rather than overwriting it.
    EXPECT_EQ(meters.inputs[0][0], 0.045f);
    EXPECT_EQ(meters.outputs.size(), 1u);
    EXPECT_EQ(meters.status.size(), 1u);
    // Dispatching also lowers the flag, so it tells of drops since the last dispatch.
    EXPECT_FALSE(dsp.getMeterHub()->hasOverflowed());

    // With nobody registered, the next block must turn metering off, and it must not report an
    // overflow either.
    dsp.getMeterHub()->clearRegistrations();
    runBlock(dsp, in, out, 64);
    EXPECT_FALSE(dsp.getMeterActive().value);
}
