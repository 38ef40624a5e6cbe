/*
 * Turns a parameter's plain value into display text and a matching unit. The text comes from the
 * first source that applies: translated choices, plain choices, a fixed label close to the value,
 * then a printf-style number. The unit is worked out in a separate call that repeats the number's
 * switch points, 1000 Hz and 1000 ms, so a threshold changed in one place must change in the
 * other.
 */
#include "plugin/ParameterFormatting.h"

#include "product/ParameterSnapping.h"
#include "product/ProductDSPDefinition.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"

#include <array>
#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>

namespace
{
// The keys of translated labels, by language index; any other index has the empty code.
std::string languageCode(int language)
{
    constexpr std::array<const char*, 13> codes { "en", "ko", "ja", "pt", "fr", "it", "es",
                                                  "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none" };
    if (language < 0 || language >= static_cast<int>(codes.size()))
        return {};
    return codes[static_cast<size_t>(language)];
}

// The label index of a plain value: truncated toward zero, so -1 < v < 0 reads as label 0.
size_t choiceIndex(float plainValue)
{
    // Written as a negation so that NaN, which fails the comparison, throws here instead of
    // reaching the cast.
    if (!(plainValue > -1.0f))
        throw std::out_of_range("parameter value below the first choice");
    return static_cast<size_t>(static_cast<uint64_t>(plainValue));
}

// The first entry strictly within 0.01 wins, so 0.005 matches a label at 0 and 0.02 does not. The
// result points into the record and lives no longer than it.
const TKParamSpec::ValueText* matchingValueLabel(const TKParamSpec& record, float plainValue)
{
    for (const auto& entry : record.specialValueTexts)
        if (std::fabs(plainValue - entry.value) < 0.01f && entry.text != nullptr && *entry.text != '\0')
            return &entry;
    return nullptr;
}

juce::String decimalsFormat(int decimals)
{
    return "%0." + juce::String(decimals) + "f";
}

juce::String numericText(const TKParamSpec& record, const QVNParamSpec& dspSpec, bool keepFormatForZero, float v)
{
    juce::String format = record.valueFormat != nullptr ? record.valueFormat : "";
    // The plus is literal text in the format: "+%0.1f" would print -3 as "+-3.0" and zero as
    // "+0.0".
    if (v <= 0.0f && format.startsWith("+"))
        format = format.substring(1);
    const double value = v;

    // 1500 reads "1.50" and 12000 reads "12.0"; parameterUnitLabel supplies the kHz under the same
    // conditions.
    if (v >= 1000.0f && record.unitScaling == TKUnitScaling::kilohertz && record.unitCode == TKUnitCode::hertz)
        return juce::String::formatted(v < 10000.0f ? "%0.2f" : "%0.1f", value / 1000.0);

    if (record.unitScaling == TKUnitScaling::decimalsFromStep)
    {
        const int32_t d = dspSpec.gridStep.denominator;
        const bool significantDigits = dspSpec.threeDigitGrid && !dspSpec.threeDigitStepping;
        // A denominator of 100 gives two decimals, or three when finerBelowTen adds a digit. The
        // value itself plays no part, so the count stays the same over the whole range.
        const double denominator = significantDigits ? d : (dspSpec.finerBelowTen ? 10.0 * d : d);
        const int decimals = static_cast<int>(std::round(std::max(std::log10(denominator), 0.0)));
        return juce::String::formatted(decimalsFormat(decimals), value);
    }

    // Enough decimals to show one step of the value grid.
    const StepRatio step = stepForValue(dspSpec, TKStepMode::fine, v);
    // A step of 1/20 has a logarithm of about -1.3, rounded up to two decimals because one could
    // not show 0.05. Steps of 1 or more need none.
    const double stepLog = std::log10(static_cast<double>(step.numerator) / step.denominator);
    const int decimals = stepLog < 0.0 ? static_cast<int>(std::ceil(-stepLog)) : 0;

    if (v != 0.0f && record.adaptiveDecimals && std::fabs(v) < 10.0f)
    {
        // Only the precision is replaced, so with two decimals "%0.1f dB" would become "%0.2f dB".
        const std::string adapted = std::regex_replace(format.toStdString(), std::regex(R"(\.(\d+)f)"),
                                                       "." + std::to_string(decimals) + "f");
        return juce::String::formatted(juce::String(adapted), value);
    }
    // Dividing by 1000 moves the step three places down, hence the three extra decimals: with
    // whole-millisecond steps 1234 reads "1.234".
    if (record.unitCode == TKUnitCode::milliseconds)
        return v >= 1000.0f ? juce::String::formatted(decimalsFormat(decimals + 3), value / 1000.0)
                            : juce::String::formatted(decimalsFormat(decimals), value);
    if (v == 0.0f && !keepFormatForZero && record.textCode == TKTextCode::compact)
        return juce::String::formatted("%0.0f", value);
    return juce::String::formatted(format, value);
}
} // namespace

FormattedParameterValue formatParameterValue(const TKParamSpec& record, const QVNParamSpec& dspSpec,
                                             bool singleChoiceAsLabel, int language, bool keepFormatForZero,
                                             float plainValue)
{
    if (!record.translatedChoices.empty())
    {
        // A language without labels of its own falls through to the untranslated choices.
        const auto translated = record.translatedChoices.find(languageCode(language));
        if (translated != record.translatedChoices.end())
            return { juce::String::fromUTF8(translated->second.at(choiceIndex(plainValue)).c_str()), false };
    }

    if (record.choices.size() >= 2)
        return { juce::String::fromUTF8(record.choices.at(choiceIndex(plainValue))), false };
    if (record.choices.size() == 1)
    {
        if (record.controlKind == TKControlKind::indexedSwitch && !singleChoiceAsLabel)
            return { plainValue > 0.0f ? "On" : "Off", false };
        return { juce::String::fromUTF8(record.choices.front()), false };
    }

    if (const auto* label = matchingValueLabel(record, plainValue))
        return { juce::String::fromUTF8(label->text), true };

    return { numericText(record, dspSpec, keepFormatForZero, plainValue), false };
}

FormattedParameterValue formatParameterValue(unsigned int index, bool singleChoiceAsLabel, int language,
                                             bool keepFormatForZero, float plainValue)
{
    // Both tables are read with the same index, so their entries must stay in step.
    return formatParameterValue(paramDefinition(index), paramSpecs.at(index), singleChoiceAsLabel, language,
                                keepFormatForZero, plainValue);
}

juce::String parameterUnitLabel(const TKParamSpec& record, const QVNParamSpec& dspSpec, bool alwaysUnit,
                                float plainValue)
{
    if (matchingValueLabel(record, plainValue) != nullptr)
        return {};
    if (record.unitScaling == TKUnitScaling::kilohertz && plainValue >= 1000.0f && record.unitCode == TKUnitCode::hertz)
        return "kHz";
    if (plainValue >= 1000.0f && record.unitCode == TKUnitCode::milliseconds)
        return "s";
    // The text is formatted again just to measure it: "5" keeps its unit, while "12" and "-5" lose
    // it. Values shown in kHz or s have returned above and keep theirs.
    if (!alwaysUnit && record.textCode == TKTextCode::compact
        && formatParameterValue(record, dspSpec, true, 0, false, plainValue).text.length() >= 2)
        return {};
    return record.unitSuffix != nullptr ? juce::String::fromUTF8(record.unitSuffix) : juce::String();
}

juce::String parameterUnitLabel(unsigned int index, bool alwaysUnit, float plainValue)
{
    return parameterUnitLabel(paramDefinition(index), paramSpecs.at(index), alwaysUnit, plainValue);
}
