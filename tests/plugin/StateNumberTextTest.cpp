/*
 * Runs readStateNumber over a table of texts and compares each result with the expected double, or
 * with nothing for malformed text. The table covers plain decimals, surrounding white space,
 * exponents too long for an integer type, and forms that must be refused, such as hexadecimal,
 * "nan" and a decimal comma.
 */
#include "plugin/StateNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

// Every text a state may hold, one row each: the value read, with the sign of a zero or an infinity,
// or nothing.
TEST(StateNumberText, ReadsWholeDecimalNumbersOfAnyExponentLengthAndNothingElse)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Puts 400 zeros between the two parts, so digits and exponent must be weighed together:
    // 0.(400 zeros)25 times 10^401 is 2.5, although the exponent alone would overflow a double.
    const auto zerosBetween = [](const char* before, const char* after) { return std::string(before).append(400, '0').append(after); };
    const struct Row
    {
        std::string text;
        std::optional<double> expected;
    } rows[] = {
        // As JUCE writes them.
        { "0.6666666865348816", 0.6666666865348816 },
        { "1.0", 1.0 },
        { "0.0", 0.0 },
        { "1.0000000000000001e-05", 1.0000000000000001e-05 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { " \t0.25\r\n", 0.25 },
        { zerosBetween("1", "e-400"), 1.0 },
        { zerosBetween("0.", "25e401"), 2.5 },
        // Exponents past an int, past a double, signed.
        { "0.6666E66865348816", inf },
        { "-0.6666E66865348816", -inf },
        { "0.6666E+66865348816", inf },
        { "0.6666E-66865348816", 0.0 },
        { "-0.6666E-66865348816", -0.0 },
        { "1e99999999999999999999999999999999", inf },
        { "1e-99999999999999999999999999999999", 0.0 },
        { "1e400", inf },
        { "-1e400", -inf },
        { "1e-400", 0.0 },
        { zerosBetween("1", "e-10"), inf },
        { zerosBetween("0.", "1e10"), 0.0 },
        { "4.9e-324", 4.9e-324 },
        { "+5e-1", 0.5 },
        { "-5E+0", -5.0 },
        { "5e00000000000000000000000000000001", 50.0 },
        // Malformed.
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "-", std::nullopt },
        { ".", std::nullopt },
        { "+.", std::nullopt },
        { "e5", std::nullopt },
        { "0.5e", std::nullopt },
        { "0.5e+", std::nullopt },
        { "0.5E--1", std::nullopt },
        { "0.5e1.5", std::nullopt },
        { "1e5e5", std::nullopt },
        { "1e 5", std::nullopt },
        { "--1", std::nullopt },
        { "+-1", std::nullopt },
        { "- 1", std::nullopt },
        { "1.2.3", std::nullopt },
        { "0.5abc", std::nullopt },
        { "0x1p-1", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "0,5", std::nullopt },
    };
    for (const Row& row : rows)
    {
        // Shows at most 60 characters, so the rows with 400 zeros stay readable in a failure
        // message.
        SCOPED_TRACE(std::string("\"").append(row.text, 0, 60).append("\""));
        const std::optional<double> read = readStateNumber(row.text);
        // Stops the test at a mismatch, so both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(read.has_value(), row.expected.has_value());
        if (!read)
            continue;
        EXPECT_EQ(*read, *row.expected);
        // 0.0 and -0.0 compare equal, so only the sign bit tells them apart.
        EXPECT_EQ(std::signbit(*read), std::signbit(*row.expected));
    }
}
