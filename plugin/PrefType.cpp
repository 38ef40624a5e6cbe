/*
 * Gives typed access to single preference values on top of the shared TKQPreferenceStore. A getter
 * copies the stored value, checks its kind and then converts it; a setter hands its value over
 * without reading the old one. Both leave their outcome in ok, which tells a stored 0 or empty
 * string from a missing one.
 */
#include "plugin/PrefType.h"

#include "plugin/TKQPreferenceRetry.h"
#include "plugin/TKQPreferenceStore.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// A JSON boolean does not count as a number here. Any kind other than number is checked as a
// string, so a new kind needs its own branch.
bool holdsType(const nlohmann::json& value, PreferenceValueType type)
{
    return type == PreferenceValueType::number ? value.is_number() : value.is_string();
}

// Converts a stored number to int; true only when nothing was lost.
bool convertToInt(const nlohmann::json& number, int& result)
{
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
    // a huge one as int64_t could turn it negative. 3000000000 becomes 2147483647 with a false
    // result.
    if (number.is_number_unsigned())
    {
        const auto value = number.get<uint64_t>();
        result = value > static_cast<uint64_t>(highest) ? highest : static_cast<int>(value);
        return value <= static_cast<uint64_t>(highest);
    }
    if (number.is_number_integer())
    {
        const auto value = number.get<int64_t>();
        result = static_cast<int>(value < lowest ? lowest : value > highest ? highest
                                                                            : value);
        return value >= lowest && value <= highest;
    }
    const double value = number.get<double>();
    // NaN would slip past both limits below and reach the cast, which is undefined for it.
    if (std::isnan(value))
    {
        result = 0;
        return false;
    }
    const double truncated = std::trunc(value);
    // The limits come before the cast, which is undefined outside the int range. 2.7 gives 2 and
    // false, 3.0 gives 3 and true, 1e12 gives highest and false.
    result = truncated < lowest ? lowest : truncated > highest ? highest
                                                               : static_cast<int>(truncated);
    return truncated == value && truncated >= lowest && truncated <= highest;
}
} // namespace

std::string makePreferencesDomain(const std::string& suffix)
{
    std::string domain = "com.quorvane";
    if (!suffix.empty())
        domain += "." + suffix;
    return domain;
}

bool copyPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceValueType expectedType,
                         nlohmann::json& value)
{
    auto stored = TKQPreferenceStore::shared().copyValue(applicationId, key);
    // On a missing or mismatched value the caller's variable stays untouched.
    if (!holdsType(stored, expectedType))
        return false;
    value = std::move(stored);
    return true;
}

void setPreferenceValue(const std::string& applicationId, const std::string& key, const nlohmann::json& value)
{
    TKQPreferenceStore::shared().setValue(applicationId, key, value);
}

void synchronizePreferences(std::string applicationId)
{
    TKQPreferenceStore::shared().synchronize(applicationId);
    TKQPreferenceRetry::keepTryingWhileHeld();
}

PrefType::PrefType(const std::string& applicationIdToUse, const std::string& keyToUse)
    : key(keyToUse), applicationId(applicationIdToUse)
{
}

PrefType& PrefType::setInt(int value)
{
    setPreferenceValue(applicationId, key, value);
    // Reports the hand-over to the store, not a write to disk.
    ok = true;
    return *this;
}

PrefType& PrefType::setString(const std::string& value)
{
    setPreferenceValue(applicationId, key, std::string(value.c_str()));
    ok = true;
    return *this;
}

std::string PrefType::getString()
{
    nlohmann::json value;
    ok = copyPreferenceValue(applicationId, key, PreferenceValueType::string, value);
    // Text after a zero byte is not part of a stored string.
    return ok ? std::string(value.get_ref<const std::string&>().c_str()) : std::string();
}

int PrefType::getInt()
{
    nlohmann::json value;
    ok = copyPreferenceValue(applicationId, key, PreferenceValueType::number, value);
    if (!ok)
        return 0;
    int result = 0;
    ok = convertToInt(value, result);
    return result;
}
