/*
 * Turns a drag distance into a slot by scanning the row midpoints from the top.
 */
#include "ui/presets/TKQDropSlot.h"

namespace TKQDropSlot
{
QVNChecked<unsigned int> find(const std::vector<RowSpan>& rows, unsigned int dragIndex, int dy)
{
    if (dragIndex >= rows.size())
        return {};
    const int topEdge = rows[dragIndex].y + dy;
    // With 20-point rows at 21, 41 and 61, row 0 dragged by 25 has its top at 46; the first
    // midpoint not above that is 51, giving slot 2.
    for (unsigned int i = 0; i < rows.size(); ++i)
        if (topEdge <= rows[i].y + rows[i].height / 2)
            return dy >= 0 ? i + 1 : i;
    return {};
}
} // namespace TKQDropSlot
