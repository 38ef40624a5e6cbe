/*
 * Draws the scope in two layers: labels and guide lines, kept in a cached raster surface, and the
 * bars on top. drawScope rebuilds the cache only when the canvas size, matrix or colour variant
 * changes, copies it pixel for pixel and then draws the bars. It ends by recording what it drew,
 * which the change tests of later frames compare against.
 */
#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkPath.h"
#include "ui/text/TKQTextStyle.h"
#include "ui/sketch/QVN0093BitScope.h"

#include <cmath>
#include <cstring>

namespace
{
// Rounded half away from zero onto the device pixel grid of scale s.
float snap(float v, float s) { return std::round(v * s) / s; }

// For values from 0 to 1: 0.25 gives 64 and 0.45 gives 115.
uint8_t byteOf(float v) { return static_cast<uint8_t>(std::round(v * 255.0f)); }

// Indexed by bit / 4, so bit 0 at the bottom is labelled 32 and bit 28 is labelled 4: the labels
// count rows from the top.
constexpr const char* labelTexts[] { "32", "28", "24", "20", "16", "12", "8", "4" };
}

// For the lowest row of a group, 2 points down is the middle of the 4-point gap below it. The
// added 0.25 centres a half-point stroke so that at scale 2 it fills exactly one row of pixels
// instead of blurring over two.
float QVN0093BitScope::labelLine(int bit, float s) const
{
    return snap(rowTops[size_t(bit)] + rowPitch + 2, s) + 0.25f;
}

void QVN0093BitScope::drawScope(SkCanvas* canvas)
{
    const SkMatrix matrix = canvas->getTotalMatrix();
    const SkISize size = canvas->getBaseLayerSize();
    const bool sizeChanged = staticsCache == nullptr || staticsCache->width() != size.width()
                             || staticsCache->height() != size.height();
    if (!staticsValid || sizeChanged || !(matrix == staticsMatrix) || staticsVariant != colourVariant)
    {
        // The surface draws straight into staticsPixels, so buffer and surface are always replaced
        // together; resizing the vector alone would leave the surface pointing at freed memory.
        if (sizeChanged)
        {
            staticsPixels.assign(size_t(std::max(size.width(), 0)) * size_t(std::max(size.height(), 0)) * 4, 0);
            staticsCache = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(size.width(), size.height()),
                                                       staticsPixels.data(), size_t(size.width()) * 4);
        }
        if (staticsCache == nullptr)
            return;
        SkCanvas* cache = staticsCache->getCanvas();
        cache->resetMatrix();
        // The surface is reused when only the matrix or colours change, so the old labels must be
        // wiped first.
        cache->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
        cache->setMatrix(matrix);
        drawStatics(cache);
        staticsMatrix = matrix;
        staticsVariant = colourVariant;
        staticsValid = true;
    }
    // The scope is always drawn onto transparent pixels, where a plain copy of the cached labels and lines
    // gives exactly the pixels of blending them (or of drawing them here), for less work.
    SkPaint copy;
    copy.setBlendMode(SkBlendMode::kSrc);
    canvas->save();
    // The cache was drawn with the canvas's matrix and already holds device pixels; keeping the
    // matrix would apply it twice.
    canvas->resetMatrix();
    staticsCache->draw(canvas, 0, 0, SkSamplingOptions(), &copy);
    canvas->restore();
    drawBars(canvas);
    // Recorded only after the bars are drawn; the early return above leaves the previous record as
    // it was.
    drawnBars = bars;
    drawnGhosted = ghosted;
    drawnValid = true;
}

void QVN0093BitScope::drawStatics(SkCanvas* canvas) const
{
    const float w = record->bounds.width, h = record->bounds.height, cx = w / 2;
    // Takes the horizontal scale for both axes, so snapping assumes a uniform scale.
    const float s = canvas->getLocalToDevice().rc(0, 0);
    const float g = colourVariant ? 1.0f : 0.0f;
    const float a = colourVariant ? 0.45f : 0.25f;
    const TKQTextStyle style(TKQFontKind::numbers, SkColorSetARGB(byteOf(a), byteOf(g), byteOf(g), byteOf(g)), TKQTextAlign::centre, 0xff111111, 0, 13);

    SkFontMetrics metrics;
    style.font.getMetrics(&metrics);
    SkPaint text;
    text.setAntiAlias(true);
    text.setColor(style.colour);
    for (int i = 0; i < numBits; i += 4)
    {
        const float yLine = labelLine(i, s);
        const char* label = labelTexts[i / 4];
        const size_t length = std::strlen(label);
        const float width = style.font.measureText(label, length, SkTextEncoding::kUTF8);
        // Centres the capital height 6.5 points above the guide line: with a cap height of 9 the
        // baseline lies 2 points above it.
        const float baseline = yLine - 13 + 6.5f + metrics.fCapHeight / 2;
        canvas->drawSimpleText(label, length, SkTextEncoding::kUTF8, cx - width / 2, baseline, style.font, text);
    }

    SkPath lines;
    // With a width of 320 the guide lines reach 128.5 points either side of the centre and stop at
    // the two vertical lines, leaving the label column open.
    const float halfSpan = (0.8f * w + 1) / 2;
    const float left = snap(cx - 9, s) + 0.25f, right = snap(cx + 9, s) - 0.25f;
    // Starts at 4, so the bottom label has no guide line under it.
    for (int i = 4; i < numBits; i += 4)
    {
        const float yLine = labelLine(i, s);
        lines.moveTo(cx - halfSpan, yLine).lineTo(left, yLine);
        lines.moveTo(right, yLine).lineTo(cx + halfSpan, yLine);
    }
    lines.moveTo(left, 0).lineTo(left, h);
    lines.moveTo(right, 0).lineTo(right, h);
    SkPaint stroke;
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(0.5f);
    stroke.setColor4f({ g, g, g, 0.35f * a });
    canvas->drawPath(lines, stroke);
}

// Fills go down in a first pass and outlines in a second, so no fill covers a neighbour's outline.
void QVN0093BitScope::drawBars(SkCanvas* canvas) const
{
    // Under a redraw clip, the bars that cannot reach it are left out: the same pixels from far fewer draws.
    const SkMatrix matrix = canvas->getTotalMatrix();
    const auto reachesClip = [&](const BitBar& bar) {
        if (!redrawClip)
            return true;
        // Rounded outwards so that a partly covered pixel counts. The edges are half-open: a bar
        // that merely touches the clip is skipped.
        const SkIRect pixels = matrix.mapRect(footprint(bar)).roundOut();
        return pixels.fLeft < redrawClip->fRight && redrawClip->fLeft < pixels.fRight
               && pixels.fTop < redrawClip->fBottom && redrawClip->fTop < pixels.fBottom;
    };

    SkPaint fill;
    for (const auto& side : bars)
        for (const auto& bar : side)
        {
            // Empty bars have nothing to fill; the outline pass handles them.
            if (!bar.visible || !(bar.rect[2] > 0) || !reachesClip(bar))
                continue;
            fill.setColor4f({ bar.colour[0], bar.colour[1], bar.colour[2], bar.colour[3] });
            canvas->drawRect(SkRect::MakeXYWH(bar.rect[0], bar.rect[1], bar.rect[2], bar.rect[3]), fill);
        }
    // Ghosted bars have no outline, so an empty one shows nothing.
    if (ghosted)
        return;

    const auto& rgb = record->themeColours[colourVariant ? 1 : 0];
    SkPaint outline;
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(1);
    outline.setColor4f({ rgb[0], rgb[1], rgb[2], 1.0f });
    for (const auto& side : bars)
        for (const auto& bar : side)
        {
            if (!bar.visible || !reachesClip(bar))
                continue;
            // An empty bar appears as a vertical line of the row's height at its starting edge.
            if (bar.rect[2] == 0)
                canvas->drawLine(bar.rect[0], bar.rect[1], bar.rect[0], bar.rect[1] + bar.rect[3], outline);
            else
                canvas->drawRect(SkRect::MakeXYWH(bar.rect[0], bar.rect[1], bar.rect[2], bar.rect[3]), outline);
        }
}
