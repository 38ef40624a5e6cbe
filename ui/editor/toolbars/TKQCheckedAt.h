#pragma once

#include <map>
#include <stdexcept>
#include <type_traits>

// std::map::at with the message every table look-up of the interface reports for a missing key. The
// key converts to the map's key type, so a named id finds an int-keyed entry.
template <typename Key, typename Value>
const Value& checkedAt(const std::map<Key, Value>& map, const std::type_identity_t<Key>& key)
{
    const auto found = map.find(key);
    if (found == map.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}

template <typename Key, typename Value>
Value& checkedAt(std::map<Key, Value>& map, const std::type_identity_t<Key>& key)
{
    const auto found = map.find(key);
    if (found == map.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}
