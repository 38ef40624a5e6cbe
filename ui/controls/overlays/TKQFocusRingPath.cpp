/*
 * Builds the ring's outline, measures it and stretches the dash pattern to fit. The length must
 * come from the finished path, so the calls run in that order: focusRingPath, pathLength,
 * fitDashes.
 */
#include "ui/controls/overlays/TKQFocusRingPath.h"

#include "ui/sk/SkPathMeasure.h"
#include "ui/sk/SkRRect.h"

#include <cmath>

namespace
{
constexpr float conicQuarter = 0.5f;
} // namespace

SkPath focusRingPath(const TKQFocusRingShape& ring)
{
    const float x = ring.x, y = ring.y, w = ring.width, h = ring.height;
    const float o = ring.outset, r = ring.cornerRadius;
    SkPath path;
    switch (ring.shape)
    {
    case 0:
    {
        SkRRect rounded = SkRRect::MakeRectXY(SkRect::MakeLTRB(x, y, x + w, y + h), r, r);
        rounded.outset(o, o);
        path.addRRect(rounded);
        break;
    }
    case 1:
        path.moveTo(x, y).lineTo(x + w, y + h);
        break;
    case 2:
        // Open on the left. With x = 0, width 100, outset 3 and radius 4, the top line ends at 99
        // and curves into the right side at 103.
        path.moveTo(x, y - o)
            .lineTo(x + w + o - r, y - o)
            .conicTo(x + w + o, y - o, x + w + o, y - o + r, conicQuarter)
            .lineTo(x + w + o, y + h + o - r)
            .conicTo(x + w + o, y + h + o, x + w + o - r, y + h + o, conicQuarter)
            .lineTo(x, y + h + o);
        break;
    case 3:
        path.moveTo(x, y - o).lineTo(x + w + o, y - o);
        // The lower line sits 2 points further out than the outset alone would put it.
        path.moveTo(x + w + o, y + h + o + 2.0f).lineTo(x, y + h + o + 2.0f);
        break;
    default:
        break;
    }
    return path;
}

float pathLength(const SkPath& path)
{
    SkPathMeasure measure(path, false);
    float length = 0.0f;
    // The measure starts on the first contour, so its length is added before moving on.
    do
        length += measure.getLength();
    while (measure.nextContour());
    return length;
}

TKQFittedDashes fitDashes(float length, float on, float off, float marchPhase)
{
    const float period = on + off;
    const long k = period > 0.0f ? std::lround(length / period) : 0;
    if (k <= 0)
        return { on, off, 0.0f, false };
    // A length of 103 with 6 on and 4 off rounds to 10 periods; the scale is 1.03, and ten periods
    // of 6.18 + 4.12 fill the path exactly.
    const float s = length / (static_cast<float>(k) * period);
    return { on * s, off * s, (on * s + off * s) * marchPhase, true };
}
