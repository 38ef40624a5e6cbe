/*
 * Computes the plotted noise-shaping curve in decibels from plain parameter values. The work is
 * split so that the costly part, the shape over frequency, depends on the frequencies and sample
 * rate alone and can be kept by a caller. Two scalars, strength and level, then follow the
 * controls, and a last step combines them with the shape. The one-call variant chains the same
 * steps in a single buffer.
 */
#include "ui/sketch/QVN0093NoiseShapingCurve.h"

#include "dsp/NoiseShapingDesign.h"
#include "product/WordLengths.h"
#include "vector/QVNVector.h"
#include "vector/platform/QVNPlatformVector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float dBPerNeper = float(QVNDither::decibelsPerNeper);

constexpr std::array<float, 4> amountTable { 0.0f, 0.5f, 0.8f, 1.0f };

// The last "Bit Depth" value whose word length takes the DSP's short-word strengths: the strength glides
// from the short-word to the long-word table between it and the next value.
constexpr float lastShortWordBitDepth = [] {
    size_t last = 0;
    // Counts on the word lengths rising: the walk stops before the first one that is too long.
    // Entry 0 is taken without a check.
    while (last + 1 < wordLengthOfBitDepth.size() && wordLengthOfBitDepth[last + 1] <= QVNDither::longestShortWord)
        ++last;
    return float(last);
}();

template <typename T, size_t N>
float interpolate(const std::array<T, N>& table, float x)
{
    // x must not be negative, as the cast to size_t would then be undefined; both callers clamp
    // first.
    const auto i = static_cast<size_t>(std::floor(x));
    if (i + 1 >= N)
        return float(table[N - 1]);
    const float f = x - float(i);
    return float(table[i]) * (1 - f) + float(table[i + 1]) * f;
}
}

void noiseShapingShape(const float* frequencies, unsigned n, double sampleRate, float* dB)
{
    for (unsigned i = 0; i < n; ++i)
        dB[i] = float(QVNDither::decibelsPerNeper * std::log(QVNDither::targetCurveAt(frequencies[i], sampleRate)));
}

float noiseShapingStrength(float bitDepth, float noiseShaping)
{
    // w is 0 up to the last short-word value and 1 from the next value on; halfway between, each
    // table counts half.
    const float w = std::clamp(bitDepth - lastShortWordBitDepth, 0.0f, 1.0f);
    const float n = std::clamp(noiseShaping, 0.0f, 4.0f);
    return w * interpolate(QVNDither::longWordStrengths, n) + (1 - w) * interpolate(QVNDither::shortWordStrengths, n);
}

float ditherAmountLevel(float ditherAmount)
{
    // Entry 0 of the table is 0, whose logarithm is minus infinity, so the amount starts at 1. An
    // amount of 1.5 reads 0.65, and 3 reads 1, which is level 0.
    const float a = std::clamp(std::max(ditherAmount, 1.0f), 1.0f, 3.0f);
    return dBPerNeper * std::log(interpolate(amountTable, a));
}

void noiseShapingCurveOfShape(const float* shape, unsigned n, float strength, float level, float* dB)
{
    vQVN_vsMul(shape, strength, dB, n);
    // The mean is taken after scaling, so the finished curve averages to the level.
    vQVN_vsAdd(dB, -qvnplatform::meanv(dB, n), dB, n);
    vQVN_vsAdd(dB, level, dB, n);
}

void noiseShapingCurve(const float* frequencies, unsigned n, double sampleRate, float bitDepth, float ditherAmount,
                       float noiseShaping, float* dB)
{
    noiseShapingShape(frequencies, n, sampleRate, dB);
    noiseShapingCurveOfShape(dB, n, noiseShapingStrength(bitDepth, noiseShaping), ditherAmountLevel(ditherAmount), dB);
}
