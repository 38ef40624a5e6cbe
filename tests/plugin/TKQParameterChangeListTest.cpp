/*
 * Checks the list of parameter changes gathered for a block: it stays sorted by sample offset,
 * reports which parameters changed as a bit mask, and works within a fixed capacity. The tests add
 * changes and then read the list back.
 */
#include "plugin/TKQParameterChangeList.h"

#include <gtest/gtest.h>

using namespace juce;

TEST(TKQParameterChangeList, KeepsOffsetOrderAndArrivalOrderWithinAnOffset)
{
    TKQParameterChangeList list;
    list.add(40, 0.5f, 3.0f, 1);
    list.add(90, 1.0f, 1.0f, 0);
    list.add(40, 0.25f, 1.5f, 1);
    list.add(10, 0.0f, 0.0f, 3); // a learnt message may come after later offsets
    const auto& changes = list.getChanges();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].offset, 10);
    EXPECT_EQ(changes[1].offset, 40);
    // Both changes at offset 40 belong to parameter 1, so swapping them would end on 0.5 and not
    // on the later 0.25.
    EXPECT_FLOAT_EQ(changes[1].normalisedValue, 0.5f);
    EXPECT_EQ(changes[2].offset, 40);
    EXPECT_FLOAT_EQ(changes[2].normalisedValue, 0.25f);
    EXPECT_FLOAT_EQ(changes[2].plainValue, 1.5f);
    EXPECT_EQ(changes[3].offset, 90);
    // Bits 0, 1 and 3 stand for the parameters added: 1 + 2 + 8 = 11.
    EXPECT_EQ(list.changedParameterMask(), 0b1011u);

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.changedParameterMask(), 0u);
}

TEST(TKQParameterChangeList, AFullListStillEndsOnTheNewestValueAndNeverGrows)
{
    TKQParameterChangeList list;
    // Taken before filling, so any reallocation would show as a changed capacity.
    const auto reserved = list.getChanges().capacity();
    for (int32_t i = 0; i < TKQParameterChangeList::capacity; ++i)
        list.add(i, 0.0f, 0.0f, 1);
    // With no free slot, the values overwrite the last listed change of parameter 1, so the list
    // still ends on 6.0.
    list.add(5000, 1.0f, 6.0f, 1);
    list.add(5000, 1.0f, 3.0f, 2); // no room and no listed change of parameter 2
    const auto& changes = list.getChanges();
    EXPECT_EQ(changes.size(), static_cast<size_t>(TKQParameterChangeList::capacity));
    EXPECT_EQ(changes.capacity(), reserved);
    EXPECT_FLOAT_EQ(changes.back().normalisedValue, 1.0f);
    EXPECT_FLOAT_EQ(changes.back().plainValue, 6.0f);
    EXPECT_EQ(list.changedParameterMask(), 0b10u);
}
