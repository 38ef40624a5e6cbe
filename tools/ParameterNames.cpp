/*
 * Finds parameters by name in up to two passes, the second ignoring letter case, and turns the
 * resulting positions back into text for messages.
 */
#include "ParameterNames.h"

#include <algorithm>
#include <cctype>

namespace
{
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Taken as unsigned char because std::tolower is undefined for most negative values; names of
    // different lengths are never equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::vector<std::size_t> indicesWhere(const std::vector<std::string>& names, auto matches)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (matches(names[i]))
            found.push_back(i);
    return found;
}
} // namespace

std::vector<std::size_t> parametersNamed(const std::vector<std::string>& names, std::string_view name)
{
    // Among "Gain" and "GAIN", the name "GAIN" gives only the second, while "gain" gives both.
    if (auto exact = indicesWhere(names, [&](const std::string& candidate) { return candidate == name; }); !exact.empty())
        return exact;
    return indicesWhere(names, [&](const std::string& candidate) { return equalIgnoringCase(candidate, name); });
}

std::string candidateNames(const std::vector<std::string>& names, const std::vector<std::size_t>& indices)
{
    std::string list;
    for (const std::size_t index : indices)
        list += (list.empty() ? "" : " | ") + names.at(index);
    return list;
}
