/*
 * Fills a buffer with dither from a bank of linear congruential streams kept as doubles, two per
 * sample. Each generate() call replaces one stream with a fresh random draw, advances the first 2n
 * streams and turns each neighbouring pair into one sample. The AVX2 and the narrow path do the
 * same arithmetic in the same order, so that the output does not depend on the processor. The
 * stream states carry over from call to call until reseed() rebuilds them.
 */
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
// About half the modulus: a state between 0 and 2147483647 moves to roughly plus or minus 2^30,
// which kUnitScale brings to about plus or minus 1.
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
    // generate() steps before it inserts, so the first stream refreshed is number 1, not 0.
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

    // Two centred values add up to at most about 2^31; the half brings that to one step, 2^-15 at
    // 16 bits with amount 1.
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
    // State 1 gives 4294967216, a quotient just under 2, and so a new state near 2147483569. Large
    // products exceed the 53 bits of a double, so their rounding is part of the sequence.
    double t = state * kStreamMultiplier + kStreamIncrement;
    t = t * kReciprocalModulus;
    t = t - std::trunc(t);
    return t * kStreamModulus;
}

// advanceStream on four streams.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d advanceStreams(const double* state, __m256d multiplier,
                                                                         __m256d increment, __m256d reciprocal,
                                                                         __m256d modulus)
{
    // A fused multiply-add would round once instead of twice and drift from advanceStream.
    __m256d t = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(state), multiplier), increment);
    t = _mm256_mul_pd(t, reciprocal);
    t = _mm256_sub_pd(t, _mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    return _mm256_mul_pd(t, modulus);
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
    const __m256d centre = _mm256_set1_pd(kStreamCentre);
    const __m256d levels = _mm256_set1_pd(level);
    // Eight streams give four dither samples: the horizontal add sums neighbours in the order of
    // pairStreams, into lanes 0, 2, 1, 3.
    uint32_t i = 0;
    for (; i + 8 <= m; i += 8)
    {
        const __m256d low = advanceStreams(state + i, multiplier, increment, reciprocal, modulus);
        const __m256d high = advanceStreams(state + i + 4, multiplier, increment, reciprocal, modulus);
        _mm256_storeu_pd(state + i, low);
        _mm256_storeu_pd(state + i + 4, high);
        const __m256d sums = _mm256_hadd_pd(_mm256_sub_pd(low, centre), _mm256_sub_pd(high, centre));
        _mm256_storeu_pd(out + i / 2, _mm256_mul_pd(_mm256_permute4x64_pd(sums, 0b11011000), levels));
    }
    // For n = 5 the loop above takes streams 0 to 7 for samples 0 to 3; streams 8 and 9 are left
    // for sample 4.
    for (uint32_t k = i; k < m; ++k)
        state[k] = advanceStream(state[k]);
    pairStreams(state + i, out + i / 2, n - i / 2, level);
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
