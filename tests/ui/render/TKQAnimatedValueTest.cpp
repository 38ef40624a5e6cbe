#include "ui/render/TKQAnimatedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Receiver of the finished signal.
struct FinishedCounter : TKQSignals::Trackable
{
    void onFinished() { ++count; }
    int count = 0;
};

TEST(SeriesExp, ZeroAndMinusFive)
{
    EXPECT_EQ(seriesExp(0), 1.0f);
    float expected = seriesExp(0);
    for (int i = 0; i < 5; ++i)
        expected /= 2.7182817f;
    EXPECT_EQ(seriesExp(-5), expected);
    EXPECT_NEAR(seriesExp(-5), 0.0067379479f, 1e-9f);
    EXPECT_NEAR(seriesExp(1.5f), std::exp(1.5f), 1e-6f);
}

TEST(TKQAnimatedValue, DefaultsGiveNineFramesOfMovement)
{
    std::vector<TKQAnimatedValue> values(2);
    TKQAnimatedValue& v = values[0];
    EXPECT_NEAR(v.getCoefficient(), 0.5737534f, 1e-6f);
    EXPECT_FLOAT_EQ(v.getIncrement(), 1.0f / 9.0f);
    EXPECT_EQ(v.getProgress(), 1.0f);

    v.tick();
    v.start();
    EXPECT_EQ(v.getProgress(), 0.0f);
    // The owner's tick of this frame clears the restart request, so the run ends after one pass.
    v.tick();
    float shown = 0;
    int moving = 0;
    while (v.isRunning() && moving < 20)
    {
        shown = v.smooth(shown, 1.0f);
        v.advance();
        ++moving;
    }
    // Nine smoothing steps, the ninth advance ending the run: all but e^-5 of the distance is covered.
    EXPECT_EQ(moving, 9);
    EXPECT_NEAR(1.0f - shown, std::exp(-5.0f), 1e-5f);
    EXPECT_TRUE(v.hasFinishedNotice());
}

TEST(TKQAnimatedValue, StartInTheFrameOfCreationRestsAtOnce)
{
    TKQAnimatedValue v;
    FinishedCounter counter;
    v.finished.connect(&FinishedCounter::onFinished, &counter);
    v.start();
    EXPECT_EQ(v.getProgress(), 1.0f);
    v.advance();
    EXPECT_TRUE(v.hasFinishedNotice());
    v.tick();
    EXPECT_EQ(counter.count, 1);
    // After one tick a start runs a whole animation.
    v.start();
    EXPECT_EQ(v.getProgress(), 0.0f);
}

TEST(TKQAnimatedValue, SetDurationRecomputesOnlyOnChange)
{
    TKQAnimatedValue v;
    v.setDuration(500);
    EXPECT_FLOAT_EQ(v.getIncrement(), 1.0f / 30.0f);
    EXPECT_NEAR(v.getCoefficient(), std::exp(-5.0f / 30.0f), 1e-6f);
    const float coefficient = v.getCoefficient();
    v.setDuration(500);
    EXPECT_EQ(v.getCoefficient(), coefficient);
}

TEST(TKQAnimatedValue, StopRequestEndsTheRunOnTheFollowingFrames)
{
    TKQAnimatedValue v;
    FinishedCounter counter;
    v.finished.connect(&FinishedCounter::onFinished, &counter);
    v.tick();
    v.start();
    v.tick(); // clears the restart request: the run will end
    v.advance();
    v.advance();
    ASSERT_LT(v.getProgress(), 1.0f);
    v.requestStop();
    v.advance(); // at rest, and the run ends in the same step
    EXPECT_EQ(v.getProgress(), 1.0f);
    EXPECT_FALSE(v.isRunning());
    EXPECT_TRUE(v.hasFinishedNotice());
    EXPECT_EQ(counter.count, 0);
    v.tick();
    EXPECT_EQ(counter.count, 1);

    // A start during a run starts it again from 0.
    v.start();
    v.advance();
    v.advance();
    v.start();
    EXPECT_EQ(v.getProgress(), 0.0f);
}
}
