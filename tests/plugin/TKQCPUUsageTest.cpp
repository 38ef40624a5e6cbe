#include "plugin/TKQCPUUsage.h"

#include <gtest/gtest.h>

using namespace juce;

TEST(TKQCPUUsage, RunningMeanAndRestart)
{
    TKQCPUUsage usage;
    usage.beginMeasurement();
    EXPECT_FALSE(usage.measuring); // only while the diagnostics view enabled it

    usage.enabled = true;
    for (const double percent : { 10.0, 20.0, 60.0 })
        usage.addMeasurement(percent);
    EXPECT_FLOAT_EQ(usage.mean.load(), 30.0f);
    EXPECT_DOUBLE_EQ(usage.oldS, 1400.0); // sum of squared deviations

    usage.mean = -1.0f; // the view restarts the statistics
    usage.beginMeasurement();
    EXPECT_EQ(usage.count, 0);
    usage.endMeasurement(1.0);
    EXPECT_EQ(usage.count, 1);
    EXPECT_GE(usage.mean.load(), 0.0f);
    EXPECT_LT(usage.mean.load(), 50.0f);
    EXPECT_FALSE(usage.measuring);
}
