/*
 * Checks how a parameter's value turns into display text and a unit label. The first two tests
 * pass hand-built records, so unit scaling, value labels and single choices are tried apart from
 * the product's own tables. The last test calls the overloads that take a parameter number and so
 * covers the product's labels and their limits.
 */
#include "plugin/ParameterFormatting.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// A numeric record: no choice labels, whole-number steps, the format "%1.0f" and a unit text.
TKParamSpec numericRecord(int32_t unitCode, int32_t precisionMode)
{
    TKParamSpec record;
    record.unitCode = unitCode;
    record.unitScaling = precisionMode;
    record.valueFormat = "%1.0f";
    record.unitSuffix = "u";
    return record;
}

// Its "x" differs from the record's "u", so a unit label taken from here would fail the cases
// below.
const QVNParamSpec wholeSteps { 0, 0.0f, 100000.0f, 0.0f, { 1, 1 }, { 1, 1 }, { 1, 1 }, false, false, false, -1.0f, "x", false, false, false };

TEST(ParameterFormatting, NumericTextsAndUnits)
{
    struct Case
    {
        int32_t unitCode;
        int32_t precisionMode;
        float value;
        const char* text;
        const char* unit;
    };
    // With mode 1 the scaled value keeps three significant digits: 12345 / 1000 = 12.345 gives
    // "12.3". With mode 0 the seconds keep three decimals.
    const Case cases[] = {
        { 5, 1, 12345.0f, "12.3", "kHz" }, // hertz shown in kilohertz from 1000 up
        { 5, 1, 1500.0f, "1.50", "kHz" },
        { 5, 1, 999.0f, "999", "u" },
        { 8, 0, 1500.0f, "1.500", "s" }, // milliseconds shown in seconds from 1000 up
        { 8, 0, 999.0f, "999", "u" },
        { 0, 0, 42.0f, "42", "u" },
    };
    for (const auto& c : cases)
    {
        const TKParamSpec record = numericRecord(c.unitCode, c.precisionMode);
        EXPECT_EQ(formatParameterValue(record, wholeSteps, false, 0, true, c.value).text, c.text) << c.value;
        EXPECT_EQ(parameterUnitLabel(record, wholeSteps, true, c.value), c.unit) << c.value;
    }
}

TEST(ParameterFormatting, ValueLabelsAndSingleChoices)
{
    TKParamSpec labelled = numericRecord(0, 0);
    labelled.specialValueTexts = { { 0.0f, "Off" } };
    // 0.005 still matches the label stored for 0.0, so the lookup has a tolerance.
    const auto off = formatParameterValue(labelled, wholeSteps, false, 0, true, 0.005f);
    EXPECT_EQ(off.text, "Off");
    EXPECT_TRUE(off.fromValueLabel);
    EXPECT_EQ(parameterUnitLabel(labelled, wholeSteps, true, 0.005f), ""); // a value label has no unit

    TKParamSpec single = numericRecord(0, 0);
    single.choices = { "Bypass" };
    single.controlKind = 1;
    EXPECT_EQ(formatParameterValue(single, wholeSteps, false, 0, true, 1.0f).text, "On");
    EXPECT_EQ(formatParameterValue(single, wholeSteps, false, 0, true, 0.0f).text, "Off");
    // With the third argument true the choice's own label is returned, even at 0.
    EXPECT_EQ(formatParameterValue(single, wholeSteps, true, 0, true, 0.0f).text, "Bypass");
}

TEST(ParameterFormatting, ChoiceLabelsOfTheProduct)
{
    EXPECT_EQ(formatParameterValue(1u, false, 0, true, 6.0f).text, "Pass Thru");
    EXPECT_EQ(formatParameterValue(4u, false, 0, true, -0.5f).text, "Optimal"); // truncated toward zero
    EXPECT_EQ(parameterUnitLabel(2u, true, 2.0f), "");
    EXPECT_THROW(formatParameterValue(1u, false, 0, true, 7.0f), std::out_of_range);
    // Truncation leaves -1 as it is, so it throws, while -0.5 above becomes 0.
    EXPECT_THROW(formatParameterValue(1u, false, 0, true, -1.0f), std::out_of_range);
    EXPECT_THROW(formatParameterValue(5u, false, 0, true, 0.0f), std::out_of_range);
}
} // namespace
