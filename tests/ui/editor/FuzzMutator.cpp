/*
 * Makes one damaged copy of a text per call to damage(), which hands it to the method for the
 * chosen kind. Flipping, truncating, splicing and number replacement work on the raw text,
 * whatever its format. Nesting and type changes parse JSON and pick a value by a random walk,
 * while other text is searched for XML tags or attributes. All random choices go through below()
 * and its one generator, so the order of the draws is part of the result: adding or moving one
 * changes the copies a seed gives. Text that offers nothing to damage comes back unchanged.
 */
#include "FuzzMutator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace
{
using json = nlohmann::json;

// Marks the picked value's place in the dumped document. The first match is the one replaced, so
// the string must not occur in the input as a key or value.
constexpr const char* placeholder = "QVN-FUZZ-PLACEHOLDER-7F3A";

// Judges by the first character that is not whitespace. Blank text and a bare JSON scalar such as
// 12 give false, so the callers treat them as XML.
bool looksLikeJson(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The path of a value reached by a random walk down from the root through objects and arrays: below the
// root, each level is the last with chance 1 in stopOneIn. The root when it holds nothing.
template <typename Below>
json::json_pointer randomPath(const json& document, size_t stopOneIn, Below&& below)
{
    json::json_pointer at;
    const json* node = &document;
    // The root is left without a draw whenever it has children, so it is picked only when empty or
    // scalar. A scalar or an empty container further down ends the walk, also without a draw.
    while ((node->is_object() || node->is_array()) && !node->empty() && (at.empty() || below(stopOneIn) != 0))
    {
        const size_t child = below(node->size());
        if (node->is_object())
        {
            // Object iterators of this library cannot jump, so advance steps through the keys one
            // by one.
            auto it = node->begin();
            std::advance(it, static_cast<std::ptrdiff_t>(child));
            at /= it.key();
            node = &it.value();
        }
        else
        {
            // The pointer and the node move down together, so the pointer names the current node
            // after each round.
            at /= child;
            node = &(*node)[child];
        }
    }
    return at;
}

// Where the numbers of a text are: a run of digits with its sign, fraction and exponent.
std::vector<std::pair<size_t, size_t>> numbersIn(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < text.size();)
    {
        // The scan knows no syntax: digits inside strings, keys and names count as numbers too.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
        {
            ++i;
            continue;
        }
        size_t start = i > 0 && text[i - 1] == '-' ? i - 1 : i;
        // A sign belongs to the number only right after an e, so "x-12e+3," gives start 1 and
        // length 6. The first round always meets a digit, so text[i - 1] exists by the time a sign
        // is tested.
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == 'e'
                                   || text[i] == 'E' || ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
            ++i;
        found.emplace_back(start, i - start);
    }
    return found;
}
} // namespace

const char* FuzzMutator::nameOf(Damage kind)
{
    switch (kind)
    {
        case Damage::flippedBytes: return "bytes flipped";
        case Damage::truncated: return "truncated";
        case Damage::spliced: return "spliced";
        case Damage::nestingAdded: return "nesting added";
        case Damage::numberOutOfRange: return "number out of range";
        case Damage::wrongType: return "wrong type";
        case Damage::count: break;
    }
    return "?";
}

// A number from 0 to bound - 1, or 0 without a draw when bound is 0. The standard fixes the
// generator's output but not that of its distributions, so the plain remainder repeats the same
// choices with any standard library.
size_t FuzzMutator::below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(random() % bound); }

// Each call draws on from where the last one stopped, so repeating a copy takes a new object with
// the same seed, not a second call.
std::string FuzzMutator::damage(const std::string& text, Damage kind)
{
    switch (kind)
    {
        case Damage::flippedBytes: return flipBytes(text);
        case Damage::truncated: return truncate(text);
        case Damage::spliced: return splice(text);
        case Damage::nestingAdded: return addNesting(text);
        case Damage::numberOutOfRange: return numberOutOfRange(text);
        case Damage::wrongType: return wrongType(text);
        case Damage::count: break;
    }
    return text;
}

std::string FuzzMutator::flipBytes(std::string text)
{
    if (text.empty())
        return text;
    const size_t flips = 1 + below(8);
    // The mask is 1 to 255, never 0, so each flip alters its byte, though a later flip at the same
    // place can undo it.
    for (size_t i = 0; i < flips; ++i)
        text[below(text.size())] ^= static_cast<char>(1 + below(255));
    return text;
}

// The length kept is 0 to size - 1, so text that is not empty loses at least one byte.
std::string FuzzMutator::truncate(const std::string& text) { return text.substr(0, below(text.size())); }

std::string FuzzMutator::splice(const std::string& text)
{
    if (text.empty())
        return text;
    const size_t from = below(text.size());
    const std::string piece = text.substr(from, 1 + below(std::min<size_t>(text.size() - from, 4096)));
    // The end of the text is a possible place too. An overwrite near it lengthens the text: a
    // piece of 4 bytes put at 8 of 10 replaces 2 bytes and leaves 12.
    const size_t to = below(text.size() + 1);
    std::string out = text;
    if (below(2) == 0)
        out.insert(to, piece);
    else
        out.replace(to, std::min(piece.size(), out.size() - to), piece);
    return out;
}

std::string FuzzMutator::addNesting(const std::string& text)
{
    static constexpr std::array<size_t, 7> depths { 16, 63, 64, 65, 500, 10000, 100000 };
    const size_t depth = depths[below(depths.size())];
    // One copy in four, on average, leaves all the added levels open.
    const bool closed = below(4) != 0;
    if (!looksLikeJson(text))
    {
        // Elements inside the root element.
        const size_t at = text.find('>');
        if (at == std::string::npos)
            return text;
        return text.substr(0, at + 1) + repeated("<n>", depth) + (closed ? repeated("</n>", depth) : "") + text.substr(at + 1);
    }
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
        return text;
    // A value on a random walk down from the root, wrapped.
    const json::json_pointer at = randomPath(document, 4, [this](size_t bound) { return below(bound); });
    const json* node = &document.at(at);
    const std::string inner = node->dump();
    const bool arrays = below(2) == 0;
    // Wrapped as text because a json value cannot hold brackets that are never closed.
    const std::string wrapped = arrays ? repeated("[", depth) + inner + (closed ? repeated("]", depth) : "")
                                       : repeated("{\"n\":", depth) + inner + (closed ? repeated("}", depth) : "");
    if (at.empty())
        return wrapped;
    document[at] = placeholder;
    std::string out = document.dump(2);
    // The search includes the quotes, so the whole string token gives way: {"a": "..."} becomes
    // {"a": [[5]]} for the value 5 at depth 2.
    const std::string quoted = std::string("\"") + placeholder + "\"";
    out.replace(out.find(quoted), quoted.size(), wrapped);
    return out;
}

std::string FuzzMutator::numberOutOfRange(const std::string& text)
{
    static constexpr std::array<const char*, 14> numbers { "1e400", "-1e400", "1e-400", "18446744073709551616",
                                                           "-9223372036854775809", "4294967296", "2147483648", "-1",
                                                           "1.7976931348623157e308", "NaN", "Infinity", "-0",
                                                           "0.000000000000000000001", "99999999999999999999999999" };
    // Replaced in the text itself, since a parsed document could not carry 1e400 or NaN as
    // written.
    const auto found = numbersIn(text);
    if (found.empty())
        return text;
    const auto [start, length] = found[below(found.size())];
    std::string out = text;
    out.replace(start, length, numbers[below(numbers.size())]);
    return out;
}

std::string FuzzMutator::wrongType(const std::string& text)
{
    static constexpr std::array<const char*, 13> values { "null", "true", "0", "-1", "1.5", "\"\"", "\"x\"", "[]", "{}",
                                                          "[1,\"a\",null]", "{\"a\":{\"b\":[]}}", "\"\\u0000\"", "1e5" };
    if (!looksLikeJson(text))
    {
        // An attribute's value in XML: the text between a '="' and the next '"'.
        std::vector<size_t> starts;
        // Each start lies just behind the opening quote: in <a b="12"> it is 6, the closing quote
        // is at 8, and 2 characters are replaced. Without a closing quote the new value is
        // inserted and nothing removed.
        for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 2))
            starts.push_back(at + 2);
        if (starts.empty())
            return text;
        const size_t start = starts[below(starts.size())];
        const size_t end = text.find('"', start);
        static constexpr std::array<const char*, 8> attributes { "", "x", "-1", "1e400", "{}", "[[[", "&amp;", "\xff\xfe" };
        std::string out = text;
        out.replace(start, end == std::string::npos ? 0 : end - start, attributes[below(attributes.size())]);
        return out;
    }
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
        return text;
    const json::json_pointer at = randomPath(document, 3, [this](size_t bound) { return below(bound); });
    json* node = &document.at(at);
    // A value of another type than the one it replaces.
    for (;;)
    {
        // The types compared are the library's own, which tell signed, unsigned and floating
        // numbers apart, so 5 may become -1 or 1.5. Arrays and objects are accepted even for their
        // own type; with 4 of them among the 13 values, the loop can end whatever the node is.
        json replacement = json::parse(values[below(values.size())]);
        if (replacement.type() != node->type() || replacement.is_structured())
        {
            *node = std::move(replacement);
            break;
        }
    }
    return document.dump(2);
}
