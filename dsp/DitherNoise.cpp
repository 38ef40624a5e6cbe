#include "dsp/DitherNoise.h"

#include "vector/QVNCPUDetect.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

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
      states(valuesPerSample * static_cast<uint32_t>(blockSize), true),
      wideVectors(QVNCPUDetect::instrset_detect() >= 8)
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

    const double level = amount * scale * 0.5;
    if (wideVectors)
        generateWide(out, n, level);
    else
        generateNarrow(out, n, level);
}

namespace
{
// Each step is rounded on its own, in this order, so that the streams are the same everywhere
// and with every vector width.
[[gnu::always_inline]] inline double advanceStream(double state)
{
    double t = state * kStreamMultiplier + kStreamIncrement;
    t = t * kReciprocalModulus;
    t = t - std::trunc(t);
    return t * kStreamModulus;
}

[[gnu::always_inline]] inline void pairStreams(const double* state, double* out, uint32_t n, double level)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = ((state[2 * i] - kStreamCentre) + (state[2 * i + 1] - kStreamCentre)) * level;
}
}

void DitherNoise::generateWide(double* out, uint32_t n, double level)
{
    const uint32_t m = valuesPerSample * n;
    double* state = states;
    const __m256d multiplier = _mm256_set1_pd(kStreamMultiplier);
    const __m256d increment = _mm256_set1_pd(kStreamIncrement);
    const __m256d reciprocal = _mm256_set1_pd(kReciprocalModulus);
    const __m256d modulus = _mm256_set1_pd(kStreamModulus);
    uint32_t i = 0;
    for (; i + 4 <= m; i += 4)
    {
        __m256d t = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(state + i), multiplier), increment);
        t = _mm256_mul_pd(t, reciprocal);
        t = _mm256_sub_pd(t, _mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        _mm256_storeu_pd(state + i, _mm256_mul_pd(t, modulus));
    }
    for (; i < m; ++i)
        state[i] = advanceStream(state[i]);
    pairStreams(state, out, n, level);
}

void DitherNoise::generateNarrow(double* out, uint32_t n, double level)
{
    const uint32_t m = valuesPerSample * n;
    double* state = states;
    for (uint32_t i = 0; i < m; ++i)
        state[i] = advanceStream(state[i]);
    pairStreams(state, out, n, level);
}
}
