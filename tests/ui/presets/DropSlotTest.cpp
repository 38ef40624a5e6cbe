#include "ui/presets/TKQDropSlot.h"

#include <gtest/gtest.h>

// Three rows of 20 at y 21, 41 and 61 (section coordinates): where a dragged row lands, whether the
// marker shows, and the position it is moved to.
TEST(DropSlot, DraggedRowLandsPastTheMidpointItsTopEdgeReached)
{
    const std::vector<TKQDropSlot::RowSpan> rows { { 21, 20 }, { 41, 20 }, { 61, 20 } };
    struct Case
    {
        unsigned int dragIndex;
        int dy;
        int slot; // -1: none
        bool moves;
        int position;
    };
    const Case cases[] = {
        { 0, 11, 2, true, 1 },   // past its own midpoint: below the second row
        { 0, 10, 1, false, 0 },  // still its own place
        { 0, 0, 1, false, 0 },   // a press without movement
        { 2, -11, 1, true, 1 },  // above the second row
        { 2, -31, 0, true, 0 },  // above the first row
        { 2, -9, 2, false, 2 },  // short of the midpoint above
        { 2, -10, 1, true, 1 },  // at the midpoint of the row above
        { 0, 45, 3, true, 2 },   // below the last row
        { 0, 60, -1, false, 0 }, // below every midpoint
        { 1, -100, 0, true, 0 }, // far above: the first row
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.dragIndex << " by " << c.dy);
        const QVNChecked<unsigned int> slot = TKQDropSlot::find(rows, c.dragIndex, c.dy);
        ASSERT_EQ(slot.isValid(), c.slot >= 0);
        if (!slot.isValid())
            continue;
        EXPECT_EQ(slot.value(), static_cast<unsigned int>(c.slot));
        EXPECT_EQ(TKQDropSlot::movesRow(slot.value(), c.dragIndex), c.moves);
        if (c.moves)
        {
            EXPECT_EQ(TKQDropSlot::newPosition(slot.value(), c.dragIndex), c.position);
        }
    }
    EXPECT_FALSE(TKQDropSlot::find({}, 0, 5).isValid());
    EXPECT_FALSE(TKQDropSlot::find(rows, 3, 5).isValid());
}
