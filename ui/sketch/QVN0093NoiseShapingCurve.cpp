#include "ui/sketch/QVN0093NoiseShapingCurve.h"

#include "vector/QVNVector.h"
#include "vector/platform/QVNPlatformVector.h"

#include <algorithm>
#include <cmath>

namespace
{
// 20 / ln 10: natural logarithms to decibels.
constexpr float dBPerNeper = 8.68588924f;

// By plain noise-shaping value: word lengths of 24 bits and more, then of 20 bits and less.
constexpr float strengthLong[5] { 0.5f, 0.0f, 0.5f, 0.75f, 1.1f };
constexpr float strengthShort[5] { 0.75f, 0.0f, 0.5f, 0.75f, 1.1f };
constexpr float amountTable[4] { 0.0f, 0.5f, 0.8f, 1.0f };

template <size_t N>
float interpolate(const float (&table)[N], float x)
{
    const auto i = static_cast<size_t>(std::floor(x));
    if (i + 1 >= N)
        return table[N - 1];
    const float f = x - float(i);
    return table[i] * (1 - f) + table[i + 1] * f;
}
}

void noiseShapingShape(const float* frequencies, unsigned n, double sampleRate, float* dB)
{
    const float f0 = sampleRate < 48000 ? 17100.0f : (sampleRate < 88200 ? 18400.0f : 20000.0f);
    const float u = sampleRate < 88200 ? 10.3137083f : 4.65685511f;
    for (unsigned i = 0; i < n; ++i)
    {
        const float f = frequencies[i];
        const float y = 39.317482f / (std::pow(f0 / f, 40.0f) + 1) + 1 + u / std::sqrt(std::pow(f / 230.0f, 5.2f) + 1);
        dB[i] = dBPerNeper * std::log(y);
    }
}

float noiseShapingStrength(float bitDepth, float noiseShaping)
{
    const float w = std::clamp(bitDepth - 3, 0.0f, 1.0f);
    const float n = std::clamp(noiseShaping, 0.0f, 4.0f);
    return w * interpolate(strengthLong, n) + (1 - w) * interpolate(strengthShort, n);
}

float ditherAmountLevel(float ditherAmount)
{
    const float a = std::clamp(std::max(ditherAmount, 1.0f), 1.0f, 3.0f);
    return dBPerNeper * std::log(interpolate(amountTable, a));
}

void noiseShapingCurveOfShape(const float* shape, unsigned n, float strength, float level, float* dB)
{
    vQVN_vsMul(shape, strength, dB, n);
    vQVN_vsAdd(dB, -qvnplatform::meanv(dB, n), dB, n);
    vQVN_vsAdd(dB, level, dB, n);
}

void noiseShapingCurve(const float* frequencies, unsigned n, double sampleRate, float bitDepth, float ditherAmount,
                       float noiseShaping, float* dB)
{
    noiseShapingShape(frequencies, n, sampleRate, dB);
    noiseShapingCurveOfShape(dB, n, noiseShapingStrength(bitDepth, noiseShaping), ditherAmountLevel(ditherAmount), dB);
}
