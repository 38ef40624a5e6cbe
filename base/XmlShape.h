#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What an XML text may hold before it reaches a reader that trusts it, such as JUCE's XmlDocument: that
// reader recurses once per element level (a deep file overflows the stack) and grows its string once per
// reference inside an attribute (a million references take a minute).
struct XmlShapeLimits
{
    size_t maximumBytes;
    int maximumDepth;           // elements inside one another, the root being 1
    size_t maximumReferences;   // "&amp;", "&#10;" and the like in the whole text
};

// Empty when the text is one root element in plain XML within the limits, else what is wrong with it.
// Plain XML here: a prolog of comments and processing instructions, no document type (which could define
// entities of its own), only the five named references and numeric ones of Unicode code points, no '<'
// inside attribute values, no control characters but tab, line feed and carriage return, nothing after
// the root but white space and comments. A UTF-8 byte-order mark is skipped. Linear in the text, without
// recursion. Any thread.
std::string xmlShapeProblem(std::string_view text, const XmlShapeLimits& limits);
