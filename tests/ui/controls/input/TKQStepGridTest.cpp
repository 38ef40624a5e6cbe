/*
 * Checks how a step size is chosen and how a value moves along the resulting grid. Modifier keys
 * and the granularity preference give a TKStepMode; mode and current value give a StepRatio, a
 * numerator over a denominator; the value then snaps to that ratio or steps along it, subject to
 * range, wrapping, snap points and an acceptance test. Most grids come from hand-made specs, but
 * forParameter and paramDefinitions read the product's table, so changing parameter 1 there
 * affects the expectations here.
 */
#include "ui/controls/input/TKQStepGrid.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using juce::ModifierKeys;

namespace
{
// A grid of whole steps over min..max; each test turns on the switches it needs.
QVNParamSpec wholeSteps(float minValue, float maxValue)
{
    // The values are matched to fields by position, so a field added to or moved within
    // QVNParamSpec must be followed here. The three pairs are the step ratios, one whole unit in
    // each mode.
    return { 0, minValue, maxValue, 0.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "test", false, false, false };
}

QVNParamSpec finerBelowTen()
{
    QVNParamSpec paramSpec = wholeSteps(0.0f, 100.0f);
    paramSpec.finerBelowTen = true;
    return paramSpec;
}
} // namespace

TEST(TKQStepGrid, StepKindFollowsTheModifiersAndTheGranularityPreference)
{
    struct Case
    {
        int flags;
        TKStepMode standard; // "Granularity" preference "Standard"
        TKStepMode coarse;   // preference "Coarse"
    };
    constexpr TKStepMode fine = TKStepMode::fine, standard = TKStepMode::standard, coarse = TKStepMode::coarse;
    // The preference swaps the plain and the Shift step: Shift gives coarse under Standard and
    // standard under Coarse. Ctrl alone gives fine under both. Alt, or Ctrl with a second
    // modifier, counts as no modifier, and mouse buttons are ignored.
    const Case cases[] = {
        { ModifierKeys::commandModifier, fine, fine }, // Ctrl on Linux
        { ModifierKeys::ctrlModifier | ModifierKeys::leftButtonModifier, fine, fine },
        { ModifierKeys::shiftModifier, coarse, standard },
        { ModifierKeys::shiftModifier | ModifierKeys::rightButtonModifier, coarse, standard },
        { 0, standard, coarse },
        { ModifierKeys::leftButtonModifier, standard, coarse },
        { ModifierKeys::altModifier, standard, coarse },
        { ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, standard, coarse },
        { ModifierKeys::ctrlModifier | ModifierKeys::altModifier, standard, coarse },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(stepModeFor(ModifierKeys(c.flags), false), c.standard) << "flags " << c.flags;
        EXPECT_EQ(stepModeFor(ModifierKeys(c.flags), true), c.coarse) << "flags " << c.flags;
    }
}

TEST(TKQStepGrid, SnappingRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float x;
        StepRatio step;
        float expected;
    };
    // The value is divided by the step, rounded and multiplied back. On 5/1, 7.0 gives 1.4, rounds
    // to 1 and returns 5, while 7.5 gives 1.5, rounds to 2 and returns 10. A zero numerator leaves
    // the value as it is.
    const Case cases[] = {
        { 2.5f, { 1, 1 }, 3.0f }, { -2.5f, { 1, 1 }, -3.0f }, { 2.4999f, { 1, 1 }, 2.0f }, { 0.25f, { 1, 2 }, 0.5f }, { 0.74f, { 1, 2 }, 0.5f }, { 7.0f, { 5, 1 }, 5.0f }, { 7.5f, { 5, 1 }, 10.0f }, { 0.35f, { 1, 10 }, 0.4f }, { 3.0f, { 0, 1 }, 3.0f }, // no grid
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(snapToStep(c.x, c.step), c.expected) << c.x << " on " << c.step.numerator << "/" << c.step.denominator;
    // NaN has to come through as NaN and not turn into a valid-looking step.
    EXPECT_TRUE(std::isnan(snapToStep(std::nanf(""), { 1, 1 })));
}

TEST(TKQStepGrid, StepsAreTenTimesFinerBelowTen)
{
    const TKQStepGrid grid(finerBelowTen(), {}, 100.0f, false);
    // Ten itself belongs to the whole steps; only values below it use tenths.
    EXPECT_EQ(grid.stepForValue(TKStepMode::standard, 10.0f), (StepRatio { 1, 1 }));
    EXPECT_EQ(grid.stepForValue(TKStepMode::standard, 9.5f), (StepRatio { 1, 10 }));
    // Every switch off: the mode's own pair (fine, coarse, standard order in the entry).
    QVNParamSpec plain = wholeSteps(0.0f, 100.0f);
    // Three different ratios show which field each mode reads; gridStep serves the fine mode.
    plain.gridStep = { 1, 4 };
    plain.coarseStep = { 5, 1 };
    plain.standardStep = { 1, 2 };
    const TKQStepGrid plainGrid(plain, {}, 100.0f, false);
    EXPECT_EQ(plainGrid.stepForValue(TKStepMode::fine, 50.0f), (StepRatio { 1, 4 }));
    EXPECT_EQ(plainGrid.stepForValue(TKStepMode::coarse, 50.0f), (StepRatio { 5, 1 }));
    EXPECT_EQ(plainGrid.stepForValue(TKStepMode::standard, 50.0f), (StepRatio { 1, 2 }));
    // A mode outside the enumeration falls back to the standard pair.
    EXPECT_EQ(plainGrid.stepForValue(static_cast<TKStepMode>(7), 50.0f), (StepRatio { 1, 2 }));
}

TEST(TKQStepGrid, StepsAcrossAChangeOfGridLandOnTheFinerSide)
{
    const TKQStepGrid grid(finerBelowTen(), {}, 100.0f, false);
    // At exactly 10 the step depends on the direction: down uses tenths, up uses whole units. This
    // keeps moves reversible across the boundary, as 10 goes down to 9.9 and 9.9 goes back up to
    // 10; a whole step down would have jumped to 9.
    EXPECT_EQ(grid.nextSteppedValue(false, 10.0f), (StepRatio { 1, 10 }));
    EXPECT_EQ(grid.nextSteppedValue(true, 10.0f), (StepRatio { 1, 1 }));
    EXPECT_EQ(grid.nextSteppedValue(true, 9.9f), (StepRatio { 1, 10 }));
    EXPECT_FLOAT_EQ(grid.stepHelperDown(TKStepMode::standard, 10.0f), 9.9f);
    EXPECT_FLOAT_EQ(grid.stepHelperUp(TKStepMode::standard, 9.9f), 10.0f);
    EXPECT_FLOAT_EQ(grid.stepHelperUp(TKStepMode::standard, 10.0f), 11.0f);
    EXPECT_FLOAT_EQ(grid.stepHelperDown(TKStepMode::standard, 0.1f), 0.0f);
    // Off the grid, the first step lands on the grid in the direction of the move.
    EXPECT_FLOAT_EQ(grid.stepHelperUp(TKStepMode::standard, 12.3f), 13.0f);
    // From 12.3 the step goes to 12, not to 11.3 or 11: the part of a step left over counts as the
    // whole move.
    EXPECT_FLOAT_EQ(grid.stepHelperDown(TKStepMode::standard, 12.3f), 12.0f);
}

TEST(TKQStepGrid, StepsAtTheEndsStopOrWrap)
{
    struct Case
    {
        bool wrap;
        bool up;
        float from;
        float expected;
    };
    const Case cases[] = {
        { false, true, 6.0f, 6.0f },
        { true, true, 6.0f, 0.0f },
        { false, false, 0.0f, 0.0f },
        { true, false, 0.0f, 6.0f },
        { false, true, 5.0f, 6.0f },
        { true, false, 1.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        const TKQStepGrid grid = TKQStepGrid::forParameter(1, c.wrap); // Bit Depth, 0..6
        // The end rules hold in the three modes alike, so no mode may overshoot 6 or fall below 0.
        for (TKStepMode mode : { TKStepMode::fine, TKStepMode::standard, TKStepMode::coarse })
        {
            const float got = c.up ? grid.stepHelperUp(mode, c.from) : grid.stepHelperDown(mode, c.from);
            EXPECT_EQ(got, c.expected) << "wrap " << c.wrap << " up " << c.up << " from " << c.from << " mode "
                                       << static_cast<int>(mode);
        }
    }
    // An index with no entry in the parameter table throws instead of giving a default grid.
    EXPECT_THROW(TKQStepGrid::forParameter(5, false), std::out_of_range);
}

TEST(TKQStepGrid, CoarseStepsMoveBetweenSnapPoints)
{
    const TKQStepGrid grid(wholeSteps(0.0f, 100.0f), { 10.0f, 20.0f, 50.0f }, 100.0f, false);
    struct Case
    {
        bool up;
        float from;
        float expected;
    };
    // A step takes the next snap point strictly beyond the value, so 35 goes up to 50. With none
    // left in that direction the outermost point is used, even against the direction asked for: up
    // from 70 gives 50, and down from 5 gives 10.
    const Case cases[] = {
        { true, 0.0f, 10.0f },
        { true, 10.0f, 20.0f },
        { true, 35.0f, 50.0f },
        { true, 50.0f, 50.0f },
        { true, 70.0f, 50.0f },
        { false, 70.0f, 50.0f },
        { false, 20.0f, 10.0f },
        { false, 10.0f, 10.0f },
        { false, 5.0f, 10.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.up ? grid.stepHelperUp(TKStepMode::coarse, c.from) : grid.stepHelperDown(TKStepMode::coarse, c.from), c.expected)
            << "up " << c.up << " from " << c.from;
    // Other modes ignore the snap points.
    EXPECT_EQ(grid.stepHelperUp(TKStepMode::standard, 10.0f), 11.0f);
}

TEST(TKQStepGrid, NormalisedValuesSnapToTheGridAndTheNearerSnapPoint)
{
    const TKQStepGrid grid(wholeSteps(0.0f, 100.0f), { 10.0f, 20.0f, 50.0f }, 100.0f, false);
    // 0.15 stands for 15 on this range, equally far from 10 and 20, and the tie goes down. At 16
    // the nearer point is 20.
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::coarse, 0.15f), 0.10f) << "halfway: the lower point";
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::coarse, 0.16f), 0.20f);
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::coarse, 0.02f), 0.10f);
    // 90 lies beyond the last snap point, so the result is that point, 50, and not the end of the
    // range.
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::coarse, 0.90f), 0.50f);
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::standard, 0.125f), 0.13f) << "12.5 rounds up; no snap points outside coarse mode";
    EXPECT_FLOAT_EQ(grid.snapNormalisedValue(TKStepMode::fine, 1.5f), 1.0f) << "clamped to the range";

    // A snap point of -0 comes back as +0.
    const TKQStepGrid signedGrid(wholeSteps(-1.0f, 1.0f), { -0.0f, 0.5f }, 1.0f, false);
    const float zero = signedGrid.snapNormalisedValue(TKStepMode::coarse, 0.1f);
    // EXPECT_EQ holds for -0 and +0 alike, so the sign needs the separate signbit check.
    EXPECT_EQ(zero, 0.0f);
    EXPECT_FALSE(std::signbit(zero));
    // Rounding -0.2 to whole steps gives a zero that would keep its minus sign; the result must be
    // +0 without any snap point involved.
    EXPECT_FALSE(std::signbit(signedGrid.snapNormalisedValue(TKStepMode::standard, -0.2f)));
}

TEST(TKQStepGrid, ConstrainedStepsSkipRejectedValues)
{
    const std::set<float> rejected { 3.0f, 4.0f, 6.0f };
    const auto accepts = [&](float v) { return rejected.count(v) == 0; };
    const TKQStepGrid grid = TKQStepGrid::forParameter(1, false);
    const TKQStepGrid wrapping = TKQStepGrid::forParameter(1, true);

    // From 2 the walk passes the rejected 3 and 4 and stops at 5; the next line makes the same
    // trip downward.
    EXPECT_EQ(grid.constrainedStep(true, TKStepMode::standard, 2.0f, accepts).value(), 5.0f);
    EXPECT_EQ(grid.constrainedStep(false, TKStepMode::standard, 5.0f, accepts).value(), 2.0f);
    EXPECT_FALSE(grid.constrainedStep(true, TKStepMode::standard, 5.0f, accepts).isValid()) << "nothing acceptable above, no wrap";
    // 6 is rejected, so the walk carries on over the end and arrives at 0. Backwards from 0 it
    // meets 6 first and settles on 5.
    EXPECT_EQ(wrapping.constrainedStep(true, TKStepMode::standard, 5.0f, accepts).value(), 0.0f);
    EXPECT_EQ(wrapping.constrainedStep(false, TKStepMode::standard, 0.0f, accepts).value(), 5.0f);
    // With wrapping there is no end of the range to stop at, so the walk itself must notice that
    // it has gone round, or it would never return.
    EXPECT_FALSE(wrapping.constrainedStep(true, TKStepMode::standard, 2.0f, [](float) { return false; }).isValid())
        << "a full cycle without an acceptable value gives up";
}

TEST(TKQStepGrid, OnlyCoarseBitDepthTogglesOfUnitTenAreHeldInsideTheirGroupOfThree)
{
    // A copy of the product's record with two fields changed. Both changes matter to the rule
    // under test, as the unmodified record at the end is not restricted.
    TKParamSpec toggle = paramDefinitions[1];
    toggle.unitCode = 10;
    toggle.controlKind = 8;
    struct Case
    {
        TKStepMode mode;
        float from;
        float to;
        bool allowed;
    };
    // In the coarse rows a move is allowed when the whole parts of both values leave the same
    // remainder on division by three. 1 to 4.5 passes since 1 and 4 both leave 1; 5 to 7 fails
    // with 2 against 1; 6 to -1 fails too. The other modes are not restricted.
    const Case cases[] = {
        { TKStepMode::coarse, 0.0f, 3.0f, true },
        { TKStepMode::coarse, 1.0f, 4.5f, true },
        { TKStepMode::coarse, 0.0f, 1.0f, false },
        { TKStepMode::coarse, 5.0f, 7.0f, false },
        { TKStepMode::coarse, 6.0f, -1.0f, false },
        { TKStepMode::coarse, 7.0f, 1.0f, true },
        { TKStepMode::standard, 0.0f, 1.0f, true },
        { TKStepMode::fine, 0.0f, 1.0f, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isStepAllowedByDefinition(toggle, c.mode, c.from, c.to), c.allowed)
            << "mode " << static_cast<int>(c.mode) << " " << c.from << " -> " << c.to;
    EXPECT_TRUE(isStepAllowedByDefinition(paramDefinitions[1], TKStepMode::coarse, 0.0f, 1.0f)) << "the product's own record";
}
