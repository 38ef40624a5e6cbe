/*
 * Builds rounded rectangles whose radii fit their bounds; insetting goes back through the same
 * construction, so its result fits too.
 */
#include "ui/sk/SkRRect.h"

#include <algorithm>

SkRRect SkRRect::MakeRectXY(const SkRect& r, SkScalar rx, SkScalar ry)
{
    SkRRect out;
    out.bounds = r;
    if (r.isEmpty() || !(rx > 0) || !(ry > 0))
        return out;
    // Radii that do not fit shrink together, keeping their ratio.
    const SkScalar scale = std::min({ 1.0f, r.width() / (2 * rx), r.height() / (2 * ry) });
    // For a 10 by 20 rectangle with radii 10 and 5 the scale is 0.5, which gives 5 and 2.5.
    out.radiusX = rx * scale;
    out.radiusY = ry * scale;
    return out;
}

void SkRRect::inset(SkScalar dx, SkScalar dy, SkRRect* dst) const
{
    SkRect r = bounds;
    r.inset(dx, dy);
    if (r.isEmpty())
    {
        *dst = SkRRect();
        return;
    }
    *dst = MakeRectXY(r, std::max(0.0f, radiusX - dx), std::max(0.0f, radiusY - dy));
}
