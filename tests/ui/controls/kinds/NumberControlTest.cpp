/*
 * Checks how a number control turns mouse drags into parameter values, and how it draws two of its
 * parts. Each drag case puts the parameter at 3 of 0..6, builds a control from an adapted record,
 * hands it that value, then sends press, drag and release. A subclass logs the plain drags, so an
 * empty log shows that a Command-drag took its own path. The remaining tests call the static step
 * and radius rules directly, or paint a control into a raster and read pixels back.
 */
#include "ui/controls/kinds/TKQNumberControl.h"

#include "ui/controls/PointerEvents.h"
#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::TKQAudioParameter;

namespace
{
// "Bit Depth" (0..6) as a number control; a value area under 124 points drags over 124.
TKParamSpec numberRecord(bool horizontal, int32_t style = 5)
{
    // A copy, so the changes below leave the shared definition table as it is for other tests.
    TKParamSpec record = paramDefinitions[1];
    record.controlKind = 6;
    record.textCode = style;
    record.bounds = { 0, 0, 120, 60 };
    record.valueArea = { 10, 10, 100, 30 };
    record.dragHorizontal = horizontal;
    return record;
}

// Records the step mode of each plain drag.
class RecordingNumberControl : public TKQNumberControl
{
public:
    using TKQNumberControl::TKQNumberControl;
    // Logs the mode, then passes the drag on unchanged, so the value still moves by the control's
    // own arithmetic.
    float applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta) override
    {
        modes.push_back(mode);
        return TKQNumberControl::applyDragDelta(mode, start, delta);
    }
    std::vector<TKStepMode> modes;
};

class NumberControlTest : public ::testing::Test
{
protected:
    std::unique_ptr<RecordingNumberControl> make(const TKParamSpec& record)
    {
        auto control = std::make_unique<RecordingNumberControl>(&bitDepth, 1, record);
        control->setBounds(0, 0, 120, 60);
        return control;
    }

    // Rounds to the nearest choice, because a proportional drag need not land on one: 3 plus
    // 21/124 of 6 is about 4.02 and counts as 4.
    float plain() const { return std::round(bitDepth.getValue() * 6.0f); }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter bitDepth { 1, 3.0f };
};
} // namespace

TEST_F(NumberControlTest, CommandDragsStepOnceHalfADivisorIsReached)
{
    // One choice is 1/6 of the 124-point drag scale: 20.7 points, divisor 62.
    struct Case
    {
        bool horizontal;
        float dx, dy;
        float expected;
    };
    // The steps are the distance over 62, rounded: 30/62 is 0.48 and stays at 3, 32/62 is 0.52 and
    // gives 4, 95/62 is 1.53 and gives 5.
    const Case cases[] = {
        { true, 1, 0, 3 },
        { true, 2, 0, 3 },
        { true, 30, 0, 3 },
        { true, 32, 0, 4 },
        { true, -32, 0, 2 },
        { true, 95, 0, 5 },
        { true, 0, -40, 3 }, // a horizontal control ignores y
        { false, 0, -32, 4 },
        { false, 0, 32, 2 },
        { false, 40, 0, 3 },
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(0.5f);
        auto control = make(numberRecord(c.horizontal));
        control->setNormalisedValue(bitDepth.getValue());
        PointerEvents pointer(*control);
        control->mouseDown(pointer.down(60, 25, PointerEvents::command));
        control->mouseDrag(pointer.drag(60 + c.dx, 25 + c.dy, PointerEvents::command));
        EXPECT_EQ(plain(), c.expected) << (c.horizontal ? "horizontal " : "vertical ") << c.dx << ", " << c.dy;
        EXPECT_TRUE(control->modes.empty()) << "Command-drags take no plain drag";
        control->mouseUp(pointer.up(60 + c.dx, 25 + c.dy, 0, true));
        EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::pointerGesture), 0);
    }
}

// The expected counts fit one rule: divide the distance by about three times the points per step,
// or by 3 when a step is a point or less, and round. So 31 at 10.5 is 31/31.5, one step, and 5 at
// 1 is 5/3, two steps.
TEST_F(NumberControlTest, StepsOfAPointOrLessCountThePointsByThrees)
{
    struct Case
    {
        int32_t d;
        float pixelsPerStep;
        int32_t steps;
    };
    const Case cases[] = {
        { 2, 1.0f, 1 },
        { 5, 1.0f, 2 },
        { 4, 0.25f, 1 },
        { -5, 0.5f, -2 },
        { 2, 20.7f, 0 },
        { 31, 10.5f, 1 },
        { -93, 20.666666f, -2 },
        { 1, 0.1f, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKQNumberControl::commandDragSteps(c.d, c.pixelsPerStep), c.steps)
            << c.d << " points at " << c.pixelsPerStep;
}

TEST_F(NumberControlTest, PlainDragsMoveInProportionWithTheStepKindOfTheirModifiers)
{
    struct Case
    {
        bool horizontal;
        int keys;
        bool coarseGranularity;
        float dx, dy;
        TKStepMode mode;
        float expected;
    };
    // Shift and coarseGranularity cancel out: one alone gives coarse, both or neither give
    // standard.
    constexpr TKStepMode standard = TKStepMode::standard, coarse = TKStepMode::coarse;
    // 124 points for the whole range: 21 points is just over one choice.
    const Case cases[] = {
        { true, 0, false, 21, 0, standard, 4 },
        { true, PointerEvents::shift, false, 21, 0, coarse, 4 },
        { true, PointerEvents::shift, true, -21, 0, standard, 2 },
        { true, 0, true, 21, 0, coarse, 4 },
        { false, 0, false, 0, -21, standard, 4 }, // upwards raises
        { false, 0, false, 0, 200, standard, 0 }, // clamped at the bottom
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(0.5f);
        auto control = make(numberRecord(c.horizontal));
        control->setNormalisedValue(bitDepth.getValue());
        control->coarseGranularity = c.coarseGranularity;
        PointerEvents pointer(*control);
        control->mouseDown(pointer.down(60, 25, c.keys));
        control->mouseDrag(pointer.drag(60 + c.dx, 25 + c.dy, c.keys));
        // An assertion that stops the test, since front() on an empty vector is undefined.
        ASSERT_EQ(control->modes.size(), 1u);
        EXPECT_EQ(control->modes.front(), c.mode);
        EXPECT_EQ(plain(), c.expected);
        control->mouseUp(pointer.up(60 + c.dx, 25 + c.dy, 0, true));
    }
}

TEST_F(NumberControlTest, TheLevelCircleGrowsTowardsEitherEnd)
{
    // The radii fit 2 + 2 * sqrt(|2v - 1|): 0.25 gives 2 + 2 * sqrt(0.5), about 3.41, where a
    // straight line would give 3.
    const float cases[][2] = { { 0.5f, 2.0f }, { 0.0f, 4.0f }, { 1.0f, 4.0f }, { 0.25f, 2.0f + 2.0f * std::sqrt(0.5f) } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TKQNumberControl::levelCircleRadius(c[0]), c[1]) << c[0];
}

TEST_F(NumberControlTest, TheValueLineStyleDrawsABarBelowTheCentreUnclipped)
{
    TKParamSpec record = numberRecord(true, 11);
    record.valueArea = { 5, 20, 60, 12 };
    bitDepth.setValueNotifyingHost(1.0f);
    auto control = make(record);
    control->getPainter()->pending().hoverMarkers = false;
    control->getPainter()->publish();
    TestRaster raster(120, 60);
    control->getPainter()->paint(raster.canvas());
    // The bar spans y 30..36 (below the 12-point area) from x 5 to 65, in the accent at 0xd9.
    const uint32_t accent = 0xff315f84u;
    const uint32_t inBar = raster.at(50, 35);
    EXPECT_EQ(inBar >> 24, 0xd9u);
    // The raster's colours are premultiplied: red 0x31 is 49, and 49 * 217 / 255 is 41. The
    // tolerance of 1 takes up rounding in the blend.
    EXPECT_NEAR(static_cast<int>((inBar >> 16) & 0xff), ((accent >> 16) & 0xff) * 0xd9 / 255, 1);
    EXPECT_EQ(raster.at(50, 37) >> 24, 0u) << "6 points high";
    EXPECT_EQ(raster.at(66, 33) >> 24, 0u) << "as long as the value area";
}
