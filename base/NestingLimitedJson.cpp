#include "base/NestingLimitedJson.h"

#include "base/JsonNumberText.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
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

// Builds the document from the parser's events, as the library's own builder does, and stops at
// the first name an object already has. Each number beyond a double that the scan replaced is put
// back as its text.
class DocumentBuilder
{
public:
    DocumentBuilder(const NumbersSetAside* setAsideToUse, std::string* problemToTell, size_t textSize)
        : setAside(setAsideToUse), problem(problemToTell), size(textSize)
    {
    }

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(json::number_integer_t value) { return placeNumber(value); }
    bool number_unsigned(json::number_unsigned_t value) { return placeNumber(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return placeNumber(value); }
    bool string(json::string_t& value) { return place(std::move(value)); }
    bool binary(json::binary_t& value) { return place(std::move(value)); }

    bool start_object(std::size_t)
    {
        open.push_back(placed(json::value_t::object));
        return true;
    }
    bool key(json::string_t& name)
    {
        auto [member, added] = open.back()->get_ref<json::object_t&>().emplace(std::move(name), nullptr);
        currentMember = &member->second;
        if (!added && problem != nullptr)
            *problem = "it names the member \"" + member->first + "\" twice in one object";
        return added;
    }
    bool end_object()
    {
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        open.push_back(placed(json::value_t::array));
        return true;
    }
    bool end_array()
    {
        open.pop_back();
        return true;
    }
    // position: the byte the parser stopped at, counted from 1; past the end when the text ended first.
    bool parse_error(std::size_t position, const std::string&, const json::exception&)
    {
        if (problem != nullptr)
            *problem = position > size ? "it ends before its last value does (cut short?)"
                                       : "it is no JSON from byte " + std::to_string(position) + " on";
        return false;
    }

    json document;

private:
    template <typename Value>
    bool place(Value&& value)
    {
        placed(std::forward<Value>(value));
        return true;
    }

    template <typename Number>
    bool placeNumber(Number value)
    {
        const size_t ordinal = numbers++;
        if (setAside != nullptr && nextKept < setAside->kept.size() && setAside->kept[nextKept].first == ordinal)
            return place(JsonNumberText::keep(setAside->kept[nextKept++].second));
        return place(value);
    }

    template <typename Value>
    json* placed(Value&& value)
    {
        if (open.empty())
        {
            document = json(std::forward<Value>(value));
            return &document;
        }
        if (open.back()->is_array())
        {
            auto& elements = open.back()->get_ref<json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *currentMember = json(std::forward<Value>(value));
        return currentMember;
    }

    const NumbersSetAside* setAside;
    std::string* problem;
    size_t size;
    std::vector<json*> open;
    json* currentMember = nullptr;
    size_t numbers = 0;
    size_t nextKept = 0;
};

// Builds only the parts a reader needs (JsonParts) and checks the rest as it goes by: an object keeps the
// names of its members not built while it is open, so that a name given twice in a part never built is
// found all the same.
class PartsBuilder
{
public:
    PartsBuilder(const NumbersSetAside* setAsideToUse, const JsonParts& partsToBuild) : setAside(setAsideToUse), parts(partsToBuild) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(json::number_integer_t value) { return placeNumber(value); }
    bool number_unsigned(json::number_unsigned_t value) { return placeNumber(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return placeNumber(value); }
    bool string(json::string_t& value) { return place(std::move(value)); }
    bool binary(json::binary_t& value) { return place(std::move(value)); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool key(json::string_t& name)
    {
        Frame& frame = frames.back();
        if (frame.unbuiltNames.count(name) != 0 || (frame.built != nullptr && frame.built->contains(name)))
            return false;
        frame.memberRole = frame.built != nullptr ? parts.memberRole(frame.role, name) : JsonParts::skipped;
        if (frame.memberRole == JsonParts::skipped)
            frame.unbuiltNames.insert(std::move(name));
        else
            frame.memberName = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

    json document;

private:
    struct Frame
    {
        json* built = nullptr; // null for a part not built
        int role = JsonParts::skipped;
        std::unordered_set<std::string> unbuiltNames; // objects: the names so far of members not in built
        int memberRole = JsonParts::skipped;   // objects: the role of the member whose name came last
        std::string memberName;
    };

    // The role of the value that comes next.
    int nextRole() const
    {
        if (frames.empty())
            return 0;
        const Frame& parent = frames.back();
        if (parent.built == nullptr)
            return JsonParts::skipped;
        return parent.built->is_array() ? parts.elementRole(parent.role) : parent.memberRole;
    }

    json* put(json value)
    {
        if (frames.empty())
        {
            document = std::move(value);
            return &document;
        }
        Frame& parent = frames.back();
        if (parent.built->is_array())
        {
            auto& elements = parent.built->get_ref<json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        json& member = (*parent.built)[parent.memberName];
        member = std::move(value);
        return &member;
    }

    template <typename Value>
    bool place(Value&& value)
    {
        const int role = nextRole();
        if (role == JsonParts::skipped)
            return true;
        json built(std::forward<Value>(value));
        if (frames.empty() || parts.keeps(role, built))
            put(std::move(built));
        else
            leftOut();
        return true;
    }

    // The value that was to be the parent's next is not built after all: an object remembers its name.
    void leftOut()
    {
        Frame& parent = frames.back();
        if (!parent.built->is_array())
            parent.unbuiltNames.insert(parent.memberName);
    }

    template <typename Number>
    bool placeNumber(Number value)
    {
        const size_t ordinal = numbers++;
        if (setAside != nullptr && nextKept < setAside->kept.size() && setAside->kept[nextKept].first == ordinal)
            return place(JsonNumberText::keep(setAside->kept[nextKept++].second));
        return place(value);
    }

    bool open(json::value_t kind)
    {
        const int role = nextRole();
        Frame frame;
        if (role != JsonParts::skipped && parts.buildsContainer(role))
        {
            frame.built = put(json(kind));
            frame.role = role;
        }
        else if (role != JsonParts::skipped)
            put(parts.placeholder(role));
        frames.push_back(std::move(frame));
        return true;
    }

    bool close()
    {
        const Frame frame = std::move(frames.back());
        frames.pop_back();
        if (frame.built == nullptr || frames.empty() || parts.keeps(frame.role, *frame.built))
            return true;
        Frame& parent = frames.back();
        if (parent.built->is_array())
            parent.built->get_ref<json::array_t&>().pop_back();
        else
            parent.built->erase(parent.memberName);
        leftOut();
        return true;
    }

    const NumbersSetAside* setAside;
    const JsonParts& parts;
    std::vector<Frame> frames;
    size_t numbers = 0;
    size_t nextKept = 0;
};
} // namespace

namespace
{
// The scan and the strict parse (the whole text one value, no comments) every reading shares; builderFor
// makes the builder for the text the parser is given (numbers beyond a double set aside, and its size).
template <typename BuilderFor>
std::optional<json> parse(std::string_view text, NumbersBeyondDouble numbers, std::string* problem, BuilderFor builderFor)
{
    const TextScan scan = scanOutsideStrings(text, numbers == NumbersBeyondDouble::keepAsText);
    if (scan.tooDeep)
    {
        if (problem != nullptr)
            *problem = "it nests deeper than " + std::to_string(jsonNestingLimit) + " levels";
        return std::nullopt;
    }
    if (scan.setAside)
        text = scan.setAside->text;

    auto builder = builderFor(scan.setAside ? &*scan.setAside : nullptr, text.size());
    if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false))
        return std::nullopt;
    return std::move(builder.document);
}

std::optional<json> parse(std::string_view text, NumbersBeyondDouble numbers, std::string* problem)
{
    return parse(text, numbers, problem, [problem](const NumbersSetAside* setAside, size_t size) {
        return DocumentBuilder(setAside, problem, size);
    });
}
} // namespace

std::optional<json> parseNestingLimitedJson(std::string_view text, NumbersBeyondDouble numbers)
{
    return parse(text, numbers, nullptr);
}

std::string nestingLimitedJsonProblem(std::string_view text, NumbersBeyondDouble numbers)
{
    std::string problem;
    if (!parse(text, numbers, &problem) && problem.empty())
        problem = "it is no JSON";
    return problem;
}

std::optional<json> parseNestingLimitedJson(std::string_view text, NumbersBeyondDouble numbers, const JsonParts& parts)
{
    return parse(text, numbers, nullptr, [&parts](const NumbersSetAside* setAside, size_t) { return PartsBuilder(setAside, parts); });
}
