#pragma once

#include "vector/QVNArray.h"
#include "dsp/QVNRandom.h"

#include <cstdint>

namespace QVNDither
{
/** Triangular (TPDF) dither: each sample is the sum of two uniform values, drawn from a bank of
    congruential streams of which one is refreshed from the Mersenne Twister per call.
    Built where the engine is built; generate and reseed run on the audio thread without allocating. */
class DitherNoise
{
public:
    static constexpr uint32_t kSeed = 33333;

    /** blockSize is the most samples one generate call may ask for. */
    explicit DitherNoise(int32_t blockSize);

    /** Restarts the sequence: the same seed always gives the same dither from here on. */
    void reseed(uint32_t s);

    /** Writes n dither samples (n at most the block size) to out. */
    void generate(double* out, uint32_t n);

    /** Dither for a word length: peak one step, 2^-(bits - 1), before the amount. */
    void setWordLength(int32_t bits);
    void setAmount(double newAmount) { amount = newAmount; }

    double getScale() const { return scale; }

private:
    [[gnu::target("avx2")]] void generateWide(double* out, uint32_t n, double level);
    [[gnu::target("sse4.1")]] void generateNarrow(double* out, uint32_t n, double level);

    static constexpr uint32_t valuesPerSample = 2; // triangular: two uniform values per dither sample

    int32_t blockSize;
    QVNRandom random;
    double scale = 9.313225754828403e-10; // 1 / (2^30 - 1): full scale for one uniform value
    double amount = 1.0;
    uint32_t insertPosition = 0;
    QVNArray<double> states;
    // AVX2 where the processor has it; the values are the same either way.
    bool wideVectors;
};
}
