#pragma once

#include "ui/sk/SkPaint.h"

#include <cstdint>

// The anti-aliased paints the widgets fill and outline their shapes with.
inline SkPaint fillPaint(uint32_t colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    return paint;
}

inline SkPaint strokePaint(uint32_t colour, float width)
{
    SkPaint paint = fillPaint(colour);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    return paint;
}
