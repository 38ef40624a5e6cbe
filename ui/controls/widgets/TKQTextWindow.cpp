/*
 * Chooses the stretch of a text to lay out and tells when the caret has come too near its edge.
 */
#include "ui/controls/widgets/TKQTextWindow.h"

#include <algorithm>

TKQTextWindow TKQTextWindow::around(int caret, int textLength)
{
    // Caret 1000 of 2000 gives 744 to 1256; caret 1900 gives 1488 to 2000, still the full 512.
    const int start = std::clamp(caret - length / 2, 0, std::max(textLength - length, 0));
    return { start, std::min(textLength, start + length) };
}

bool TKQTextWindow::keeps(int caret, int textLength) const
{
    if (start > textLength)
        return false;
    const TKQTextWindow ended = endedFor(textLength);
    // An edge that is also the text's own needs no margin.
    const bool roomBefore = start == 0 || caret >= start + margin;
    const bool roomAfter = ended.end == textLength || caret <= ended.end - margin;
    return roomBefore && roomAfter && ended.contains(caret);
}

TKQTextWindow TKQTextWindow::endedFor(int textLength) const { return { start, std::min(textLength, start + length) }; }
