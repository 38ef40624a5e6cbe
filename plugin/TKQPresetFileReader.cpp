#include "plugin/TKQPresetFileReader.h"

#include "product/ProductDefinition.h"

#include <cmath>
#include <map>
#include <optional>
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

// One member of a channel pair: a number (a fraction truncated toward zero) or a boolean.
std::optional<double> channelCountOf(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number_float())
        return std::trunc(value.get<double>());
    if (value.is_number_unsigned())
        return static_cast<double>(value.get<uint64_t>());
    if (value.is_number_integer())
        return static_cast<double>(value.get<int64_t>());
    return std::nullopt;
}

struct ChannelPair
{
    double inputs = 0;
    double outputs = 0;
};

// The pairs of "channels"; nothing when one is malformed. Elements of another size than two are
// ignored; an object of two members is malformed.
std::optional<std::vector<ChannelPair>> channelPairsOf(const json& entry)
{
    std::vector<ChannelPair> pairs;
    const auto found = entry.find("channels");
    if (found == entry.end() || found->is_null())
        return pairs;
    for (const json& element : *found)
    {
        if (element.size() != 2)
            continue;
        if (!element.is_array())
            return std::nullopt;
        const auto inputs = channelCountOf(element[0]);
        const auto outputs = channelCountOf(element[1]);
        if (!inputs || !outputs)
            return std::nullopt;
        pairs.push_back({ *inputs, *outputs });
    }
    return pairs;
}

bool offeredFor(const std::vector<ChannelPair>& pairs, ChannelCounts channels)
{
    if (pairs.empty())
        return true;
    for (const ChannelPair& pair : pairs)
        if (pair.inputs == channels.inputs && pair.outputs == channels.outputs)
            return true;
    return false;
}

// A member that is absent, or (where allowed) null, or a string.
bool isOptionalString(const json& entry, const char* member, bool nullAllowed)
{
    const auto found = entry.find(member);
    return found == entry.end() || found->is_string() || (nullAllowed && found->is_null());
}

std::array<QVNChecked<float>, QVNParameter::count> valuesOf(const json& preset)
{
    std::array<QVNChecked<float>, QVNParameter::count> values {};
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
// Where a value lies in what read reads.
enum Role
{
    root,
    product,
    favourite,
    sectionList,
    section,
    sectionTitle,
    presetList,
    entry,
    entryText, // name, note, uuid
    channelList,
    channelPair,
    channelCount,
    valueList,
    value,
};

bool isValueIndex(const std::string& name)
{
    for (size_t i = 0; i < QVNParameter::count; ++i)
        if (name == std::to_string(i))
            return true;
    return false;
}

class ListedParts : public JsonParts
{
public:
    int memberRole(int objectRole, const std::string& name) const override
    {
        switch (objectRole)
        {
            case root:
                return name == productCode || name == catalogueNumber ? product : skipped;
            case product:
                return name == "favorite" ? favourite : name == "sections" ? sectionList : skipped;
            case section:
                return name == "section" ? sectionTitle : name == "presets" ? presetList : skipped;
            case entry:
                if (name == "name" || name == "note" || name == "uuid")
                    return entryText;
                return name == "channels" ? channelList : name == "values" ? valueList : skipped;
            case valueList:
                return isValueIndex(name) ? value : skipped;
            // A list that is an object is walked through its members' values; so is a pair.
            default:
                return elementRole(objectRole);
        }
    }

    int elementRole(int arrayRole) const override
    {
        switch (arrayRole)
        {
            case sectionList:
                return section;
            case presetList:
                return entry;
            case channelList:
                return channelPair;
            case channelPair:
                return channelCount;
            default:
                return skipped;
        }
    }

    // Only text and numbers are read where one value is read: an array or object there makes a favourite or
    // a title no string, an entry's text or a channel count malformed, a value no number.
    bool buildsContainer(int role) const override
    {
        return role != favourite && role != sectionTitle && role != entryText && role != channelCount && role != value;
    }

    json placeholder(int role) const override
    {
        // Neither absent nor null nor a string: a note, name or uuid that makes the entry unread.
        return role == entryText ? json(false) : json();
    }

    // Sections and entries read would pass over, and channel elements of another size than two, list nothing.
    bool keeps(int role, const json& built) const override
    {
        switch (role)
        {
            case section:
                return isReadableSection(built);
            case entry:
                return isReadableEntry(built);
            case channelPair:
                return built.size() == 2;
            default:
                return true;
        }
    }
};
} // namespace

const JsonParts& listedParts()
{
    static const ListedParts parts;
    return parts;
}

bool isReadableSection(const json& section)
{
    if (!section.is_object())
        return false;
    const auto title = section.find("section");
    return title != section.end() && title->is_string();
}

bool isReadableEntry(const json& entry)
{
    if (!entry.is_object())
        return false;
    const auto name = entry.find("name");
    return name != entry.end() && name->is_string() && isOptionalString(entry, "note", true)
           && isOptionalString(entry, "uuid", false) && channelPairsOf(entry).has_value();
}

void read(const json& root, TKPresetFileKind kind, ChannelCounts channels, std::vector<TKPresetSection>& sections,
          std::vector<TKPresetRecord>& presets, std::vector<juce::String>& favourites)
{
    if (!root.is_object())
        return;
    const auto product = root.find(productCode);
    if (product == root.end() || !product->is_object())
        return;

    const auto favourite = product->find("favorite");
    if (favourite != product->end() && favourite->is_string())
        favourites.push_back(stringOf(*favourite));

    const auto sectionList = product->find("sections");
    if (sectionList == product->end())
        return;

    // Counted before the channel filter, so that the writers, who know no channels, count alike.
    std::map<std::string, uint32_t> entriesPerUuid;
    for (const json& section : *sectionList)
    {
        if (!isReadableSection(section))
            continue;
        const juce::String title = stringOf(section.at("section"));
        const auto first = static_cast<uint32_t>(presets.size());

        const auto presetList = section.find("presets");
        if (presetList != section.end())
        {
            for (const json& preset : *presetList)
            {
                if (!isReadableEntry(preset))
                    continue;
                TKPresetRecord record;
                record.name = stringOf(preset.at("name"));
                const auto note = preset.find("note");
                if (note != preset.end() && !note->is_null())
                    record.note = stringOf(*note);
                // Entries without a uuid count as those with an empty one: each is still addressed alone.
                const auto uuid = preset.find("uuid");
                if (uuid != preset.end())
                    record.uuid = stringOf(*uuid);
                record.uuidOccurrence = entriesPerUuid[uuid != preset.end() ? uuid->get<std::string>() : std::string()]++;
                if (!offeredFor(*channelPairsOf(preset), channels))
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
