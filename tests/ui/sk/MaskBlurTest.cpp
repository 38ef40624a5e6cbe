#include "ui/sk/impl/MaskBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Variance of the kernel: sigma squared for the direct Gaussian, the sum of the three boxes' (size^2 - 1) / 12
// from sigma 2 up (the box rule gives 0.8 to 0.9 sigma squared, as the filter-effects rule does).
double kernelVariance(float sigma)
{
    if (sigma < 2)
        return double(sigma) * sigma;
    const int d = int(std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    const auto box = [](double size) { return (size * size - 1) / 12.0; };
    return d % 2 == 1 ? 3 * box(d) : 2 * box(d) + box(d + 1);
}

// A run of five full pixels in one row keeps its mass (within rounding), stays symmetric, and spreads
// with the variance of the kernel, on both kernels (direct below sigma 2, boxes above). The same run in
// a column gives the same values: both axes blur alike.
TEST(MaskBlur, CoverageSpreadsWithTheKernelsVariance)
{
    for (const float sigma : { 0.8f, 1.5f, 2.0f, 3.3f, 6.0f, 6.2f })
    {
        const int margin = blurMargin(sigma) + 2;
        const int size = 2 * margin + 1, stride = (size + 3) / 4 * 4;
        std::vector<uint8_t> row(size_t(stride), 0), column(size_t(4 * size), 0);
        for (int x = -2; x <= 2; ++x)
        {
            row[size_t(margin + x)] = 255;
            column[size_t(4 * (margin + x))] = 255;
        }
        blurMask(row.data(), size, 1, stride, sigma, 0);
        blurMask(column.data(), 1, size, 4, 0, sigma);

        double mass = 0, variance = 0;
        for (int x = 0; x < size; ++x)
        {
            const double v = row[size_t(x)];
            mass += v;
            variance += v * (x - margin) * (x - margin);
            EXPECT_EQ(row[size_t(x)], row[size_t(size - 1 - x)]) << sigma;
            EXPECT_EQ(row[size_t(x)], column[size_t(4 * x)]) << sigma;
        }
        variance /= mass;
        EXPECT_NEAR(mass / (5 * 255.0), 1.0, 0.01) << sigma;
        // The 5-wide run itself has variance 2.
        const double expected = kernelVariance(sigma) + 2.0;
        EXPECT_NEAR(variance, expected, 0.03 * expected) << sigma;
        EXPECT_GT(variance - 2.0, 0.8 * sigma * sigma) << sigma;
    }
}
}
