// Generated XML texts, each checked by the shape check and, when the check passes it, read by JUCE's XML
// reader as JUCE's PropertiesFile reads its file. Half the texts are well-formed documents within the limits,
// which the check must pass and JUCE must read with the elements they hold; the others are such documents
// after a few damages (a piece of markup put in, a range cut or doubled, a byte changed, levels of elements
// added). Every text the check passes must parse with JUCE, no deeper and with no more elements than the
// limits allow, and neither the check nor the read may hang: a text still checked or read after 30 s stops the
// run and names it. Texts the check refuses never reach JUCE's reader, which may crash or hang on them.
//
// Usage: qvn_xml_shape_juce_fuzz [--texts N]
//        qvn_xml_shape_juce_fuzz --show <text number>   (prints that text, bytes beyond ASCII escaped)
// Prints the figures; exits 1 when any check failed, naming each failing text, and 3 on a hang. A crash, a
// hang or a sanitizer's stop names its text on stderr and copies it to qvn_xml_shape_juce_fuzz.failing-input
// in the current folder. Every text comes from a fixed seed and its number.

#include "JuceXmlReading.h"

#include "base/FuzzWatch.h"
#include "base/ValidUtf8.h"
#include "base/XmlShape.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr uint64_t seed = 0x51ed270b27a3c1f5ull;
// Room for what JUCE writes back of any generated document; the generator puts in at most
// generatedReferences references of its own.
constexpr XmlShapeLimits limits { 65536, 8, 4000, 40, 8192, 64, 4096 };
constexpr size_t generatedReferences = 40;
constexpr int hangSeconds = 30;
constexpr size_t utf16BytesJuceReads = 8192;

const std::vector<std::string> names { "PROPERTIES", "VALUE", "a", "b-c", "d.e", "f:g", "_h", "1" };
const std::vector<std::string> spaces { " ", "  ", "\n", "\r\n", "\t" };
// What text and attribute values may hold besides references: what looks like markup ends but is none.
const std::vector<std::string> characterPieces { "x", "text", " ", "\n", "\r\n", "\t", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                                 ">", "]]>", "?>", "-->", "/>", "\"", "'", "=", "/", "-", "?", "!" };
const std::vector<std::string> referencePieces { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x41;",
                                                 "&#000000000065;", "&#x0001F600;", "&#10;", "&#x10FFFF;" };
// What comments, CDATA sections and processing instructions may hold: openers and ends of every construct.
const std::vector<std::string> enclosedPieces { " ", "x", "<", ">", "<a>", "</a>", "<a/>", "<!--", "--", "-", "<?", "?",
                                                "?>", "]]", "]", "<![CDATA[", "-->", "]]>", "&", "&nope;", "\xC3\xA9", "\n" };
// Pieces of markup that open, close or look like either, and bytes a reader may take for something else.
const std::vector<std::string> markupPieces { "<!--", "-->", "<!-->", "<!--->", "<?", "?>", "<?>", "<?\?>", "<![CDATA[",
                                              "]]>", "<!DOCTYPE a>", "<!", "<", ">", "/>", "</", "</a>", "<a>", "<a/>",
                                              "<a ", "'", "\"", "=", "&", "&amp;", "&#60;", "&#x3C;", ";", "&#", "&#x",
                                              " ", "\n", "\t", "-", "?", "]", "\xC3", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                              std::string(1, '\0'), "\x01", "\xEF\xBB\xBF", "\xFF\xFE", "x" };

struct Document
{
    std::string text;
    int depth = 0;
    size_t elements = 0;
};

// One generated text, from its seed alone.
class XmlTextGenerator
{
public:
    explicit XmlTextGenerator(uint64_t textSeed) : random(textSeed) {}

    // A well-formed document within the limits, with a prolog and an epilog of what may stand there.
    Document document()
    {
        Document document;
        if (below(2) == 0)
            document.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        for (size_t i = below(3); i > 0; --i)
            document.text += below(2) == 0 ? "<?" + enclosed("?>") + "?>" : "<!--" + enclosed("-->") + "-->" + pick(spaces);
        document.text += element(1, document);
        for (size_t i = below(3); i > 0; --i)
            document.text += below(2) == 0 ? pick(spaces) : "<!--" + enclosed("-->") + "-->";
        return document;
    }

    // The text after one to three damages.
    std::string damaged(std::string text)
    {
        for (size_t i = 1 + below(3); i > 0; --i)
        {
            const size_t at = below(text.size() + 1);
            switch (below(5))
            {
                case 0: text.insert(at, pick(markupPieces)); break;
                case 1: text.erase(at, 1 + below(16)); break;
                case 2: text.insert(below(text.size() + 1), text.substr(at, 1 + below(64))); break;
                case 3:
                    if (at < text.size())
                        text[at] = static_cast<char>(below(256));
                    break;
                default:
                {
                    static const size_t levels[] { 1, 7, 8, 9, 65 };
                    const size_t count = levels[below(std::size(levels))];
                    std::string closing;
                    for (size_t level = 0; level < count; ++level)
                        closing += "</n>";
                    text.insert(at + below(text.size() - at + 1), below(4) == 0 ? "" : closing);
                    std::string opening;
                    for (size_t level = 0; level < count; ++level)
                        opening += "<n>";
                    text.insert(at, opening);
                }
            }
        }
        return text;
    }

    // The text as a file: UTF-8 as it is or after a byte-order mark, or UTF-16 in either byte order when it
    // is UTF-8 and short enough for JUCE to read all of it.
    std::string encoded(const std::string& text)
    {
        const size_t encoding = below(10);
        if (encoding == 0)
            return "\xEF\xBB\xBF" + text;
        if (encoding > 2 || withReplacementCharacters(text) != text)
            return text;
        const std::u16string units = utf16Of(text);
        if (2 + 2 * units.size() > utf16BytesJuceReads)
            return text;
        const bool bigEndian = encoding == 2;
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : units)
        {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }
        return bytes;
    }

private:
    size_t below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); }
    const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }

    std::string element(int depth, Document& document)
    {
        ++document.elements;
        document.depth = std::max(document.depth, depth);
        const std::string name = pick(names);
        std::string text = "<" + name;
        for (size_t i = below(3); i > 0; --i)
            text += pick(spaces) + pick(names) + (below(2) == 0 ? "=" : " = ") + quotedValue();
        if (below(2) == 0)
            text += pick(spaces);
        if (below(4) == 0)
            return text + "/>";
        text += ">";
        for (size_t i = below(6); i > 0; --i)
        {
            switch (below(5))
            {
                case 0:
                    if (depth < limits.maximumDepth && document.elements < limits.maximumElements)
                        text += element(depth + 1, document);
                    break;
                case 1: text += "<!--" + enclosed("-->") + "-->"; break;
                case 2: text += "<![CDATA[" + enclosed("]]>") + "]]>"; break;
                default: text += characters(0);
            }
        }
        return text + "</" + name + (below(2) == 0 ? ">" : " >");
    }

    // Text or an attribute value without its quote, references among it.
    std::string characters(char quote)
    {
        std::string text;
        for (size_t i = 1 + below(4); i > 0; --i)
        {
            if (below(4) == 0 && references < generatedReferences)
            {
                ++references;
                text += pick(referencePieces);
                continue;
            }
            const std::string& piece = pick(characterPieces);
            if (quote == 0 || piece.find(quote) == std::string::npos)
                text += piece;
        }
        return text;
    }

    std::string quotedValue()
    {
        const char quote = below(2) == 0 ? '"' : '\'';
        return quote + characters(quote) + quote;
    }

    // What a construct may hold that ends at the first terminator: nothing that, with the terminator after
    // it, ends it sooner.
    std::string enclosed(const std::string& terminator)
    {
        for (;;)
        {
            std::string text;
            for (size_t i = below(5); i > 0; --i)
                text += pick(enclosedPieces);
            if ((text + terminator).find(terminator) == text.size())
                return text;
        }
    }

    static std::u16string utf16Of(const std::string& utf8)
    {
        std::u16string units;
        for (size_t i = 0; i < utf8.size();)
        {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            uint32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
            for (size_t k = 1; k < length; ++k)
                codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += length;
            if (codePoint < 0x10000)
                units += static_cast<char16_t>(codePoint);
            else
            {
                units += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            }
        }
        return units;
    }

    std::mt19937_64 random;
    size_t references = 0;
};

struct GeneratedText
{
    Document document;
    bool damaged;
    std::string bytes;
};

// Even numbers are well-formed documents, odd ones damaged copies.
GeneratedText textNumber(long number)
{
    XmlTextGenerator generator(seed + static_cast<uint64_t>(number));
    GeneratedText text { generator.document(), number % 2 == 1, {} };
    text.bytes = generator.encoded(text.damaged ? generator.damaged(text.document.text) : text.document.text);
    return text;
}

std::string escaped(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || (byte < 0x20 && c != '\n') || byte >= 0x7F)
        {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            text += code;
        }
        else
            text += c;
    }
    return text;
}


// Why JUCE's reading of a text the check passed is wrong; empty when it is right.
std::string wrongReading(const GeneratedText& text, const JuceXmlReading& reading)
{
    if (!reading.parsed)
        return "JUCE's reader refuses it";
    if (reading.depth > limits.maximumDepth || reading.elements > limits.maximumElements)
        return "JUCE reads " + std::to_string(reading.elements) + " elements " + std::to_string(reading.depth)
               + " levels deep, beyond the limits";
    if (!text.damaged && (reading.depth != text.document.depth || reading.elements != text.document.elements))
        return "JUCE reads " + std::to_string(reading.elements) + " elements " + std::to_string(reading.depth)
               + " levels deep where the text holds " + std::to_string(text.document.elements) + " "
               + std::to_string(text.document.depth) + " levels deep";
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    long texts = 1000000;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--texts" && i + 1 < argc)
            texts = std::atol(argv[++i]);
        else if (argument == "--show" && i + 1 < argc)
        {
            std::cout << escaped(textNumber(std::atol(argv[++i])).bytes) << "\n";
            return 0;
        }
        else
        {
            std::cerr << "usage: qvn_xml_shape_juce_fuzz [--texts N] | --show <text number>\n";
            return 2;
        }
    }

    FuzzWatch::start("qvn_xml_shape_juce_fuzz", hangSeconds);

    long passed = 0, passedDamaged = 0, failures = 0;
    for (long number = 0; number < texts; ++number)
    {
        const GeneratedText text = textNumber(number);
        const FuzzWatch::RunningInput running("text " + std::to_string(number), text.bytes);
        std::string failure = xmlShapeProblem(text.bytes, limits);
        if (!failure.empty())
        {
            if (text.damaged)
                continue;
            failure = "a well-formed text within the limits is refused: " + failure;
        }
        else
        {
            ++passed;
            passedDamaged += text.damaged ? 1 : 0;
            failure = wrongReading(text, readWithJuce(text.bytes));
        }
        if (failure.empty())
            continue;
        if (++failures <= 20)
            std::cout << "text " << number << ": " << failure << "\n  " << escaped(text.bytes.substr(0, 400)) << "\n";
    }
    std::printf("%ld texts, %ld passed the check (%ld of them damaged) and were read by JUCE; %ld failures\n", texts, passed,
                passedDamaged, failures);
    return failures == 0 ? 0 : 1;
}
