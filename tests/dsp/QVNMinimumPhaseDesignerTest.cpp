#include "dsp/QVNMinimumPhaseDesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
// Magnitude in decibels of an impulse response at bin k of an n-point transform.
double magnitudeDecibels(const std::vector<double>& response, uint32_t k, uint32_t n)
{
    std::complex<double> sum = 0.0;
    for (uint32_t j = 0; j < response.size(); ++j)
        sum += response[j] * std::polar(1.0, -2.0 * std::numbers::pi * j * k / n);
    return 20.0 * std::log10(std::abs(sum));
}

// A smooth curve with a shelf, a dip and a rise, in decibels.
double smoothTarget(uint32_t k, uint32_t half)
{
    const double x = static_cast<double>(k) / half;
    return 12.0 / (1.0 + std::pow(x / 0.05, 2.0)) + 25.0 / (1.0 + std::pow(0.8 / std::max(x, 1e-9), 12.0)) - 3.0;
}
}

TEST(QVNMinimumPhaseDesigner, FlatZeroDecibelsGivesAUnitImpulse)
{
    QVNMinimumPhaseDesigner designer(256, 48000.0);
    std::vector<double> out(256);
    designer.design(out.data());
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    for (uint32_t j = 1; j < 256; ++j)
        ASSERT_NEAR(out[j], 0.0, 1e-12) << j;
}

TEST(QVNMinimumPhaseDesigner, ResponseHasTheTargetMagnitudeAndMinimumPhase)
{
    constexpr uint32_t n = 2048;
    QVNMinimumPhaseDesigner designer(n, 48000.0);
    ASSERT_EQ(designer.getFftLength(), n);
    ASSERT_EQ(designer.getFftHalf(), n / 2);

    std::vector<double> target(n / 2);
    double meanLog = 0.0;
    for (uint32_t k = 0; k < n / 2; ++k)
    {
        target[k] = smoothTarget(k, n / 2);
        designer.getDesignInput()[k] = target[k];
    }
    // Mean of the natural-log magnitude over the full (mirrored) circle.
    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t bin = k <= n / 2 ? std::min(k, n / 2 - 1) : n - k;
        meanLog += target[bin] * 0.11512925464970229;
    }
    meanLog /= n;

    std::vector<double> out(n);
    designer.design(out.data());

    for (uint32_t k : { 0u, 10u, 50u, 100u, 300u, 700u, 820u, 900u, 1000u })
        EXPECT_NEAR(magnitudeDecibels(out, k, n), target[k], 0.01) << "bin " << k;
    // A minimum-phase response starts with exp(mean log magnitude), the largest first value
    // any causal response of that magnitude can have.
    EXPECT_NEAR(out[0], std::exp(meanLog), 1e-6 * std::exp(meanLog));
}

TEST(QVNMinimumPhaseDesigner, RepeatedDesignsAreIdentical)
{
    constexpr uint32_t n = 1024;
    QVNMinimumPhaseDesigner designer(n, 44100.0);
    std::vector<double> first(n);
    std::vector<double> second(n);
    for (uint32_t k = 0; k < n / 2; ++k)
        designer.getDesignInput()[k] = smoothTarget(k, n / 2);
    designer.design(first.data());
    for (uint32_t k = 0; k < n / 2; ++k)
        designer.getDesignInput()[k] = smoothTarget(k, n / 2);
    designer.design(second.data());
    EXPECT_EQ(first, second);
}

TEST(QVNMinimumPhaseDesigner, BinFrequenciesRampToJustBelowNyquist)
{
    QVNMinimumPhaseDesigner designer(2048, 48000.0);
    designer.refillBinFrequencies();
    const double* f = designer.getBinFrequencies();
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(f[1], 23.4375);
    EXPECT_EQ(f[1023], 1023 * 23.4375);
}
