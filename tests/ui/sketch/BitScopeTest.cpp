/*
 * Drives a QVN0093BitScope without a window: samples go into its FIFO, update() turns them into
 * bit counts, levels, smoothed levels and bar rectangles, and draw() paints those on a raster
 * canvas. The tests follow that path stage by stage and compare with hand-worked numbers, ending
 * in golden images. Since update() moves smoothed values on from the previous call, the order of
 * feed() and update() within a test matters, while each new scope starts from zero.
 */
#include "ui/sk/PixelCheck.h"
#include "ui/sketch/QVN0093BitScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Time step handed to update(); the smoothing coefficients depend on it, so the expected constants
// below hold for 1/60 s only.
constexpr float frame = 1.0f / 60.0f;

TKSketchAudioParams stereo48k()
{
    TKSketchAudioParams p;
    p.processingBlockSize = p.hostBlockSize = 512;
    p.processingSampleRate = p.hostSampleRate = 48000;
    p.numInputChannels = p.numOutputChannels = 2;
    return p;
}

// Appends the same samples to every channel of the scope's FIFO.
void feed(QVN0093BitScope& scope, const std::vector<float>& samples)
{
    // All channel pointers share one buffer, so both channels must later show identical counts.
    std::vector<const float*> channels(scope.sampleFifo->getNumChannels(), samples.data());
    // A failed ASSERT leaves only this helper, not the calling test. The samples must fit the free
    // FIFO space, 2048 per channel with the stereo48k() settings.
    ASSERT_TRUE(scope.sampleFifo->write(channels.data(), 0, unsigned(samples.size())));
}

std::vector<int> counts(const QVN0093BitScope& scope, unsigned channel)
{
    // Copied into a vector so that a mismatch prints all 32 counts, index 0 being the lowest bit.
    return { scope.bitCounts[channel].data(), scope.bitCounts[channel].data() + 32 };
}
}

TEST(QVN0093BitScope, CapacityRowsAndCoefficients)
{
    // Capacity is not a fixed multiple of the block: these rows give 4, 6 and 1 times the block
    // size.
    struct
    {
        int block;
        double rate;
        unsigned capacity;
    } capacities[] { { 512, 48000, 2048 }, { 256, 44100, 1536 }, { 4096, 48000, 4096 } };
    for (const auto& c : capacities)
    {
        TKSketchAudioParams p = stereo48k();
        p.processingBlockSize = c.block;
        p.processingSampleRate = c.rate;
        EXPECT_EQ(QVN0093BitScope::fifoCapacity(p), c.capacity) << c.block << " at " << c.rate;
    }

    QVN0093BitScope scope(0, stereo48k());
    EXPECT_EQ(scope.sampleFifo->getCapacity(), 2048u);
    // Row 31 is at the top and rows go down by 7, with 4 extra after every fourth row. Row 0
    // therefore lies at 4 + 31 * 7 + 7 * 4 = 249.
    EXPECT_EQ(scope.rowPitch, 7.0f);
    EXPECT_EQ(scope.rowTops[31], 4.0f);
    EXPECT_EQ(scope.rowTops[28], 4.0f + 3 * 7);
    EXPECT_EQ(scope.rowTops[27], 4.0f + 4 * 7 + 4);
    EXPECT_EQ(scope.rowTops[0], 249.0f);
    // The "32" label stands on the line below bit 0's row; the "4" on the one below bit 28's.
    EXPECT_EQ(scope.labelLine(0, 1), 258.25f);
    EXPECT_EQ(scope.labelLine(28, 1), 4.0f + 3 * 7 + 7 + 2 + 0.25f);
    EXPECT_EQ(scope.labelLine(0, 1.5f), 258.25f);
    // The coefficient is the share of the old distance that remains after one frame, so the
    // smaller attack value makes bars rise faster than they fall.
    EXPECT_FLOAT_EQ(QVN0093BitScope::attackCoefficient(frame), 0.38311872f);
    EXPECT_FLOAT_EQ(QVN0093BitScope::releaseCoefficient(frame), 0.9085176f);
}

TEST(QVN0093BitScope, BitsCountedFromSampleMagnitudes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A sample's magnitude is scaled by 2^31 before its bits are counted: 0.5 gives 2^30, so bit
    // 30 alone. The 16-bit word 0x5a5a has bits 1, 3, 4, 6, 9, 11, 12 and 14 set, and the scaling
    // moves each up by 16.
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        std::vector<int> setBits;
    } cases[] {
        { "full scale is bit 31 alone", { 1.0f }, { 31 } },
        { "negative full scale", { -1.0f }, { 31 } },
        { "beyond full scale clips", { 3.5f }, { 31 } },
        { "one half is bit 30", { 0.5f }, { 30 } },
        { "16-bit word", { float(0x5a5a) / 32768.0f }, { 17, 19, 20, 22, 25, 27, 28, 30 } },
        { "smallest 16-bit step", { -1.0f / 32768.0f }, { 16 } },
        { "NaN sets nothing", { nan }, {} },
        { "silence sets nothing", { 0.0f }, {} },
    };
    for (const auto& c : cases)
    {
        // A fresh scope for each case keeps counts of the previous sample out of the result.
        QVN0093BitScope scope(0, stereo48k());
        feed(scope, c.samples);
        scope.update(frame);
        std::vector<int> expected(32, 0);
        for (const int bit : c.setBits)
            expected[size_t(bit)] = 1;
        EXPECT_EQ(counts(scope, 0), expected) << c.what;
        EXPECT_EQ(counts(scope, 1), expected) << c.what;
    }
}

TEST(QVN0093BitScope, LevelsNormaliseFloorAndSmooth)
{
    QVN0093BitScope scope(0, stereo48k());
    // 800 samples (one frame at 48 kHz): bit 30 in all, bit 20 in 5 %, bit 10 in 0.5 %, bit 31 in one.
    std::vector<float> samples(800, 0.5f);
    // 2^31 is the full-scale factor, so this adds exactly bit 20 to 0.5 without disturbing bit 30;
    // a float near 0.5 still resolves such a step.
    for (size_t i = 0; i < 40; ++i)
        samples[i] += float(1 << 20) / 2147483648.0f;
    for (size_t i = 40; i < 44; ++i)
        samples[i] += float(1 << 10) / 2147483648.0f;
    samples[799] = 1.0f;
    feed(scope, samples);
    scope.update(frame);

    const float* level = scope.levels[0].data();
    // The divisor is 799, the largest bit count, because the last sample has only bit 31. Bit 20
    // would be 40 / 799 = 0.05 but is lifted to 0.1, bit 10 at 0.005 stays below the lift, and a
    // single hit lifts bit 31 to 0.3.
    EXPECT_FLOAT_EQ(level[30], 799.0f / 799.0f);
    EXPECT_FLOAT_EQ(level[20], 0.1f);
    EXPECT_FLOAT_EQ(level[10], 4.0f / 799.0f);
    EXPECT_FLOAT_EQ(level[31], 0.3f);

    // From zero: attack for ordinary bits, an instant rise for bit 31.
    const float attack = QVN0093BitScope::attackCoefficient(frame);
    // Points into the scope's own array, so later reads through it show the values after each
    // further update().
    const float* smoothed = scope.smoothedLevels[0].data();
    EXPECT_FLOAT_EQ(smoothed[30], 1.0f - attack);
    EXPECT_FLOAT_EQ(smoothed[31], 0.3f);
    // Bit 31 is red and at least 0.3 of the full 64-point length, ending at the column edge x0 = 80.
    const auto& bar = scope.bars[0][31];
    EXPECT_EQ(bar.colour, (std::array<float, 4> { 1, 0, 0, 0.5f }));
    // The left column grows leftwards: width 19.2 puts the bar's left edge at 60.8. The right
    // column starts at x = 100.
    EXPECT_FLOAT_EQ(bar.rect[2], 0.3f * 64);
    EXPECT_FLOAT_EQ(bar.rect[0] + bar.rect[2], 80.0f);
    EXPECT_FLOAT_EQ(scope.bars[1][31].rect[0], 100.0f);
    EXPECT_FLOAT_EQ(bar.rect[1], 4.25f);

    // Without new samples nothing moves and the layer stays clean.
    scope.layers[0].dirtyState = 0;
    const float before = smoothed[30];
    scope.update(frame);
    EXPECT_EQ(smoothed[30], before);
    EXPECT_EQ(scope.layers[0].dirtyState, 0);

    // Silence: every bar falls with the release coefficient; bit 31 too.
    feed(scope, std::vector<float>(800, 0.0f));
    scope.update(frame);
    const float release = QVN0093BitScope::releaseCoefficient(frame);
    EXPECT_FLOAT_EQ(smoothed[30], before * release);
    EXPECT_FLOAT_EQ(smoothed[31], 0.3f * release);
    EXPECT_EQ(scope.layers[0].dirtyState, 1);
}

TEST(QVN0093BitScope, MissingChannelsLeaveZeroWidthBars)
{
    for (const int channels : { 1, 0 })
    {
        TKSketchAudioParams p = stereo48k();
        // Only the output count changes; the input count stays 2, which shows that the columns
        // follow the outputs.
        p.numOutputChannels = channels;
        QVN0093BitScope scope(0, p);
        if (channels > 0)
        {
            feed(scope, std::vector<float>(800, 0.75f));
            scope.update(frame);
        }
        else
            scope.placeBars(0);
        // With no FIFO channel to feed, placeBars() is called directly. A missing channel must
        // still get a placed rectangle, of zero width, rather than stale or unset values. 0.75
        // sets bits 30 and 29, so row 30 has a visible bar when channel 0 exists.
        EXPECT_EQ(scope.bars[1][30].rect, (std::array<float, 4> { 100, scope.rowTops[30] + 0.25f, 0, 7 })) << channels;
        EXPECT_EQ(scope.bars[0][30].rect[2] > 0, channels == 1) << channels;
    }
}

// A fixed pattern of levels on both channels, rows 0-3 hidden, over the labels and guide lines.
TEST(QVN0093BitScope, GoldenPatternAtOneAndTwoTimes)
{
    for (const int scale : { 1, 2 })
    {
        QVN0093BitScope scope(0, stereo48k());
        for (unsigned k = 0; k < 32; ++k)
        {
            // Levels are written past update(), so the picture depends on no smoothing;
            // placeBars() then turns them into rectangles, after setBitRange() has chosen the
            // rows.
            scope.smoothedLevels[0][k] = float(k % 9) / 8.0f;
            scope.smoothedLevels[1][k] = float((k * 5) % 11) / 10.0f;
        }
        scope.setBitRange(4, 32);
        scope.placeBars(2);
        TestRaster raster(180 * scale, 260 * scale);
        raster.canvas()->clear(SK_ColorWHITE);
        raster.canvas()->scale(float(scale), float(scale));
        scope.draw(raster.canvas(), false);
        EXPECT_GOLDEN(raster, scale == 1 ? "bitscope-pattern-1x" : "bitscope-pattern-2x");

        // A second draw comes from the cached labels and lines and gives the same pixels.
        scope.layers[0].dirtyState = 1;
        // A new cleared raster, so equal pixels must come from the second draw and not from what
        // the first left behind.
        TestRaster again(180 * scale, 260 * scale);
        again.canvas()->clear(SK_ColorWHITE);
        again.canvas()->scale(float(scale), float(scale));
        scope.draw(again.canvas(), false);
        EXPECT_EQ(again.words(), raster.words()) << scale;
    }
}
