#pragma once

#include "ui/sk/SkCanvas.h"

#include <cstdint>

// Partial redraws: which whole pixels of a surface an area touches, and clipping a canvas to them.

// The pixels of a surface of size under area (canvas coordinates, mapped by the canvas's matrix), margin
// pixels more on each side, within the surface; empty when area is.
SkIRect pixelsUnder(const SkCanvas& canvas, const SkRect& area, int32_t margin, SkISize size);
// pixels grown by margin on each side, within a surface of size.
SkIRect outsetWithin(const SkIRect& pixels, int32_t margin, SkISize size);
// Clips canvas to whole pixels of its surface, whatever its matrix.
void clipToPixels(SkCanvas* canvas, const SkIRect& pixels);
