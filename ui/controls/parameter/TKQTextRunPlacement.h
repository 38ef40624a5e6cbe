#pragma once

// Where a line of value text goes inside a box: placed horizontally by its alignment and always
// centred vertically, at a scale.

#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkTypes.h"
#include "ui/text/TKQTextAlign.h"

// box: the box (x, y, w, h); runBounds: the union of the runs' bounds (all zero without runs).
SkMatrix placeTextRunsTransform(const SkRect& runBounds, TKQTextAlign alignment, const SkRect& box, float scale);
// The rectangle the runs cover when drawn at scale 1.
SkRect placedTextRunsBounds(const SkRect& runBounds, TKQTextAlign alignment, const SkRect& box);
