#include "plugin/TKQPresetFileReader.h"

#include "product/ProductDefinition.h"

#include <cmath>
#include <string>

namespace TKQPresetFileReader
{
namespace
{
using json = nlohmann::json;

juce::String stringOf(const json& value)
{
    return juce::String::fromUTF8(value.get_ref<const std::string&>().c_str());
}

bool isAbsent(const json& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

// One member of a channel pair; anything but a number or a boolean makes the file unreadable.
double channelCountOf(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number_float())
        return std::trunc(value.get<double>());
    if (value.is_number_unsigned())
        return static_cast<double>(value.get<uint64_t>());
    if (value.is_number_integer())
        return static_cast<double>(value.get<int64_t>());
    throw json::type_error::create(302, "channel count is not a number", &value);
}

// Whether the preset is offered for these channel counts. Elements of another size than two are
// ignored; an object of two members is malformed (at() throws for it).
bool offeredFor(const json& preset, ChannelCounts channels)
{
    const auto found = preset.find("channels");
    if (found == preset.end() || found->is_null())
        return true;

    // Every pair is read before matching, so a malformed later pair is a fault even after a match.
    bool anyPair = false;
    bool matched = false;
    for (const json& element : *found)
    {
        if (element.size() != 2)
            continue;
        const double inputs = channelCountOf(element.at(0));
        const double outputs = channelCountOf(element.at(1));
        anyPair = true;
        matched = matched || (inputs == channels.inputs && outputs == channels.outputs);
    }
    return matched || !anyPair;
}

std::array<QVNChecked<float>, 5> valuesOf(const json& preset)
{
    std::array<QVNChecked<float>, 5> values {};
    const auto stored = preset.find("values");
    if (stored != preset.end() && stored->is_object() && !stored->empty())
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto member = stored->find(std::to_string(i));
            if (member != stored->end() && member->is_number())
                values[i] = static_cast<float>(member->get<double>()) / paramDefinitions[i].maxValue;
        }
    }

    // Each rule sees the results of the rules of lower indices.
    for (size_t k = 0; k < values.size(); ++k)
    {
        const TKParamSpec& rule = paramDefinitions[k];
        if (!rule.derivedActive)
            continue;
        const auto condition = static_cast<size_t>(rule.derivedCondition);
        const auto source = static_cast<size_t>(rule.derivedSource);
        if (condition >= values.size() || source >= values.size())
            continue;
        if (values[condition].isValid() && values[condition].value() == 1.0f && values[source].isValid())
            values[k] = rule.derivedInvert == 1 ? 1.0f - values[source].value() : values[source].value();
    }
    return values;
}
} // namespace

void read(const json& root, TKPresetFileKind kind, ChannelCounts channels, std::vector<TKPresetSection>& sections,
          std::vector<TKPresetRecord>& presets, std::vector<juce::String>& favourites)
{
    if (!root.is_object())
        return;
    const auto product = root.find(productCode);
    if (product == root.end() || !product->is_object())
        return;

    const auto favourite = product->find("favorite");
    if (favourite != product->end() && !isAbsent(*favourite))
        favourites.push_back(stringOf(*favourite));

    const auto sectionList = product->find("sections");
    if (sectionList == product->end())
        return;

    for (const json& section : *sectionList)
    {
        const juce::String title = stringOf(section.at("section"));
        const auto first = static_cast<uint32_t>(presets.size());

        const auto presetList = section.find("presets");
        if (presetList != section.end())
        {
            for (const json& preset : *presetList)
            {
                TKPresetRecord record;
                record.name = stringOf(preset.at("name"));
                const auto note = preset.find("note");
                if (note != preset.end() && !note->is_null())
                    record.note = stringOf(*note);
                const auto uuid = preset.find("uuid");
                if (uuid != preset.end())
                    record.uuid = stringOf(*uuid);
                if (!offeredFor(preset, channels))
                    continue;
                record.values = valuesOf(preset);
                record.sectionIndex = static_cast<uint32_t>(sections.size());
                record.fileKind = kind;
                presets.push_back(std::move(record));
            }
        }

        const auto end = static_cast<uint32_t>(presets.size());
        if (end > first)
            sections.push_back({ title, false, first, end - first, end, kind });
    }
}
} // namespace TKQPresetFileReader
