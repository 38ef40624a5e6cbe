#include "plugin/TKQParameterChangeList.h"

namespace juce
{
void TKQParameterChangeList::add(int32_t offset, float normalisedValue, float plainValue, int32_t parameterIndex) noexcept
{
    if (changes.size() == static_cast<size_t>(capacity))
    {
        // No room: the parameter's latest listed change takes the newer value, so the block
        // still ends on it.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->parameterIndex == parameterIndex)
            {
                it->normalisedValue = normalisedValue;
                it->plainValue = plainValue;
                return;
            }
        return;
    }
    Change change { offset, normalisedValue, plainValue, parameterIndex };
    // Messages arrive in time order, so a change nearly always goes last.
    if (changes.empty() || changes.back().offset <= offset)
    {
        changes.push_back(change);
        return;
    }
    auto position = changes.end();
    while (position != changes.begin() && (position - 1)->offset > offset)
        --position;
    changes.insert(position, change);
}

uint32_t TKQParameterChangeList::changedParameterMask() const noexcept
{
    uint32_t mask = 0;
    for (const auto& change : changes)
        mask |= 1u << static_cast<uint32_t>(change.parameterIndex);
    return mask;
}
} // namespace juce
