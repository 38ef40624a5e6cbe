#include "dsp/DitherNoise.h"

#include <algorithm>
#include <cmath>

namespace QVNDither
{
namespace
{
constexpr double kStreamModulus = 2147483647.0;
constexpr double kStreamMultiplier = 2147483629.0;
constexpr double kStreamIncrement = 2147483587.0;
constexpr double kReciprocalModulus = 4.656612875245797e-10;
constexpr double kStreamCentre = 1073741823.0;
constexpr double kUnitScale = 9.313225754828403e-10;
}

DitherNoise::DitherNoise(int32_t maxBlockSize)
    : blockSize(std::max(maxBlockSize, 1)),
      noise(valuesPerSample * static_cast<uint32_t>(blockSize), true),
      states(valuesPerSample * static_cast<uint32_t>(blockSize), true)
{
    reseed(kSeed);
    scale = kUnitScale;
}

void DitherNoise::reseed(uint32_t s)
{
    random.seed(s);
    const uint32_t count = valuesPerSample * static_cast<uint32_t>(blockSize);
    for (uint32_t i = 0; i < count; ++i)
        states[i] = random.uniform(0.0, kStreamModulus);
    insertPosition = 0;
}

void DitherNoise::setWordLength(int32_t bits)
{
    scale = std::ldexp(1.0, -(bits - 1)) * kUnitScale;
}

void DitherNoise::generate(double* out, uint32_t n)
{
    const uint32_t streams = valuesPerSample * static_cast<uint32_t>(blockSize);
    insertPosition = insertPosition + 1 == streams ? 0 : insertPosition + 1;
    states[insertPosition] = random.uniform(0.0, kStreamModulus);

    // Each step is rounded on its own, in this order, so that the streams are the same everywhere.
    const uint32_t m = valuesPerSample * n;
    double* state = states;
    double* values = noise;
    for (uint32_t i = 0; i < m; ++i)
    {
        double t = state[i] * kStreamMultiplier + kStreamIncrement;
        t = t * kReciprocalModulus;
        t = t - std::trunc(t);
        state[i] = t * kStreamModulus;
    }
    for (uint32_t i = 0; i < m; ++i)
        values[i] = state[i] - kStreamCentre;

    const double level = amount * scale * 0.5;
    for (uint32_t i = 0; i < n; ++i)
        values[i] = values[2 * i] + values[2 * i + 1];
    for (uint32_t i = 0; i < n; ++i)
        out[i] = values[i] * level;
}
}
