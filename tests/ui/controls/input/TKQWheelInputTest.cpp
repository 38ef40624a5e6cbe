/*
 * Sends hand-made wheel and trackpad events through TKQWheelInput::handle to a recording target
 * and compares the calls that come back. For a slider the path is begin, a drag, one step if the
 * drag left the value on its old grid point, then end; a choice list steps without trying a drag.
 * The wheel object carries accumulated movement and timing from call to call, so events within a
 * test depend on the ones before, and the table tests use a fresh wheel for each row.
 */
#include "ui/controls/input/TKQWheelInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A control on a grid of `steps` whole steps over a value area of `width` points, recording what the
// wheel asked of it.
class RecordingTarget : public TKQWheelInput::Target
{
public:
    RecordingTarget(float startValue, int gridSteps, float areaWidth) : value(startValue), steps(gridSteps), width(areaWidth) {}

    float currentNormalisedValue() override { return value; }
    float applyDragDelta(TKStepMode, float start, juce::Point<float> delta) override
    {
        // Only delta.x is read, so vertical wheel movement has to arrive there too. The result is
        // rounded to the grid, so a short drag can leave the value unchanged.
        const float moved = std::clamp(start + delta.x / width, 0.0f, 1.0f);
        value = std::round(moved * static_cast<float>(steps)) / static_cast<float>(steps);
        calls.push_back("drag");
        return value;
    }
    void stepUp(juce::ModifierKeys) override
    {
        value = std::min(1.0f, value + 1.0f / static_cast<float>(steps));
        calls.push_back("up");
    }
    void stepDown(juce::ModifierKeys) override
    {
        value = std::max(0.0f, value - 1.0f / static_cast<float>(steps));
        calls.push_back("down");
    }
    void beginGesture() override { ++openGestures, calls.push_back("begin"); }
    void endGesture() override { --openGestures, calls.push_back("end"); }

    float value;
    int steps;
    float width;
    int openGestures = 0;
    std::vector<std::string> calls;
};

// `smooth` marks a trackpad, whose movement adds up towards a threshold; false is a discrete
// wheel, whose ticks act at once.
TKQWheelInput::Event wheelEvent(int64_t timeMs, float deltaY, bool smooth, float deltaX = 0.0f)
{
    TKQWheelInput::Event event;
    event.timeMs = timeMs;
    event.wheel.deltaX = deltaX;
    event.wheel.deltaY = deltaY;
    event.wheel.isSmooth = smooth;
    return event;
}

// Control kinds as handle takes them; the kind decides the threshold, the rate limit and whether a
// drag is tried.
constexpr int slider = 0;
constexpr int choiceList = 13;
} // namespace

TEST(TKQWheelInput, TrackpadMovementAccumulatesToTheThreshold)
{
    TKQWheelInput wheel;
    RecordingTarget target(0.5f, 100, 100.0f);
    wheel.handle(wheelEvent(1000, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    EXPECT_TRUE(target.calls.empty()) << "0.003 x 128 = 0.384 is below 0.5";
    EXPECT_NEAR(wheel.getAccumulator().y, 0.384f, 1e-5f);
    wheel.handle(wheelEvent(1010, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    // Two events add up to 0.768, past 0.5. As points over a width of 100 that takes 0.5 to
    // 0.50768, which rounds to 0.51; the value moved, so no step follows.
    EXPECT_EQ(target.calls, (std::vector<std::string> { "begin", "drag", "end" }));
    EXPECT_EQ(target.openGestures, 0);
}

TEST(TKQWheelInput, EventsAtTheSameTimeAreIgnoredAndPausesStartAfresh)
{
    TKQWheelInput wheel;
    RecordingTarget target(0.5f, 100, 100.0f);
    wheel.handle(wheelEvent(1000, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    wheel.handle(wheelEvent(1000, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    EXPECT_NEAR(wheel.getAccumulator().y, 0.384f, 1e-5f) << "the second event of the same time counts nothing";

    wheel.handle(wheelEvent(1151, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    EXPECT_NEAR(wheel.getAccumulator().y, 0.384f, 1e-5f) << "151 ms later the accumulator starts afresh";
    EXPECT_TRUE(target.calls.empty());
    // The gap counts from the event at 1151, so 0.384 + 0.384 = 0.768 reaches the threshold.
    wheel.handle(wheelEvent(1301, 0.003f, true), TKStepMode::standard, slider, false, false, target);
    EXPECT_FALSE(target.calls.empty()) << "150 ms later it keeps accumulating";

    RecordingTarget dragged(0.5f, 100, 100.0f);
    // A discrete tick needs no accumulation and the time is new, so the drag flag alone holds it
    // back.
    wheel.handle(wheelEvent(2000, 1.0f, false), TKStepMode::standard, slider, false, true, dragged);
    EXPECT_TRUE(dragged.calls.empty()) << "nothing while a mouse drag is in progress";
}

TEST(TKQWheelInput, AMoveTooSmallForTheGridStepsOnce)
{
    TKQWheelInput wheel;
    // Four choices over 100 points: one discrete tick of 0.1 x 25.6 = 2.56 points moves 0.0256, less
    // than half a step.
    RecordingTarget target(1.0f / 3.0f, 3, 100.0f);
    wheel.handle(wheelEvent(1000, 0.1f, false), TKStepMode::standard, slider, false, false, target);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "begin", "drag", "up", "end" }));
    EXPECT_FLOAT_EQ(target.value, 2.0f / 3.0f);

    target.calls.clear();
    // From 2/3 the drag gives 0.641, or 1.92 grid steps, which rounds back to 2, so a step down
    // has to follow. It comes only 10 ms after the first tick: sliders have no such wait as choice
    // lists do.
    wheel.handle(wheelEvent(1010, -0.1f, false), TKStepMode::standard, slider, false, false, target);
    EXPECT_EQ(target.calls, (std::vector<std::string> { "begin", "drag", "down", "end" }));
    EXPECT_EQ(wheel.getAccumulator(), juce::Point<float>()) << "discrete wheels never keep movement";
}

TEST(TKQWheelInput, DirectionFollowsReversalInversionAndTheDominantAxis)
{
    struct Case
    {
        float dx, dy;
        bool reversed, inverted;
        const char* step;
    };
    const Case cases[] = {
        { 0, 0.1f, false, false, "up" },
        { 0, 0.1f, true, false, "down" },
        { 0, 0.1f, false, true, "down" },
        { 0, 0.1f, true, true, "up" },
        { 0.2f, 0.1f, false, false, "down" }, // horizontal, negated
        { -0.2f, 0.1f, false, false, "up" },
    };
    for (const Case& c : cases)
    {
        TKQWheelInput wheel;
        // Two grid steps over 1000 points keep every drag too small to move the value: a delta of
        // 0.2 gives 5.12 points, or 0.005, where 0.25 is needed. Each row therefore ends in a step
        // whose name tells the direction.
        RecordingTarget target(0.5f, 2, 1000.0f);
        TKQWheelInput::Event event = wheelEvent(1000, c.dy, false, c.dx);
        event.wheel.isReversed = c.reversed;
        wheel.handle(event, TKStepMode::standard, slider, c.inverted, false, target);
        ASSERT_EQ(target.calls.size(), 4u);
        EXPECT_EQ(target.calls[2], c.step) << c.dx << " " << c.dy << " reversed " << c.reversed << " inverted " << c.inverted;
    }
}

TEST(TKQWheelInput, ChoiceListsStepAtMostOncePer151Ms)
{
    TKQWheelInput wheel;
    RecordingTarget target(0.5f, 4, 100.0f);
    wheel.handle(wheelEvent(1000, -0.1f, false), TKStepMode::standard, choiceList, false, false, target);
    wheel.handle(wheelEvent(1100, -0.1f, false), TKStepMode::standard, choiceList, false, false, target);
    wheel.handle(wheelEvent(1151, -0.1f, false), TKStepMode::standard, choiceList, false, false, target);
    // The event at 1100 opens and closes a gesture without a step. The one at 1151 steps although
    // the previous event was 51 ms ago, so the wait runs from the last step.
    EXPECT_EQ(target.calls, (std::vector<std::string> { "begin", "down", "end", "begin", "end", "begin", "down", "end" }));

    // A trackpad needs a threshold of 3 for choice lists: 0.02 x 128 = 2.56 is not enough.
    TKQWheelInput trackpad;
    RecordingTarget list(0.5f, 4, 100.0f);
    trackpad.handle(wheelEvent(1000, 0.02f, true), TKStepMode::standard, choiceList, false, false, list);
    EXPECT_TRUE(list.calls.empty());
    trackpad.handle(wheelEvent(1010, 0.02f, true), TKStepMode::standard, choiceList, false, false, list);
    EXPECT_EQ(list.calls, (std::vector<std::string> { "begin", "up", "end" }));
}

TEST(TKQWheelInput, FineAndInertialMovementCountsLess)
{
    struct Case
    {
        TKStepMode mode;
        bool inertial;
        float expected; // accumulated y after one event of 0.001
    };
    constexpr TKStepMode fine = TKStepMode::fine, standard = TKStepMode::standard, coarse = TKStepMode::coarse;
    // Fine mode counts a quarter and inertia a half, and the two multiply: 0.128 x 0.25 x 0.5 =
    // 0.016. All sums stay below the slider's 0.5, so they are still in the accumulator after the
    // call.
    const Case cases[] = { { standard, false, 0.128f }, { coarse, false, 0.128f }, { fine, false, 0.032f }, { standard, true, 0.064f }, { fine, true, 0.016f } };
    for (const Case& c : cases)
    {
        TKQWheelInput wheel;
        RecordingTarget target(0.5f, 100, 100.0f);
        TKQWheelInput::Event event = wheelEvent(1000, 0.001f, true);
        event.wheel.isInertial = c.inertial;
        wheel.handle(event, c.mode, slider, false, false, target);
        EXPECT_NEAR(wheel.getAccumulator().y, c.expected, 1e-6f)
            << "mode " << static_cast<int>(c.mode) << " inertial " << c.inertial;
    }
}
