/*
 * Derives one margin depth from the value area, then adds edge ticks and corner squares of that
 * depth to a single path for the caller to stroke.
 */
#include "ui/controls/parameter/TKQLockHatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tickSpacing = 2.5f;
constexpr float squareSpacing = 2.5f;
} // namespace

SkPath buildLockHatch(float w, float h, const TKRect& valueArea)
{
    const float mx = std::min(w - (valueArea.x + valueArea.width), valueArea.x);
    const float my = std::min(h - (valueArea.y + valueArea.height), valueArea.y);
    // For a 60 by 40 control with a value area at (8, 4) sized 44 by 32, the margins are 8 and 4;
    // the larger, 8, is cut to 6.
    const float d = std::clamp(std::max(mx, my), 3.0f, 6.0f);

    SkPath path;
    const long rows = std::lround((h - 2.0f * d) / tickSpacing); // halves away from zero
    if (rows >= 2)
    {
        // The spacing is stretched to fit whole steps: a height of 40 with d = 6 leaves 28, so 11
        // rows of about 2.55 and 10 ticks per side. Below two rows there are none.
        const float step = (h - 2.0f * d) / static_cast<float>(rows);
        for (long i = 1; i < rows; ++i)
        {
            const float y = static_cast<float>(i) * step + d;
            path.moveTo(0.0f, y).lineTo(d, y);
            path.moveTo(w - d, y).lineTo(w, y);
        }
    }
    const long columns = std::lround((w - 2.0f * d) / tickSpacing);
    if (columns >= 2)
    {
        const float step = (w - 2.0f * d) / static_cast<float>(columns);
        for (long i = 1; i < columns; ++i)
        {
            const float x = static_cast<float>(i) * step + d;
            path.moveTo(x, 0.0f).lineTo(x, d);
            path.moveTo(x, h - d).lineTo(x, h);
        }
    }
    // With d = 6 this gives squares of 5.5 and 3; with d = 3 only one of 2.5.
    for (float e = d - 0.5f; e >= 2.0f; e -= squareSpacing)
    {
        path.moveTo(e, 0.0f).lineTo(e, e).lineTo(0.0f, e);
        path.moveTo(w - e, 0.0f).lineTo(w - e, e).lineTo(w, e);
        path.moveTo(e, h).lineTo(e, h - e).lineTo(0.0f, h - e);
        path.moveTo(w - e, h).lineTo(w - e, h - e).lineTo(w, h - e);
    }
    return path;
}
