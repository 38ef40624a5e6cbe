/*
 * Checks a value that records whether and in which direction it moved, gathering these flags over
 * several set() calls until consume() clears them.
 */
#include "dsp/QVNTrackedValue.h"

#include <gtest/gtest.h>

TEST(QVNTrackedValue, StartsMarkedChanged)
{
    const QVNTrackedValue<int> value(2);
    EXPECT_EQ(value.value, 2);
    EXPECT_TRUE(value.changed);
    EXPECT_FALSE(value.movedUp);
    EXPECT_FALSE(value.movedDown);
}

TEST(QVNTrackedValue, ChangesAccumulateUntilConsumed)
{
    QVNTrackedValue<int> value(16);
    value.consume();

    value.set(16);
    EXPECT_FALSE(value.changed) << "an equal value changes nothing";

    value.set(24);
    EXPECT_TRUE(value.changed);
    EXPECT_TRUE(value.movedUp);
    EXPECT_FALSE(value.movedDown);
    EXPECT_EQ(value.previous, 16);

    value.set(8);
    EXPECT_TRUE(value.movedUp) << "directions add up within one block";
    EXPECT_TRUE(value.movedDown);
    // previous holds the value before the latest set(), not the one at the last consume(): after
    // 16, 24, 8 it is 24.
    EXPECT_EQ(value.previous, 24);
    EXPECT_EQ(value.value, 8);

    value.consume();
    EXPECT_FALSE(value.changed);
    EXPECT_FALSE(value.movedUp);
    EXPECT_FALSE(value.movedDown);
    EXPECT_EQ(value.previous, 8);
}
