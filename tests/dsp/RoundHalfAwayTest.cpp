/*
 * Checks rounding to the nearest whole number with halves going away from zero, including signed
 * zero, NaN, infinity and values too large to have a fraction.
 */
#include "dsp/RoundHalfAway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundHalfAway, HalvesGoAwayFromZeroAndValuesBelowAHalfDoNot)
{
    // The first pair catches rounding done as floor(x + 0.5): 0.49999999999999994 + 0.5 already
    // rounds to 1.0 in double.
    const struct
    {
        double in;
        double out;
    } cases[] = {
        { 0.49999999999999994, 0.0 },
        { -0.49999999999999994, -0.0 },
        { 0.5, 1.0 },
        { -0.5, -1.0 },
        { 1.5, 2.0 },
        { 2.5, 3.0 },
        { -2.5, -3.0 },
        { 2.4999999999999996, 2.0 },
        { 0.0, 0.0 },
        { 32767.5, 32768.0 },
        { -32768.7, -32769.0 },
        { 1e300, 1e300 },
        { -4503599627370496.0, -4503599627370496.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVNDither::roundHalfAway(c.in), c.out) << c.in;

    // The table cannot show the sign of a zero, since -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(QVNDither::roundHalfAway(-0.25)));
    EXPECT_TRUE(std::isnan(QVNDither::roundHalfAway(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(QVNDither::roundHalfAway(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
}
