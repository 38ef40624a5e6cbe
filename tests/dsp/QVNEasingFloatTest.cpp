/*
 * Tests a value that eases towards a target along a smoothstep and fills one block of output per
 * call. Setting a target chooses the ramp length, processBlock advances the ramp, and a chain of
 * steps can turn the eased number into the value that is output. The tests also cover retargeting
 * in mid-ramp, limits, jumps after a reset and an equal-power mix driven by the ramp. The last
 * test covers the registry through which blocks are reset together.
 */
#include "dsp/QVNEasingFloat.h"
#include "dsp/QVNResetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
QVNStreamConfig streamAt(double rate, int32_t blockSize, std::shared_ptr<QVNResetter> resetter = nullptr)
{
    return QVNStreamConfig { blockSize, rate, std::move(resetter), 1 };
}

// Runs blocks of n until count samples are produced; returns them.
std::vector<float> run(QVNEasingFloat<float>& easing, unsigned n, unsigned count)
{
    // Only whole blocks are processed, so the easing can end up further on than the samples
    // returned: 4800 samples in blocks of 512 take ten blocks, or 5120.
    std::vector<float> samples;
    while (samples.size() < count)
    {
        easing.processBlock(n);
        samples.insert(samples.end(), easing.output.data(), easing.output.data() + n);
    }
    samples.resize(count);
    return samples;
}

double smoothstep(double t)
{
    return 3.0 * t * t - 2.0 * t * t * t;
}
}

TEST(QVNEasingFloat, RampLengthRespectsBothTheRequestedTimeAndTheMaximalRate)
{
    struct Case
    {
        double maxStepPerSecond; // maxStep = this / rate
        float target;
        float relativeTime;
        uint32_t expectedLength;
    };
    // The ramp length is the larger of two: the distance divided by maxStep, and the relative time
    // applied to the time a full unit takes. At 20 per second a unit takes 2400 samples, so a
    // relative time of 4 gives 9600, while 0.25 asks for 600 and is held at 2400.
    const Case cases[] = {
        { 10.0, 1.0f, 1.0f, 4800 },  // the default rate: a full unit in 100 ms
        { 20.0, 1.0f, 0.25f, 2400 }, // the shortest length at the maximal rate wins
        { 20.0, 1.0f, 4.0f, 9600 },  // the requested time wins
        { 10.0, 0.5f, 0.0f, 2400 },  // half a unit at the maximal rate
    };
    for (const Case& c : cases)
    {
        QVNEasingFloat<float> easing(streamAt(48000.0, 512));
        // Cases at 10 per second leave maxStep untouched, so they also check the value the
        // constructor sets.
        if (c.maxStepPerSecond != 10.0)
            easing.maxStep = static_cast<float>(c.maxStepPerSecond / 48000.0);
        easing.setTarget(c.target, c.relativeTime);
        EXPECT_EQ(easing.getRampLength(), c.expectedLength) << c.maxStepPerSecond << " " << c.relativeTime;
        EXPECT_TRUE(easing.isRamping());
    }
}

TEST(QVNEasingFloat, ARampFromRestIsTheSmoothstepEndingExactlyAtTheTarget)
{
    QVNEasingFloat<float> easing(streamAt(48000.0, 512));
    easing.setTarget(1.0f, 1.0f);
    const uint32_t length = easing.getRampLength();
    ASSERT_EQ(length, 4800u);
    const std::vector<float> samples = run(easing, 512, length);

    // One sample's share of the progress. The first output sample is already at p, not at 0.
    const float p = 1.0f / static_cast<float>(length);
    EXPECT_FLOAT_EQ(samples[0], -2.0f * p * p * p + 3.0f * p * p);
    // Index 2399 is the 2400th sample of 4800, the midpoint, where the smoothstep is 0.5.
    EXPECT_NEAR(samples[length / 2 - 1], 0.5f, 1e-6f);
    EXPECT_EQ(samples[length - 1], 1.0f);
    for (uint32_t k = 0; k < length; ++k)
        ASSERT_NEAR(samples[k], smoothstep((k + 1.0) / length), 2e-6) << k;

    easing.processBlock(512);
    EXPECT_FALSE(easing.isRamping());
    EXPECT_EQ(easing.value, 1.0f);
    EXPECT_EQ(easing.output[511], 1.0f);
}

TEST(QVNEasingFloat, TargetingTheCurrentValueStopsOrKeepsTheValueWhereItStands)
{
    QVNEasingFloat<float> easing(streamAt(48000.0, 256));
    // A new easing rests at 0, so this target is no distance away and starts no ramp.
    easing.setTarget(0.0f, 1.0f);
    EXPECT_FALSE(easing.isRamping());
    EXPECT_EQ(easing.value, 0.0f);

    easing.setTarget(1.0f, 1.0f);
    easing.processBlock(256);
    const float reached = easing.current;
    ASSERT_GT(reached, 0.0f);
    // Targeting the point just reached drops the motion of the ramp instead of letting it
    // overshoot and return.
    easing.setTarget(reached, 1.0f);
    EXPECT_FALSE(easing.isRamping());
    easing.processBlock(256);
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(easing.output[i], reached);
}

TEST(QVNEasingFloat, ResetOrAnInfiniteRateMakeTheNextTargetAJump)
{
    auto resetter = std::make_shared<QVNResetter>();
    QVNEasingFloat<float> easing(streamAt(48000.0, 64, resetter));
    // Constructing the easing with a resetter in its config is enough to register it.
    ASSERT_EQ(resetter->getBlocks().size(), 1u);
    resetter->resetAll();
    easing.setTarget(0.3f, 1.0f);
    EXPECT_EQ(easing.current, 0.3f);
    EXPECT_EQ(easing.value, 0.3f);
    // The jump fills the output block as well, so it can be read before the next processBlock.
    EXPECT_EQ(easing.output[0], 0.3f);
    EXPECT_FALSE(easing.isRamping());

    easing.processBlock(64); // disarms the jump
    easing.setTarget(0.6f, 1.0f);
    EXPECT_TRUE(easing.isRamping());

    QVNEasingFloat<float> immediate(streamAt(48000.0, 64));
    // With no limit on the step the ramp has no length, so the target is taken at once although
    // the relative time is 1.
    immediate.maxStep = std::numeric_limits<float>::infinity();
    immediate.setTarget(-2.0f, 1.0f);
    EXPECT_EQ(immediate.value, -2.0f);
    EXPECT_FALSE(immediate.isRamping());
}

TEST(QVNEasingFloat, ARetargetKeepsTheSlopeAndNeverPassesTheOldTargetsSide)
{
    QVNEasingFloat<float> easing(streamAt(48000.0, 100));
    easing.jumpTo(1.0f);
    easing.setTarget(0.5f, 1.0f);
    // Half a unit takes at least 2400 samples at the default rate, so 1200 samples stop inside the
    // ramp, while it is still moving.
    run(easing, 100, 1200);
    const float before = easing.previousSample;
    const float at = easing.current;
    ASSERT_LT(at, before);

    // The new target lies further down, so the floor is placed on it: the slope carried over must
    // not push the ramp below 0.
    easing.setTarget(0.0f, 1.0f);
    EXPECT_TRUE(easing.isFloorActive());
    EXPECT_EQ(easing.getFloor(), 0.0f);
    // A ramp from rest of 2400 samples covers only about 5e-7 of its distance in the first sample,
    // so the threshold of 1e-5 below tells the two apart. The extra 100 samples show that it stays
    // on the target.
    const std::vector<float> samples = run(easing, 100, easing.getRampLength() + 100);
    // The carried slope makes the new ramp leave at once at the old ramp's speed in progress
    // terms, where a ramp from rest would barely move in its first sample.
    EXPECT_LT(samples[0], at - 1e-5f);
    for (float s : samples)
        ASSERT_GE(s, 0.0f);
    EXPECT_EQ(samples.back(), 0.0f);
}

TEST(QVNEasingFloat, PermanentBoundsHoldEverySample)
{
    QVNEasingFloat<float> easing(streamAt(44100.0, 128));
    easing.minimum = 0.0f;
    easing.minimumEnabled = true;
    easing.maximum = 1.0f;
    easing.maximumEnabled = true;
    // The targets 2 and -3 both lie outside the limits, so the limits have to act during the ramp
    // as well as at its end.
    easing.setTarget(2.0f, 1.0f);
    for (float s : run(easing, 128, 4000))
        ASSERT_TRUE(s >= 0.0f && s <= 1.0f);
    easing.setTarget(-3.0f, 0.1f);
    for (float s : run(easing, 128, 40000))
        ASSERT_TRUE(s >= 0.0f && s <= 1.0f);
    // The stored number itself ends at the minimum, not just the samples in the output.
    EXPECT_EQ(easing.current, 0.0f);
}

TEST(QVNEasingFloat, ChainStepsConvertTheRestingValueAndTheRamp)
{
    QVNEasingFloat<float> gain(streamAt(48000.0, 32));
    gain.appendUnaryStep(QVNEasingFloat<float>::decibelsToGain);
    // The jump is given in decibels and value holds the converted result: 10^(-6/20) is about
    // 0.501.
    gain.jumpTo(-6.0f);
    EXPECT_FLOAT_EQ(gain.value, 0.5011872f);
    gain.processBlock(32);
    for (unsigned i = 0; i < 32; ++i)
        ASSERT_EQ(gain.output[i], gain.value);

    // While ramping the chain works on every sample.
    QVNEasingFloat<float> base(streamAt(48000.0, 32));
    QVNEasingFloat<float> product(streamAt(48000.0, 32));
    // Steps run in the order they are appended: 3 * 2 = 6, then 1 - 6 = -5. The reverse order
    // would give (1 - 3) * 2 = -4.
    product.appendOperandStep(QVNEasingFloat<float>::multiply, &base);
    product.appendUnaryStep(QVNEasingFloat<float>::oneMinus);
    // The operand is set first, because the product works out its resting value from it during its
    // own jump.
    base.jumpTo(2.0f);
    product.jumpTo(3.0f);
    EXPECT_EQ(product.value, 1.0f - 3.0f * 2.0f);
    base.setTarget(4.0f, 1.0f);
    // The operand has to be processed first, as the product reads its output for the same block.
    // The product rests at 3 itself, but must still follow its ramping operand sample by sample.
    base.processBlock(32);
    product.processBlock(32);
    for (unsigned i = 0; i < 32; ++i)
        ASSERT_FLOAT_EQ(product.output[i], 1.0f - 3.0f * base.output[i]) << i;
    EXPECT_FLOAT_EQ(product.value, 1.0f - 3.0f * base.output[31]);
}

TEST(QVNEasingFloat, EqualPowerMixFollowsSineAndCosineOfTheFadePosition)
{
    const unsigned n = 64;
    std::vector<float> on(n), off(n), out(n), scratch(n);
    for (unsigned i = 0; i < n; ++i)
    {
        on[i] = 0.5f + 0.01f * i;
        off[i] = -0.25f - 0.02f * i;
    }

    QVNEasingFloat<float> resting(streamAt(48000.0, n));
    // Halfway through the fade, sine and cosine are both 0.7071, so the two signals get equal
    // weight.
    resting.jumpTo(0.5f);
    resting.equalPowerMix(scratch.data(), on.data(), off.data(), out.data(), n);
    for (unsigned i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], 0.70710677f * (on[i] + off[i]), 1e-7f);

    QVNEasingFloat<float> fading(streamAt(48000.0, n));
    fading.setTarget(1.0f, 0.01f);
    fading.processBlock(n);
    // The first input doubles as the output, to show that the mix can overwrite it. The reference
    // values come from the untouched copy in on.
    std::vector<float> inPlace = on;
    fading.equalPowerMix(scratch.data(), inPlace.data(), off.data(), inPlace.data(), n);
    for (unsigned i = 0; i < n; ++i)
    {
        const double angle = fading.output[i] * 1.5707963267948966;
        ASSERT_NEAR(inPlace[i], on[i] * std::sin(angle) + off[i] * std::cos(angle), 1e-6) << i;
    }
}

namespace
{
struct LoggingBlock : QVNResettable
{
    // Keeps a reference to the log, so the log must outlive the block; the test declares it before
    // any of them.
    LoggingBlock(const QVNStreamConfig& config, std::string name_, std::vector<std::string>& log_)
        : QVNResettable(config), name(std::move(name_)), log(log_)
    {
    }
    void reset() override
    {
        log.push_back(name);
        QVNResettable::reset();
    }
    std::string name;
    std::vector<std::string>& log;
};
}

TEST(QVNResettable, BlocksResetInRegistrationOrderAndLeaveTheirResetterWhenDestroyed)
{
    auto resetter = std::make_shared<QVNResetter>();
    const QVNStreamConfig config { 64, 48000.0, resetter, 2 };
    std::vector<std::string> log;
    LoggingBlock first(config, "first", log);
    {
        LoggingBlock middle(config, "middle", log);
        LoggingBlock last(config, "last", log);
        resetter->resetAll();
        EXPECT_EQ(log, (std::vector<std::string> { "first", "middle", "last" }));
    }
    // Registered after the two inner blocks were destroyed, so it follows "first" and their names
    // no longer appear.
    LoggingBlock late(config, "late", log);
    log.clear();
    resetter->resetAll();
    EXPECT_EQ(log, (std::vector<std::string> { "first", "late" }));

    // A block outliving its resetter leaves nothing to remove.
    auto other = std::make_shared<QVNResetter>();
    auto orphan = std::make_unique<LoggingBlock>(QVNStreamConfig { 64, 48000.0, other, 2 }, "orphan", log);
    other.reset();
    // This is the unique_ptr's reset, which destroys the block, and not the block's own reset
    // method.
    EXPECT_NO_THROW(orphan.reset());
}
