/*
 * Carries a number's text through a document as a binary value marked with its own subtype, and
 * writes it back out bare. dump starts write at level 0; write recurses through non-empty arrays
 * and objects, asks of about each value first, and leaves the other values to the library.
 */
#include "base/JsonNumberText.h"

namespace JsonNumberText
{
namespace
{
// Tells a kept number from a binary value of any other origin.
constexpr std::uint64_t keptNumberSubtype = 0x51564e;

using json = nlohmann::json;

void write(const json& value, int indent, int level, json::error_handler_t invalidUtf8, std::string& out)
{
    // Has to come before the library's dump, which would spell a binary value out as an object of
    // bytes and subtype.
    if (const auto text = of(value))
    {
        out += *text;
        return;
    }
    const bool isObject = value.is_object();
    // Empty containers go this way too, so they stay "[]" or "{}" on one line.
    if ((!isObject && !value.is_array()) || value.empty())
    {
        out += value.dump(-1, ' ', false, invalidUtf8);
        return;
    }
    out += isObject ? "{\n" : "[\n";
    // With indent 2 at level 1, items get 4 spaces and the closing bracket 2.
    const std::string inner(static_cast<size_t>(indent * (level + 1)), ' ');
    bool first = true;
    for (auto item = value.begin(); item != value.end(); ++item)
    {
        if (!first)
            out += ",\n";
        first = false;
        out += inner;
        if (isObject)
        {
            out += json(item.key()).dump(-1, ' ', false, invalidUtf8);
            out += ": ";
        }
        write(item.value(), indent, level + 1, invalidUtf8, out);
    }
    out += '\n';
    out.append(static_cast<size_t>(indent * level), ' ');
    out += isObject ? '}' : ']';
}
} // namespace

json keep(std::string_view numberText)
{
    return json::binary(json::binary_t::container_type(numberText.begin(), numberText.end()), keptNumberSubtype);
}

std::optional<std::string_view> of(const json& value)
{
    if (!value.is_binary())
        return std::nullopt;
    const auto& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != keptNumberSubtype)
        return std::nullopt;
    // Views the value's own bytes, so it is valid only while that value lives unchanged.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string dump(const json& document, int indent, json::error_handler_t invalidUtf8)
{
    std::string out;
    write(document, indent, 0, invalidUtf8, out);
    return out;
}
} // namespace JsonNumberText
