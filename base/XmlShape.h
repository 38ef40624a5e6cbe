#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What an XML file may hold before it reaches a reader that trusts it, JUCE's XmlDocument: that reader
// recurses once per element level (a deep file overflows the stack), copies an attribute's whole value once
// per reference in it (a million references take a minute, 10,000 in a 1 MiB value copy gigabytes), keeps
// every element and attribute name in one sorted pool (170,000 names take seconds at start and exit), and
// JUCE's PropertiesFile looks each entry up among the ones before it, comparing keys (30,000 entries, or
// 4,000 with long keys, take seconds at every start and exit).
//
// The limits hold for the text as it is and for the text JUCE writes once it has read it: JUCE writes every
// character beyond ASCII letters, digits and some punctuation as a reference ("&#233;" for a raw "é"),
// indents each element on a line of its own and names each end tag as its start tag, and a PropertiesFile
// entry whose text is its value writes that text escaped once more into its "val" attribute. So a text the
// check passes, read into a PropertiesFile and written back the way JUCE writes it, passes again.
struct XmlShapeLimits
{
    size_t maximumBytes;        // the text, and the text JUCE writes once it has read it
    int maximumDepth;           // elements inside one another, the root being 1
    size_t maximumReferences;   // "&amp;", "&#10;" and the like in the whole text, with every character JUCE
                                // writes as a reference
    size_t maximumElements;     // start tags in the whole text, the root's among them
    size_t maximumReferencedValueBytes = SIZE_MAX; // an attribute value holding a reference, as JUCE writes it
    size_t maximumNames = SIZE_MAX;                // distinct element and attribute names
    size_t maximumKeyBytes = SIZE_MAX;             // the "name" attributes of the root's children together, as
                                                   // JUCE writes them: PropertiesFile's keys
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
// - only the five named references and numeric ones in at most 12 decimal or 8 hexadecimal digits of a
//   character a JUCE string holds: U+0001 to U+3FFFFF, the characters JUCE's UTF-8 decoding gives (a device
//   name of bytes beyond Unicode among them), each read back as itself; no control characters anywhere but
//   tab, line feed and carriage return.
// Linear in the text, without recursion. Any thread.
std::string xmlShapeProblem(std::string_view bytes, const XmlShapeLimits& limits);

