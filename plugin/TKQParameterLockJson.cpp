#include "plugin/TKQParameterLockJson.h"

#include <nlohmann/json.hpp>

namespace TKQParameterLockJson
{
std::string write(const std::array<bool, 5>& locks)
{
    auto object = nlohmann::json::object();
    for (size_t i = 0; i < locks.size(); ++i)
        object[std::to_string(i)] = locks[i];
    return object.dump();
}

std::array<bool, 5> read(const std::string& text)
{
    std::array<bool, 5> locks {};
    if (text.empty())
        return locks;

    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object())
        return locks;

    for (size_t i = 0; i < locks.size(); ++i)
    {
        const auto member = parsed.find(std::to_string(i));
        if (member == parsed.end() || !member->is_boolean())
            break;
        locks[i] = member->get<bool>();
    }
    return locks;
}
} // namespace TKQParameterLockJson
