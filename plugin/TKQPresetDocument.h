#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The path every edit of a parsed preset file walks: the root object, its product-code member,
// that member's "sections" and each section's "presets" (message thread).
namespace TKQPresetDocument
{
// The root's product-code member, made where the document lacks it: a null root becomes an
// object and the member starts null. Throws nlohmann::json::type_error for a root or a member
// that is neither null nor an object.
nlohmann::json& productMember(nlohmann::json& root);

// The "presets" member of every section the reader lists that has one, in file order, as it
// stands (array or not). "sections" is walked as the reader walks it: an object gives its member
// values, a single value counts as one section. Empty when the root is not an object or its
// product member is not an object with "sections". Adds nothing to the document.
std::vector<nlohmann::json*> presetLists(nlohmann::json& root);

// One entry and the list that holds it.
struct EntryPlace
{
    nlohmann::json* list = nullptr;
    nlohmann::json::iterator entry;
};

// The entry the reader lists as the occurrence-th (0 the first) with this uuid, counting only
// entries it lists, in its order; nothing when there are fewer. An empty uuid matches the entries
// without one too. Adds nothing to the document.
std::optional<EntryPlace> findEntry(nlohmann::json& root, const std::string& uuid, uint32_t occurrence);
} // namespace TKQPresetDocument
