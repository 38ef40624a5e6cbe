/*
 * Pins down how raw parameter values become allowed ones, in two stages: stepForValue picks a
 * step, held as numerator and denominator, from an entry's switches, the mode and the size of the
 * value; the snapping calls then round to a multiple of that step and clamp to the range. The
 * first tests reach the product's own table by index, the later ones pass hand-made entries that
 * start with plain unit steps and get switches turned on. Infinities, NaN and huge floats recur
 * because the grid counts in int32, where an unguarded conversion would be undefined.
 */
#include "product/ProductDSPDefinition.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float floatMax = std::numeric_limits<float>::max();
// Has no named mode behind it. Steps for such a value are expected to follow the standard mode.
constexpr TKStepMode unknownMode = static_cast<TKStepMode>(7);

// A unit-step entry over 0..100000 whose switches each test turns on.
QVNParamSpec unitStepEntry()
{
    // The values are positional, so reordering the spec's fields would silently change this entry.
    // The three 1/1 pairs are the steps, all six switches start off, and the divisor of -1 leaves
    // the range undivided.
    return { 0, 0.0f, 100000.0f, 0.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "test", false, false, false };
}
} // namespace

TEST(ParameterSnapping, ProductValuesSnapToWholeChoicesInsideTheRange)
{
    struct Case
    {
        unsigned index;
        float value;
        float expected;
    };
    // Halves round away from zero, so 2.5 gives 3 while 2.4999 gives 2. The bounds differ by
    // index: 6.7 ends at 6 for parameter 1, and the largest float ends at 4 for parameter 4.
    // 2147483520 is the largest float below 2^31, so it and 2147483648 sit on either side of the
    // int32 limit.
    const Case cases[] = {
        { 2, 2.5f, 3.0f },
        { 2, 2.4999f, 2.0f },
        { 0, 0.5f, 1.0f },
        { 3, 0.49f, 0.0f },
        { 1, 6.7f, 6.0f },
        { 1, 5.5f, 6.0f },
        { 4, 2.4f, 2.0f },
        { 4, 4.0f, 4.0f },
        { 0, -0.5f, 0.0f },
        { 1, -0.5f, 0.0f },
        { 2, -0.5f, 0.0f },
        { 3, -0.5f, 0.0f },
        { 4, -0.5f, 0.0f },
        { 1, 3.0f, 3.0f },
        { 2, 0.0f, 0.0f },
        // NaN snaps to the lower bound; values beyond the int32 grid clamp.
        { 1, quietNaN, 0.0f },
        { 4, -quietNaN, 0.0f },
        { 1, inf, 6.0f },
        { 1, -inf, 0.0f },
        { 1, 3.0e9f, 6.0f },
        { 1, -3.0e9f, 0.0f },
        { 4, floatMax, 4.0f },
        { 4, -floatMax, 0.0f },
        { 1, 2147483520.0f, 6.0f },
        { 1, 2147483648.0f, 6.0f },
        { 1, -2147483648.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(snapParameterValue(c.index, c.value), c.expected) << "index " << c.index << " value " << c.value;
        // The product entries use a 1/1 step in every mode, so the mode must not change the
        // result, not even for the two casts that match no named mode.
        for (TKStepMode mode :
             { TKStepMode::fine, TKStepMode::standard, TKStepMode::coarse, unknownMode, static_cast<TKStepMode>(-1) })
            EXPECT_EQ(snapParameterValueForMode(c.index, mode, c.value), c.expected)
                << "index " << c.index << " value " << c.value << " mode " << static_cast<int>(mode);
    }
}

// The normalised value is multiplied by the parameter's maximum first and snapped afterwards, so
// the rounding happens in plain units.
TEST(ParameterSnapping, NormalisedValuesScaleIntoThePlainRange)
{
    EXPECT_EQ(snappedPlainValue(1, 0.5f), 3.0f);
    EXPECT_EQ(snappedPlainValue(4, 0.6f), 2.0f); // 2.4 rounded
    EXPECT_EQ(snappedPlainValue(1, 1.0f), 6.0f);
    EXPECT_EQ(snappedPlainValue(0, 0.0f), 0.0f);
    EXPECT_EQ(snappedPlainValue(2, 0.5f), 2.0f); // 1.5 rounds away from zero
    // An input above 1 is not rejected: 2.0 scales to 8 and is then clamped to 4.
    EXPECT_EQ(snappedPlainValue(4, 2.0f), 4.0f);
    EXPECT_EQ(snappedPlainValue(1, quietNaN), 0.0f);
}

// Conversion in both directions must be exact for every whole choice, otherwise a stored choice
// could come back as its neighbour or as a fraction.
TEST(ParameterSnapping, EveryChoiceConvertsToItsNormalisedValueAndBack)
{
    for (unsigned index = 0; index < QVNParameter::count; ++index)
    {
        const QVNParamSpec& entry = paramSpecs[index];
        // Counting in a float is exact here because the choices are small whole numbers.
        for (float choice = entry.minValue; choice <= entry.maxValue; ++choice)
        {
            const float normalised = normalisedFromPlain(index, choice);
            // Dividing by the maximum alone is enough because the product entries start at 0.
            EXPECT_EQ(normalised, choice / entry.maxValue) << "index " << index << " choice " << choice;
            EXPECT_EQ(plainFromNormalised(index, normalised), choice) << "index " << index << " choice " << choice;
        }
    }
    EXPECT_EQ(normalisedFromPlain(4, 1.0f), 0.25f);
    // plainFromNormalised only scales, 0.75 * 6 = 4.5, whereas snappedPlainValue would go on to a
    // whole choice.
    EXPECT_EQ(plainFromNormalised(1, 0.75f), 4.5f); // unsnapped
    // NaN passes through this conversion; only the snapping calls turn it into the lower bound.
    EXPECT_TRUE(std::isnan(normalisedFromPlain(2, quietNaN)));
}

// With no switch set and all steps at 1/1, neither the size of the value nor an unnamed mode may
// alter the step, and values far outside the range are no exception.
TEST(ParameterSnapping, EveryProductParameterStepsByOneChoiceInEveryMode)
{
    for (unsigned index = 0; index < 5; ++index)
        for (TKStepMode mode :
             { TKStepMode::fine, TKStepMode::standard, TKStepMode::coarse, static_cast<TKStepMode>(3) })
            for (float value : { 0.0f, 0.3f, 3.0f, 9.99f, 1234.0f, -5000.0f, quietNaN })
                EXPECT_EQ(stepForValue(index, mode, value), (StepRatio { 1, 1 }))
                    << "index " << index << " mode " << static_cast<int>(mode) << " value " << value;
}

TEST(ParameterSnapping, ThreeDigitGridKeepsThreeSignificantDigits)
{
    QVNParamSpec entry = unitStepEntry();
    entry.threeDigitGrid = true;
    struct Case
    {
        float value;
        StepRatio expected;
    };
    // The step is the power of ten that leaves three digits: 12345 steps by 100 and 1234 by 10,
    // while 999 already has three digits and keeps the unit step. Negative values and NaN do not
    // grow the step, so -5000 stays at 1/1.
    const Case cases[] = { { 12345.0f, { 100, 1 } }, { 1234.0f, { 10, 1 } }, { 1000.0f, { 10, 1 } }, { 999.0f, { 1, 1 } }, { -5000.0f, { 1, 1 } }, { 0.0f, { 1, 1 } }, { quietNaN, { 1, 1 } } };
    for (const Case& c : cases)
        for (TKStepMode mode : { TKStepMode::fine, TKStepMode::standard })
            EXPECT_EQ(stepForValue(entry, mode, c.value), c.expected) << c.value << " mode " << static_cast<int>(mode);

    // Beyond the int32 grid the step saturates instead of overflowing.
    EXPECT_EQ(stepForValue(entry, TKStepMode::fine, inf), (StepRatio { std::numeric_limits<int32_t>::max(), 1 }));
    // Only the numerator matters here: the power of ten for 3.0e38 is far above int32, so it stops
    // at the largest int32.
    EXPECT_EQ(stepForValue(entry, TKStepMode::fine, 3.0e38f).numerator, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, inf), 100000.0f);
    // With a step of 100, 12345 is 123.45 steps and rounds to 123, giving 12300, while 12355 is
    // 123.55 steps and rounds up to 12400.
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 12345.0f), 12300.0f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 12355.0f), 12400.0f);
}

// Unlike threeDigitGrid, this switch widens only the standard and coarse steps. Fine mode keeps
// the entry's grid step, so every single unit stays reachable.
TEST(ParameterSnapping, ThreeDigitSteppingLeavesTheValueGridAlone)
{
    QVNParamSpec entry = unitStepEntry();
    entry.threeDigitStepping = true;
    entry.coarseStep = { 10, 1 };
    EXPECT_EQ(stepForValue(entry, TKStepMode::fine, 12345.0f), (StepRatio { 1, 1 }));
    EXPECT_EQ(stepForValue(entry, TKStepMode::standard, 12345.0f), (StepRatio { 100, 1 }));
    // Coarse step larger than the value: ten times finer while that stays on the grid.
    EXPECT_EQ(stepForValue(entry, TKStepMode::coarse, 5.0f), (StepRatio { 10, 10 }));
    // The three-digit factor multiplies the coarse step: 500 has factor 1 and gives 10, 5000 has
    // factor 10 and gives 100.
    EXPECT_EQ(stepForValue(entry, TKStepMode::coarse, 500.0f), (StepRatio { 10, 1 }));
    EXPECT_EQ(stepForValue(entry, TKStepMode::coarse, 5000.0f), (StepRatio { 100, 1 }));

    // Combined with three-digit stepping, this switch gives tenths below ten in standard and fine
    // mode alike. The limit is strict, so 10.0 is back at the unit step.
    entry.finerBelowTen = true;
    EXPECT_EQ(stepForValue(entry, TKStepMode::standard, 9.5f), (StepRatio { 1, 10 }));
    EXPECT_EQ(stepForValue(entry, TKStepMode::fine, 9.5f), (StepRatio { 1, 10 }));
    EXPECT_EQ(stepForValue(entry, TKStepMode::standard, 10.0f), (StepRatio { 1, 1 }));
}

// The two limits differ in how they treat the grid: below ten the step becomes a tenth even though
// the entry's grid is 1/1, while below one it does so only if the tenth lies on the grid.
TEST(ParameterSnapping, FinerStepsBelowTenAndBelowOne)
{
    QVNParamSpec belowTen = unitStepEntry();
    belowTen.finerBelowTen = true;
    for (TKStepMode mode : { TKStepMode::fine, TKStepMode::standard, TKStepMode::coarse })
    {
        EXPECT_EQ(stepForValue(belowTen, mode, 9.99f), (StepRatio { 1, 10 }));
        // The magnitude decides, so negative values get the finer step too.
        EXPECT_EQ(stepForValue(belowTen, mode, -9.99f), (StepRatio { 1, 10 }));
        EXPECT_EQ(stepForValue(belowTen, mode, 10.0f), (StepRatio { 1, 1 }));
        EXPECT_EQ(stepForValue(belowTen, mode, quietNaN), (StepRatio { 1, 1 }));
    }
    // In tenths, 2.34 is 23.4 steps and rounds to 23. The comparison allows a few units of float
    // rounding because 2.3 has no exact binary form.
    EXPECT_FLOAT_EQ(snapParameterValueForMode(belowTen, TKStepMode::fine, 2.34f), 2.3f);

    // Both below-one switches must act alike, so each pass turns on just one of them on a fresh
    // entry.
    for (bool alternative : { false, true })
    {
        QVNParamSpec belowOne = unitStepEntry();
        (alternative ? belowOne.finerBelowOneAlt : belowOne.finerBelowOne) = true;
        // A grid of tenths is needed first, as the finer step must be a whole multiple of the grid
        // step.
        belowOne.gridStep = { 1, 10 };
        EXPECT_EQ(stepForValue(belowOne, TKStepMode::standard, 0.5f), (StepRatio { 1, 10 }));
        EXPECT_EQ(stepForValue(belowOne, TKStepMode::coarse, 0.5f), (StepRatio { 1, 10 }));
        EXPECT_EQ(stepForValue(belowOne, TKStepMode::fine, 0.5f), (StepRatio { 1, 10 })); // the grid itself
        EXPECT_EQ(stepForValue(belowOne, TKStepMode::standard, 1.0f), (StepRatio { 1, 1 }));
        belowOne.gridStep = { 1, 1 }; // a finer step would leave the grid
        EXPECT_EQ(stepForValue(belowOne, TKStepMode::standard, 0.5f), (StepRatio { 1, 1 }));
    }
}

TEST(ParameterSnapping, OctaveStepsUseTheNearestPowerOfTwo)
{
    QVNParamSpec entry = unitStepEntry();
    entry.octaveSteps = true;
    struct Case
    {
        TKStepMode mode;
        float value;
        StepRatio expected;
    };
    // The base-two logarithm is rounded to a whole exponent: for 3 it is about 1.58, so 2 and a
    // step of 4; for 0.3 it is about -1.74, so -2 and a step of 1/4. Fine mode ignores the switch
    // and keeps the unit step.
    const Case cases[] = {
        { TKStepMode::standard, 3.0f, { 4, 1 } },
        { TKStepMode::standard, 0.3f, { 1, 4 } },
        { TKStepMode::coarse, 1.0f, { 1, 1 } },
        { TKStepMode::fine, 3.0f, { 1, 1 } },
        // No power of two for these: the unit step stays.
        { TKStepMode::standard, 0.0f, { 1, 1 } },
        { TKStepMode::standard, -3.0f, { 1, 1 } },
        { TKStepMode::standard, quietNaN, { 1, 1 } },
        { TKStepMode::standard, inf, { 1, 1 } },
        // The exponent stays where an int32 holds the power.
        { TKStepMode::standard, 3.0e38f, { 1 << 30, 1 } },
        { TKStepMode::standard, 1.0e-30f, { 1, 1 << 30 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepForValue(entry, c.mode, c.value), c.expected) << c.value << " mode " << static_cast<int>(c.mode);
    // For 5 the logarithm is about 2.32, so the step is 4; 5 is 1.25 steps and rounds to one,
    // giving 4.
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::standard, 5.0f), 4.0f);
}

TEST(ParameterSnapping, OnlyTheFirstSetSwitchShapesTheStep)
{
    // A set switch decides the step even where its own condition does not fire.
    struct Case
    {
        const char* what;
        bool threeDigitGrid;
        bool finerBelowTen;
        bool finerBelowOne;
        bool octaveSteps;
        TKStepMode mode;
        float value;
        StepRatio expected;
    };
    // Each row sets a switch whose condition fails ahead of one that could act. For instance, 30
    // with octave steps alone would step by 32, but the below-ten switch has already claimed the
    // decision and leaves 1/1.
    const Case cases[] = {
        { "below-ten only with three-digit stepping", true, true, false, false, TKStepMode::coarse, 9.5f, { 1, 1 } },
        { "below-ten only with three-digit stepping", true, true, false, false, TKStepMode::standard, 9.5f, { 1, 1 } },
        { "below-ten before below-one", false, true, true, false, TKStepMode::standard, 0.3f, { 1, 10 } },
        { "below-ten above ten: no octave", false, true, false, true, TKStepMode::standard, 30.0f, { 1, 1 } },
        { "below-one above one: no octave", false, false, true, true, TKStepMode::standard, 3.0f, { 1, 1 } },
        { "unknown mode steps as standard", true, false, false, false, unknownMode, 12345.0f, { 100, 1 } },
        { "unknown mode steps as standard", false, false, false, true, unknownMode, 3.0f, { 4, 1 } },
    };
    for (const Case& c : cases)
    {
        // A fresh entry for each row keeps the switches of one row from leaking into the next.
        QVNParamSpec entry = unitStepEntry();
        entry.gridStep = { 1, 100 }; // fine enough for every ten-times-finer step
        entry.threeDigitGrid = c.threeDigitGrid;
        entry.finerBelowTen = c.finerBelowTen;
        entry.finerBelowOne = c.finerBelowOne;
        entry.octaveSteps = c.octaveSteps;
        EXPECT_EQ(stepForValue(entry, c.mode, c.value), c.expected) << c.what << " at " << c.value;
    }

    // Coarse steps above the value grow finer only while that stays on the value grid.
    QVNParamSpec coarse = unitStepEntry();
    coarse.threeDigitStepping = true;
    coarse.coarseStep = { 10, 1 };
    coarse.gridStep = { 2, 1 };
    // A tenth of the coarse step would be 1, which is no multiple of the grid step 2, so the step
    // stays 10 although the value is only 5.
    EXPECT_EQ(stepForValue(coarse, TKStepMode::coarse, 5.0f), (StepRatio { 10, 1 }));
    // The factor for 12345 is 100, and 100 * 10 = 1000 is a multiple of 2, so it is allowed.
    EXPECT_EQ(stepForValue(coarse, TKStepMode::coarse, 12345.0f), (StepRatio { 1000, 1 }));
}

// Both bounds are divided, so -10 to 10 with a divisor of 2 clamps to -5 to 5. NaN must land on
// the narrowed lower bound, not on the entry's own minimum.
TEST(ParameterSnapping, RangeDivisorNarrowsTheClampingRange)
{
    QVNParamSpec entry = unitStepEntry();
    entry.minValue = -10.0f;
    entry.maxValue = 10.0f;
    entry.rangeDivisor = 2.0f;
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 8.0f), 5.0f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, -8.0f), -5.0f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, quietNaN), -5.0f);
    entry.rangeDivisor = 0.5f; // dividing would widen the range: the range stays
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 15.0f), 10.0f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, -15.0f), -10.0f);
}

// Covers the arithmetic at its limits: fractions, step counts beyond int32, products beyond int32
// and a step of zero.
TEST(ParameterSnapping, FractionalStepsRoundOnTheirGridAndHugeMultiplesStayExact)
{
    QVNParamSpec entry = unitStepEntry();
    entry.gridStep = { 1, 4 };
    // In quarters, 0.3 is 1.2 steps and rounds to one, giving 0.25; 0.375 is exactly 1.5 steps and
    // rounds away from zero to 0.5.
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 0.3f), 0.25f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 0.375f), 0.5f);
    // Quarter steps of 1e9 leave the int32 grid: the value still clamps to the range.
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 1.0e9f), 100000.0f);
    // A multiple beyond int32 inside a wide range keeps its value.
    entry.gridStep = { 1000, 1 };
    entry.maxValue = 3.0e9f;
    // The step count, 2500000, fits an int32, but the count times 1000 does not, so the product
    // has to be formed in a wider type.
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 2.5e9f), 2.5e9f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 2.4999e9f), 2.4999e9f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, inf), 3.0e9f);
    // With a step of 3 even the count for the largest float is far beyond int32, so the result
    // must come from the bounds.
    entry.gridStep = { 3, 1 };
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, floatMax), 3.0e9f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, -floatMax), 0.0f);
    // A zero step has no grid: the value is only clamped.
    entry.gridStep = { 0, 1 };
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 5.3f), 5.3f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, 4.0e9f), 3.0e9f);
    EXPECT_EQ(snapParameterValueForMode(entry, TKStepMode::fine, quietNaN), 0.0f);
}

TEST(ParameterSnapping, WholeStepsOnTheValueGridSnapAsTheGeneralGridDoes)
{
    // Fine mode with a 1/1 grid takes a short path; standard mode of the same entry takes the general one.
    QVNParamSpec entry = unitStepEntry();
    entry.minValue = -3.0f;
    entry.maxValue = 6.0f;
    // Chosen where two rounding paths could part: signed zeros, halves, subnormals such as
    // 1.0e-40, the last float that still has a half (8388607.5), both sides of the int32 limit,
    // and NaN of either sign.
    const float values[] = {
        -0.0f,
        0.0f,
        -0.4f,
        0.4f,
        -0.5f,
        0.5f,
        1.4999999f,
        1.5f,
        2.5f,
        -2.5f,
        5.5f,
        5.9f,
        6.0f,
        6.5f,
        -3.5f,
        1.0e-40f,
        -1.0e-40f,
        8388607.5f,
        2147483520.0f,
        2147483648.0f,
        -2147483648.0f,
        3.0e9f,
        -3.0e9f,
        floatMax,
        -floatMax,
        inf,
        -inf,
        quietNaN,
        -quietNaN,
    };
    // The divisor of 2 gives the range -1.5 to 3, so the lower bound itself is off the
    // whole-number grid and both paths must still agree on it.
    for (const float rangeDivisor : { -1.0f, 2.0f })
    {
        entry.rangeDivisor = rangeDivisor;
        // Comparing the bits is stricter than comparing floats: it tells -0.0 from 0.0, which
        // compare as equal.
        for (const float value : values)
            EXPECT_EQ(std::bit_cast<uint32_t>(snapParameterValueForMode(entry, TKStepMode::fine, value)),
                      std::bit_cast<uint32_t>(snapParameterValueForMode(entry, TKStepMode::standard, value)))
                << value << " divisor " << rangeDivisor;
    }
}
