/*
 * Compares the five parameter records, and the DSP table beside them, with literal copies, then
 * runs the records' disabling rules over chosen values. The rule helpers take one value per
 * parameter, in index order, ask each record whether its own value disables a target, and merge
 * the answers. They work out the result afresh on each call and keep nothing between calls, so a
 * changed value needs no undo step. The tables are only read, and the tests may run in any order.
 */
#include "product/ProductDefinition.h"
#include "product/TKControlType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace
{
// Turns the pointers into strings so that EXPECT_EQ compares the text and not the addresses. The
// list must hold no null, as building a std::string from one is undefined.
std::vector<std::string> texts(const std::vector<const char*>& list)
{
    return { list.begin(), list.end() };
}

using Values = std::array<float, 5>;

// Mode 0: a control is disabled while any parameter's rule disables it.
std::set<int> disabledParameters(const Values& values)
{
    // A set, so a target disabled by two sources appears once. For { 1, 6, 0, 1, 0 } bit depth
    // adds 2, 3 and 4, dither amount adds 3 and 4 again, and the result is { 2, 3, 4 }.
    std::set<int> disabled;
    // Only the ids in a record's disableTargets are asked about, so a rule whose target is absent
    // from that list would have no effect here. RecordsAreWellFormed checks that the list covers
    // the rules.
    for (const TKParamSpec& source : paramDefinitions)
        for (int target : source.disableTargets)
            if (source.disablesParameter(values[source.index], target))
                disabled.insert(target);
    return disabled;
}

// Counts the sources that hold one target, which the set from disabledParameters cannot tell. It
// asks every record directly, without going through disableTargets, and a record adds at most one.
int disablerCount(const Values& values, int target)
{
    int count = 0;
    for (const TKParamSpec& source : paramDefinitions)
        count += source.disablesParameter(values[source.index], target) ? 1 : 0;
    return count;
}

// Works as disabledParameters does, but over elementTargets, and yields ids of uiElements rather
// than parameter indices.
std::set<int> dimmedElements(const Values& values)
{
    std::set<int> dimmed;
    for (const TKParamSpec& source : paramDefinitions)
        for (int element : source.elementTargets)
            if (source.disablesElement(values[source.index], element))
                dimmed.insert(element);
    return dimmed;
}
} // namespace

// Everything a host or a user reads: names, keys, ranges, defaults, choices and tooltips.
TEST(ParamDefinitions, HostAndUserVisibleValues)
{
    struct Row
    {
        const char* name;
        const char* identifier;
        const char* dspKey;
        float defaultValue;
        float maxValue;
        std::vector<std::string> choices;
    };
    // Row i is compared with record i, so the order here is the parameter index that the disabling
    // rules and the Values arrays rely on.
    const Row rows[] = {
        { "Master On/Off", "MasterOnOff", "power", 1, 1, { "Off", "On" } },
        { "Bit Depth", "BitDepth", "bd", 6, 6, { "8 Bit", "12 Bit", "16 Bit", "20 Bit", "24 Bit", "32 Bit", "Pass Thru" } },
        { "Dither Amount", "DitherAmount", "da", 2, 3, { "None", "Low", "Optimal", "High" } },
        { "Auto Blanking", "AutoBlanking", "ab", 1, 1, { "Off", "On" } },
        { "Noise Shaping", "NoiseShaping", "ns", 0, 4, { "Optimal", "None", "Low", "Medium", "High" } },
    };
    // Ends the test on a wrong count, before the loop indexes the tables up to 4.
    ASSERT_EQ(paramDefinitions.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        const Row& row = rows[i];
        const TKParamSpec& record = paramDefinition(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record.index, i);
        EXPECT_STREQ(record.name, row.name);
        EXPECT_STREQ(record.identifier, row.identifier);
        EXPECT_EQ(texts(record.dspKeys), std::vector<std::string> { row.dspKey });
        EXPECT_EQ(record.defaultValue, row.defaultValue);
        EXPECT_EQ(record.minValue, 0.0f);
        EXPECT_EQ(record.maxValue, row.maxValue);
        // The count is stored as a float. Values start at 0, so the largest is one less than the
        // count: bit depth has 7 choices and a maximum of 6.
        EXPECT_EQ(record.choiceCount, static_cast<float>(row.choices.size()));
        EXPECT_EQ(texts(record.choices), row.choices);
        // Each tooltip is the parameter's name, a colon and the choice, for example "Bit Depth: 24
        // Bit", in the same order as the choices.
        std::vector<std::string> tooltips;
        for (const std::string& choice : row.choices)
            tooltips.push_back(std::string(row.name) + ": " + choice);
        EXPECT_EQ(texts(record.choiceTooltips), tooltips);
        EXPECT_TRUE(record.translatedChoices.empty());
        EXPECT_STREQ(record.valueFormat, "%1.0f");
        EXPECT_EQ(record.unitSuffix, nullptr);
        EXPECT_TRUE(record.specialValueTexts.empty());
        EXPECT_EQ(record.hostKind, 1);

        // The DSP table and the records describe the same parameter.
        EXPECT_STREQ(paramSpecs[i].key, row.dspKey);
        EXPECT_EQ(paramSpecs[i].defaultValue, record.defaultValue);
        EXPECT_EQ(paramSpecs[i].maxValue, record.maxValue);
    }
    // The choices are not sorted by strength: noise shaping has "Optimal" at 0, its default, while
    // dither amount has it at 2.
    EXPECT_STREQ(paramDefinition(4).choices.at(0), "Optimal");
    EXPECT_STREQ(paramDefinition(4).choices.at(4), "High");
    EXPECT_STREQ(paramDefinition(1).choices.at(6), "Pass Thru");
    // Index 5 is the first past the end. FAIL is needed because a lookup that returned normally
    // would otherwise pass unnoticed, and "array::at" is libc++'s wording for std::array.
    try
    {
        paramDefinition(5);
        FAIL() << "expected std::out_of_range";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "array::at");
    }
}

TEST(ParamDefinitions, LayoutAndAppearance)
{
    struct Row
    {
        int displayRow;
        TKRect bounds;
        TKRect valueArea;
        TKRect markerArea;
        float cornerRadius;
        TKThemeColours colours;
        int sliderLength;
        int placement;
        int controlKind;
        int unitCode;
        int textCode;
        bool popupAccent;
        // The number of entries expected in hiddenChoices, all of them false; 0 means an empty
        // list.
        std::size_t hiddenChoiceFlags;
    };
    const TKThemeColours accent { { { 0.19215687f, 95.0f / 255.0f, 132.0f / 255.0f },
                                    { 145.0f / 255.0f, 183.0f / 255.0f, 214.0f / 255.0f } } };
    const TKThemeColours white { { { 1, 1, 1 }, { 1, 1, 1 } } };
    // Relative to the control's top-left corner, which is why four controls at different heights
    // can share it.
    const TKRect rowValue { 95, 18, 100, 29 };
    const TKRect rowMarker { 1.5f, 2, 207.5f, 61 };
    // Rows stand in index order, while displayRow gives the order on screen. Noise shaping, index
    // 4, is at y 130 in display row 2, above auto blanking, index 3, at y 195 in display row 3.
    const Row rows[] = {
        { 4, { 396, 155, 52, 52 }, { 3, 3, 46, 46 }, { 1.5f, 1.5f, 49, 49 }, 23, white, 46, 1, 1, 2, 5, false, 0 },
        { 0, { 0, 0, 211, 65 }, rowValue, rowMarker, 4, accent, 100, 0, 3, 0, 1, true, 7 },
        { 1, { 0, 65, 211, 65 }, rowValue, rowMarker, 4, accent, 100, 0, 3, 0, 1, true, 4 },
        { 3, { 0, 195, 211, 65 }, rowValue, rowMarker, 4, accent, 100, 0, 2, 2, 1, true, 0 },
        { 2, { 0, 130, 211, 65 }, rowValue, rowMarker, 4, accent, 100, 0, 3, 0, 1, true, 5 },
    };
    // Canvas positions, in index order. Bit depth's is its bounds at y 65 plus the value area's
    // 18, giving 83; the power control's is 396 + 3 and 155 + 3, giving 399 and 158.
    const TKRect choiceAreas[] = { { 399, 158, 46, 46 }, { 95, 18, 100, 29 }, { 95, 83, 100, 29 }, { 95, 213, 100, 29 }, { 95, 148, 100, 29 } };
    for (int i = 0; i < 5; ++i)
    {
        const Row& row = rows[i];
        const TKParamSpec& record = paramDefinitions[i];
        SCOPED_TRACE(record.name);
        EXPECT_EQ(record.displayRow, row.displayRow);
        EXPECT_EQ(record.bounds, row.bounds);
        EXPECT_EQ(record.valueArea, row.valueArea);
        EXPECT_EQ(record.markerArea, row.markerArea);
        EXPECT_EQ(record.cornerRadius, row.cornerRadius);
        EXPECT_EQ(record.themeColours, row.colours);
        EXPECT_EQ(record.sliderLength, row.sliderLength);
        EXPECT_EQ(record.placement, row.placement);
        EXPECT_EQ(record.controlKind, row.controlKind);
        // Control kinds 1, 2 and 3 all occur in the rows, and each must map to Indexed.
        EXPECT_EQ(controlTypeFor(record), TKControlType::Indexed);
        EXPECT_EQ(record.unitCode, row.unitCode);
        EXPECT_EQ(record.textCode, row.textCode);
        EXPECT_EQ(record.popupAccent, row.popupAccent);
        EXPECT_EQ(record.hiddenChoices, std::vector<bool>(row.hiddenChoiceFlags, false));
        // One area per choice: the value area moved to the control's place on the canvas.
        EXPECT_EQ(record.choiceAreas, std::vector<TKRect>(record.choices.size(), choiceAreas[i]));
        // Checks the literal table above against the sum it stands for, so the two cannot drift
        // apart. The outer parentheses keep the macro from splitting its argument at the commas
        // inside the braces.
        EXPECT_EQ(choiceAreas[i], (TKRect { row.bounds.x + row.valueArea.x, row.bounds.y + row.valueArea.y,
                                            row.valueArea.width, row.valueArea.height }));
    }
}

TEST(ParamDefinitions, ValuesSharedByAllFiveRecords)
{
    for (const TKParamSpec& r : paramDefinitions)
    {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.dragHorizontal);
        EXPECT_FALSE(r.dragInverted);
        for (const StepRatio& step : r.stepRatios)
            EXPECT_EQ(step, (StepRatio { 1, 1 }));
        // Parameter indices start at 0, so -1 cannot be mistaken for the power parameter.
        EXPECT_EQ(r.lowerPartner, -1);
        EXPECT_EQ(r.upperPartner, -1);
        EXPECT_EQ(r.partnerRatio, -1.0f);
        EXPECT_EQ(r.valueMode, 0);
        EXPECT_EQ(r.unitScaling, 0);
        EXPECT_EQ(r.auxCode, 0);
        EXPECT_EQ(r.uiElementId, -1);
        EXPECT_EQ(r.referenceValue, 0.0f);
        EXPECT_FALSE(r.adaptiveDecimals);
        EXPECT_FALSE(r.altBounds.isSet);
        EXPECT_EQ(r.altBounds.rect, TKRect {});
        EXPECT_TRUE(r.hitExclusions.empty());
        // Ends the test unless there is exactly one style, as the next line reads element 0.
        ASSERT_EQ(r.textStyles.size(), 1u);
        EXPECT_EQ(r.textStyles[0], (TKParamSpec::TextStyle { 4, 18.0f, {} }));
        // The lists are joined in one check: a failure gives the record's name through the trace,
        // but not which list was filled.
        EXPECT_TRUE(r.linkedParameters.empty() && r.metaLinkList.empty() && r.shownForValue.empty()
                    && r.hiddenForValue.empty() && r.metaLinkMap.empty() && r.metaLinkTargets.empty());
        EXPECT_EQ(r.metaLinkSource, 0);
        EXPECT_FALSE(r.metaLinkEnabled);
        EXPECT_EQ(r.derivedSource, 0);
        EXPECT_FALSE(r.derivedActive);
        EXPECT_EQ(r.derivedCondition, 0);
        EXPECT_EQ(r.derivedInvert, 0);
        EXPECT_TRUE(r.layoutOverrides.empty() && r.layoutRestrictedValues.empty() && r.snapPoints.empty()
                    && r.clickZones.empty() && r.typedValues.empty() && r.typedPatterns.empty()
                    && r.auxEntries.empty() && r.languageOffsets.empty());
        EXPECT_EQ(r.disableMode, 0);
        EXPECT_TRUE(r.overridingDisablers.empty());
        EXPECT_EQ(r.containerIndex, -1);
        EXPECT_EQ(r.auxCodes, (std::array<uint8_t, 4> { 1, 5, 3, 0 }));
        EXPECT_EQ(r.groupIds, (std::array<int32_t, 3> { 0, 0, 0 }));
        EXPECT_FALSE(r.groupFlag);
    }
}

TEST(ParamDefinitions, DisablingRuleTables)
{
    using Rules = std::map<float, std::vector<int>>;
    // Each map goes from an exact value of the source to the parameters it disables. Bit depth,
    // row 1, disables 2, 3 and 4 at "32 Bit" (5) and at "Pass Thru" (6), and has no entry for
    // other depths.
    const Rules parameterRules[] = { { { 0.0f, { 1, 2, 3, 4 } } }, { { 5.0f, { 2, 3, 4 } }, { 6.0f, { 2, 3, 4 } } }, { { 0.0f, { 3, 4 } } }, {}, {} };
    // Compared as vectors, so the order must match as well, even though it is not ascending.
    const std::vector<int> targets[] = { { 3, 1, 2, 4 }, { 3, 2, 4 }, { 3, 4 }, {}, {} };
    for (int i = 0; i < 5; ++i)
    {
        const TKParamSpec& r = paramDefinitions[i];
        EXPECT_EQ(r.disablesParameters, parameterRules[i]) << r.name;
        EXPECT_EQ(r.disableTargets, targets[i]) << r.name;
        if (i != 0)
        {
            EXPECT_TRUE(r.disablesElements.empty() && r.elementTargets.empty()) << r.name;
        }
    }
    // The rule and the target list name the same three elements in different orders, and each is
    // compared in its own order.
    EXPECT_EQ(paramDefinitions[0].disablesElements, (Rules { { 0.0f, { 2, 0, 1 } } }));
    EXPECT_EQ(paramDefinitions[0].elementTargets, (std::vector<int> { 1, 0, 2 }));
}

// Holds the records to rules that do not depend on the literal rows of the other tests, so a new
// or edited record is checked even where those rows were changed along with it.
TEST(ParamDefinitions, RecordsAreWellFormed)
{
    for (std::size_t i = 0; i < paramDefinitions.size(); ++i)
    {
        const TKParamSpec& r = paramDefinitions[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.index, static_cast<int>(i));
        EXPECT_LE(r.minValue, r.defaultValue);
        EXPECT_LE(r.defaultValue, r.maxValue);
        const auto count = static_cast<std::size_t>(r.choiceCount);
        EXPECT_EQ(r.choices.size(), count);
        EXPECT_EQ(r.choiceAreas.size(), count);
        EXPECT_EQ(r.choiceTooltips.size(), count);
        // Either no flags at all, as for the power control, or one per choice, as for bit depth
        // with 7.
        EXPECT_TRUE(r.hiddenChoices.empty() || r.hiddenChoices.size() == count);
        for (const auto& [value, list] : r.disablesParameters)
            for (int target : list)
            {
                // disabledParameters asks only about listed targets, so a rule target left out of
                // the list would be skipped there.
                EXPECT_NE(std::find(r.disableTargets.begin(), r.disableTargets.end(), target), r.disableTargets.end());
                EXPECT_TRUE(target >= 0 && target < 5);
            }
        for (const auto& [value, list] : r.disablesElements)
            for (int element : list)
            {
                EXPECT_NE(std::find(r.elementTargets.begin(), r.elementTargets.end(), element), r.elementTargets.end());
                // Each element a rule names must exist in uiElements, or a lookup of its id would
                // throw.
                EXPECT_EQ(uiElements.count(element), 1u);
            }
    }
}

TEST(ParamDefinitions, DisablingRulesOverPlainValues)
{
    // Values in index order: power, bit depth, dither amount, auto blanking, noise shaping.
    struct Case
    {
        Values values;
        std::set<int> disabled;
        std::set<int> dimmed;
    };
    // With power off, parameter 0 itself is not in the disabled set, because no rule targets it.
    // The fifth case sets auto blanking to 0 and noise shaping to 4, two records without rules, so
    // nothing is disabled.
    const Case cases[] = {
        { { 1, 6, 2, 1, 0 }, { 2, 3, 4 }, {} }, // the defaults: "Pass Thru"
        { { 1, 4, 2, 1, 0 }, {}, {} },          // "24 Bit" disables nothing
        { { 1, 5, 2, 1, 0 }, { 2, 3, 4 }, {} }, // "32 Bit"
        { { 1, 2, 0, 1, 0 }, { 3, 4 }, {} },    // dither "None"
        { { 1, 2, 1, 0, 4 }, {}, {} },
        { { 1, 6, 0, 1, 0 }, { 2, 3, 4 }, {} },
        { { 0, 4, 2, 1, 0 }, { 1, 2, 3, 4 }, { 0, 1, 2 } }, // power off
        { { 0, 6, 0, 1, 0 }, { 1, 2, 3, 4 }, { 0, 1, 2 } },
        { { 1, 5.0001f, 0.0001f, 1, 0 }, {}, {} }, // only exact values match
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(disabledParameters(c.values), c.disabled)
            << c.values[0] << " " << c.values[1] << " " << c.values[2] << " " << c.values[3] << " " << c.values[4];
        EXPECT_EQ(dimmedElements(c.values), c.dimmed) << c.values[0];
    }
}

TEST(ParamDefinitions, ControlsStayDisabledUntilEveryDisablerReleasesThem)
{
    Values values { 1, 6, 0, 1, 0 }; // "Pass Thru" and dither "None"
    // Parameters 3 and 4 are each held by bit depth at 6 and by dither amount at 0, while
    // parameter 2 is held by bit depth alone.
    EXPECT_EQ(disablerCount(values, 3), 2);
    EXPECT_EQ(disablerCount(values, 4), 2);
    EXPECT_EQ(disablerCount(values, 2), 1);

    values[1] = 2; // "16 Bit": dither amount is released, the others still held by it
    EXPECT_EQ(disabledParameters(values), (std::set<int> { 3, 4 }));

    // Power off and on again restores the state the other rules give.
    const std::set<int> before = disabledParameters(values);
    // Power at 0 adds 1 and 2 to the { 3, 4 } that dither "None" still holds. Back at 1 it adds
    // nothing, so the earlier set returns without having been saved anywhere but in the test.
    values[0] = 0;
    EXPECT_EQ(disabledParameters(values), (std::set<int> { 1, 2, 3, 4 }));
    values[0] = 1;
    EXPECT_EQ(disabledParameters(values), before);
    // The power record is the only one with element rules, and only at 0, so dither "None" dims no
    // element.
    EXPECT_TRUE(dimmedElements(values).empty());
}
