/*
 * Checks that kaiserWindow fills a falling half window, first against end values at several
 * lengths, then against Bessel ratios at five points.
 */
#include "dsp/KaiserWindow.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KaiserWindow, OneSidedFromOneDownToReciprocalOfI0)
{
    for (uint32_t length : { 304u, 600u, 1200u, 2400u })
    {
        std::vector<double> window(length);
        QVNDither::kaiserWindow(window.data(), length, 5.0);
        EXPECT_EQ(window.front(), 1.0);
        EXPECT_NEAR(window.back(), 0.0367108922712867, 1e-15);
        for (uint32_t k = 1; k < length; ++k)
            ASSERT_LT(window[k], window[k - 1]) << "length " << length << " index " << k;
    }
}

TEST(KaiserWindow, MiddleValueMatchesBesselSeries)
{
    // k / (L - 1) = 0.5 for L = 5: I0(5 * sqrt(0.75)) / I0(5), values of I0 summed independently.
    std::vector<double> window(5);
    QVNDither::kaiserWindow(window.data(), 5, 5.0);
    EXPECT_NEAR(window[2], 15.05961134405725 / 27.23987182360445, 1e-11);
    // At the last index the ratio is 1, so the root becomes 0 and I0(0) = 1 is left over I0(5),
    // about 0.0367.
    EXPECT_NEAR(window[4], 1.0 / 27.23987182360445, 1e-16);
}
