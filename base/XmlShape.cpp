#include "base/XmlShape.h"

#include "base/ValidUtf8.h"

#include <cstdint>

namespace
{
// How much of a file JUCE's XmlDocument reads to find the root's name before it reads the whole file; of a
// UTF-16 file it keeps the text of that first read and never reads more.
constexpr size_t firstReadBytes = 8192;

// JUCE reads at most this many digits of a character reference and then steps over the next character,
// whatever it is.
constexpr size_t maximumDecimalDigits = 12;
constexpr size_t maximumHexadecimalDigits = 8;

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters JUCE's reader takes into a name below 0x80; beyond, it asks the C library's locale.
bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool isForbiddenControl(char c) { return static_cast<unsigned char>(c) < 0x20 && !isSpace(c); }

int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& text, uint32_t unit)
{
    if (unit < 0x80)
        text += static_cast<char>(unit);
    else if (unit < 0x800)
    {
        text += static_cast<char>(0xC0 | (unit >> 6));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xE0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// The text JUCE makes of a UTF-16 file: each 16-bit unit after the byte-order mark one character (the two
// halves of a surrogate pair two), a last odd byte paired with a zero byte.
std::string textOfUtf16(std::string_view bytes, bool bigEndian)
{
    std::string padded(bytes);
    padded += '\0';
    const size_t units = padded.size() / 2 - 1;
    std::string text;
    text.reserve(units * 3);
    for (size_t i = 0; i < units; ++i)
    {
        const auto first = static_cast<unsigned char>(padded[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(padded[3 + 2 * i]);
        appendUtf8(text, bigEndian ? (uint32_t(first) << 8 | second) : (uint32_t(second) << 8 | first));
    }
    return text;
}

// One pass over the text with an explicit depth counter in place of recursion.
class ShapeScanner
{
public:
    // rootTagEnd: how far into the text the root's start tag must end.
    ShapeScanner(std::string_view t, const XmlShapeLimits& l, size_t rootTagEnd)
        : text(t), limits(l), rootStartTagEnd(rootTagEnd)
    {
    }

    std::string problem()
    {
        for (const char c : text)
            if (isForbiddenControl(c))
                return "a control character";
        if (auto wrong = prolog(); !wrong.empty())
            return wrong;
        if (auto wrong = rootElement(); !wrong.empty())
            return wrong;
        return epilog();
    }

private:
    bool atEnd() const { return position >= text.size(); }
    bool startsWith(std::string_view prefix) const { return text.substr(position, prefix.size()) == prefix; }

    void skipSpace()
    {
        while (!atEnd() && isSpace(text[position]))
            ++position;
    }

    // Moves past the opener and then past the first terminator after it; false when there is none. The
    // opener's own characters never count towards the terminator: "<!-->" does not end a comment.
    bool skipPast(std::string_view opener, std::string_view terminator)
    {
        const size_t found = text.find(terminator, position + opener.size());
        if (found == std::string_view::npos)
            return false;
        position = found + terminator.size();
        return true;
    }

    size_t skipName()
    {
        const size_t start = position;
        while (!atEnd() && isNameCharacter(text[position]))
            ++position;
        return position - start;
    }

    std::string prolog()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith("<?"))
            {
                if (!skipPast("<?", "?>"))
                    return "an unterminated processing instruction";
            }
            else if (startsWith("<!--"))
            {
                if (!skipPast("<!--", "-->"))
                    return "an unterminated comment";
            }
            else if (startsWith("<!"))
                return "a document type or declaration";
            else if (startsWith("<"))
                return {};
            else
                return atEnd() ? "no root element" : "text before the root element";
        }
    }

    std::string epilog()
    {
        for (;;)
        {
            skipSpace();
            if (atEnd())
                return {};
            if (!startsWith("<!--"))
                return "content after the root element";
            if (!skipPast("<!--", "-->"))
                return "an unterminated comment";
        }
    }

    // Every element from the root's start tag to its end tag.
    std::string rootElement()
    {
        int depth = 0;
        for (;;)
        {
            if (atEnd())
                return "an element without its end tag";
            const char c = text[position];
            if (c == '&')
            {
                if (auto wrong = reference(); !wrong.empty())
                    return wrong;
            }
            else if (c != '<')
                ++position;
            else if (startsWith("</"))
            {
                if (depth == 0)
                    return "an end tag without its start tag";
                position += 2;
                skipName();
                skipSpace();
                if (!startsWith(">"))
                    return "a malformed end tag";
                ++position;
                if (--depth == 0)
                    return {};
            }
            else if (startsWith("<!--"))
            {
                if (!skipPast("<!--", "-->"))
                    return "an unterminated comment";
            }
            else if (startsWith("<![CDATA["))
            {
                if (!skipPast("<![CDATA[", "]]>"))
                    return "an unterminated CDATA section";
            }
            else if (startsWith("<!") || startsWith("<?"))
                return "a declaration or processing instruction inside an element";
            else
            {
                if (++elements > limits.maximumElements)
                    return "more than " + std::to_string(limits.maximumElements) + " elements";
                bool opened = false;
                if (auto wrong = startTag(opened); !wrong.empty())
                    return wrong;
                if (depth == 0 && position > rootStartTagEnd)
                    return "a root start tag ending past byte " + std::to_string(firstReadBytes);
                // An empty element is a level of its own too.
                if (depth + 1 > limits.maximumDepth)
                    return "elements nested more than " + std::to_string(limits.maximumDepth) + " levels deep";
                if (opened)
                    ++depth;
                else if (depth == 0)
                    return {};
            }
        }
    }

    // At '<' of a start tag: its name and attributes, up to '>' (opened) or "/>" (an empty element).
    std::string startTag(bool& opened)
    {
        ++position;
        if (skipName() == 0)
            return "a tag without a name";
        for (;;)
        {
            skipSpace();
            if (startsWith("/>"))
            {
                position += 2;
                opened = false;
                return {};
            }
            if (startsWith(">"))
            {
                ++position;
                opened = true;
                return {};
            }
            if (skipName() == 0)
                return "a malformed tag";
            skipSpace();
            if (!startsWith("="))
                return "an attribute without a value";
            ++position;
            skipSpace();
            if (auto wrong = attributeValue(); !wrong.empty())
                return wrong;
        }
    }

    std::string attributeValue()
    {
        if (atEnd() || (text[position] != '"' && text[position] != '\''))
            return "an attribute value without quotes";
        const char quote = text[position++];
        for (;;)
        {
            if (atEnd())
                return "an unterminated attribute value";
            const char c = text[position];
            if (c == quote)
            {
                ++position;
                return {};
            }
            if (c == '<')
                return "a '<' inside an attribute value";
            if (c != '&')
                ++position;
            else if (auto wrong = reference(); !wrong.empty())
                return wrong;
        }
    }

    // At '&': one of the five named references or a numeric one of a Unicode code point.
    std::string reference()
    {
        if (++references > limits.maximumReferences)
            return "more than " + std::to_string(limits.maximumReferences) + " references";
        ++position;
        for (std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith(named))
            {
                position += named.size();
                return {};
            }
        if (!startsWith("#"))
            return "an unknown reference";
        ++position;
        const int base = startsWith("x") ? 16 : 10;
        if (base == 16)
            ++position;
        uint32_t codePoint = 0;
        size_t digits = 0;
        for (; !atEnd() && digitValue(text[position], base) >= 0; ++position, ++digits)
        {
            codePoint = codePoint * uint32_t(base) + uint32_t(digitValue(text[position], base));
            if (codePoint > 0x10FFFF)
                return "a character reference beyond Unicode";
        }
        const size_t maximumDigits = base == 16 ? maximumHexadecimalDigits : maximumDecimalDigits;
        if (digits == 0 || digits > maximumDigits || !startsWith(";") || codePoint == 0)
            return "a malformed character reference";
        ++position;
        return {};
    }

    std::string_view text;
    const XmlShapeLimits& limits;
    const size_t rootStartTagEnd;
    size_t position = 0;
    size_t references = 0;
    size_t elements = 0;
};
} // namespace

std::string xmlShapeProblem(std::string_view bytes, const XmlShapeLimits& limits)
{
    if (bytes.size() > limits.maximumBytes)
        return "larger than " + std::to_string(limits.maximumBytes) + " bytes";

    const bool bigEndian = bytes.substr(0, 2) == "\xFE\xFF";
    if (bytes.size() > 2 && (bigEndian || bytes.substr(0, 2) == "\xFF\xFE"))
    {
        if (bytes.size() > firstReadBytes)
            return "a UTF-16 text longer than " + std::to_string(firstReadBytes) + " bytes";
        const std::string text = textOfUtf16(bytes, bigEndian);
        return ShapeScanner(text, limits, text.size()).problem();
    }

    const size_t byteOrderMark = bytes.substr(0, 3) == utf8ByteOrderMark ? utf8ByteOrderMark.size() : 0;
    const std::string_view text = bytes.substr(byteOrderMark);
    if (withReplacementCharacters(text) != text)
        return "text that is not UTF-8";
    return ShapeScanner(text, limits, firstReadBytes - byteOrderMark).problem();
}
