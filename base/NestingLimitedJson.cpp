#include "base/NestingLimitedJson.h"

#include "base/JsonNumberText.h"

#include <charconv>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;

bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isBeyondDouble(std::string_view token)
{
    double value = 0.0;
    // Underflow reports the same error as overflow; the JSON parser takes an underflow as 0.
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc::result_out_of_range)
        return false;
    return json::parse(token, nullptr, false).is_discarded();
}

// The numbers beyond a double in a text, each replaced by 0 so that the parser takes it, and their
// places among all numbers in the order the parser meets them.
struct NumbersSetAside
{
    std::string text;
    std::vector<std::pair<size_t, std::string>> kept; // ordinal among the numbers, original text
};

struct TextScan
{
    bool tooDeep = false;
    std::optional<NumbersSetAside> setAside; // only when asked for and there are such numbers
};

// One pass over what lies outside strings: whether arrays and objects nest deeper than the limit
// (counting stops there, so the cost stays one pass whatever the text holds) and, when asked, the
// numbers beyond a double.
TextScan scanOutsideStrings(std::string_view text, bool findNumbersBeyondDouble)
{
    TextScan scan;
    int depth = 0;
    bool inString = false;
    size_t ordinal = 0;
    size_t copiedUpTo = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > jsonNestingLimit)
            {
                scan.tooDeep = true;
                return scan;
            }
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (findNumbersBeyondDouble && (c == '-' || (c >= '0' && c <= '9')))
        {
            size_t end = i;
            while (end < text.size() && isNumberCharacter(text[end]))
                ++end;
            const std::string_view token = text.substr(i, end - i);
            if (isBeyondDouble(token))
            {
                if (!scan.setAside)
                    scan.setAside.emplace();
                scan.setAside->text.append(text.substr(copiedUpTo, i - copiedUpTo));
                scan.setAside->text += '0';
                scan.setAside->kept.emplace_back(ordinal, token);
                copiedUpTo = end;
            }
            ++ordinal;
            i = end - 1;
        }
    }
    if (scan.setAside)
        scan.setAside->text.append(text.substr(copiedUpTo));
    return scan;
}
} // namespace

std::optional<json> parseNestingLimitedJson(std::string_view text, NumbersBeyondDouble numbers)
{
    const TextScan scan = scanOutsideStrings(text, numbers == NumbersBeyondDouble::keepAsText);
    if (scan.tooDeep)
        return std::nullopt;
    const std::optional<NumbersSetAside>& setAside = scan.setAside;
    if (setAside)
        text = setAside->text;

    // Members named per open object: an object ending with fewer members than names had a name twice.
    std::vector<size_t> namesPerObject;
    bool duplicateName = false;
    size_t numberOrdinal = 0;
    size_t nextKept = 0;
    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        switch (event)
        {
        case json::parse_event_t::object_start:
            namesPerObject.push_back(0);
            break;
        case json::parse_event_t::key:
            ++namesPerObject.back();
            break;
        case json::parse_event_t::object_end:
            duplicateName = duplicateName || parsed.size() != namesPerObject.back();
            namesPerObject.pop_back();
            break;
        case json::parse_event_t::value:
            if (parsed.is_number())
            {
                if (setAside && nextKept < setAside->kept.size() && setAside->kept[nextKept].first == numberOrdinal)
                    parsed = JsonNumberText::keep(setAside->kept[nextKept++].second);
                ++numberOrdinal;
            }
            break;
        default:
            break;
        }
        return true;
    };
    auto parsed = json::parse(text.begin(), text.end(), watch, false, false);
    if (parsed.is_discarded() || duplicateName)
        return std::nullopt;
    return parsed;
}
