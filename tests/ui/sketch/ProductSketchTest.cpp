/*
 * Checks the noise shaping curve and the product sketch that draws it, from the bare formulas up
 * to whole frames. Parameter values travel as normalised floats packed into atomic slots:
 * setParameterValues takes them in and the update after it applies them, and the tests then read
 * the scopes' bar ranges, the curve's points and the plate's redraw flags. Sample blocks go
 * straight to the listeners or through a meter hub, and end in one fifo per scope.
 */
#include "base/AllocationCounter.h"
#include "dsp/DitherEngine.h"
#include "dsp/NoiseShapingFilter.h"
#include "dsp/QVN0093DSP.h"
#include "dsp/QVNAudioBuffer.h"
#include "dsp/SharedMeterTypes.h"
#include "ui/sketch/QVN0093NoiseShapingCurve.h"
#include "ui/sketch/QVN0093TKQSketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace
{
TKSketchAudioParams stereo(double rate)
{
    TKSketchAudioParams p;
    p.processingBlockSize = p.hostBlockSize = 512;
    p.processingSampleRate = p.hostSampleRate = rate;
    p.numInputChannels = p.numOutputChannels = 2;
    return p;
}

// Both halves of the slot carry the same float: 1.0f has the bits 0x3F800000 and gives
// 0x3F8000003F800000. memcpy reads the bits without breaking the aliasing rules.
uint64_t pair(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return uint64_t { bits } | (uint64_t { bits } << 32);
}

// The first frame of a sketch with plain values: every changed flag is raised.
void firstFrame(QVN0093TKQSketch& sketch, float bitDepth, float ditherAmount, float noiseShaping)
{
    // Values are scaled to 0..1 by the highest choice, 6 for bit depth, 3 for dither amount and 4
    // for noise shaping, so bit depth 2 is stored as 0.333. The position in the array picks the
    // parameter.
    const std::array<float, 5> normalised { 1, bitDepth / 6, ditherAmount / 3, 1, noiseShaping / 4 };
    std::atomic<uint64_t> slots[5];
    for (size_t i = 0; i < 5; ++i)
        slots[i].store(pair(normalised[i]));
    sketch.setParameterValues(false, slots);
    sketch.update(1 / 60.0f);
}

// The magnitude in dB at the first count frequencies of the error filter the engine designed.
std::vector<double> designedResponse(const QVNDither::DitherEngine& engine, double rate, const QVNArray<float>& frequencies,
                                     size_t count)
{
    const std::vector<double> g = shapingFilter(engine);
    std::vector<double> response;
    for (size_t i = 0; i < count; ++i)
        response.push_back(10.0 * std::log10(powerGain(g, frequencies[i], rate)));
    return response;
}

// Both channels hold the same ramp, so a sample's value tells its place: block(600, 1000) runs
// from 1000 to 1599. The fifo test uses this to see which samples were dropped.
SharedMeterTypes::QVNAudioBufferMeter<float> block(unsigned n, float first)
{
    SharedMeterTypes::QVNAudioBufferMeter<float> item(2, n);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < n; ++i)
            item.buffer->getChannel(c)[i] = first + float(i);
    item.numSamples = int32_t(n);
    return item;
}
}

TEST(NoiseShapingCurve, ShapeAtFortyFourPointOneKilohertz)
{
    const float f[] { 250.0f, 2738.6f, 30000.0f };
    float dB[3] {};
    noiseShapingShape(f, 3, 44100, dB);
    EXPECT_NEAR(dB[0], 17.46f, 0.005f);
    EXPECT_NEAR(dB[1], 0.14f, 0.005f);
    EXPECT_NEAR(dB[2], 32.11f, 0.005f);
}

TEST(NoiseShapingCurve, StrengthAndAmountTables)
{
    // At noise shaping 0 the strength follows the bit depth, and fractions are interpolated: 3.5
    // gives 0.625, halfway between 0.75 and 0.5. A choice past the last one, such as 9, gets the
    // 1.1 of choice 4.
    struct
    {
        float bitDepth, noiseShaping, strength;
    } strengths[] {
        { 2, 0, 0.75f },
        { 4, 0, 0.5f },
        { 6, 0, 0.5f },
        { 3.5f, 0, 0.625f },
        { 4, 1, 0 },
        { 4, 4, 1.1f },
        { 0, 3, 0.75f },
        { 4, 2.5f, 0.625f },
        { 4, 9, 1.1f },
    };
    for (const auto& c : strengths)
        EXPECT_FLOAT_EQ(noiseShapingStrength(c.bitDepth, c.noiseShaping), c.strength) << c.bitDepth << " " << c.noiseShaping;

    // Between two choices the level is interpolated in amplitude, not in dB: 1 is a factor of 0.5
    // and 2 a factor of 0.8, so 1.5 gives 0.65, which is -3.7417 dB. The mean of the two dB values
    // would be -3.9794.
    struct
    {
        float amount, dB;
    } amounts[] { { 0, -6.0206f }, { 1, -6.0206f }, { 2, -1.9382f }, { 3, 0 }, { 1.5f, -3.7417f } };
    for (const auto& c : amounts)
        EXPECT_NEAR(ditherAmountLevel(c.amount), c.dB, 1e-3f) << c.amount;

    // No shaping: a flat line at the amount's level.
    std::vector<float> f(109, 1000.0f), dB(109);
    noiseShapingCurve(f.data(), 109, 48000, 2, 2, 1, dB.data());
    for (const float v : dB)
        EXPECT_NEAR(v, -1.9382f, 1e-3f);
}

// The plate computes its curve on its own; this holds it to the filter the DSP designs for the same settings.
TEST(NoiseShapingCurve, HasTheShapeOfTheDesignedFilterAtEveryRateWordLengthAndChoice)
{
    // The plate centres its curve on its own points and adds the dither amount's level, so only the shape
    // is compared, below the Nyquist frequency, where the designed filter has a response.
    constexpr double toleranceDb = 0.5;
    constexpr float ditherOptimal = 2;
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const float bitDepth : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
            for (const float noiseShaping : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
            {
                QVN0093TKQSketch sketch({ 453, 312, false }, stereo(rate), nullptr);
                const QVNArray<float>& frequencies = sketch.freqResp->frequencies();
                size_t below = 0;
                while (below < sketch.curvePointCount && frequencies[below] < rate / 2)
                    ++below;
                QVNDither::DitherEngine engine(512, rate, 2, true);
                engine.setBitDepth(QVN0093DSP::bitDepthFor(bitDepth));
                engine.setNoiseShaping(QVN0093DSP::noiseShapingFor(noiseShaping));
                QVNAudioBuffer<float> silence(2);
                silence.setNumSamples(512);
                engine.process(silence, 512); // designs the filter for the new settings
                ASSERT_EQ(engine.getFeedbackCoefficients()[engine.getFilterLength() - 1], -1.0);

                firstFrame(sketch, bitDepth, ditherOptimal, noiseShaping);
                const float* plate = sketch.curve.data();
                const std::vector<double> designed = designedResponse(engine, rate, frequencies, below);
                std::vector<double> difference(below);
                for (size_t i = 0; i < below; ++i)
                    difference[i] = plate[i] - designed[i];
                // The midpoint of the largest and smallest difference is the constant that makes
                // the worst deviation as small as possible. Differences from 1.0 to 1.6 dB give an
                // offset of 1.3 and a worst deviation of 0.3, which passes.
                const double offset = (*std::max_element(difference.begin(), difference.end())
                                       + *std::min_element(difference.begin(), difference.end())) / 2;
                double worst = 0;
                for (const double d : difference)
                    worst = std::max(worst, std::abs(d - offset));
                EXPECT_LE(worst, toleranceDb) << rate << " Hz, bit depth " << bitDepth << ", noise shaping " << noiseShaping;
            }
}

TEST(ProductSketch, ElementsInOrderAndRowsSplitAtTheWordLength)
{
    // The bars split at the word length: 16 Bit leaves bars 0 to 15 to the input scope and 16
    // upwards to the output scope. A low of 1 with a high of 0 is an empty range, so at 32 Bit and
    // Pass Thru the input scope shows no bar and the output scope all 32.
    struct Case
    {
        const char* what;
        float bitDepth, ditherAmount;
        uint32_t inputLow, inputHigh, outputLow;
        bool curveHidden;
    } cases[] {
        { "16 Bit", 2, 2, 0, 15, 16, false },
        { "8 Bit", 0, 2, 0, 23, 24, false },
        { "32 Bit", 5, 2, 1, 0, 0, true },
        { "Pass Thru", 6, 2, 1, 0, 0, true },
        { "dither None", 2, 0, 0, 15, 16, true },
    };
    for (const auto& c : cases)
    {
        QVN0093TKQSketch sketch({ 453, 312, false }, stereo(48000), nullptr);
        ASSERT_EQ(sketch.elements.size(), 4u);
        EXPECT_EQ(sketch.elements[0], sketch.freqResp);
        EXPECT_EQ(sketch.elements[3], sketch.outputScope);
        EXPECT_EQ(sketch.freqResp->getDbRange().start, -30.0f);
        EXPECT_TRUE(sketch.inputScope->ghosted);

        firstFrame(sketch, c.bitDepth, c.ditherAmount, 0);
        EXPECT_EQ(sketch.inputScope->bitRangeLow, c.inputLow) << c.what;
        EXPECT_EQ(sketch.inputScope->bitRangeHigh, c.inputHigh) << c.what;
        EXPECT_EQ(sketch.outputScope->bitRangeLow, c.outputLow) << c.what;
        EXPECT_EQ(sketch.outputScope->bitRangeHigh, 32u) << c.what;
        for (int k = 0; k < 32; ++k)
        {
            EXPECT_EQ(sketch.outputScope->bars[0][size_t(k)].visible, uint32_t(k) >= c.outputLow) << c.what << k;
            EXPECT_EQ(sketch.inputScope->bars[1][size_t(k)].visible, uint32_t(k) >= c.inputLow && uint32_t(k) <= c.inputHigh)
                << c.what << k;
        }
        EXPECT_EQ(sketch.freqResp->allLayersHidden(), c.curveHidden) << c.what;
        EXPECT_FALSE(sketch.freqResp->curvePath.isEmpty()) << c.what;
    }
}

TEST(ProductSketch, BlockListenersKeepTheNewestSamples)
{
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo(48000), nullptr);
    QVNAudioFifo& fifo = *sketch.outputScope->sampleFifo;
    ASSERT_EQ(fifo.getCapacity(), 2048u);
    for (int i = 0; i < 3; ++i)
        sketch.outputBlockReceived(block(512, 0));
    sketch.outputBlockReceived(block(264, 0));
    ASSERT_EQ(fifo.getCount(), 1800u);

    // 600 samples into 248 free places: the 352 oldest go, and the block follows the last one held.
    sketch.outputBlockReceived(block(600, 1000));
    EXPECT_EQ(fifo.getCount(), 2048u);
    // Reading runs on from the read position without wrapping, so the held samples must lie in one
    // contiguous run. The new block fills indices 1448 to 2047, and index 1447 keeps 263, the last
    // value of the block of 264.
    const float* held = fifo.getChannelData(1) + fifo.getReadPosition();
    EXPECT_EQ(held[2047], 1599.0f);
    EXPECT_EQ(held[2048 - 600], 1000.0f);
    EXPECT_EQ(held[2047 - 600], 263.0f);
    EXPECT_EQ(sketch.inputScope->sampleFifo->getCount(), 0u);

    SharedMeterTypes::DataPoint<float> point;
    // A failed cast to a reference has no null to return, so a data point where a sample buffer is
    // expected throws.
    EXPECT_THROW(sketch.inputBlockReceived(point), std::bad_cast);
}

TEST(ProductSketch, MetersArriveThroughTheHub)
{
    MeterMessaging hub(3);
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo(48000), &hub);
    hub.setBlocked(false);
    QVNAudioBuffer<float> audio(2);
    audio.setNumSamples(512);
    // Meter 0 feeds the input scope and meter 1 the output scope. The sample count passed along
    // decides how much is taken, here 300 of the 512 in the buffer, and the fifos are read only
    // after dispatch.
    hub.pushAudioBuffer(0, audio, 300);
    hub.pushAudioBuffer(1, audio, 512);
    hub.pushDataPoint(0.0f);
    hub.dispatch();
    EXPECT_EQ(sketch.inputScope->sampleFifo->getCount(), 300u);
    EXPECT_EQ(sketch.outputScope->sampleFifo->getCount(), 512u);
    sketch.statusLight->update(1 / 60.0f);
    EXPECT_EQ(sketch.statusLight->value, 0.0f);
    // The sketch was declared after the hub and is destroyed before it, so the registrations are
    // dropped while it still exists.
    hub.clearRegistrations();
}

// Under automation only the curve's layer redraws, and only when the curve's points move (the strength does
// not change between 16 and 20 Bit; the amount does); every layer only when the curve hides or shows.
TEST(ProductSketch, TheCurvePlateRedrawsWholeOnlyWhenTheCurveHidesOrShows)
{
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo(48000), nullptr);
    firstFrame(sketch, 2, 2, 2);
    QVNFreqResp& plate = *sketch.freqResp;
    // The cases build on each other, starting from 16 Bit at dither amount 2. "16 Bit, None" moves
    // the curve's points while they are hidden, and "24 Bit, Low" moves them at an unchanged
    // amount, because the strength changes there.
    struct Case
    {
        const char* what;
        float bitDepth, ditherAmount;
        bool hidden, fullRedraw, curveMoves;
    } cases[] {
        { "20 Bit", 3, 2, false, false, false },
        { "16 Bit", 2, 2, false, false, false },
        { "32 Bit", 5, 2, true, true, false },
        { "Pass Thru", 6, 2, true, false, false },
        { "16 Bit, None", 2, 0, true, false, true },
        { "16 Bit again", 2, 2, false, true, true },
        { "20 Bit, Low", 3, 1, false, false, true },
        { "24 Bit, Low", 4, 1, false, false, true },
    };
    for (const auto& c : cases)
    {
        plate.fullRedraw = false;
        for (auto& layer : plate.layers)
            layer.dirtyState = 0;
        const std::array<float, 5> normalised { 1, c.bitDepth / 6, c.ditherAmount / 3, 1, 2.0f / 4 };
        std::atomic<uint64_t> slots[5];
        for (size_t i = 0; i < 5; ++i)
            slots[i].store(pair(normalised[i]));
        sketch.setParameterValues(true, slots);
        sketch.update(1 / 60.0f);
        EXPECT_EQ(plate.allLayersHidden(), c.hidden) << c.what;
        EXPECT_EQ(plate.fullRedraw, c.fullRedraw) << c.what;
        EXPECT_EQ(plate.layers[2].dirtyState, c.curveMoves ? 1 : 0) << c.what;
        // A full redraw is a flag of its own and leaves the dirty state alone, so layer 0 stays
        // clean even then.
        EXPECT_EQ(plate.layers[0].dirtyState, 0) << c.what;
    }
}

// Host automation steps Bit Depth between 20 and 24 Bit on every frame with noise shaping at its first value,
// where the strength follows the word length, so the curve is rebuilt on every frame: once it has been built,
// such frames allocate nothing on the render thread.
TEST(ProductSketch, AutomationFramesAllocateNothing)
{
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo(48000), nullptr);
    firstFrame(sketch, 3, 2, 0);
    QVNFreqResp& plate = *sketch.freqResp;
    std::size_t allocations = 0, curveRebuilds = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        const float bitDepth = frame % 2 == 0 ? 4.0f : 3.0f;
        const std::array<float, 5> normalised { 1, bitDepth / 6, 2.0f / 3, 1, 0 };
        std::atomic<uint64_t> slots[5];
        for (size_t i = 0; i < 5; ++i)
            slots[i].store(pair(normalised[i]));
        plate.layers[2].dirtyState = 0;
        {
            AllocationCounter counter;
            sketch.setParameterValues(true, slots);
            sketch.update(1 / 60.0f);
            sketch.advanceFade();
            // Frame 0 is left out of the sum, so the first rebuild may still allocate. The slots
            // are filled before the counter exists, which keeps the count to the three sketch
            // calls.
            if (frame > 0)
                allocations += counter.count();
        }
        // A dirty state of 1 on the curve's layer shows that the frame rebuilt it; without this
        // count, a sketch that did nothing would pass with zero allocations.
        curveRebuilds += plate.layers[2].dirtyState == 1 ? 1 : 0;
    }
    EXPECT_EQ(curveRebuilds, 12u);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(plate.curvePath.countPoints(), int(plate.getPointCount()));
}
