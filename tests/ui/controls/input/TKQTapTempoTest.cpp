/*
 * Feeds TKQTapTempo with a source number and times in milliseconds, and checks the value it
 * derives from the gaps. Unit 5 gives a rate, the tap factor divided by the seconds between taps;
 * unit 8 gives a length, the factor times the seconds. The object remembers the last tap and a
 * smoothed interval, so the order of calls within a test matters.
 */
#include "ui/controls/input/TKQTapTempo.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

namespace
{
TKParamSpec tapDefinition(int unitKind, float tapFactor, float minValue, float maxValue)
{
    TKParamSpec definition = paramDefinitions[1];
    definition.unitCode = unitKind;
    definition.referenceValue = tapFactor;
    definition.minValue = minValue;
    definition.maxValue = maxValue;
    return definition;
}
} // namespace

TEST(TKQTapTempo, TapsHalfASecondApartGiveTheirRate)
{
    TKQTapTempo tempo(tapDefinition(5, 60.0f, 0.0f, 300.0f));
    EXPECT_FALSE(tempo.tap(1, 1000.0).isValid()) << "the first tap starts a run";
    EXPECT_DOUBLE_EQ(tempo.tap(1, 1500.0).value(), 120.0);
    EXPECT_DOUBLE_EQ(tempo.tap(1, 2000.0).value(), 120.0);
    // A slower tap moves the smoothed interval only part of the way.
    const double slower = tempo.tap(1, 2600.0).value();
    // The 600 ms gap alone would give 60 / 0.6 = 100, so the smoothed rate must lie between that
    // and 120.
    EXPECT_LT(slower, 120.0);
    EXPECT_GT(slower, 100.0);
}

TEST(TKQTapTempo, APauseOrAnotherSourceStartsANewRun)
{
    TKQTapTempo tempo(tapDefinition(5, 60.0f, 0.0f, 300.0f));
    // A minimum rate of 0 sets no finite longest gap, so the limit is 5 seconds.
    EXPECT_DOUBLE_EQ(tempo.getMaximumInterval(), 5.0);
    tempo.tap(1, 0.0);
    EXPECT_TRUE(tempo.tap(1, 500.0).isValid());
    // The gap of 5.1 seconds exceeds the limit, but this tap still opens the next run, which is
    // why the following one yields a value.
    EXPECT_FALSE(tempo.tap(1, 5600.0).isValid()) << "longer than the maximum interval: changes nothing";
    EXPECT_DOUBLE_EQ(tempo.tap(1, 6100.0).value(), 120.0);
    EXPECT_FALSE(tempo.tap(2, 6600.0).isValid()) << "a click after key taps starts afresh";
    EXPECT_DOUBLE_EQ(tempo.tap(2, 7100.0).value(), 120.0);
    tempo.reset();
    EXPECT_FALSE(tempo.tap(2, 7600.0).isValid());
}

TEST(TKQTapTempo, TheMaximumIntervalFollowsTheRange)
{
    EXPECT_DOUBLE_EQ(TKQTapTempo(tapDefinition(5, 60.0f, 30.0f, 300.0f)).getMaximumInterval(), 2.4); // 1.2 x 60/30
    // For a length the limit follows the range's maximum: 1.2 x 2000 / 1000.
    EXPECT_DOUBLE_EQ(TKQTapTempo(tapDefinition(8, 1000.0f, 0.0f, 2000.0f)).getMaximumInterval(), 2.4);
    EXPECT_DOUBLE_EQ(TKQTapTempo(tapDefinition(0, 1.0f, 0.0f, 1.0f)).getMaximumInterval(), 5.0);

    TKQTapTempo milliseconds(tapDefinition(8, 1000.0f, 0.0f, 2000.0f));
    milliseconds.tap(1, 0.0);
    EXPECT_DOUBLE_EQ(milliseconds.tap(1, 250.0).value(), 250.0);
    TKQTapTempo noUnit(tapDefinition(0, 1.0f, 0.0f, 1.0f));
    noUnit.tap(1, 0.0);
    EXPECT_FALSE(noUnit.tap(1, 250.0).isValid()) << "other units have no tapped value";
}
