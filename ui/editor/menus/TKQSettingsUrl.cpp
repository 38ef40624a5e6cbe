/*
 * Turns plain parameter values into a product-page link and applies such a link to a processor.
 * Writing leaves out parameter 0 and every value equal to its default. Reading first looks for a
 * product slug, then maps the DSP keys to parameter indices and goes through the query twice, once
 * for each pair syntax. Parameters that neither pass named go to their defaults, and all the
 * changes sit between beginPresetChange and endPresetChange.
 */
#include "ui/editor/menus/TKQSettingsUrl.h"

#include "product/ProductDefinition.h"
#include "product/ProductParamDefinitions.h"

#include <cstdio>
#include <map>

namespace TKQSettingsUrl
{
namespace
{
using juce::String;
using juce::StringArray;

constexpr size_t numParameters = juce::TKQAudioProcessor::numParameters;

// General notation with at most six significant digits: whole values print without a point.
String formatValue(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Splits as JUCE tokenises: empty pieces count, text between double quotes is not split.
StringArray split(const String& text, const char* separator)
{
    StringArray pieces;
    pieces.addTokens(text, separator, "\"");
    return pieces;
}

void setPlain(juce::TKQAudioProcessor& processor, size_t index, double plainValue)
{
    // The division treats the range as starting at zero: 25 with a maximum of 100 is sent to the
    // host as 0.25.
    const double maximum = paramDefinition(index).maxValue;
    processor.parameters[index]->setValueNotifyingHost(static_cast<float>(plainValue / maximum));
}

// Sets the parameters that pieces of the query name; marks them named.
void applyPairs(juce::TKQAudioProcessor& processor, const std::map<String, size_t>& keys, const String& query,
                const char* pairSeparator, const char* keySeparator, std::array<bool, numParameters>& named)
{
    for (const auto& piece : split(query, pairSeparator))
    {
        const auto parts = split(piece, keySeparator);
        // An empty piece, such as the one between two adjacent separators, yields no parts at all.
        if (parts.isEmpty())
            continue;
        const auto found = keys.find(parts[0]);
        if (found == keys.end())
            continue;
        named[found->second] = true;
        // A key without a separator still counts as named: StringArray returns an empty string for
        // the absent parts[1], which reads as 0. When a key is repeated, the last value stays.
        setPlain(processor, found->second, parts[1].getDoubleValue());
    }
}
} // namespace

String parametersToUrl(const PlainValues& plainValues)
{
    String query = "?";
    for (size_t index = 1; index < numParameters; ++index)
    {
        const auto& record = paramDefinition(index);
        // Exact comparison: only a value that is exactly the default is left out (NaN is written).
        if (plainValues[index] == record.defaultValue)
            continue;
        query << record.dspKeys.front() << "=" << formatValue(plainValues[index]) << "&";
    }
    // Drops the trailing "&", or the lone "?" when every value is at its default.
    return String(productPageURL) + "/" + String(productVersion) + query.dropLastCharacters(1);
}

String currentSettingsUrl(const juce::TKQAudioProcessor& processor)
{
    PlainValues values {};
    for (size_t index = 0; index < numParameters; ++index)
        values[index] = processor.parameters[index]->value.load();
    return parametersToUrl(values);
}

bool mayHoldSettings(const String& text)
{
    // Tested first, so that a huge clipboard is not searched for the slugs.
    if (text.length() > maxTextLength)
        return false;
    for (const auto& slug : productSlugs)
        if (text.contains(String(slug)))
            return true;
    return false;
}

PasteOutcome pasteParametersFromText(juce::TKQAudioProcessor& processor, const String& text)
{
    if (!mayHoldSettings(text))
        return PasteOutcome::refused;

    // Any key of a parameter is accepted here, although parametersToUrl writes only the first one.
    std::map<String, size_t> keys;
    for (size_t index = 0; index < numParameters; ++index)
        for (const char* key : paramDefinition(index).dspKeys)
            keys.emplace(key, index);

    String before = processor.pluginState.getLastPresetRecorded();
    if (before.isEmpty())
        before = defaultPresetUuid;
    // Must come before the first parameter is set, or that change would fall outside the single
    // undo step.
    processor.parameterManager.beginPresetChange(before);

    // The query is what lies between the first "?" and the next one, if any. Without a "?" it is
    // empty, so every parameter goes to its default.
    const auto tokens = split(text, "?");
    const String query = tokens.size() < 2 ? String() : tokens[1];
    std::array<bool, numParameters> named {};
    // Both passes read the same query, and the wrong one finds nothing: split at "/" and ":",
    // "a=1&b=2" stays one piece that matches no key.
    applyPairs(processor, keys, query, "&", "=", named);
    applyPairs(processor, keys, query, "/", ":", named);
    for (size_t index = 0; index < numParameters; ++index)
        if (!named[index])
            setPlain(processor, index, paramDefinition(index).defaultValue);

    processor.parameterManager.endPresetChange({});
    return PasteOutcome::applied;
}
} // namespace TKQSettingsUrl
