#pragma once

#include <optional>
#include <string_view>

// A number of the saved state read from its attribute's text by our own reader: JUCE's reader
// accumulates an exponent in an int, which text such as "0.6E66865348816" overflows. The text is a
// decimal number as JUCE writes one: an optional sign, digits with an optional point, an optional
// exponent, with white space around it. A value beyond a double's range reads as the infinity of its
// sign and one too small for it as the zero of its sign, whatever the exponent's length. Nothing for
// any other text (no digits, a sign or exponent without digits, anything after the number, "nan",
// "inf", hexadecimal). Any thread; allocates nothing.
std::optional<double> readStateNumber(std::string_view text);
