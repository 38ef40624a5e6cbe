/*
 * Follows parameter values from the host's atomic slots into the sketch. Each slot packs the
 * latest value with an earlier one, and setParameterValues turns them into targets with change
 * flags for one frame. advanceFade then moves the smoothed values towards the targets until they
 * snap. A last test covers elements dimmed by parameters.
 */
#include "product/ParameterSnapping.h"
#include "ui/sketch/TKQSketchAbstract.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint64_t pair(float latest, float earlier)
{
    uint32_t low = 0, high = 0;
    std::memcpy(&low, &latest, 4);
    std::memcpy(&high, &earlier, 4);
    // The latest value sits in the low 32 bits and the earlier one in the high 32, as raw float
    // bits, so one atomic load gets both.
    return uint64_t { low } | (uint64_t { high } << 32);
}

struct Slots
{
    explicit Slots(float v)
    {
        for (auto& s : slots)
            s.store(pair(v, v));
    }
    std::atomic<uint64_t> slots[5];
};

// The host's frame: values, then (after rendering) one fade step.
void frame(TKQSketchAbstract& sketch, Slots& s, bool newValues)
{
    // The values come before the fade step, so a change is already one step into its fade when the
    // frame returns.
    sketch.setParameterValues(newValues, s.slots);
    sketch.advanceFade();
}
}

TEST(SketchParameters, FirstValuesAreTakenAsTheyAre)
{
    TKQSketchAbstract sketch({});
    Slots s(0.5f);
    // The first call takes the values although it is told there are no new ones, and without a
    // fade from 0.
    sketch.setParameterValues(false, s.slots);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(sketch.smoothedValue(i), 0.5f);
        EXPECT_TRUE(*sketch.targetView()[size_t(i)].changed);
        EXPECT_TRUE(*sketch.smoothedView()[size_t(i)].changed);
        EXPECT_EQ(*sketch.smoothedView()[size_t(i)].value, snappedPlainValue(unsigned(i), 0.5f));
    }
    sketch.setParameterValues(false, s.slots);
    EXPECT_FALSE(*sketch.targetView()[0].changed); // a flag means: changed in this frame
}

TEST(SketchParameters, AnEarlierValueIsAppliedBeforeTheLatestAndTheSlotCollapses)
{
    TKQSketchAbstract sketch({});
    Slots s(0.4f);
    sketch.setParameterValues(false, s.slots);
    // From 0.4 the earlier 0.2 is a decrease and the latest 0.5 then an increase, so both flags
    // are set in one frame. Looking at 0.5 alone would lose the dip.
    s.slots[2].store(pair(0.5f, 0.2f));
    sketch.setParameterValues(true, s.slots);
    EXPECT_EQ(sketch.targetValue(2), 0.5f);
    EXPECT_TRUE(*sketch.targetView()[2].decreased);
    EXPECT_TRUE(*sketch.targetView()[2].increased);
    EXPECT_TRUE(*sketch.smoothedView()[2].decreased);
    EXPECT_EQ(s.slots[2].load(), pair(0.5f, 0.5f));
    EXPECT_FALSE(*sketch.targetView()[0].changed);
}

TEST(SketchParameters, AChangeSmoothsForSixFramesAndThenSnaps)
{
    TKQSketchAbstract sketch({});
    Slots s(0.0f);
    frame(sketch, s, false);
    s.slots[1].store(pair(1.0f, 1.0f));

    // Six steps multiply the remaining distance by the sixth power of this, which is
    // seriesExp(-5). The little that is left is removed by the snap.
    const float coefficient = std::pow(seriesExp(-5), 1.0f / 6.0f);
    float expected = 0;
    int smoothedFrames = 0;
    frame(sketch, s, true);
    // The limit of 20 makes a fade that never ends fail the test instead of hanging it.
    for (int f = 0; f < 20 && sketch.smoothedValue(1) != 1.0f; ++f)
    {
        expected = 1.0f * (1 - coefficient) + expected * coefficient;
        EXPECT_NEAR(sketch.smoothedValue(1), expected, 1e-6f) << f;
        // During the fade the plain value is the bare product with the range of 6; snapping to the
        // grid waits for the end.
        EXPECT_FLOAT_EQ(*sketch.smoothedView()[1].value, sketch.smoothedValue(1) * 6.0f);
        ++smoothedFrames;
        frame(sketch, s, false);
    }
    EXPECT_EQ(smoothedFrames, 6);
    EXPECT_EQ(sketch.smoothedValue(1), 1.0f);
    EXPECT_EQ(*sketch.smoothedView()[1].value, snappedPlainValue(1, 1.0f));
    EXPECT_TRUE(*sketch.smoothedView()[1].changed);

    // The run is over: later frames change nothing.
    frame(sketch, s, false);
    EXPECT_FALSE(*sketch.smoothedView()[1].changed);
}

TEST(SketchParameters, ElementsDisabledByParametersDimOnAnyReason)
{
    TKQSketchAbstract sketch({});
    auto a = std::make_shared<QVNSketch>(1, QVNSketch::Flags {});
    auto b = std::make_shared<QVNSketch>(2, QVNSketch::Flags {});
    sketch.addElement(a);
    sketch.addElement(b);
    // Each element id maps to its reasons. Element 1 has one true among two and dims; element 2
    // has none and must not even be restyled.
    sketch.setElementsDisabledByParameters({ { 1, { { 0, false }, { 3, true } } }, { 2, { { 0, false } } } });
    EXPECT_TRUE(a->dimmed);
    EXPECT_TRUE(a->restyle);
    EXPECT_FALSE(b->dimmed);
    EXPECT_FALSE(b->restyle);
}
