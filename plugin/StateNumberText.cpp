/*
 * Reads a decimal number by taking off white space and sign, checking the grammar by hand and
 * converting with std::from_chars. That function reports too large and too small with the same
 * error, so in that case the size is worked out from the text. The sign goes back on last, and the
 * steps between see a magnitude alone.
 */
#include "plugin/StateNumberText.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The decimal places of a number's leading digit (1 for "5", 0 for "0.5", -1 for "0.05") plus its
// exponent: positive past the largest double, negative below the smallest. The exponent is held at
// a bound far past either, so that no length of it overflows.
int64_t decimalMagnitude(std::string_view digits, std::string_view exponent)
{
    // For "0.05e3" the zero after the point gives -1 and the exponent adds 3, so the result is 2,
    // the digits before the point in 50.
    int64_t magnitude = 0;
    bool leadingFound = false;
    bool afterPoint = false;
    for (const char c : digits)
    {
        if (c == '.')
            afterPoint = true;
        else if (!leadingFound && c == '0')
            magnitude -= afterPoint ? 1 : 0;
        else
        {
            leadingFound = true;
            magnitude += afterPoint ? 0 : 1;
        }
    }

    // Digits stop being added once the value reaches the bound, so it stays below about 1.1e13,
    // well inside int64_t.
    constexpr int64_t exponentBound = int64_t(1) << 40;
    const bool negative = !exponent.empty() && exponent.front() == '-';
    int64_t value = 0;
    for (const char c : exponent)
        if (isDigit(c) && value < exponentBound)
            value = value * 10 + (c - '0');
    return magnitude + (negative ? -value : value);
}
} // namespace

std::optional<double> readStateNumber(std::string_view text)
{
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    // Just one sign is removed, as std::from_chars takes no plus; in "--5" the second one leaves
    // no leading digit and the text is refused.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);

    // The grammar is checked here: std::from_chars also takes "inf", "nan" and stops early without a word.
    size_t end = 0, digitCount = 0;
    bool point = false;
    // ".5" and "5." both pass. A second point ends the scan, and "1.2.3" then fails because no
    // exponent letter follows.
    for (; end < text.size() && (isDigit(text[end]) || (text[end] == '.' && !point)); ++end)
    {
        point = point || text[end] == '.';
        digitCount += isDigit(text[end]) ? 1 : 0;
    }
    if (digitCount == 0)
        return std::nullopt;
    const std::string_view digits = text.substr(0, end);
    std::string_view exponent;
    if (end < text.size())
    {
        if (text[end] != 'e' && text[end] != 'E')
            return std::nullopt;
        exponent = text.substr(end + 1);
        const std::string_view exponentDigits = !exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')
                                                    ? exponent.substr(1)
                                                    : exponent;
        if (exponentDigits.empty())
            return std::nullopt;
        for (const char c : exponentDigits)
            if (!isDigit(c))
                return std::nullopt;
    }

    double value = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e400" has magnitude 401 and becomes infinity, "1e-400" has -399 and becomes zero.
    if (error == std::errc::result_out_of_range)
        value = decimalMagnitude(digits, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || stop != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}
