#include "base/XmlShape.h"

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

constexpr XmlShapeLimits small { 4096, 8, 20 };

struct ShapeCase
{
    const char* name;
    std::string text;
    std::string problem; // empty: the text passes
};
} // namespace

TEST(XmlShape, PlainXmlWithinTheLimitsPasses)
{
    const ShapeCase cases[] = {
        { "the settings JUCE writes", settingsFile, "" },
        { "after a byte-order mark", "\xEF\xBB\xBF" + settingsFile, "" },
        { "an empty root", "<a/>", "" },
        { "comments before, inside and after", "<!-- a --><a><!-- <b> --></a>\n<!-- c -->\n", "" },
        { "a CDATA section holding tags", "<a><![CDATA[<b><b><b>&nope;]]></a>", "" },
        { "every named and numeric reference", "<a v='&amp;&lt;&gt;&quot;&apos;'>&#10;&#x1F600;&#x10FFFF;</a>", "" },
        { "'>' and the other quote inside values", R"(<a v=">'" w='"/>'/>)", "" },
        { "as deep as the limit", nested("<a>", "</a>", 8), "" },
        { "as many references as the limit", "<a>" + repeated("&amp;", 20) + "</a>", "" },
        { "as large as the limit", "<a>" + std::string(4096 - 7, 'x') + "</a>", "" },
    };
    for (const auto& [name, text, problem] : cases)
        EXPECT_EQ(xmlShapeProblem(text, small), problem) << name;
}

TEST(XmlShape, DamagedOrHostileTextIsRefusedWithWhatIsWrong)
{
    const ShapeCase cases[] = {
        { "empty", "", "no root element" },
        { "white space only", " \n\t", "no root element" },
        { "no XML at all", "not xml", "text before the root element" },
        { "one level too deep", nested("<a>", "</a>", 9), "elements nested more than 8 levels deep" },
        { "one reference too many", "<a>" + repeated("&amp;", 21) + "</a>", "more than 20 references" },
        { "references in an attribute", "<a v='" + repeated("&#38;", 21) + "'/>", "more than 20 references" },
        { "one byte too large", "<a>" + std::string(4096 - 6, 'x') + "</a>", "larger than 4096 bytes" },
        { "a document type defining entities", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>",
          "a document type or declaration" },
        { "an entity of its own", "<a>&e;</a>", "an unknown reference" },
        { "a bare ampersand", "<a v='a & b'/>", "an unknown reference" },
        { "a reference to nothing", "<a>&#0;</a>", "a malformed character reference" },
        { "a reference without digits", "<a>&#x;</a>", "a malformed character reference" },
        { "a reference without its semicolon", "<a>&#65</a>", "a malformed character reference" },
        { "a reference beyond Unicode", "<a>&#x110000;</a>", "a character reference beyond Unicode" },
        { "a reference of many digits", "<a>&#99999999999999999999;</a>", "a character reference beyond Unicode" },
        { "'<' inside an attribute value", "<a v='<b>'/>", "a '<' inside an attribute value" },
        { "a control character in text", std::string("<a>\x01</a>"), "a control character" },
        { "a NUL in a value", std::string("<a v='\0'/>", 10), "a control character" },
        { "cut short inside an element", "<a><b></b>", "an element without its end tag" },
        { "cut short inside a tag", "<a v='1'", "a malformed tag" },
        { "cut short inside a value", "<a v='1", "an unterminated attribute value" },
        { "cut short inside a comment", "<a><!-- x", "an unterminated comment" },
        { "cut short inside a CDATA section", "<a><![CDATA[x", "an unterminated CDATA section" },
        { "cut short inside the header", "<?xml version='1.0'", "an unterminated processing instruction" },
        { "an end tag first", "</a><a><b/>", "an end tag without its start tag" },
        { "a malformed end tag", "<a></a x>", "a malformed end tag" },
        { "a second root", "<a/><b/>", "content after the root element" },
        { "text after the root", "<a/>text", "content after the root element" },
        { "a tag without a name", "< a/>", "a tag without a name" },
        { "an attribute without quotes", "<a v=1/>", "an attribute value without quotes" },
        { "an attribute without a value", "<a v/>", "an attribute without a value" },
        { "a processing instruction inside", "<a><?pi?></a>", "a declaration or processing instruction inside an element" },
        // Shapes a lenient reader nests deeper than they look: an attribute cut off before its quote, and
        // "/>" inside a value.
        { "a broken attribute before nested tags", "<a x\"" + repeated("<b>", 100), "an attribute without a value" },
        { "\"/>\" inside values", nested("<a v=\"/>\">", "</a>", 9), "elements nested more than 8 levels deep" },
    };
    for (const auto& [name, text, problem] : cases)
        EXPECT_EQ(xmlShapeProblem(text, small), problem) << name;
}

// Files that crashed or stalled JUCE's reader: 40,000 levels crashed it, a million references in one
// attribute held it for most of a minute. With the Standalone's limits both are refused, and a scan as deep as a
// million levels needs no stack.
TEST(XmlShape, FilesThatCrashedOrStalledTheJuceReaderAreRefusedAndDepthCostsNoStack)
{
    const XmlShapeLimits settings { 1u << 20, 64, 10000 };
    const std::string deep = nested("<VALUE>", "</VALUE>", 40000);
    const std::string references = "<PROPERTIES><VALUE name='x' val='" + repeated("&#9;", 200000) + "'/></PROPERTIES>";
    EXPECT_EQ(xmlShapeProblem(deep, settings), "elements nested more than 64 levels deep");
    EXPECT_EQ(xmlShapeProblem(references, settings), "more than 10000 references");

    const XmlShapeLimits unlimited { SIZE_MAX, INT_MAX, SIZE_MAX };
    EXPECT_EQ(xmlShapeProblem(nested("<a>", "</a>", 1000000), unlimited), "");
}
