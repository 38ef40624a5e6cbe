#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkPath.h"
#include "ui/sketch/QVNSketch.h"
#include "vector/QVNArray.h"
#include "vector/QVNValueTypes.h"

#include <cstdint>
#include <optional>

// A magnitude response in dB against a logarithmic frequency axis, drawn as a smoothed polyline over a
// dashed reference line and an optional 6 dB grid. The owner evaluates its response at frequencies().
// Threads: render thread only; buffers are allocated at construction, the curve path's on the first setResponse.
class QVNFreqResp : public QVNSketch
{
public:
    QVNFreqResp(int elementId, QVNRange<float> frequencyRange, float pointsPerUnit);

    // pointCount values in dB, one per frequency. The curve layer is marked dirty only when the smoothed
    // points move (the same points give the same pixels).
    void setResponse(const float* values);
    void setDbRange(QVNRange<float> range);
    void setReferenceLevel(float dB);

    const QVNArray<float>& frequencies() const { return freqs; }
    uint32_t getPointCount() const { return pointCount; }
    QVNRange<float> getDbRange() const { return dbRange; }

    // Empty until the first setResponse.
    SkPath curvePath;
    bool showGrid = false;
    bool showReferenceLine = true;

    // The smoothed pixel y of every point after the last setResponse.
    const QVNArray<float>& curveY() const { return yValues; }

    // While only the curve changed: the old and new curve's strokes, so the guides are composited from their
    // cached layers and only the pixels under the two strokes are cleared, drawn and uploaded.
    std::optional<SkRect> takeChangedArea() override;

private:
    void markGuides();
    void drawReferenceLine(SkCanvas* canvas) const;
    void drawGrid(SkCanvas* canvas) const;
    void drawCurve(SkCanvas* canvas);
    // Where the stroke of the current path can put pixels: empty without a path, nullopt when a point is
    // not finite (its pixels are not known).
    std::optional<SkRect> strokeBounds() const;

    uint32_t pointCount;
    SkColor4f colour0, colour1, lineColour;
    QVNRange<float> dbRange { -12.0f, 12.0f };
    float strokeWidth = 2;
    float referenceLevel = 0;
    QVNArray<float> xPositions;
    QVNArray<float> freqs;
    QVNArray<float> paddedInput;
    QVNArray<float> pathX;
    QVNArray<float> yValues;
    QVNArray<float> nextY;
    // The stroke bounds of the curve the curve layer holds, once drawn.
    std::optional<SkRect> drawnBounds;
    bool drawnVariant = false;
    bool drawnValid = false;
    uint32_t pathPointCount = 0;
    QVNArray<float> kernel;
    uint32_t kernelLength = 1;
    uint32_t smoothingSpan = 1;
};
