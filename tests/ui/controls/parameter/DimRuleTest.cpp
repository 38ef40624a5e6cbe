/*
 * Checks when a control is dimmed, given which of five parameters currently disable it.
 * linkedParametersFor() first derives the linked set from the definitions, and isDimmed() then
 * combines that set with the flags. Under rule 0 one flag is enough; under rule 1 the linked
 * parameters dim only together, while the control's own parameter and an overriding one still dim
 * it alone.
 */
#include "ui/controls/parameter/TKQDimRule.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

namespace
{
// Turns parameter indices into flags: flags({ 1, 2 }) sets entries 1 and 2 and leaves the rest
// false. Indices must be 0 to 4, since operator[] does no range check.
std::array<bool, 5> flags(std::initializer_list<int> set)
{
    std::array<bool, 5> result {};
    for (int i : set)
        result[static_cast<size_t>(i)] = true;
    return result;
}
} // namespace

TEST(DimRule, RuleZeroDimsWhileAnyParameterDisablesTheControl)
{
    const TKParamSpec& noiseShaping = paramDefinitions[4];
    const TKQLinkedParameters linked = linkedParametersFor(noiseShaping, paramDefinitions);
    EXPECT_TRUE(linked.empty()) << "linked parameters exist only under rule 1";
    EXPECT_FALSE(isDimmed(noiseShaping, flags({}), linked));
    EXPECT_TRUE(isDimmed(noiseShaping, flags({ 0 }), linked));
    EXPECT_TRUE(isDimmed(noiseShaping, flags({ 2 }), linked));
    EXPECT_TRUE(isDimmed(noiseShaping, flags({ 4 }), linked)) << "its own parameter inactive";
}

TEST(DimRule, RuleOneDimsOnlyWhenEveryLinkedParameterDisablesTheControl)
{
    // Noise shaping can be disabled by power (0), bit depth (1) and dither amount (2).
    TKParamSpec definition = paramDefinitions[4];
    definition.disableMode = 1;
    definition.overridingDisablers = { 0 };
    const TKQLinkedParameters linked = linkedParametersFor(definition, paramDefinitions);
    EXPECT_EQ(linked, (TKQLinkedParameters { { 1, true }, { 2, true } })) << "power overrides, so it is not linked";

    struct Case
    {
        std::array<bool, 5> disabledBy;
        bool dimmed;
    };
    // Flag 0 dims alone because it overrides, and 4 because it is the control's own parameter. 3
    // is neither linked nor overriding, so it has no effect.
    const Case cases[] = {
        { flags({}), false },
        { flags({ 1 }), false },
        { flags({ 2 }), false },
        { flags({ 1, 2 }), true },
        { flags({ 0 }), true },
        { flags({ 4 }), true },
        { flags({ 3 }), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDimmed(definition, c.disabledBy, linked), c.dimmed)
            << c.disabledBy[0] << c.disabledBy[1] << c.disabledBy[2] << c.disabledBy[3] << c.disabledBy[4];

    EXPECT_TRUE(isDimmed(definition, flags({}), {})) << "no linked parameters: every one of them disables it";
}
