#pragma once

#include "dsp/MeterData.h"
#include "ui/sk/SkColor.h"
#include "ui/sketch/QVNSketch.h"

#include <functional>

// A small light that shows one meter value as a colour between two ends, as a circle, rectangle or
// triangle. Its one layer is redrawn only when the level changes and hides with the meters.
// Threads: render thread only (the meter callback runs in the hub's dispatch, earlier in the frame).
class QVNStatusLED : public QVNSketch
{
public:
    explicit QVNStatusLED(int elementId);

    // Throws std::bad_cast unless the item is a float data point.
    void meterUpdated(const MeterData& data);
    void update(float frameSeconds) override;
    void reset() override;

    // The level a value maps to: 1 from 1 up, 0 for 0 and below and for NaN.
    float levelFor(float v) const;

    bool rawValue = false;
    bool outline = false;
    int32_t shape = 1; // 0 circle, 1 rectangle, 2 triangle
    int32_t triangleAtBottom = 0;
    int32_t triangleAtRight = 1;
    float radius;
    float value = 0;
    float level = 0;
    SkColor4f colourAt0 { 0.0f, 0.50196081f, 0.0f, 0.5f };
    SkColor4f colourAt1 { 1.0f, 0.0f, 0.0f, 0.5f };
    std::function<float(float)> valueFunction;

private:
    void drawLight(SkCanvas* canvas) const;
    float mappedValue(float v) const;
};
