#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What an XML file may hold before it reaches a reader that trusts it, JUCE's XmlDocument: that reader
// recurses once per element level (a deep file overflows the stack), grows its string once per reference
// inside an attribute (a million references take a minute), and JUCE's PropertiesFile looks each entry up
// among the ones before it (30,000 entries take seconds at every start and exit).
struct XmlShapeLimits
{
    size_t maximumBytes;
    int maximumDepth;           // elements inside one another, the root being 1
    size_t maximumReferences;   // "&amp;", "&#10;" and the like in the whole text
    size_t maximumElements;     // start tags in the whole text, the root's among them
};

// Empty when the bytes of a file hold one root element in plain XML within the limits, as JUCE's XmlDocument
// reads a file, else what is wrong with it. The check passes nothing that reader reads otherwise:
// - UTF-8, whole (the reader steps over a broken sequence by its lead byte, over what follows), after an
//   optional byte-order mark; or UTF-16 after its byte-order mark, turned into characters unit by unit as
//   the reader does, and no longer than the 8192 bytes the reader ever reads of it;
// - the root's start tag ends within the first 8192 bytes, the part the reader reads to find the root;
// - a prolog of comments and processing instructions, no document type (which could define entities),
//   nothing after the root but white space and comments; comments and CDATA sections inside elements,
//   no processing instructions there; every construct ends at the first terminator past its opener;
// - names of ASCII letters, digits and "_-:.", quoted attribute values without '<';
// - only the five named references and numeric ones of a Unicode code point in at most 12 decimal or 8
//   hexadecimal digits; no control characters anywhere but tab, line feed and carriage return.
// Linear in the text, without recursion. Any thread.
std::string xmlShapeProblem(std::string_view bytes, const XmlShapeLimits& limits);
