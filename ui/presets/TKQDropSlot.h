#pragma once

#include "vector/QVNChecked.h"

#include <vector>

// Where a row dragged within its section would land. Rows are given by their top and height in the
// section's coordinates, in section order.
namespace TKQDropSlot
{
struct RowSpan
{
    int y = 0;
    int height = 0;
};

// The slot (0 .. rows, a place between rows) for the row at dragIndex dragged by dy points: below the
// first row whose midpoint is at or below the dragged row's top edge when dragged down, above it when
// dragged up. Invalid when the top edge is below every midpoint.
QVNChecked<unsigned int> find(const std::vector<RowSpan>& rows, unsigned int dragIndex, int dy);

// Slots next to the row leave it where it is.
inline bool movesRow(unsigned int slot, unsigned int dragIndex) { return slot < dragIndex || slot > dragIndex + 1; }

// The row's position in its section after it was taken out of its old place.
inline int newPosition(unsigned int slot, unsigned int dragIndex)
{
    return static_cast<int>(slot > dragIndex ? slot - 1 : slot);
}
} // namespace TKQDropSlot
