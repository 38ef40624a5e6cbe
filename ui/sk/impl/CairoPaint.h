#pragma once

#include "ui/sk/SkPaint.h"
#include "ui/sk/impl/SkBaseDevice.h"

#include <cairo.h>

// Paint to Cairo state, and the coverage pass shared by plain and blurred drawing.
cairo_operator_t cairoOperator(SkBlendMode mode);
// Sets the paint's colour or shader as the source, in the current user space.
void setSource(cairo_t* cr, const SkPaint& paint);
// Fills and/or strokes the shape with the current source and operator, applying the paint's path
// effect, stroke settings, hairline rule and anti-aliasing (not its mask filter).
void renderShape(cairo_t* cr, const SkShape& shape, const SkPaint& paint);
// Device-space bounds of what renderShape would touch (conservative).
SkRect deviceBoundsOf(cairo_t* cr, const SkShape& shape, const SkPaint& paint);
