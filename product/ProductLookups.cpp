// Checked look-ups into the product tables. They throw the texts callers and tests
// expect, independent of the standard library's own messages.

#include "product/ProductDefinition.h"

#include <stdexcept>

namespace
{
template <typename Map>
const typename Map::mapped_type& checkedAt(const Map& map, int key)
{
    const auto entry = map.find(key);
    if (entry == map.end())
        throw std::out_of_range("map::at:  key not found");
    return entry->second;
}
} // namespace

int channelCountForLayout(int layoutCode)
{
    return checkedAt(channelsForLayout, layoutCode);
}

const TKUIElementSpec& uiElementSpec(int id)
{
    return checkedAt(uiElements, id);
}

const TKToolbarItemSpec& toolbarItemSpec(int id)
{
    return checkedAt(toolbarItems, id);
}

const TKParamSpec& paramDefinition(std::size_t index)
{
    if (index >= paramDefinitions.size())
        throw std::out_of_range("array::at");
    return paramDefinitions[index];
}

std::string prereleaseURLFor(const std::string& code)
{
    return productPageURL + "/prerelease/" + code.substr(2);
}

std::string prereleaseURL()
{
    return prereleaseURLFor(productCode);
}
