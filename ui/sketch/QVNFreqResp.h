#pragma once

#include "ui/render/sk/SkColor.h"
#include "ui/render/sk/SkPath.h"
#include "ui/sketch/QVNSketch.h"
#include "vector/QVNArray.h"
#include "vector/QVNValueTypes.h"

#include <cstdint>

// A magnitude response in dB against a logarithmic frequency axis, drawn as a smoothed polyline over a
// dashed reference line and an optional 6 dB grid. The owner evaluates its response at frequencies().
// Threads: render thread only; buffers are allocated at construction, the curve path's on the first setResponse.
class QVNFreqResp : public QVNSketch
{
public:
    QVNFreqResp(int elementId, QVNRange<float> frequencyRange, float pointsPerUnit);

    // pointCount values in dB, one per frequency.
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

private:
    void markGuides();
    void drawReferenceLine(SkCanvas* canvas) const;
    void drawGrid(SkCanvas* canvas) const;
    void drawCurve(SkCanvas* canvas) const;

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
    uint32_t pathPointCount = 0;
    QVNArray<float> kernel;
    uint32_t kernelLength = 1;
    uint32_t smoothingSpan = 1;
};
