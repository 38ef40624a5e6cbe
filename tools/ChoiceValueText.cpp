/*
 * Matches a command-line value against a choice's labels and words the allowed values for a
 * message. choiceNamed tries the labels first, and falls back to an index only when the text is
 * marked or no label is a bit depth.
 */
#include "ChoiceValueText.h"

#include <algorithm>
#include <cctype>

namespace
{
constexpr std::string_view bitSuffix = " bit";
// Before an index, so that it cannot be read as a word length.
constexpr char indexMark = '#';

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for a negative char other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool hasBitSuffix(const std::string& lowerLabel)
{
    // The strict comparison leaves out a label that is nothing but the suffix, whose short form
    // would be empty.
    return lowerLabel.size() > bitSuffix.size() && lowerLabel.ends_with(bitSuffix);
}

// A whole number of decimal digits only: no sign, point, exponent or spaces.
std::optional<std::size_t> wholeNumber(std::string_view text)
{
    // Nine digits at most keep std::stoul in range, so it cannot throw.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(std::string(text)));
}
} // namespace

std::optional<std::size_t> choiceNamed(const std::vector<std::string>& labels, std::string_view text)
{
    const std::string wanted = lowerCase(text);
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        const std::string label = lowerCase(labels[i]);
        // The first match wins, so of two equal labels the lower index is returned.
        if (wanted == label || (hasBitSuffix(label) && wanted == label.substr(0, label.size() - bitSuffix.size())))
            return i;
    }
    const bool marked = text.starts_with(indexMark);
    // One bit depth among the labels is enough: with "8 Bit", "12 Bit" and "Pass Thru", "2" names
    // nothing while "#2" is "Pass Thru".
    const bool bitDepths = std::any_of(labels.begin(), labels.end(), [](const std::string& label) { return hasBitSuffix(lowerCase(label)); });
    if (!marked && bitDepths)
        return std::nullopt; // a word length no label has
    // A lone mark leaves an empty text, which wholeNumber rejects.
    const std::optional<std::size_t> index = wholeNumber(marked ? text.substr(1) : text);
    if (index && *index < labels.size())
        return index;
    return std::nullopt;
}

std::string allowedChoices(const std::vector<std::string>& labels)
{
    std::string list;
    for (std::size_t i = 0; i < labels.size(); ++i)
        list += (i == 0 ? "" : " | ") + labels[i];
    // With no labels, size() - 1 would wrap round to the largest size_t.
    return list + " (any case), or an index from " + indexMark + "0 to " + indexMark + std::to_string(labels.empty() ? 0 : labels.size() - 1);
}

std::string withoutBitSuffix(const std::string& label)
{
    return hasBitSuffix(lowerCase(label)) ? label.substr(0, label.size() - bitSuffix.size()) : label;
}
