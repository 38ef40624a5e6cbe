/*
 * Answers what a record's current value disables, hides or shows, reading only the record's own
 * tables.
 */
#include "product/TKParamSpec.h"

#include <algorithm>
#include <cmath>

namespace
{
bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Rules match exact plain values only; NaN matches nothing.
bool ruleListsAt(const std::map<float, std::vector<int>>& rules, float plainValue, int target)
{
    // NaN compares as neither less nor greater than a key, so find would take it for a match with
    // an existing rule.
    if (std::isnan(plainValue))
        return false;
    const auto rule = rules.find(plainValue);
    return rule != rules.end() && contains(rule->second, target);
}
} // namespace

bool TKParamSpec::disablesParameter(float plainValue, int parameter) const
{
    return contains(disableTargets, parameter) && ruleListsAt(disablesParameters, plainValue, parameter);
}

bool TKParamSpec::disablesElement(float plainValue, int element) const
{
    return contains(elementTargets, element) && ruleListsAt(disablesElements, plainValue, element);
}

TKParamSpec::Visibility TKParamSpec::visibilityFor(float plainValue) const
{
    const std::size_t reach = std::min(hiddenForValue.size(), shownForValue.size());
    // Written as a negated range so that NaN also fails. With a reach of 3, -0.5 gives row 0, 2.9
    // gives row 2 and 3.0 gives nothing.
    if (!(plainValue > -1.0f && plainValue < static_cast<float>(reach)))
        return {};
    const auto row = static_cast<std::size_t>(plainValue);
    return { hiddenForValue[row], shownForValue[row] };
}
