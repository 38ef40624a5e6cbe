/*
 * Does the arithmetic before and after the filter design, keeping no state and writing only into
 * the caller's arrays. Sizes follow from the octaves above 48 kHz. The curve goes from linear
 * factors to decibels, then is scaled by a strength and clipped as input for the design. The
 * resulting impulse response comes back to be turned into coefficients in place.
 */
#include "dsp/NoiseShapingDesign.h"

#include <algorithm>
#include <cmath>

namespace QVNDither
{
uint32_t designOctaves(double sampleRate)
{
    const double octaves = std::log2(sampleRate / 48000.0);
    // 88200 Hz gives about 0.88 and rounds up to 1; a rate of zero or NaN fails the comparison and
    // gives 0.
    return octaves > 0.0 ? static_cast<uint32_t>(std::ceil(octaves)) : 0u;
}

uint32_t designLengthFor(double sampleRate)
{
    return 2048u << designOctaves(sampleRate);
}

uint32_t filterLengthFor(double sampleRate, uint32_t lanes)
{
    const uint32_t unit = std::max(lanes, 1u);
    const uint32_t length = 300u << designOctaves(sampleRate);
    // With 8 lanes at 48 kHz, 307 / 8 * 8 in integers gives 304.
    return (length + unit - 1) / unit * unit;
}

double noiseShapingStrength(int32_t noiseShapingIndex, int32_t bits)
{
    if (noiseShapingIndex < 0 || noiseShapingIndex >= int32_t(shortWordStrengths.size()))
        return 0.0;
    const auto& strengths = bits <= longestShortWord ? shortWordStrengths : longWordStrengths;
    return strengths[size_t(noiseShapingIndex)];
}

double targetCurveAt(double frequency, double sampleRate)
{
    // Lift towards the top of the band, where hearing is least sensitive, and a shelf at the
    // bottom; the corner and the shelf move up with the sample rate.
    const double corner = sampleRate < 48000.0 ? 17100.0 : (sampleRate < 88200.0 ? 18400.0 : 20000.0);
    const double shelf = sampleRate < 88200.0 ? 10.31370849898476 : 4.656854249492379;
    // The floor keeps the 0 Hz bin from dividing by zero.
    const double ratio = corner / std::max(frequency, 0.1);
    const double lift = 39.31747359663593 / (std::pow(ratio, 40.0) + 1.0) + 1.0;
    const double bass = shelf / std::sqrt(std::pow(frequency / 230.0, 5.2) + 1.0);
    // The lift is at least 1 and the bass is not negative, so the curve in decibels does not drop
    // below 0.
    return lift + bass;
}

void fillTargetCurve(double* curve, const double* binFrequencies, uint32_t count, double sampleRate)
{
    for (uint32_t k = 0; k < count; ++k)
        curve[k] = targetCurveAt(binFrequencies[k], sampleRate);
}

void targetCurveToDecibels(double* curve, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        curve[k] = std::log(curve[k]) * decibelsPerNeper;
}

void scaleTarget(const double* decibels, uint32_t count, double strength, double* scaled, double* designInput)
{
    for (uint32_t k = 0; k < count; ++k)
        scaled[k] = decibels[k] * strength;
    for (uint32_t k = 0; k < count; ++k)
        designInput[k] = std::clamp(scaled[k], -300.0, 300.0);
}

void finishFeedbackCoefficients(double* response, uint32_t designLength, const double* window, uint32_t filterLength)
{
    // Taken before the first sample is overwritten; that sample must not be zero.
    const double reciprocal = 1.0 / response[0];
    for (uint32_t k = 1; k < designLength; ++k)
        response[k] = response[k] * reciprocal;
    response[0] = 1.0;
    for (uint32_t k = 0; k < filterLength; ++k)
        response[k] = response[k] * window[k];
    std::fill(response + filterLength, response + designLength, 0.0);
    for (uint32_t k = 0; k < filterLength; ++k)
        response[k] = -response[k];
    // With a window of ones, 2, 1, 0.5 becomes 1, 0.5, 0.25 and ends as -0.25, -0.5, -1.
    std::reverse(response, response + filterLength);
}
}
