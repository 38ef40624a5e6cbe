/*
 * Checks the dither generator alone, by its statistics and by its exact bits. The statistical test
 * scales each result by the expected peak, so the same tolerances serve every word length. The
 * others compare whole sequences, which depend on the seed, the word length, the amount and how
 * many samples were drawn before.
 */
#include "dsp/DitherNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using QVNDither::DitherNoise;

namespace
{
// Fills one contiguous run by successive calls, so generator state carries across the block
// borders.
std::vector<double> generateBlocks(DitherNoise& noise, uint32_t blockSize, int blocks)
{
    std::vector<double> out(blockSize * blocks);
    for (int b = 0; b < blocks; ++b)
        noise.generate(out.data() + b * blockSize, blockSize);
    return out;
}
}

TEST(DitherNoise, TriangularWithinOneStepAtTheWordLength)
{
    const struct
    {
        int32_t bits;
        double amount;
    } cases[] = { { 16, 1.0 }, { 16, 0.8 }, { 8, 0.6 }, { 24, 1.0 } };
    for (const auto& c : cases)
    {
        DitherNoise noise(512);
        noise.setWordLength(c.bits);
        noise.setAmount(c.amount);
        // The expected scale has no amount in it, although some cases set 0.8 or 0.6.
        EXPECT_EQ(noise.getScale(), std::ldexp(9.313225754828403e-10, -(c.bits - 1)));

        // One step times the amount: at 16 bits and 0.8 that is 0.8 * 2^-15, about 2.44e-5.
        const double peak = c.amount * std::ldexp(1.0, -(c.bits - 1));
        const std::vector<double> d = generateBlocks(noise, 512, 200);
        double sum = 0.0;
        double sumSquares = 0.0;
        double lagProduct = 0.0;
        int outer = 0; // beyond half the peak: 1/8 of a triangular distribution
        for (size_t i = 0; i < d.size(); ++i)
        {
            ASSERT_LT(std::abs(d[i]), peak * (1.0 + 1e-9));
            sum += d[i];
            sumSquares += d[i] * d[i];
            if (i > 0)
                lagProduct += d[i] * d[i - 1];
            outer += std::abs(d[i]) > 0.5 * peak;
        }
        const double count = static_cast<double>(d.size());
        const double variance = sumSquares / count;
        EXPECT_NEAR(sum / count / peak, 0.0, 0.01);
        // A triangular distribution of half-width p has variance p^2 / 6.
        EXPECT_NEAR(variance / (peak * peak), 1.0 / 6.0, 0.005) << c.bits << " bits";
        EXPECT_NEAR(lagProduct / count / variance, 0.0, 0.02) << "consecutive samples independent";
        // Both tails together, an eighth on each side.
        EXPECT_NEAR(outer / count, 0.25, 0.01);
    }
}

TEST(DitherNoise, ReseedRestartsTheSequence)
{
    DitherNoise a(256);
    DitherNoise b(256);
    a.setWordLength(16);
    b.setWordLength(16);
    const std::vector<double> first = generateBlocks(a, 100, 5);
    EXPECT_EQ(generateBlocks(b, 100, 5), first) << "construction seeds both alike";

    a.reseed(DitherNoise::kSeed);
    // The word length is not set again, so reseeding must leave it in place.
    EXPECT_EQ(generateBlocks(a, 100, 5), first);

    // Shows that the seed matters, which the equal sequences above do not prove.
    a.reseed(1);
    EXPECT_NE(generateBlocks(a, 100, 5), first);
}

TEST(DitherNoise, ZeroAmountGivesZeros)
{
    DitherNoise noise(64);
    noise.setWordLength(16);
    noise.setAmount(0.0);
    for (double v : generateBlocks(noise, 64, 3))
        ASSERT_EQ(v, 0.0);
}

TEST(DitherNoise, BitExactAgainstAnIndependentImplementation)
{
    // Expected bits come from a separate implementation of the generator (the Mersenne Twister
    // written from its published definition, the same double arithmetic step by step), over
    // calls of changing lengths: 40 calls of 1 + (97 b mod 512) samples at 16 bits, amount 0.8.
    DitherNoise noise(512);
    noise.setWordLength(16);
    noise.setAmount(0.8);
    std::vector<double> out(512);
    uint64_t hash = 1469598103934665603ull; // 64-bit FNV-1a over the bytes of every sample
    std::vector<std::vector<double>> firstCalls;
    for (uint32_t b = 0; b < 40; ++b)
    {
        // Lengths start 1, 98, 195, so the first call has only one sample to keep.
        const uint32_t n = 1 + (b * 97) % 512;
        noise.generate(out.data(), n);
        if (b < 3)
            firstCalls.emplace_back(out.begin(), out.begin() + std::min(n, 3u));
        for (uint32_t i = 0; i < n; ++i)
        {
            // Taking the bytes by shifts, lowest first, makes the hash independent of the
            // machine's byte order. The unsigned multiplication wraps, as FNV-1a requires.
            uint64_t bits = 0;
            std::memcpy(&bits, &out[i], sizeof bits);
            for (int k = 0; k < 8; ++k)
            {
                hash ^= (bits >> (8 * k)) & 0xff;
                hash *= 1099511628211ull;
            }
        }
    }
    const std::vector<std::vector<double>> expected = {
        { 1.6790974890315713e-06 },
        { -7.488788097665983e-06, 1.0707983283721188e-06, 4.6512403195096655e-06 },
        { -4.197400985184749e-06, 1.687911584089498e-06, 9.28268420216476e-06 },
    };
    // Shows readable values when the very start differs; the hash covers all 40 calls.
    EXPECT_EQ(firstCalls, expected);
    EXPECT_EQ(hash, 0x1d70ea74991e722aull) << std::hex << "got 0x" << hash;
}
