#include "base/XmlShape.h"

#include "JuceXmlReading.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// What JUCE's Standalone writes: its own settings, the audio setup as an element, the plug-in state.
const std::string settingsFile = R"(<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="HDA Intel PCH; ALC&quot;892&quot; Analog"
                 audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
  <VALUE name="filterState" val="VkMyUEEBAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="/>
  <VALUE name="shouldMuteInput" val="1"/>
</PROPERTIES>
)";

std::string nested(const std::string& open, const std::string& close, size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += open;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

std::string repeated(const std::string& unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::u16string widened(const std::string& ascii) { return { ascii.begin(), ascii.end() }; }

// A UTF-16 file as an editor saves it: the byte-order mark, then the text's units.
std::string utf16File(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : u"\uFEFF" + text)
    {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string { high, low } : std::string { low, high };
    }
    return bytes;
}

// A comment padding the prolog so that the root's start tag ends exactly at byte `end` of the file.
std::string rootTagEndingAt(size_t end, const std::string& byteOrderMark = "")
{
    const std::string root = "<a/>";
    return byteOrderMark + "<!--" + std::string(end - byteOrderMark.size() - root.size() - 7, 'x') + "-->" + root;
}

constexpr XmlShapeLimits small { 16384, 8, 20, 16 };

struct ShapeCase
{
    const char* name;
    std::string text;
    std::string problem;
};
} // namespace

// Each text passes, and JUCE's reader, reading it as it reads a file, finds the elements the text holds:
// as deep, as many.
TEST(XmlShape, PlainXmlWithinTheLimitsPassesAndJuceReadsItsElements)
{
    struct PassCase
    {
        const char* name;
        std::string text;
        int depth;
        size_t elements;
    };
    const PassCase cases[] = {
        { "the settings JUCE writes", settingsFile, 3, 5 },
        { "after a byte-order mark", "\xEF\xBB\xBF" + settingsFile, 3, 5 },
        { "in UTF-16, little-endian", utf16File(widened(settingsFile), false), 3, 5 },
        { "in UTF-16, big-endian", utf16File(widened(settingsFile), true), 3, 5 },
        { "in UTF-16 with letters beyond ASCII and a surrogate pair", utf16File(u"<a v='\u00e9\U0001F600'>\u00fc</a>", false), 1, 1 },
        { "in UTF-16 of an odd length, its last byte one more character", utf16File(u"<a/>", false) + " ", 1, 1 },
        { "letters beyond ASCII in UTF-8", "<a v='\xC3\xA9'>\xF0\x9F\x98\x80</a>", 1, 1 },
        { "an empty root", "<a/>", 1, 1 },
        { "comments before, inside and after", "<!-- a --><a><!-- <b> --></a>\n<!-- c -->\n", 1, 1 },
        { "an empty comment and processing instruction", "<?\?><!----><a><!----></a><!---->", 1, 1 },
        { "a comment holding openers", "<a><!-- <!-- <? ?> <![CDATA[ --></a>", 1, 1 },
        { "a CDATA section holding tags and a comment's end", "<a><![CDATA[<b><b>--><b>&nope;]]></a>", 1, 1 },
        { "every named and numeric reference", "<a v='&amp;&lt;&gt;&quot;&apos;'>&#10;&#x1F600;&#x10FFFF;</a>", 1, 1 },
        { "references of as many digits as JUCE reads", "<a v='&#000000000065;'>&#x00000041;</a>", 1, 1 },
        { "'>' and the other quote inside values", R"(<a v=">'" w='"/>'/>)", 1, 1 },
        { "as deep as the limit", nested("<a>", "</a>", 8), 8, 8 },
        { "as deep as the limit with an empty element", nested("<a>", "</a>", 7).insert(21, "<b/>"), 8, 8 },
        { "as many elements as the limit", "<a>" + repeated("<b/>", 15) + "</a>", 2, 16 },
        { "as many references as the limit", "<a>" + repeated("&amp;", 20) + "</a>", 1, 1 },
        // JUCE writes this text back with its header and line breaks: 50 bytes more, as the check counts them.
        { "as large as the limit as JUCE writes it, past JUCE's first read", "<a>" + std::string(16384 - 50, 'x') + "</a>", 1, 1 },
        // JUCE's UTF-8 decoding makes characters of up to 22 bits of bytes beyond Unicode (a sound card's name),
        // writes them as references and reads each back as itself.
        { "references JUCE writes for a name decoded past U+10FFFF", "<a v='&#1772658;'>&#x3FFFFF;</a>", 1, 1 },
        { "the root's start tag ending at byte 8192", rootTagEndingAt(8192), 1, 1 },
        { "the same after a byte-order mark", rootTagEndingAt(8192, "\xEF\xBB\xBF"), 1, 1 },
    };
    for (const auto& [name, text, depth, elements] : cases)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(xmlShapeProblem(text, small), "");
        const auto reading = readWithJuce(text);
        EXPECT_TRUE(reading.parsed);
        EXPECT_EQ(reading.depth, depth);
        EXPECT_EQ(reading.elements, elements);
    }
}

TEST(XmlShape, DamagedOrHostileTextIsRefusedWithWhatIsWrong)
{
    const ShapeCase cases[] = {
        { "empty", "", "no root element" },
        { "white space only", " \n\t", "no root element" },
        { "no XML at all", "not xml", "text before the root element" },
        { "one level too deep", nested("<a>", "</a>", 9), "elements nested more than 8 levels deep" },
        { "an empty element one level too deep", nested("<a>", "</a>", 8).insert(24, "<b/>"),
          "elements nested more than 8 levels deep" },
        { "one element too many", "<a>" + repeated("<b/>", 16) + "</a>", "more than 16 elements" },
        { "one reference too many", "<a>" + repeated("&amp;", 21) + "</a>", "more than 20 references" },
        { "references in an attribute", "<a v='" + repeated("&#38;", 21) + "'/>", "more than 20 references" },
        { "one byte too large", "<a>" + std::string(16384 - 6, 'x') + "</a>", "larger than 16384 bytes" },
        { "one byte too large as JUCE writes it", "<a>" + std::string(16384 - 49, 'x') + "</a>",
          "more than 16384 bytes as JUCE writes it" },
        { "a document type defining entities", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>",
          "a document type or declaration" },
        { "an entity of its own", "<a>&e;</a>", "an unknown reference" },
        { "a bare ampersand", "<a v='a & b'/>", "an unknown reference" },
        { "a reference to nothing", "<a>&#0;</a>", "a malformed character reference" },
        { "a reference without digits", "<a>&#x;</a>", "a malformed character reference" },
        { "a reference without its semicolon", "<a>&#65</a>", "a malformed character reference" },
        { "a reference beyond what a JUCE string holds", "<a>&#x400000;</a>", "a character reference beyond what a JUCE string holds" },
        { "a reference of many digits", "<a>&#99999999999999999999;</a>", "a character reference beyond what a JUCE string holds" },
        // JUCE stops after 12 decimal or 8 hexadecimal digits and steps over the next character.
        { "13 decimal digits", "<a>&#0000000000065;</a>", "a malformed character reference" },
        { "9 hexadecimal digits", "<a v='&#x000000041;'/>", "a malformed character reference" },
        { "'<' inside an attribute value", "<a v='<b>'/>", "a '<' inside an attribute value" },
        { "a control character in text", std::string("<a>\x01</a>"), "a control character" },
        { "a NUL in a value", std::string("<a v='\0'/>", 10), "a control character" },
        // JUCE's reader stops at a NUL, inside a comment too.
        { "a NUL in a comment", std::string("<a><!-- \0 --></a>", 17), "a control character" },
        { "a NUL in UTF-16", utf16File(std::u16string(u"<a>\0</a>", 8), false), "a control character" },
        { "cut short inside an element", "<a><b></b>", "an element without its end tag" },
        { "cut short inside a tag", "<a v='1'", "a malformed tag" },
        { "cut short inside a value", "<a v='1", "an unterminated attribute value" },
        { "cut short inside a comment", "<a><!-- x", "an unterminated comment" },
        { "cut short inside a CDATA section", "<a><![CDATA[x", "an unterminated CDATA section" },
        { "cut short inside the header", "<?xml version='1.0'", "an unterminated processing instruction" },
        // A terminator is looked for past its opener, as JUCE does: these open and do not end.
        { "\"<!-->\" before the root", "<!--><a/>", "an unterminated comment" },
        { "\"<!-->\" inside the root", "<a><!--></a>", "an unterminated comment" },
        { "\"<!--->\" inside the root", "<a><!---></a>", "an unterminated comment" },
        { "\"<!-->\" after the root", "<a/><!-->", "an unterminated comment" },
        { "\"<?>\" before the root", "<?><a/>", "an unterminated processing instruction" },
        { "an end tag first", "</a><a><b/>", "an end tag without its start tag" },
        { "a malformed end tag", "<a></a x>", "a malformed end tag" },
        { "a second root", "<a/><b/>", "content after the root element" },
        { "text after the root", "<a/>text", "content after the root element" },
        { "a tag without a name", "< a/>", "a tag without a name" },
        // Beyond ASCII JUCE's reader asks the locale what a name may hold.
        { "a name beyond ASCII", "<\xC3\xA9/>", "a tag without a name" },
        { "a name going on beyond ASCII", "<a\xC3\xA9/>", "a malformed tag" },
        { "an attribute name going on beyond ASCII", "<a v\xC2\xA0='1'/>", "an attribute without a value" },
        { "an attribute without quotes", "<a v=1/>", "an attribute value without quotes" },
        { "an attribute without a value", "<a v/>", "an attribute without a value" },
        // JUCE's reader loops for ever on a processing instruction followed by text inside an element.
        { "a processing instruction inside", "<a><?pi?>text</a>", "a declaration or processing instruction inside an element" },
        // Shapes a lenient reader nests deeper than they look: an attribute cut off before its quote, and
        // "/>" inside a value.
        { "a broken attribute before nested tags", "<a x\"" + repeated("<b>", 100), "an attribute without a value" },
        { "\"/>\" inside values", nested("<a v=\"/>\">", "</a>", 9), "elements nested more than 8 levels deep" },
        // JUCE's reader steps over a broken sequence by its lead byte, over a '<' or the text's end.
        { "an overlong '<'", "<a>\xC0\xBC" "b/></a>", "text that is not UTF-8" },
        { "a lead byte before the end of a value", "<a v='\xE2'/>", "text that is not UTF-8" },
        { "a lead byte at the end", "<a/>\xF0", "text that is not UTF-8" },
        { "a byte-order mark inside UTF-16", utf16File(u"\uFEFF<a/>", true), "text before the root element" },
        // Of a UTF-16 file JUCE reads only the first 8192 bytes; of any file, the root's name within them.
        { "UTF-16 beyond JUCE's first read", utf16File(widened("<a>" + std::string(4094, 'x') + "</a>"), false),
          "a UTF-16 text longer than 8192 bytes" },
        { "the root's start tag ending at byte 8193", rootTagEndingAt(8193), "a root start tag ending past byte 8192" },
        { "the same after a byte-order mark", rootTagEndingAt(8193, "\xEF\xBB\xBF"), "a root start tag ending past byte 8192" },
    };
    for (const auto& [name, text, problem] : cases)
        EXPECT_EQ(xmlShapeProblem(text, small), problem) << name;
}

// What JUCE's reading costs and what it writes back once it has read a text, each at its limit and one past
// it: references, counting every character JUCE writes as one; an attribute value holding a reference, which
// JUCE copies whole per reference; distinct names, which JUCE pools; the keys of the root's children, which
// JUCE's PropertiesFile compares; and the bytes JUCE writes (a raw "é" as "&#233;", a CDATA section's markup
// escaped, an entry's text escaped twice into its "val" attribute, white space between elements dropped).
TEST(XmlShape, WhatJuceCopiesPoolsComparesAndWritesBackIsWithinTheLimits)
{
    struct LimitCase
    {
        const char* name;
        XmlShapeLimits limits;
        std::string text;
        std::string problem;
    };
    constexpr XmlShapeLimits references { 16384, 8, 20, 16 };
    constexpr XmlShapeLimits valueBytes { 16384, 8, SIZE_MAX, 16, 64 };
    constexpr XmlShapeLimits names { 16384, 8, SIZE_MAX, 16, SIZE_MAX, 4 };
    constexpr XmlShapeLimits keys { 16384, 8, SIZE_MAX, 16, SIZE_MAX, SIZE_MAX, 8 };
    constexpr XmlShapeLimits bytes { 16384, 8, SIZE_MAX, 16 };
    const std::string eAcute = "\xC3\xA9";
    const LimitCase cases[] = {
        { "20 characters JUCE writes as references", references,
          "<a v='" + repeated(eAcute, 10) + repeated("\"", 5) + "'>" + repeated(">", 4) + "&#65;</a>", "" },
        { "21 of them", references, "<a v='" + repeated(eAcute, 11) + repeated("\"", 5) + "'>" + repeated(">", 4) + "&#65;</a>",
          "more than 20 references" },
        { "line breaks JUCE writes as references in a value, as they are in text", references,
          "<a v='" + repeated("\n", 20) + "'>" + repeated("x\n", 50) + "</a>", "" },
        { "21 line breaks in a value", references, "<a v='" + repeated("\n", 21) + "'/>", "more than 20 references" },
        { "references in white space between elements, which JUCE drops", references,
          "<a>" + repeated("&#32;", 21) + "<b/></a>", "" },
        { "a value holding a reference, 64 bytes as JUCE writes it", valueBytes, "<a v='&amp;" + std::string(59, 'x') + "'/>", "" },
        { "65 bytes", valueBytes, "<a v='&amp;" + std::string(60, 'x') + "'/>",
          "a value holding references of more than 64 bytes as JUCE writes it" },
        { "65 bytes with a raw character JUCE writes as a reference", valueBytes, "<a v='" + eAcute + std::string(59, 'x') + "'/>",
          "a value holding references of more than 64 bytes as JUCE writes it" },
        { "an entry's text, which becomes its value", valueBytes, "<a><b>&amp;" + std::string(56, 'x') + "</b></a>",
          "a value holding references of more than 64 bytes as JUCE writes it" },
        { "a long value without references", valueBytes, "<a v='" + std::string(1000, 'x') + "'/>", "" },
        { "four distinct names, each again", names, "<a b='1' c='1'><d b='2' c='2'/><a/></a>", "" },
        { "five", names, "<a b='1' c='1'><d e='2'/></a>", "more than 4 distinct names" },
        { "an entry's text, which JUCE writes into a \"val\" attribute", names, "<a b='1'><c d='1'>x</c></a>",
          "more than 4 distinct names" },
        { "keys of 8 bytes together, deeper names aside", keys,
          "<a><v name='abc'/><v name='&amp;'/><v><w name='not a key'/></v></a>", "" },
        { "keys of 9 bytes", keys, "<a><v name='abcd'/><v name='efghi'/></a>", "keys of more than 8 bytes together" },
        { "raw letters JUCE writes in 6 bytes each, 16,382 bytes as JUCE writes them", bytes,
          "<a>" + repeated(eAcute, 2722) + "</a>", "" },
        { "16,388 bytes", bytes, "<a>" + repeated(eAcute, 2723) + "</a>", "more than 16384 bytes as JUCE writes it" },
        { "markup in a CDATA section, escaped", bytes, "<a><![CDATA[" + repeated("<", 4083) + "]]></a>", "" },
        { "one more", bytes, "<a><![CDATA[" + repeated("<", 4084) + "]]></a>", "more than 16384 bytes as JUCE writes it" },
        { "markup in an entry's text, escaped twice into its value", bytes, "<a><b>" + repeated("&lt;", 2038) + "</b></a>", "" },
        { "one more", bytes, "<a><b>" + repeated("&lt;", 2039) + "</b></a>", "more than 16384 bytes as JUCE writes it" },
        { "white space between elements, which JUCE drops", bytes, "<a>" + std::string(16330, ' ') + "<b/></a>", "" },
        { "the same holding a letter, which JUCE keeps", bytes, "<a>" + std::string(16330, ' ') + "x<b/></a>",
          "more than 16384 bytes as JUCE writes it" },
    };
    for (const auto& [name, limits, text, problem] : cases)
        EXPECT_EQ(xmlShapeProblem(text, limits), problem) << name;
}

// Files that crashed or stalled JUCE's reader, each refused with the Standalone's limits: 40,000 levels and
// 100,000 levels behind a comment the check once ended at its opener crashed it; a processing instruction
// behind that comment made it loop for ever; a million references in one attribute held it for most of a
// minute, 30,000 entries for seconds. A scan as deep as a million levels needs no stack.
TEST(XmlShape, FilesThatCrashedOrStalledTheJuceReaderAreRefusedAndDepthCostsNoStack)
{
    const XmlShapeLimits settings { 1u << 20, 64, 10000, 4000, 64u << 10, 10000, 64u << 10 };
    const auto manyEntries = [](size_t count, const std::string& keyPrefix) {
        std::string text = "<PROPERTIES>";
        for (size_t i = 0; i < count; ++i)
            text += "<VALUE name=\"" + keyPrefix + std::to_string(i) + "\" val=\"1\"/>";
        return text + "</PROPERTIES>";
    };
    const auto distinctNames = [](size_t count) {
        std::string text = "<PROPERTIES><VALUE name='x'";
        for (size_t i = 0; i < count; ++i)
            text += " n" + std::to_string(i) + "=''";
        return text + "/></PROPERTIES>";
    };
    const ShapeCase cases[] = {
        { "40,000 levels", nested("<VALUE>", "</VALUE>", 40000), "elements nested more than 64 levels deep" },
        { "100,000 levels behind \"<!-->\"",
          "<PROPERTIES><!--><![CDATA[-->" + nested("<a>", "</a>", 100000) + "]]></PROPERTIES>",
          "elements nested more than 64 levels deep" },
        { "a processing instruction behind \"<!-->\"", "<PROPERTIES><!--><![CDATA[--><?\?>]]></PROPERTIES>",
          "a declaration or processing instruction inside an element" },
        { "200,000 references in one attribute",
          "<PROPERTIES><VALUE name='x' val='" + repeated("&#9;", 200000) + "'/></PROPERTIES>",
          "a value holding references of more than 65536 bytes as JUCE writes it" },
        { "30,000 entries", "<PROPERTIES>" + repeated("<VALUE name=\"n\" val=\"1\"/>", 30000) + "</PROPERTIES>",
          "more than 4000 elements" },
        // These held the window back at every start: JUCE copied a 1 MiB value once per reference in it (20 to
        // 43 s), pooled 174,753 names one by one in a sorted array (4 to 5 s, and 3 s at exit), and compared
        // each of 3,999 long keys with those before it (6.5 to 14 s).
        { "10,000 references packed into one 1 MiB value",
          "<PROPERTIES><VALUE name='x' val='" + repeated("&amp;" + std::string(95, 'x'), 10000) + "'/></PROPERTIES>",
          "a value holding references of more than 65536 bytes as JUCE writes it" },
        { "10,000 distinct attribute names besides the entry's", distinctNames(10000), "more than 10000 distinct names" },
        { "3,999 entries with keys of 200 bytes", manyEntries(3999, std::string(200, 'k')), "keys of more than 65536 bytes together" },
        // A file that JUCE wrote back with a reference for each raw letter beyond ASCII, past the limit.
        { "10,002 letters beyond ASCII in two values",
          "<PROPERTIES><VALUE name='x' val='" + repeated("\xC3\xA9", 5001) + "'/><VALUE name='y' val='" + repeated("\xC3\xA9", 5001)
              + "'/></PROPERTIES>",
          "more than 10000 references" },
    };
    for (const auto& [name, text, problem] : cases)
        EXPECT_EQ(xmlShapeProblem(text, settings), problem) << name;

    const XmlShapeLimits unlimited { SIZE_MAX, INT_MAX, SIZE_MAX, SIZE_MAX };
    EXPECT_EQ(xmlShapeProblem(nested("<a>", "</a>", 1000000), unlimited), "");
}
