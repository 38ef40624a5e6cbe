/*
 * Turns a response in decibels into a smoothed pixel polyline and draws it over a reference line
 * and a grid. The guides and the curve sit on separate layers, so a moving curve leaves the cached
 * guides alone. Each new response is mapped to pixels, smoothed and compared with the last one,
 * and the path is rebuilt and its layer marked dirty when a point has moved. Drawing the curve
 * records its stroke bounds, which later serve to limit the next redraw to the old and new
 * strokes.
 */
#include "ui/sketch/QVNFreqResp.h"

#include "ui/sk/SkPathEffect.h"
#include "vector/QVNVector.h"
#include "vector/platform/QVNPlatformVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One point is added for the far edge: a width of 100 at 2 points per unit gives 201. The count is
// declared ahead of the buffers because their initialisers use it. A negative density gives the
// same count but builds no smoothing kernel.
QVNFreqResp::QVNFreqResp(int id, QVNRange<float> range, float pointsPerUnit)
    : QVNSketch(id, { false, false }),
      pointCount(static_cast<uint32_t>(std::fabs(pointsPerUnit) * record->bounds.width) + 1),
      colour0 { record->themeColours[0][0], record->themeColours[0][1], record->themeColours[0][2], 1.0f },
      colour1 { record->themeColours[1][0], record->themeColours[1][1], record->themeColours[1][2], 1.0f },
      xPositions(pointCount), freqs(pointCount), paddedInput(pointCount), pathX(pointCount), yValues(pointCount),
      nextY(pointCount)
{
    while (layers.size() < 3)
        layers.emplace_back();
    for (auto& layer : layers)
        layer.meter = record->hasMeter;
    // Layers are composited in index order, so the curve ends up on top of the guides. setLayer
    // copies the record's meter flag into its layer, which is why the flags are cleared after
    // these calls.
    setLayer(0, [this](SkCanvas* canvas) { drawReferenceLine(canvas); });
    setLayer(1, [this](SkCanvas* canvas) { drawGrid(canvas); });
    setLayer(2, [this](SkCanvas* canvas) { drawCurve(canvas); });
    // The curve never hides with the meters.
    for (auto& layer : layers)
        layer.meter = false;

    lineColour = { 0.9f * colour0.fR, 0.9f * colour0.fG, 0.9f * colour0.fB, 0.6f };

    // A single point sits at the lower frequency and at x 0 (no step to divide into).
    const float logLow = std::log(range.start), logHigh = std::log(range.end);
    const float last = pointCount > 1 ? float(pointCount - 1) : 1.0f;
    // Steps are equal in the logarithm, so the middle point of 250 to 30000 Hz lies near 2739 Hz.
    // Frequencies are held at 1 Hz or more.
    for (uint32_t i = 0; i < pointCount; ++i)
        freqs[i] = std::max(std::exp(logLow + float(i) / last * (logHigh - logLow)), 1.0f);
    qvnplatform::vramp(0.0f, pointCount > 1 ? record->bounds.width / last : 0.0f, xPositions.data(), pointCount);

    setReferenceLevel(0);

    if (pointsPerUnit > 0)
    {
        // Builds a triangular kernel whose weights sum to 1. At 2 points per unit, half is 4, the
        // length 9 and the weights 1, 2, 3, 4, 5, 4, 3, 2, 1, each over 25. If half rounds to 0,
        // the span stays 1 and setResponse skips the smoothing.
        const auto half = static_cast<uint32_t>(std::round(2 * pointsPerUnit));
        smoothingSpan = half == 0 ? 1 : 2 * half;
        kernelLength = 2 * (smoothingSpan / 2) + 1;
        // The extra kernelLength - 1 entries hold the lead-in, so the convolution yields exactly
        // pointCount values.
        paddedInput = QVNArray<float>(pointCount + kernelLength - 1);
        kernel = QVNArray<float>(kernelLength);
        const float norm = float(half + 1) * float(half + 1);
        for (uint32_t j = 0; j < kernelLength; ++j)
            kernel[j] = float(j < half ? j + 1 : 2 * half + 1 - j) / norm;
    }
}

void QVNFreqResp::markGuides()
{
    layers[0].dirtyState = 1;
    layers[1].dirtyState = 1;
}

void QVNFreqResp::setDbRange(QVNRange<float> range)
{
    if (range.start == dbRange.start && range.end == dbRange.end)
        return;
    dbRange = range;
    // The curve's points keep the scale they were mapped with until the next setResponse.
    markGuides();
}

void QVNFreqResp::setReferenceLevel(float dB)
{
    if (dB == referenceLevel)
        return;
    referenceLevel = dB;
    markGuides();
}

void QVNFreqResp::setResponse(const float* values)
{
    const float h = record->bounds.height;
    float* y = nextY.data();
    vQVN_vsAdd(values, -dbRange.start, y, pointCount);
    // Pixel y grows downwards, so the scale is negative and h is added. With a range of -30 to 30
    // and a height of 120, -30 dB lands at 120, 0 dB at 60 and 30 dB at 0.
    qvnplatform::vsmsa(y, -h / (dbRange.end - dbRange.start), h, y, pointCount);

    if (smoothingSpan >= 2)
    {
        // Points before the first count as the first: the curve trails the data by half the kernel.
        float* padded = paddedInput.data();
        std::copy(y, y + pointCount, padded + kernelLength - 1);
        vQVN_vFill(padded, y[0], kernelLength - 1);
        // The source is the padded copy, so writing into y does not disturb the input. The kernel
        // is symmetric, so its direction makes no difference.
        qvnplatform::conv(padded, 1, kernel.data(), 1, y, 1, pointCount, kernelLength);
    }

    // An empty path always gets built, even if the points equal the initial buffer. NaN never
    // compares equal, so a response containing one is rebuilt each time.
    if (!curvePath.isEmpty() && std::equal(y, y + pointCount, yValues.data()))
        return;
    std::copy(y, y + pointCount, yValues.data());
    y = yValues.data();

    std::copy(xPositions.data(), xPositions.data() + pointCount, pathX.data());
    pathPointCount = pointCount;

    // Rebuilt in place: the path keeps its storage, so a curve moving every frame allocates nothing.
    curvePath.rewind();
    curvePath.moveTo(pathX[0], y[0]);
    for (uint32_t i = 1; i < pathPointCount; ++i)
        curvePath.lineTo(pathX[i], y[i]);
    layers[2].dirtyState = 1;
}

std::optional<SkRect> QVNFreqResp::strokeBounds() const
{
    if (curvePath.isEmpty())
        return SkRect::MakeEmpty();
    if (!std::all_of(yValues.data(), yValues.data() + pointCount, [](float y) { return std::isfinite(y); }))
        return std::nullopt;
    // Round joins and butt ends keep the stroke within half its width of the points.
    return curvePath.getBounds().makeOutset(strokeWidth / 2, strokeWidth / 2);
}

std::optional<SkRect> QVNFreqResp::takeChangedArea()
{
    // The cached guides and the old stroke bounds can be relied on once the curve has been drawn
    // in the current colour, its surface exists and neither guide is dirty. Otherwise nullopt asks
    // for the whole element.
    if (!drawnValid || drawnVariant != colourVariant || layers[0].dirtyState != 0 || layers[1].dirtyState != 0
        || layers[2].surface == nullptr)
        return std::nullopt;
    if (layers[2].dirtyState == 0)
        return SkRect::MakeEmpty();
    const std::optional<SkRect> now = strokeBounds();
    // Points off any scale (an infinite or NaN response) leave the whole element to redraw.
    if (!drawnBounds || !now)
        return std::nullopt;
    // The old stroke has to be erased and the new one drawn, so the area covers both.
    SkRect area = *drawnBounds;
    area.join(*now);
    return area;
}

void QVNFreqResp::drawReferenceLine(SkCanvas* canvas) const
{
    if (!showReferenceLine)
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setColor4f(lineColour);
    paint.setStrokeWidth(std::max(strokeWidth - 0.5f, 0.5f));
    const SkScalar intervals[] { 3.0f, 1.5f };
    paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    const float w = record->bounds.width, h = record->bounds.height;
    // The same mapping as in setResponse, so the line meets the curve wherever the response equals
    // the reference level.
    const float y = h - h * (referenceLevel - dbRange.start) / (dbRange.end - dbRange.start);
    canvas->drawLine(0, y, w, y, paint);
}

void QVNFreqResp::drawGrid(SkCanvas* canvas) const
{
    if (!showGrid)
        return;
    const float w = record->bounds.width, h = record->bounds.height;
    const float span = dbRange.end - dbRange.start;
    std::vector<SkPoint> points;
    // Lines lie at multiples of 6 dB from the reference level, not from 0 dB. A range of -30 to 30
    // around 0 gives k from -5 to 5, and k = 0 is left to the reference line.
    const int first = int(std::ceil((dbRange.start - referenceLevel) / 6));
    const int last = int(std::floor((dbRange.end - referenceLevel) / 6));
    for (int k = first; k <= last; ++k)
    {
        if (k == 0)
            continue;
        const float y = h - h * (6.0f * float(k) + referenceLevel - dbRange.start) / span;
        if (y < 0 || y > h)
            continue;
        // The line point mode takes the points in pairs, so both ends of a line are pushed
        // together.
        points.push_back({ 0, y });
        points.push_back({ w, y });
    }
    if (points.empty())
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(1);
    paint.setColor4f(lineColour);
    canvas->drawPoints(SkCanvas::kLines_PointMode, points.size(), points.data(), paint);
}

void QVNFreqResp::drawCurve(SkCanvas* canvas)
{
    // Recorded before the early return, so an empty path also counts as drawn, with empty bounds.
    drawnBounds = strokeBounds();
    drawnVariant = colourVariant;
    drawnValid = true;
    if (curvePath.isEmpty())
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(strokeWidth);
    paint.setStrokeJoin(SkPaint::kRound_Join);
    paint.setColor4f(colourVariant ? colour1 : colour0);
    canvas->drawPath(curvePath, paint);
}
