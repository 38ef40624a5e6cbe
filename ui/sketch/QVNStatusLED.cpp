/*
 * Maps the latest meter value to a level from 0 to 1 and paints a small shape in the colour that
 * this level picks between two ends. The meter callback only stores the value. The next update
 * maps it and marks the single layer dirty if the level moved.
 */
#include "ui/sketch/QVNStatusLED.h"

#include "dsp/SharedMeterTypes.h"
#include "ui/sk/SkPath.h"
#include "ui/sketch/QVNColourMix.h"

#include <algorithm>
#include <cmath>

QVNStatusLED::QVNStatusLED(int id)
    : QVNSketch(id, { true, false }), radius(std::min(record->bounds.width, record->bounds.height) * 0.5f)
{
    setLayer(0, [this](SkCanvas* canvas) { drawLight(canvas); });
    // State 1 is enough for a first drawing, because the flags above leave newLayersOnly false.
    layers[0].dirtyState = 1;
}

void QVNStatusLED::meterUpdated(const MeterData& data)
{
    value = dynamic_cast<const SharedMeterTypes::DataPoint<float>&>(data).value;
}

float QVNStatusLED::mappedValue(float v) const
{
    if (valueFunction)
        return valueFunction(v);
    if (record->parameterBound && !rawValue)
    {
        // Each divisor brings a parameter's own range down to 0 to 1: for index 2 a value of 1.5
        // gives 0.5.
        switch (record->parameterIndex)
        {
        case 0:
        case 3:
            return v;
        case 1:
            return v / 6;
        case 2:
            return v / 3;
        case 4:
            return v * 0.25f;
        default:
            return 0;
        }
    }
    return v;
}

float QVNStatusLED::levelFor(float v) const
{
    const float t = mappedValue(v);
    // NaN fails both comparisons and ends at 0. A NaN level would never equal itself, so update
    // would redraw every time.
    if (t >= 1)
        return 1;
    if (t > 0)
        return t;
    return 0;
}

void QVNStatusLED::update(float)
{
    const float next = levelFor(value);
    if (next == level)
        return;
    level = next;
    layers[0].dirtyState = 1;
}

// The level follows at the next update, which also marks the layer dirty.
void QVNStatusLED::reset() { value = 0; }

void QVNStatusLED::drawLight(SkCanvas* canvas) const
{
    const float w = record->bounds.width, h = record->bounds.height, r = radius;
    SkPath path;
    if (shape == 1)
        path.addRect(SkRect::MakeXYWH(0, 0, w, h));
    else if (shape == 2)
    {
        // With w = h = 10, r = 5 and the default flags the corners are (0,0), (10,0) and (10,10),
        // so the right angle sits at the top right.
        const float y1 = triangleAtBottom != 0 ? h : 0, y2 = triangleAtBottom != 0 ? h - 2 * r : 2 * r;
        const float xf = triangleAtRight != 0 ? w : 0, xn = triangleAtRight != 0 ? w - 2 * r : 2 * r;
        path.moveTo(xn, y1).lineTo(xf, y1).lineTo(xf, y2).close();
    }
    else
        path.addCircle(w / 2, h / 2, r);

    // The clip gives the light its shape, since drawColor below fills whatever the clip admits. It
    // also cuts off the outer half of the outline.
    canvas->clipPath(path, SkClipOp::kIntersect, true);
    if (outline)
    {
        SkPaint stroke;
        stroke.setAntiAlias(true);
        stroke.setStyle(SkPaint::kStroke_Style);
        stroke.setStrokeWidth(1);
        const auto& rgb = record->themeColours[0];
        stroke.setColor4f({ rgb[0], rgb[1], rgb[2], 1.0f });
        canvas->drawPath(path, stroke);
    }
    canvas->drawColor(toARGB(mixColoursHSL(colourAt0, colourAt1, level)), SkBlendMode::kSrcOver);
}
