#include "base/XmlShape.h"

#include <cstdint>

namespace
{
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Letters, digits and the punctuation XML names allow; bytes of multi-byte UTF-8 characters count as
// name characters, as the readers accept letters of any script.
bool isNameCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '_'
           || c == '-' || c == ':' || c == '.' || byte >= 0x80;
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

// One pass over the text with an explicit depth counter in place of recursion.
class ShapeScanner
{
public:
    ShapeScanner(std::string_view t, const XmlShapeLimits& l) : text(t), limits(l) {}

    std::string problem()
    {
        if (text.size() > limits.maximumBytes)
            return "larger than " + std::to_string(limits.maximumBytes) + " bytes";
        if (startsWith("\xEF\xBB\xBF"))
            position = 3;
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

    // Moves past the next terminator; false when there is none.
    bool skipPast(std::string_view terminator)
    {
        const size_t found = text.find(terminator, position);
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
                if (!skipPast("?>"))
                    return "an unterminated processing instruction";
            }
            else if (startsWith("<!--"))
            {
                if (!skipPast("-->"))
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
            if (!skipPast("-->"))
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
            {
                if (isForbiddenControl(c))
                    return "a control character";
                ++position;
            }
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
                if (!skipPast("-->"))
                    return "an unterminated comment";
            }
            else if (startsWith("<![CDATA["))
            {
                if (!skipPast("]]>"))
                    return "an unterminated CDATA section";
            }
            else if (startsWith("<!") || startsWith("<?"))
                return "a declaration or processing instruction inside an element";
            else
            {
                bool opened = false;
                if (auto wrong = startTag(opened); !wrong.empty())
                    return wrong;
                if (opened && ++depth > limits.maximumDepth)
                    return "elements nested more than " + std::to_string(limits.maximumDepth) + " levels deep";
                if (!opened && depth == 0)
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
            if (isForbiddenControl(c))
                return "a control character";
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
        if (digits == 0 || !startsWith(";") || codePoint == 0)
            return "a malformed character reference";
        ++position;
        return {};
    }

    std::string_view text;
    const XmlShapeLimits& limits;
    size_t position = 0;
    size_t references = 0;
};
} // namespace

std::string xmlShapeProblem(std::string_view text, const XmlShapeLimits& limits)
{
    return ShapeScanner(text, limits).problem();
}
