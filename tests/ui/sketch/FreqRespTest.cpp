#include "base/AllocationCounter.h"
#include "SketchTestElements.h"
#include "ui/sketch/QVNFreqResp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
QVNFreqResp sidebarCurve(float pointsPerUnit = 2.0f)
{
    return QVNFreqResp(2, { 250.0f, 30000.0f }, pointsPerUnit);
}
}

TEST(QVNFreqResp, PointsAndFrequencies)
{
    auto curve = sidebarCurve();
    ASSERT_EQ(curve.getPointCount(), 109u);
    const auto& f = curve.frequencies();
    EXPECT_NEAR(f[0], 250.0f, 250e-6f);
    EXPECT_NEAR(f[108], 30000.0f, 30000 * 1e-5f);
    EXPECT_NEAR(f[54], 2738.6f, 0.05f);
    EXPECT_EQ(curve.layers.size(), 3u);
    for (const auto& layer : curve.layers)
        EXPECT_FALSE(layer.meter);
    EXPECT_TRUE(curve.curvePath.isEmpty());
}

TEST(QVNFreqResp, FlatResponseIsAHorizontalLineAndAStepTrailsByHalfTheKernel)
{
    auto curve = sidebarCurve();
    curve.setDbRange({ -30, 30 });
    std::vector<float> values(109, 0.0f);
    curve.layers[2].dirtyState = 0;
    curve.setResponse(values.data());
    for (uint32_t i = 0; i < 109; ++i)
        ASSERT_NEAR(curve.curveY()[i], 27.0f, 1e-4f) << i;
    EXPECT_EQ(curve.layers[2].dirtyState, 1);
    ASSERT_FALSE(curve.curvePath.isEmpty());
    EXPECT_EQ(curve.curvePath.countPoints(), 109);

    // +30 dB from point 50 on: 0 at the top edge. Point 50 moves by 1/25 of the step, point 58 the whole way.
    const size_t s = 50;
    for (size_t i = s; i < values.size(); ++i)
        values[i] = 30.0f;
    curve.setResponse(values.data());
    EXPECT_NEAR(curve.curveY()[s - 1], 27.0f, 1e-4f);
    EXPECT_NEAR(curve.curveY()[s], 27.0f - 27.0f / 25, 1e-4f);
    EXPECT_NEAR(curve.curveY()[s + 4], 27.0f - 27.0f * 15 / 25, 1e-4f);
    EXPECT_GT(curve.curveY()[s + 7], 0.0f);
    EXPECT_NEAR(curve.curveY()[s + 8], 0.0f, 1e-4f);

    // A new range leaves the curve where it is until the next response.
    curve.layers[0].dirtyState = curve.layers[1].dirtyState = curve.layers[2].dirtyState = 0;
    curve.setDbRange({ -12, 12 });
    EXPECT_EQ(curve.layers[0].dirtyState, 1);
    EXPECT_EQ(curve.layers[1].dirtyState, 1);
    EXPECT_EQ(curve.layers[2].dirtyState, 0);
    EXPECT_NEAR(curve.curveY()[s + 8], 0.0f, 1e-4f);
}

TEST(QVNFreqResp, GridLinesEverySixDecibelsButNotAtTheReference)
{
    auto curve = sidebarCurve();
    curve.showGrid = true;
    curve.showReferenceLine = false;
    RasterTarget target(54, 54);
    curve.draw(target.canvas(), false);
    // -12 .. 12 over 54 points: 12 dB at y 0, 6 at 13.5, -6 at 40.5, -12 at 54.
    for (const int row : { 0, 13, 40, 53 })
        EXPECT_GT(RasterTarget::alpha(target.at(27, row)), 0) << row;
    for (const int row : { 7, 26, 27, 33, 47 })
        EXPECT_EQ(RasterTarget::alpha(target.at(27, row)), 0) << row;

    // The reference line alone: dashed at 0 dB, y 27.
    auto reference = sidebarCurve();
    RasterTarget line(54, 54);
    reference.draw(line.canvas(), false);
    EXPECT_GT(RasterTarget::alpha(line.at(1, 27)), 0);
    EXPECT_EQ(RasterTarget::alpha(line.at(1, 24)), 0);
}

TEST(QVNFreqResp, ZeroAndNegativeDensities)
{
    auto single = sidebarCurve(0.0f);
    ASSERT_EQ(single.getPointCount(), 1u);
    EXPECT_NEAR(single.frequencies()[0], 250.0f, 250e-6f);
    const float value = 6.0f;
    single.setResponse(&value);
    EXPECT_EQ(single.curvePath.countPoints(), 1);
    EXPECT_NEAR(single.curveY()[0], 13.5f, 1e-4f);

    // A negative density gives as many points as its magnitude, and no smoothing: a step is immediate.
    auto unsmoothed = sidebarCurve(-2.0f);
    ASSERT_EQ(unsmoothed.getPointCount(), 109u);
    std::vector<float> values(109, 0.0f);
    values[50] = 12.0f;
    unsmoothed.setResponse(values.data());
    EXPECT_NEAR(unsmoothed.curveY()[50], 0.0f, 1e-4f);
    EXPECT_NEAR(unsmoothed.curveY()[51], 27.0f, 1e-4f);
}

// The curve layer redraws only for moved points, and then only under the old and the new stroke (width 2);
// a new path is built into the storage of the last one (the render thread allocates nothing).
TEST(QVNFreqResp, OnlyMovedPointsRedrawUnderTheOldAndNewStrokeWithoutAllocating)
{
    auto curve = sidebarCurve();
    curve.setDbRange({ -30, 30 });
    std::vector<float> values(109, 0.0f);
    curve.setResponse(values.data());
    EXPECT_FALSE(curve.takeChangedArea().has_value()) << "nothing drawn yet";
    RasterTarget target(54, 54);
    curve.draw(target.canvas(), false);

    struct Case
    {
        const char* what;
        float dB;          // the new flat response
        bool guides;       // a guide layer changes too
        bool moves;        // the curve layer is marked
        float top, bottom; // the expected area's rows; NaN for the whole element
    } cases[] {
        { "same points", 0, false, false, 0, 0 },
        { "to +30 dB (y 0)", 30, false, true, -1, 28 },
        { "to -15 dB (y 40.5)", -15, false, true, -1, 41.5f },
        { "guides change as well", 0, true, true, NAN, NAN },
        { "not finite", INFINITY, false, true, NAN, NAN },
    };
    for (const auto& c : cases)
    {
        curve.layers[2].dirtyState = 0;
        std::fill(values.begin(), values.end(), c.dB);
        {
            AllocationCounter counter;
            curve.setResponse(values.data());
            EXPECT_EQ(counter.count(), 0u) << c.what;
        }
        if (c.guides)
            curve.setReferenceLevel(3);
        EXPECT_EQ(curve.layers[2].dirtyState, c.moves ? 1 : 0) << c.what;
        const std::optional<SkRect> area = curve.takeChangedArea();
        if (std::isnan(c.top))
            EXPECT_FALSE(area.has_value()) << c.what;
        else if (!c.moves)
            EXPECT_TRUE(area.has_value() && area->isEmpty()) << c.what;
        else
        {
            ASSERT_TRUE(area.has_value()) << c.what;
            EXPECT_FLOAT_EQ(area->fLeft, -1) << c.what;
            EXPECT_FLOAT_EQ(area->fRight, 55) << c.what;
            EXPECT_FLOAT_EQ(area->fTop, c.top) << c.what;
            EXPECT_FLOAT_EQ(area->fBottom, c.bottom) << c.what;
        }
        curve.draw(target.canvas(), true);
    }
}
