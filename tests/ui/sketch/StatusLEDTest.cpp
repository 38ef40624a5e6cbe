/*
 * Checks the status light from the incoming meter value to the drawn pixel. A value is clamped to
 * a level between 0 and 1, a changed level marks layer 0 for redrawing, and the level chooses a
 * colour mixed by hue, not by channel. The last test draws each shape into a small bitmap and
 * samples three pixels.
 */
#include "SketchTestElements.h"
#include "dsp/SharedMeterTypes.h"
#include "ui/sketch/QVNColourMix.h"
#include "ui/sketch/QVNStatusLED.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

namespace
{
const SkColor4f green { 60 / 255.0f, 179 / 255.0f, 113 / 255.0f, 0.75f };
const SkColor4f crimson { 220 / 255.0f, 20 / 255.0f, 60 / 255.0f, 0.75f };

int channel(SkColor c, int shift) { return int((c >> shift) & 0xff); }
}

TEST(QVNStatusLED, LevelsFromValues)
{
    QVNStatusLED light(1);
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // Values outside 0 to 1 clamp to the nearer end, infinities included. NaN has no nearer
        // end and must give 0.
        float value, level;
    } cases[] { { 1.7f, 1 }, { 1.0f, 1 }, { 0.3f, 0.3f }, { 0, 0 }, { -2, 0 }, { NAN, 0 }, { inf, 1 }, { -inf, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(light.levelFor(c.value), c.level) << c.value;
}

TEST(QVNStatusLED, MeterValueMarksTheLayerOncePerLevelChange)
{
    QVNStatusLED light(1);
    // Cleared by hand, so that the 1 expected below can come only from the new level.
    light.layers[0].dirtyState = 0;
    SharedMeterTypes::DataPoint<float> point;
    point.value = 0.4f;
    light.meterUpdated(point);
    light.update(1 / 60.0f);
    EXPECT_EQ(light.level, 0.4f);
    EXPECT_EQ(light.layers[0].dirtyState, 1);
    light.layers[0].dirtyState = 0;
    light.meterUpdated(point);
    light.update(1 / 60.0f);
    EXPECT_EQ(light.layers[0].dirtyState, 0);

    light.reset();
    EXPECT_EQ(light.value, 0.0f);
    struct Other : MeterData
    {
    } other;
    // Meter data of another type is rejected with an exception, not ignored.
    EXPECT_THROW(light.meterUpdated(other), std::bad_cast);
}

TEST(QVNStatusLED, HalfwayBetweenGreenAndCrimsonIsYellowNotGrey)
{
    const SkColor mixed = toARGB(mixColoursHSL(green, crimson, 0.5f));
    // The hues are about 147 degrees for green and -12 for crimson. Halfway along the shorter arc
    // is about 67, a yellow; averaging the channels would give a dull brownish grey.
    const SkColor expected = 0xBFB4C728u;
    for (const int shift : { 24, 16, 8, 0 })
        EXPECT_NEAR(channel(mixed, shift), channel(expected, shift), 1) << std::hex << mixed;

    // A grey end keeps the other end's hue all the way: only lightness and saturation change.
    const SkColor4f grey { 0.5f, 0.5f, 0.5f, 1 }, blue { 0, 0, 1, 1 };
    for (const float t : { 0.25f, 0.5f, 0.75f })
    {
        const SkColor4f c = mixColoursHSL(grey, blue, t);
        // Equal red and green with more blue means the hue is still pure blue.
        EXPECT_NEAR(c.fR, c.fG, 1e-6f) << t;
        EXPECT_GT(c.fB, c.fR) << t;
        const SkColor4f d = mixColoursHSL(blue, grey, t);
        EXPECT_GT(d.fB, d.fR) << t;
    }
}

TEST(QVNStatusLED, ShapesCoverTheirArea)
{
    struct Case
    {
        int shape;
        bool upperRight, lowerLeft, lowerLeftCorner;
    } cases[] { { 1, true, true, true }, { 2, true, false, false }, { 0, true, true, false } };
    for (const auto& c : cases)
    {
        QVNStatusLED light(1);
        light.shape = c.shape;
        light.level = 1;
        light.colourAt1 = { 1, 0, 0, 1 };
        RasterTarget target(16, 16);
        light.draw(target.canvas(), false);
        // The word is opaque red, the colour for level 1; 0 means that the shape left the pixel
        // untouched.
        EXPECT_EQ(target.at(12, 4), c.upperRight ? 0xffff0000u : 0u) << c.shape;
        EXPECT_EQ(target.at(3, 12), c.lowerLeft ? 0xffff0000u : 0u) << c.shape;
        EXPECT_EQ(target.at(0, 15) != 0, c.lowerLeftCorner) << c.shape;
    }
}
