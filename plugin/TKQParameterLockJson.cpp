/*
 * Writes one boolean per parameter under its index as the key and reads the flags back in index
 * order; text that gives no JSON object means no locks.
 */
#include "plugin/TKQParameterLockJson.h"

#include "base/NestingLimitedJson.h"

namespace TKQParameterLockJson
{
std::string write(const std::array<bool, QVNParameter::count>& locks)
{
    auto object = nlohmann::json::object();
    for (size_t i = 0; i < locks.size(); ++i)
        object[std::to_string(i)] = locks[i];
    return object.dump();
}

std::array<bool, QVNParameter::count> read(const std::string& text)
{
    std::array<bool, QVNParameter::count> locks {};
    if (text.empty())
        return locks;

    const auto document = parseNestingLimitedJson(text);
    if (!document || !document->is_object())
        return locks;
    const nlohmann::json& parsed = *document;

    for (size_t i = 0; i < locks.size(); ++i)
    {
        const auto member = parsed.find(std::to_string(i));
        // The type test keeps get from throwing. From {"0":true,"1":1,"2":true} only lock 0 is
        // set, as the loop ends at 1.
        if (member == parsed.end() || !member->is_boolean())
            break;
        locks[i] = member->get<bool>();
    }
    return locks;
}
} // namespace TKQParameterLockJson
