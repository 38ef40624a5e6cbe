/*
 * Checks the parameter record as a value type and then the small decisions made from its tables.
 * One helper fills a record and another compares two records field by field, and together they
 * show that copies and self-assignment lose and share nothing. The remaining tests fill just the
 * fields they need and ask which parameters or elements a value disables, what it shows or hides,
 * and which control class a record gets.
 */
#include "product/TKControlType.h"
#include "product/TKParamSpec.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

namespace
{
// A record with every field away from its default and every container filled.
TKParamSpec populatedRecord()
{
    // A field added to the record needs a line here and one in expectSameRecord; without both, a
    // copy that drops it would go unnoticed.
    TKParamSpec r;
    r.index = 3;
    r.displayRow = 2;
    r.defaultValue = 0.5f;
    r.minValue = -1.0f;
    r.maxValue = 8.0f;
    r.dragHorizontal = true;
    r.stepRatios = { { { 1, 2 }, { 3, 4 }, { 5, 6 } } };
    r.name = "Name";
    r.identifier = "Identifier";
    r.linkedParameters = { 1, 2 };
    r.metaLinkList = { 4 };
    r.themeColours = { { { 0.1f, 0.2f, 0.3f }, { 0.4f, 0.5f, 0.6f } } };
    r.bounds = { 1, 2, 3, 4 };
    r.valueArea = { 5, 6, 7, 8 };
    r.markerArea = { 9, 10, 11, 12 };
    r.altBounds = { { 13, 14, 15, 16 }, true };
    r.hitExclusions = { { 1, 1, 2, 2 } };
    r.cornerRadius = 3.0f;
    r.dspKeys = { "k1", "k2" };
    r.lowerPartner = 1;
    r.upperPartner = 2;
    r.partnerRatio = 0.5f;
    r.unitCode = 5;
    r.controlKind = 7;
    r.textCode = 10;
    r.auxCode = 9;
    r.textStyles = { { 4, 18.0f, { { "weight", 700 } } } };
    r.valueMode = 1;
    r.hostKind = 2;
    r.unitScaling = 1;
    r.placement = 4;
    r.uiElementId = 2;
    r.referenceValue = 440.0f;
    r.adaptiveDecimals = true;
    r.sliderLength = 120;
    r.choiceAreas = { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } };
    r.choices = { "A", "B" };
    r.translatedChoices = { { "fr", { "Un", "Deux" } } };
    r.choiceTooltips = { "Tip A", "Tip B" };
    r.unitSuffix = "Hz";
    r.valueFormat = "%0.2f";
    r.specialValueTexts = { { 0.0f, "Off" } };
    r.shownForValue = { { 1 }, { 2 } };
    r.hiddenForValue = { { 2 }, { 1 } };
    r.disablesParameters = { { 0.0f, { 1 } } };
    r.disableTargets = { 1 };
    r.disableMode = 1;
    r.overridingDisablers = { 0 };
    r.disablesElements = { { 1.0f, { 0 } } };
    r.elementTargets = { 0 };
    r.metaLinkMap = { { 2u, { 3 } } };
    r.metaLinkSource = 1;
    r.metaLinkEnabled = true;
    r.metaLinkTargets = { 2 };
    r.derivedSource = 2;
    r.derivedActive = true;
    r.derivedCondition = 1;
    r.derivedInvert = 1;
    // One override carries a value and the other an empty checked value, so copying and comparing
    // meet both states.
    r.layoutOverrides = { { { 1, -1 }, { 0, QVNChecked<float>(2.0f) } }, { { 0, 0 }, { 3, QVNChecked<float>() } } };
    r.layoutRestrictedValues = { { 1, { { 0, 0 }, { 1, 1 } } } };
    r.snapPoints = { 0.0f, 0.5f };
    r.clickZones = { { 1.0f, 0.0f, 5.0f } };
    r.choiceCount = 2.0f;
    r.typedValues = { 44100.0f, 48000.0f };
    // These two patterns go with the probe texts in samePatterns; a changed pattern needs probes
    // that still tell it apart.
    r.typedPatterns = { std::regex("^a+$"), std::regex("^b[0-9]$") };
    r.dragInverted = true;
    r.auxEntries = { { 1.5f, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } } };
    r.hiddenChoices = { false, true };
    r.containerIndex = 1;
    r.auxCodes = { 1, 5, 3, 0 };
    r.popupAccent = true;
    r.groupIds = { 1, 2, 3 };
    r.groupFlag = true;
    r.languageOffsets = { { "ja", { 1.0f, -2.0f } } };
    return r;
}

// Two overrides without a value count as equal when their modes match. The value is read only
// after both sides are known to be valid.
bool sameOverride(const TKParamSpec::LayoutOverride& a, const TKParamSpec::LayoutOverride& b)
{
    return a.mode == b.mode && a.value.isValid() == b.value.isValid()
           && (!a.value.isValid() || a.value.value() == b.value.value());
}

// Patterns cannot be compared directly: the copies must accept the same texts.
bool samePatterns(const std::vector<std::regex>& a, const std::vector<std::regex>& b)
{
    if (a.size() != b.size())
        return false;
    // Patterns are compared pairwise by position, so their order counts. For the filled record,
    // "a" and "aaa" match just the first pattern, "b1" just the second, and "b" and "x" neither.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (const char* probe : { "a", "aaa", "b1", "b", "x" })
            if (std::regex_match(probe, a[i]) != std::regex_match(probe, b[i]))
                return false;
    return true;
}

// Relies on the two records being called a and b where it is used, and prints the field name
// because the values alone would not identify it.
#define EXPECT_SAME_FIELD(field) EXPECT_EQ(a.field, b.field) << #field

// Most checks let the comparison go on, so one run reports every differing field. It must return
// void because the ASSERT inside leaves by a plain return.
void expectSameRecord(const TKParamSpec& a, const TKParamSpec& b)
{
    EXPECT_SAME_FIELD(index);
    EXPECT_SAME_FIELD(displayRow);
    EXPECT_SAME_FIELD(defaultValue);
    EXPECT_SAME_FIELD(minValue);
    EXPECT_SAME_FIELD(maxValue);
    EXPECT_SAME_FIELD(dragHorizontal);
    EXPECT_SAME_FIELD(stepRatios);
    EXPECT_SAME_FIELD(name);
    EXPECT_SAME_FIELD(identifier);
    EXPECT_SAME_FIELD(linkedParameters);
    EXPECT_SAME_FIELD(metaLinkList);
    EXPECT_SAME_FIELD(themeColours);
    EXPECT_SAME_FIELD(bounds);
    EXPECT_SAME_FIELD(valueArea);
    EXPECT_SAME_FIELD(markerArea);
    EXPECT_SAME_FIELD(altBounds);
    EXPECT_SAME_FIELD(hitExclusions);
    EXPECT_SAME_FIELD(cornerRadius);
    EXPECT_SAME_FIELD(dspKeys);
    EXPECT_SAME_FIELD(lowerPartner);
    EXPECT_SAME_FIELD(upperPartner);
    EXPECT_SAME_FIELD(partnerRatio);
    EXPECT_SAME_FIELD(unitCode);
    EXPECT_SAME_FIELD(controlKind);
    EXPECT_SAME_FIELD(textCode);
    EXPECT_SAME_FIELD(auxCode);
    EXPECT_SAME_FIELD(textStyles);
    EXPECT_SAME_FIELD(valueMode);
    EXPECT_SAME_FIELD(hostKind);
    EXPECT_SAME_FIELD(unitScaling);
    EXPECT_SAME_FIELD(placement);
    EXPECT_SAME_FIELD(uiElementId);
    EXPECT_SAME_FIELD(referenceValue);
    EXPECT_SAME_FIELD(adaptiveDecimals);
    EXPECT_SAME_FIELD(sliderLength);
    EXPECT_SAME_FIELD(choiceAreas);
    EXPECT_SAME_FIELD(choices);
    EXPECT_SAME_FIELD(translatedChoices);
    EXPECT_SAME_FIELD(choiceTooltips);
    EXPECT_SAME_FIELD(unitSuffix);
    EXPECT_SAME_FIELD(valueFormat);
    EXPECT_SAME_FIELD(specialValueTexts);
    EXPECT_SAME_FIELD(shownForValue);
    EXPECT_SAME_FIELD(hiddenForValue);
    EXPECT_SAME_FIELD(disablesParameters);
    EXPECT_SAME_FIELD(disableTargets);
    EXPECT_SAME_FIELD(disableMode);
    EXPECT_SAME_FIELD(overridingDisablers);
    EXPECT_SAME_FIELD(disablesElements);
    EXPECT_SAME_FIELD(elementTargets);
    EXPECT_SAME_FIELD(metaLinkMap);
    EXPECT_SAME_FIELD(metaLinkSource);
    EXPECT_SAME_FIELD(metaLinkEnabled);
    EXPECT_SAME_FIELD(metaLinkTargets);
    EXPECT_SAME_FIELD(derivedSource);
    EXPECT_SAME_FIELD(derivedActive);
    EXPECT_SAME_FIELD(derivedCondition);
    EXPECT_SAME_FIELD(derivedInvert);
    // The sizes must match before the loop, which tests only the first iterator for its end; with
    // fewer entries in b the second would run past its own.
    ASSERT_EQ(a.layoutOverrides.size(), b.layoutOverrides.size());
    // Walking both containers in step works because equal contents come out in the same key order.
    // The overrides go through sameOverride, since an empty one has no value to compare.
    for (auto ia = a.layoutOverrides.begin(), ib = b.layoutOverrides.begin(); ia != a.layoutOverrides.end(); ++ia, ++ib)
    {
        EXPECT_TRUE(ia->first == ib->first) << "layoutOverrides";
        EXPECT_TRUE(sameOverride(ia->second, ib->second)) << "layoutOverrides";
    }
    EXPECT_SAME_FIELD(layoutRestrictedValues);
    EXPECT_SAME_FIELD(snapPoints);
    EXPECT_SAME_FIELD(clickZones);
    EXPECT_SAME_FIELD(choiceCount);
    EXPECT_SAME_FIELD(typedValues);
    EXPECT_TRUE(samePatterns(a.typedPatterns, b.typedPatterns)) << "typedPatterns";
    EXPECT_SAME_FIELD(dragInverted);
    EXPECT_SAME_FIELD(auxEntries);
    EXPECT_SAME_FIELD(hiddenChoices);
    EXPECT_SAME_FIELD(containerIndex);
    EXPECT_SAME_FIELD(auxCodes);
    EXPECT_SAME_FIELD(popupAccent);
    EXPECT_SAME_FIELD(groupIds);
    EXPECT_SAME_FIELD(groupFlag);
    EXPECT_SAME_FIELD(languageOffsets);
}
} // namespace

TEST(TKParamSpec, DefaultRecordIsEmptyWithZeroStepsAndNoAltBounds)
{
    const TKParamSpec r;
    // A default step is zero over one, so the denominator is never zero even before a step is set.
    for (const StepRatio& step : r.stepRatios)
        EXPECT_EQ(step, (StepRatio { 0, 1 }));
    EXPECT_EQ(r.themeColours, TKThemeColours {});
    EXPECT_EQ(r.bounds, TKRect {});
    EXPECT_FALSE(r.altBounds.isSet);
    EXPECT_EQ(r.metaLinkSource, 0);
    EXPECT_FALSE(r.metaLinkEnabled);
    EXPECT_EQ(r.derivedSource, 0);
    EXPECT_FALSE(r.derivedActive);
    EXPECT_EQ(r.derivedCondition, 0);
    EXPECT_TRUE(r.choices.empty() && r.translatedChoices.empty() && r.disablesParameters.empty()
                && r.layoutOverrides.empty() && r.typedPatterns.empty() && r.languageOffsets.empty());
}

// Covers the copy constructor and the assignment operator separately, then changes the original to
// prove that neither copy still depends on it.
TEST(TKParamSpec, CopiesAreDeepInEveryField)
{
    TKParamSpec original = populatedRecord();
    const TKParamSpec constructed(original);
    TKParamSpec assigned;
    // Kept apart from the declaration, because writing both on one line would call the copy
    // constructor instead.
    assigned = original;
    expectSameRecord(constructed, original);
    expectSameRecord(assigned, original);

    // Changing the original's containers leaves the copies alone.
    original.choices.push_back("C");
    // Changes an element inside a nested container, which would show through if only the outer
    // level had been copied.
    original.translatedChoices["fr"][0] = "Zéro";
    original.disablesParameters[0.0f].push_back(4);
    original.layoutOverrides.clear();
    // The new pattern accepts "x", which is one of the probes and is refused by both filled
    // patterns, so a shared pattern would be noticed.
    original.typedPatterns[0] = std::regex("^x$");
    original.languageOffsets["ja"].dx = 9.0f;
    // A newly built record stands in for the original, which no longer holds the values that the
    // copies should have.
    const TKParamSpec reference = populatedRecord();
    expectSameRecord(constructed, reference);
    expectSameRecord(assigned, reference);
    // Checks the override values directly as well, independent of the comparison helper.
    EXPECT_EQ(constructed.layoutOverrides.at({ 1, -1 }).value.value(), 2.0f);
    EXPECT_FALSE(constructed.layoutOverrides.at({ 0, 0 }).value.isValid());
}

// An assignment that cleared its target before reading the source would empty the record here. The
// reference makes both sides the same object without spelling out record = record, which compilers
// may warn about.
TEST(TKParamSpec, SelfAssignmentChangesNothing)
{
    TKParamSpec record = populatedRecord();
    const TKParamSpec& alias = record;
    record = alias;
    expectSameRecord(record, populatedRecord());
}

// The first number decides and the second only breaks ties, so -1 with 5 comes before 0 with 0.
// The last check matters for use as a map key: a pair must never order before itself, or lookups
// would break.
TEST(TKParamSpec, LayoutPairsOrderByInputThenOutput)
{
    using Pair = TKParamSpec::LayoutPair;
    EXPECT_TRUE((Pair { -1, 5 } < Pair { 0, 0 }));
    EXPECT_TRUE((Pair { 1, 0 } < Pair { 1, 1 }));
    EXPECT_FALSE((Pair { 1, 1 } < Pair { 1, 1 }));
}

// Two conditions must both hold: a rule for exactly this value names the target, and the target is
// in the separate target list.
TEST(TKParamSpec, DisablingMatchesExactValuesAndOnlyListedTargets)
{
    TKParamSpec r;
    r.disablesParameters = { { 0.0f, { 1, 2 } }, { 3.0f, { 4 } } };
    r.disableTargets = { 1, 4 }; // 2 is listed in a rule but never updated
    r.disablesElements = { { 0.0f, { 0, 1 } } };
    r.elementTargets = { 0 };

    struct Case
    {
        float value;
        // A parameter index in the first table and an element id in the second.
        int target;
        bool disabled;
    };
    // At 0, target 2 fails because it is not in the target list, and target 4 because only the
    // rule for 3 names it. -0.0 equals 0.0 and so matches. NaN must match nothing, which a bare
    // lookup in an ordered map does not ensure, as NaN is neither less nor greater than any key.
    const Case parameterCases[] = {
        { 0.0f, 1, true },
        { 0.0001f, 1, false },
        { -0.0f, 1, true },
        { 0.0f, 2, false },
        { 0.0f, 4, false },
        { 3.0f, 4, true },
        { 3.0f, 1, false },
        { 2.9999f, 4, false },
        { std::numeric_limits<float>::quiet_NaN(), 1, false },
    };
    for (const Case& c : parameterCases)
        EXPECT_EQ(r.disablesParameter(c.value, c.target), c.disabled) << c.value << " -> " << c.target;

    const Case elementCases[] = { { 0.0f, 0, true }, { 0.0f, 1, false }, { 1.0f, 0, false }, { 0.0001f, 0, false }, { std::numeric_limits<float>::quiet_NaN(), 0, false } };
    for (const Case& c : elementCases)
        EXPECT_EQ(r.disablesElement(c.value, c.target), c.disabled) << c.value << " -> element " << c.target;

    // Without rules or targets nothing is disabled, not even parameter or element 0.
    EXPECT_FALSE(TKParamSpec {}.disablesParameter(0.0f, 0));
    EXPECT_FALSE(TKParamSpec {}.disablesElement(0.0f, 0));
}

TEST(TKParamSpec, VisibilityAppliesOnlyWhereBothTablesReachTheValue)
{
    TKParamSpec r;
    // Deliberately one row longer than the table below, so that value 2 has a row to hide but none
    // to show.
    r.hiddenForValue = { { 1 }, { 2 }, { 3 } };
    r.shownForValue = { { 4 }, { 0 } };

    const auto atZero = r.visibilityFor(0.0f);
    EXPECT_EQ(atZero.hidden, (std::vector<int> { 1 }));
    EXPECT_EQ(atZero.shown, (std::vector<int> { 4 }));
    const auto atOne = r.visibilityFor(1.7f); // truncated
    EXPECT_EQ(atOne.hidden, (std::vector<int> { 2 }));
    EXPECT_EQ(atOne.shown, (std::vector<int> { 0 }));
    // 2.0 reaches only the longer table and 3.0 neither, and both must give two empty lists. The
    // other three cannot become an index at all: converting 1.0e30 or NaN to int is undefined, so
    // the range has to be checked before the conversion.
    for (float outside : { 2.0f, 3.0f, -1.0f, 1.0e30f, std::numeric_limits<float>::quiet_NaN() })
    {
        const auto none = r.visibilityFor(outside);
        EXPECT_TRUE(none.hidden.empty() && none.shown.empty()) << outside;
    }
}

// The kind alone picks the class, except for kind 0, where a lower partner turns the slider into a
// range.
TEST(TKParamSpec, ControlKindSelectsTheControlClass)
{
    struct Case
    {
        int kind;
        int lowerPartner;
        TKControlType expected;
    };
    // Partner 0 is a real parameter index, so only a negative partner means none. Kind 3 with
    // partner 2 shows that other kinds ignore the partner, and kinds without a class, including -1
    // and 14, give None.
    const Case cases[] = {
        { 0, -1, TKControlType::Slider },
        { 0, 0, TKControlType::Range },
        { 0, 3, TKControlType::Range },
        { 1, -1, TKControlType::Indexed },
        { 2, -1, TKControlType::Indexed },
        { 3, 2, TKControlType::Indexed },
        { 13, -1, TKControlType::Indexed },
        { 6, -1, TKControlType::Number },
        { 7, -1, TKControlType::Toggle },
        { 8, -1, TKControlType::Toggle },
        { 11, -1, TKControlType::Blank },
        { 12, -1, TKControlType::Sketch },
        { 4, -1, TKControlType::None },
        { 5, -1, TKControlType::None },
        { 9, -1, TKControlType::None },
        { 10, -1, TKControlType::None },
        { 14, -1, TKControlType::None },
        { -1, -1, TKControlType::None },
    };
    for (const Case& c : cases)
    {
        // Only the two deciding fields are set; the rest of the record keeps its defaults and must
        // not matter.
        TKParamSpec record;
        record.controlKind = c.kind;
        record.lowerPartner = c.lowerPartner;
        EXPECT_EQ(controlTypeFor(record), c.expected) << "kind " << c.kind << " partner " << c.lowerPartner;
    }
}
