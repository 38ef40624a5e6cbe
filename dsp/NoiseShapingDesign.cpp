#include "dsp/NoiseShapingDesign.h"

#include <algorithm>
#include <cmath>

namespace QVNDither
{
uint32_t designOctaves(double sampleRate)
{
    const double octaves = std::log2(sampleRate / 48000.0);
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
    return (length + unit - 1) / unit * unit;
}

double noiseShapingStrength(int32_t noiseShapingIndex, int32_t bits)
{
    switch (noiseShapingIndex)
    {
    case 0: return bits <= 20 ? 0.75 : 0.5; // "Optimal"
    case 2: return 0.5;                     // "Low"
    case 3: return 0.75;                    // "Medium"
    case 4: return 1.1;                     // "High"
    default: return 0.0;                    // "None" and anything unknown
    }
}

void fillTargetCurve(double* curve, const double* binFrequencies, uint32_t count, double sampleRate)
{
    // Lift towards the top of the band, where hearing is least sensitive, and a shelf at the
    // bottom; the corner and the shelf move up with the sample rate.
    const double corner = sampleRate < 48000.0 ? 17100.0 : (sampleRate < 88200.0 ? 18400.0 : 20000.0);
    const double shelf = sampleRate < 88200.0 ? 10.31370849898476 : 4.656854249492379;
    for (uint32_t k = 0; k < count; ++k)
    {
        const double f = binFrequencies[k];
        const double ratio = corner / std::max(f, 0.1);
        const double lift = 39.31747359663593 / (std::pow(ratio, 40.0) + 1.0) + 1.0;
        const double bass = shelf / std::sqrt(std::pow(f / 230.0, 5.2) + 1.0);
        curve[k] = lift + bass;
    }
}

void targetCurveToDecibels(double* curve, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        curve[k] = std::log(curve[k]) * 8.685889638065037;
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
    const double reciprocal = 1.0 / response[0];
    for (uint32_t k = 1; k < designLength; ++k)
        response[k] = response[k] * reciprocal;
    response[0] = 1.0;
    for (uint32_t k = 0; k < filterLength; ++k)
        response[k] = response[k] * window[k];
    std::fill(response + filterLength, response + designLength, 0.0);
    for (uint32_t k = 0; k < filterLength; ++k)
        response[k] = -response[k];
    std::reverse(response, response + filterLength);
}
}
