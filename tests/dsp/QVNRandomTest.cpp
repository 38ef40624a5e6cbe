/*
 * Checks uniform() exactly against std::mt19937 and a published output, then checks that fill()
 * takes the same draws in the same order as repeated uniform() calls.
 */
#include "dsp/QVNRandom.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(QVNRandom, UniformCombinesTwoStandardMersenneTwisterDraws)
{
    QVNRandom random;
    random.seed(33333);
    std::mt19937 reference(33333);
    for (int i = 0; i < 100; ++i)
    {
        const double y1 = reference();
        const double y2 = reference();
        // The first draw gives the low 32 bits and the second the high 32 bits; 2^-64 scales the
        // pair to the unit range and 8.0 is the width from -3 to 5. With y1 = 0 and y2 =
        // 2147483648 the result is -3 + 0.5 * 8 = 1.
        const double expected = -3.0 + (y1 + y2 * 4294967296.0) * 0x1p-64 * 8.0;
        ASSERT_EQ(random.uniform(-3.0, 5.0), expected) << "draw " << i;
    }
}

TEST(QVNRandom, StandardSequenceAfterDefaultSeed)
{
    // The published check value of MT19937: the 10000th output after seed 5489 is 4123659995.
    // Its pair (draws 9999 and 10000) is the 5000th uniform value.
    QVNRandom random;
    random.seed(5489);
    double value = 0.0;
    for (int i = 0; i < 5000; ++i)
        value = random.uniform(0.0, 0x1p64);
    const double high = static_cast<double>(4123659995u) * 4294967296.0;
    EXPECT_GE(value, high);
    EXPECT_LT(value, high + 4294967296.0);
}

TEST(QVNRandom, FillMatchesRepeatedUniformAndSeedRestarts)
{
    QVNRandom a;
    QVNRandom b;
    a.seed(7);
    b.seed(7);
    std::vector<double> filled(64);
    a.fill(filled.data(), 64, 0.0, 2147483647.0);
    for (double v : filled)
    {
        EXPECT_EQ(v, b.uniform(0.0, 2147483647.0));
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 2147483647.0);
    }
    a.seed(7);
    EXPECT_EQ(a.uniform(0.0, 2147483647.0), filled[0]);
}
