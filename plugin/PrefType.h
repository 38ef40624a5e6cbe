#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The kinds of value a preference holds.
enum class PreferenceValueType
{
    number,
    string,
};

// "com.quorvane", followed by "." and the suffix when there is one.
std::string makePreferencesDomain(const std::string& suffix);

// True when the key holds a value of the expected kind, which is then copied into value.
bool copyPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceValueType expectedType,
                         nlohmann::json& value);

// Sets the value in memory; synchronizePreferences writes it.
void setPreferenceValue(const std::string& applicationId, const std::string& key, const nlohmann::json& value);

// Writes the values set (TKQPreferenceStore::synchronize); values a file's other holder keeps out are
// tried again by the process's TKQPreferenceRetry.
void synchronizePreferences(std::string applicationId);

// Accessor for one preference key; a short-lived value on the message thread. Each use ends with
// synchronizePreferences for its application id.
class PrefType
{
public:
    PrefType(const std::string& applicationIdToUse, const std::string& keyToUse);

    PrefType& setInt(int value);
    // The text up to its first zero byte is stored.
    PrefType& setString(const std::string& value);
    // Empty when the key holds no string.
    std::string getString();
    // 0 when the key holds no number; a number that is no exact 32-bit integer comes back converted
    // (truncated, limited to the int range) with ok false.
    int getInt();

    std::string key;
    std::string applicationId;
    // Outcome of the last get or set.
    bool ok = false;
};
