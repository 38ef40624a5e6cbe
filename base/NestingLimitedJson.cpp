#include "base/NestingLimitedJson.h"

namespace
{
// The deepest nesting of arrays and objects outside strings. Counting stops at the limit, so the
// cost stays one pass whatever the text holds.
bool nestsWithinLimit(std::string_view text)
{
    int depth = 0;
    bool inString = false;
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
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
} // namespace

std::optional<nlohmann::json> parseNestingLimitedJson(std::string_view text)
{
    if (!nestsWithinLimit(text))
        return std::nullopt;
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}
