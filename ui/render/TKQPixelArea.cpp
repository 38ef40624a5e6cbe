/*
 * Turns drawing areas into whole-pixel rectangles and confines a canvas to them, so that a partial
 * redraw touches only those pixels.
 */
#include "ui/render/TKQPixelArea.h"

#include <algorithm>

SkIRect pixelsUnder(const SkCanvas& canvas, const SkRect& area, int32_t margin, SkISize size)
{
    // Returns before the margin could grow an empty area into pixels.
    if (area.isEmpty())
        return SkIRect {};
    return outsetWithin(canvas.getTotalMatrix().mapRect(area).roundOut(), margin, size);
}

SkIRect outsetWithin(const SkIRect& pixels, int32_t margin, SkISize size)
{
    return SkIRect::MakeLTRB(std::max(pixels.fLeft - margin, 0), std::max(pixels.fTop - margin, 0),
                             std::min(pixels.fRight + margin, size.width()),
                             std::min(pixels.fBottom + margin, size.height()));
}

void clipToPixels(SkCanvas* canvas, const SkIRect& pixels)
{
    // The clip outlives the matrix change; save and restore would undo it as well.
    const SkMatrix matrix = canvas->getTotalMatrix();
    canvas->resetMatrix();
    canvas->clipRect(SkRect::Make(pixels));
    canvas->setMatrix(matrix);
}
