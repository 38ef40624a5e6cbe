/*
 * Checks the steps that lead from a sample rate and a shaping choice to feedback filter
 * coefficients. The rate selects the design and filter lengths and the shape of a linear target
 * curve, which is then converted to decibels, scaled by a strength and clipped. The last test
 * covers the finishing step, which turns an impulse response into coefficients in place. Each step
 * is tested on its own with small inputs, so a failure points to one function.
 */
#include "dsp/NoiseShapingDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QVNDither;

// The limits are inclusive: 48000 and 96000 still get the shorter lengths, and a rate 1 Hz higher
// moves to the next pair.
TEST(NoiseShapingDesign, LengthsFollowTheSampleRate)
{
    const struct
    {
        double sampleRate;
        uint32_t designLength;
        uint32_t filterLength;
    } cases[] = {
        { 22050.0, 2048, 304 },
        { 44100.0, 2048, 304 },
        { 48000.0, 2048, 304 },
        { 48001.0, 4096, 600 },
        { 88200.0, 4096, 600 },
        { 96000.0, 4096, 600 },
        { 96001.0, 8192, 1200 },
        { 192000.0, 8192, 1200 },
        { 384000.0, 16384, 2400 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(designLengthFor(c.sampleRate), c.designLength) << c.sampleRate;
        EXPECT_EQ(filterLengthFor(c.sampleRate, 8), c.filterLength) << c.sampleRate;
    }
}

TEST(NoiseShapingDesign, TargetCurveShelfCornerAndTop)
{
    const struct
    {
        double sampleRate;
        double shelf;  // linear target at 0 Hz
        double corner; // frequency where the lift is half way
    } cases[] = {
        { 44100.0, 11.31370849898476, 17100.0 },
        { 48000.0, 11.31370849898476, 18400.0 },
        { 88199.0, 11.31370849898476, 18400.0 },
        { 88200.0, 5.656854249492379, 20000.0 },
        { 192000.0, 5.656854249492379, 20000.0 },
    };
    for (const auto& c : cases)
    {
        const double frequencies[] = { 0.0, 5000.0, c.corner, c.sampleRate / 2.0 * 0.999 };
        double curve[4];
        fillTargetCurve(curve, frequencies, 4, c.sampleRate);
        EXPECT_EQ(curve[0], c.shelf) << c.sampleRate;
        EXPECT_NEAR(curve[1], 1.0, 0.01) << "flat middle band at " << c.sampleRate;
        // The lift adds 39.317 to a flat level of 1, so half way is about 20.66 and the top is
        // about 40.32.
        EXPECT_NEAR(curve[2], 39.31747359663593 / 2.0 + 1.0, 1e-3) << "corner at " << c.sampleRate;
        if (c.sampleRate >= 48000.0)
        {
            EXPECT_NEAR(curve[3], 40.31747359663593, 0.1) << "top of the band at " << c.sampleRate;
        }
    }
}

TEST(NoiseShapingDesign, DecibelsAreScaledByStrengthAndClipped)
{
    double curve[] = { 11.31370849898476, 5.656854249492379, 1.0, 1e20 };
    targetCurveToDecibels(curve, 4);
    EXPECT_NEAR(curve[0], 21.0721, 1e-4);
    EXPECT_NEAR(curve[1], 15.0515, 1e-4);
    EXPECT_EQ(curve[2], 0.0);
    // 1e20 becomes 20 * 20 = 400 dB, chosen to lie beyond the 300 dB limit so that the clipping
    // below has something to act on.
    EXPECT_NEAR(curve[3], 400.0, 1e-9);

    for (double strength : { 1.0, -1.1, 0.0 })
    {
        double scaled[4];
        double design[4];
        scaleTarget(curve, 4, strength, scaled, design);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(scaled[k], curve[k] * strength);
            // For the last point, strength -1.1 gives -440 in scaled but -300 in design; scaled
            // keeps the unclipped value.
            EXPECT_EQ(design[k], std::clamp(scaled[k], -300.0, 300.0)) << "clipped to +-300 dB";
        }
    }
}

// Index 0 depends on the bit depth, with 0.75 up to 20 bits and 0.5 from 21. Indices outside the
// list, here -1 and 5, give 0 just as index 1 does.
TEST(NoiseShapingDesign, StrengthPerChoice)
{
    const struct
    {
        int32_t index;
        int32_t bits;
        double strength;
    } cases[] = {
        { 0, 16, 0.75 },
        { 0, 20, 0.75 },
        { 0, 21, 0.5 },
        { 0, 24, 0.5 },
        { 1, 16, 0.0 },
        { 2, 16, 0.5 },
        { 3, 24, 0.75 },
        { 4, 8, 1.1 },
        { 5, 16, 0.0 },
        { -1, 16, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(noiseShapingStrength(c.index, c.bits), c.strength) << c.index << " at " << c.bits << " bits";
}

TEST(NoiseShapingDesign, CoefficientsAreNormalisedWindowedNegatedAndReversed)
{
    constexpr uint32_t designLength = 16;
    constexpr uint32_t filterLength = 6;
    std::vector<double> response(designLength);
    // Starts at 3, not 1, so leaving out the division by the first value would show.
    for (uint32_t k = 0; k < designLength; ++k)
        response[k] = 2.0 * std::pow(-0.5, k) + 1.0;
    // The function overwrites its input, so the expected values need a copy taken beforehand.
    const std::vector<double> original = response;
    const double window[filterLength] = { 1.0, 0.9, 0.75, 0.5, 0.25, 0.125 };

    finishFeedbackCoefficients(response.data(), designLength, window, filterLength);

    EXPECT_EQ(response[filterLength - 1], -1.0);
    for (uint32_t m = 0; m + 1 < filterLength; ++m)
    {
        const uint32_t k = filterLength - 1 - m;
        // For m = 3, k is 2: the response there is 1.5, the window 0.75, and the result -0.75 *
        // 1.5 / 3 = -0.375.
        EXPECT_DOUBLE_EQ(response[m], -window[k] * original[k] / original[0]) << m;
    }
    // The rest of the design buffer must be cleared, not left holding the old response.
    for (uint32_t k = filterLength; k < designLength; ++k)
        EXPECT_EQ(response[k], 0.0) << k;
}
