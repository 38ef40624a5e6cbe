#include "plugin/TKQMidiMapJson.h"

#include "base/NestingLimitedJson.h"
#include "plugin/TKQMidiMapEntry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
// An integral JSON number, or nothing.
std::optional<int64_t> integerOf(const nlohmann::json& value)
{
    // Unsigned first: one above the int64 range would wrap to a negative number.
    if (value.is_number_unsigned())
    {
        const auto number = value.get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::optional<int64_t>(static_cast<int64_t>(number))
                                                                                    : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_float())
    {
        // Only a float that is exactly a small integer, as 7.0; the range checks follow.
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) <= 1.0e6)
            return static_cast<int64_t>(number);
    }
    return std::nullopt;
}

bool addEntry(const nlohmann::json& item, juce::TKQMidiMap& map)
{
    if (!item.is_array() || item.size() != 2 || !item[0].is_array() || item[0].size() != 2)
        return false;
    const auto type = integerOf(item[0][0]);
    const auto number = integerOf(item[0][1]);
    const auto parameter = integerOf(item[1]);
    if (!type || !number || !parameter || !juce::isValidMidiMapEntry(*type, *number, *parameter))
        return false;
    map[{ static_cast<int32_t>(*type), static_cast<int32_t>(*number) }] = static_cast<uint32_t>(*parameter);
    return true;
}
} // namespace

namespace TKQMidiMapJson
{
std::string write(const juce::TKQMidiMap& map)
{
    auto items = nlohmann::json::array();
    for (const auto& [key, parameter] : map)
        items.push_back({ { key.first, key.second }, parameter });
    return items.dump();
}

juce::TKQMidiMap read(const std::string& text)
{
    juce::TKQMidiMap map;
    if (text.empty())
        return map;

    const auto document = parseNestingLimitedJson(text);
    if (!document || document->is_null())
        return map;
    const nlohmann::json& parsed = *document;

    // An array gives its elements, an object its member values in key order, anything else itself.
    std::vector<const nlohmann::json*> items;
    if (parsed.is_array() || parsed.is_object())
        for (const auto& item : parsed)
            items.push_back(&item);
    else
        items.push_back(&parsed);

    for (const auto* item : items)
        if (!addEntry(*item, map))
            break;
    return map;
}
} // namespace TKQMidiMapJson
