/*
 * Decides dimming in two steps: linkedParametersFor derives a control's linked parameters from the
 * table, and isDimmed tests that map against the current flags. The map depends only on the
 * records, so it can be reused while the flags change.
 */
#include "ui/controls/parameter/TKQDimRule.h"

#include "product/TKParamCodes.h"

#include <algorithm>

namespace
{
bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An index outside the table counts as not disabling, so such an entry in a record is never used
// to read the array.
bool flagOf(const std::array<bool, QVNParameter::count>& disabledBy, int index)
{
    return index >= 0 && index < int(QVNParameter::count) && disabledBy[static_cast<size_t>(index)];
}
} // namespace

TKQLinkedParameters linkedParametersFor(const TKParamSpec& definition, const std::array<TKParamSpec, QVNParameter::count>& all)
{
    TKQLinkedParameters linked;
    if (definition.disableMode != TKDisableMode::enablers)
        return linked;
    for (int i = 0; i < int(QVNParameter::count); ++i)
        if (!contains(definition.overridingDisablers, i) && contains(all[static_cast<size_t>(i)].disableTargets, definition.index))
            linked.emplace(static_cast<uint32_t>(i), true);
    return linked;
}

bool isDimmed(const TKParamSpec& definition, const std::array<bool, QVNParameter::count>& disabledBy, const TKQLinkedParameters& linked)
{
    if (definition.disableMode != TKDisableMode::enablers)
        return std::any_of(disabledBy.begin(), disabledBy.end(), [](bool flag) { return flag; });
    if (flagOf(disabledBy, definition.index))
        return true;
    for (int overriding : definition.overridingDisablers)
        if (flagOf(disabledBy, overriding))
            return true;
    // One linked parameter that does not disable is enough to keep the control normal: with 3 and
    // 7 linked, a flag on 3 alone does not dim it. An empty map passes the loop and gives true.
    for (const auto& [index, isLinked] : linked)
        if (isLinked && !flagOf(disabledBy, static_cast<int>(index)))
            return false;
    return true;
}
