/*
 * Walks a parsed preset document from its root down to single entries. productMember is the step
 * that may change the document, because operator[] inserts a missing key; presetLists and
 * findEntry look up with find instead. findEntry searches the lists presetLists gives, so both
 * pass over the same sections. What they return points into the document itself: edits through it
 * change root, and inserting or erasing in a list can invalidate places found in it earlier.
 */
#include "plugin/TKQPresetDocument.h"

#include "plugin/TKQPresetFileReader.h"
#include "product/ProductDefinition.h"

namespace TKQPresetDocument
{
using json = nlohmann::json;

json& productMember(json& root)
{
    if (!root.is_null() && !root.is_object())
        throw json::type_error::create(305, "preset file root is not an object", &root);
    json& product = root[productCode];
    if (!product.is_null() && !product.is_object())
        throw json::type_error::create(305, "product member is not an object", &product);
    return product;
}

std::vector<json*> presetLists(json& root)
{
    std::vector<json*> lists;
    if (!root.is_object())
        return lists;
    const auto product = root.find(productCode);
    if (product == root.end() || !product->is_object())
        return lists;
    const auto sections = product->find("sections");
    if (sections == product->end())
        return lists;
    for (json& section : *sections)
    {
        if (!TKQPresetFileReader::isReadableSection(section))
            continue;
        const auto list = section.find("presets");
        if (list != section.end())
            lists.push_back(&*list);
    }
    return lists;
}

std::optional<EntryPlace> findEntry(json& root, const std::string& uuid, uint32_t occurrence)
{
    for (json* list : presetLists(root))
    {
        // A single value stands for a list of one; it is never a listed entry.
        if (!list->is_array() && !list->is_object())
            continue;
        for (auto entry = list->begin(); entry != list->end(); ++entry)
        {
            if (!TKQPresetFileReader::isReadableEntry(*entry))
                continue;
            // An entry without a uuid is one with an empty uuid, as the reader counts it.
            const auto member = entry->find("uuid");
            if (member == entry->end() ? !uuid.empty() : member->get_ref<const std::string&>() != uuid)
                continue;
            if (occurrence == 0)
                return EntryPlace { list, entry };
            // The count runs on from one list to the next. With occurrence 1 and uuids A, B, A, a
            // search for A lowers it to 0 at the first and returns the third.
            --occurrence;
        }
    }
    return std::nullopt;
}
} // namespace TKQPresetDocument
