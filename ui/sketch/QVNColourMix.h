#pragma once

#include "ui/sk/SkColor.h"

// Blends two colours through hue, saturation and lightness: the hue takes the shorter way round the
// circle, and a grey end (saturation 0) borrows the other end's hue, so a blend never passes through grey.
SkColor4f mixColoursHSL(const SkColor4f& a, const SkColor4f& b, float t);

// Each channel x 255, rounded half away from zero, as a 32-bit ARGB colour.
SkColor toARGB(const SkColor4f& c);
