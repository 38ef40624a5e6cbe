#include "base/XmlShape.h"

#include "base/ValidUtf8.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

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

// The most a JUCE string's character holds: its UTF-8 decoding takes four bits of a lead byte up to 0xFF and
// six of each of three more bytes, and writes every such character back as the same bytes.
constexpr uint32_t largestJuceCharacter = 0x3FFFFF;

// What JUCE's writer writes besides the root: its header with a blank line, and a line break after the root.
constexpr size_t writtenHeaderBytes = 41;

// Where a character stands, for how JUCE writes it: in an attribute value, in text, or in the text of an
// entry (the root's child), which a PropertiesFile writes escaped once more into the entry's "val" attribute.
enum class Context
{
    attribute,
    text,
    entryText,
};

// The characters JUCE's writer writes as they are; every other one becomes a reference.
bool isWrittenAsItIs(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c < 0x80 && std::string_view(" .,;:-()_+=?!$#@[]/|*%~{}'\\").find(static_cast<char>(c)) != std::string_view::npos;
}

size_t decimalDigits(uint32_t value)
{
    size_t digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

struct WrittenCharacter
{
    size_t bytes;
    bool reference;
};

// How JUCE's writer writes a character: as it is, "&amp;", "&quot;", "&gt;", "&lt;", a line break as it is in
// text, anything else as "&#<decimal>;". In an entry's text each reference's '&' becomes "&amp;" once more and
// a line break "&#10;".
WrittenCharacter writtenCharacter(uint32_t c, Context context)
{
    if (isWrittenAsItIs(c))
        return { 1, false };
    if ((c == '\n' || c == '\r') && context != Context::attribute)
        return context == Context::text ? WrittenCharacter { 1, false } : WrittenCharacter { 5, true };
    size_t bytes = 3 + decimalDigits(c);
    if (c == '&')
        bytes = 5;
    else if (c == '"')
        bytes = 6;
    else if (c == '<' || c == '>')
        bytes = 4;
    return { context == Context::entryText ? bytes + 4 : bytes, true };
}

bool isWhiteSpaceCharacter(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What part of a text or attribute value adds to the text JUCE writes.
struct Written
{
    size_t bytes = 0;
    size_t references = 0;
    bool onlyWhiteSpace = true;
};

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
        if (auto wrong = epilog(); !wrong.empty())
            return wrong;
        if (writtenBytes > limits.maximumBytes)
            return "more than " + std::to_string(limits.maximumBytes) + " bytes as JUCE writes it";
        return {};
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

    std::string_view skipName()
    {
        const size_t start = position;
        while (!atEnd() && isNameCharacter(text[position]))
            ++position;
        return text.substr(start, position - start);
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

    Context textContext(int depth) const { return depth == 2 ? Context::entryText : Context::text; }

    // Every element from the root's start tag to its end tag. Text between markup is one run, as JUCE reads
    // it (comments inside it too); JUCE keeps a run only when it holds more than white space.
    std::string rootElement()
    {
        int depth = 0;
        Written run;
        for (;;)
        {
            if (atEnd())
                return "an element without its end tag";
            if (text[position] != '<')
            {
                if (auto wrong = character(textContext(depth), run); !wrong.empty())
                    return wrong;
                continue;
            }
            if (startsWith("<!--"))
            {
                if (!skipPast("<!--", "-->"))
                    return "an unterminated comment";
                continue;
            }
            if (auto wrong = endOfText(run, depth, false); !wrong.empty())
                return wrong;
            run = {};
            if (startsWith("</"))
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
            else if (startsWith("<![CDATA["))
            {
                const size_t contentStart = position + 9;
                if (!skipPast("<![CDATA[", "]]>"))
                    return "an unterminated CDATA section";
                Written section;
                for (size_t end = position - 3, at = contentStart; at < end;)
                    addCharacter(nextCharacter(at), false, textContext(depth), section);
                // JUCE keeps a CDATA section even when it is white space.
                if (auto wrong = endOfText(section, depth, true); !wrong.empty())
                    return wrong;
            }
            else if (startsWith("<!") || startsWith("<?"))
                return "a declaration or processing instruction inside an element";
            else
            {
                if (++elements > limits.maximumElements)
                    return "more than " + std::to_string(limits.maximumElements) + " elements";
                bool opened = false;
                if (auto wrong = startTag(depth + 1, opened); !wrong.empty())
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

    // A run of text or a CDATA section has ended: what JUCE keeps of it is counted, an entry's text as the
    // "val" attribute it becomes.
    std::string endOfText(const Written& run, int depth, bool keptWhenWhiteSpace)
    {
        if (run.onlyWhiteSpace && !keptWhenWhiteSpace)
            return {};
        if (depth == 2)
        {
            if (auto wrong = name("val"); !wrong.empty())
                return wrong;
            entryText.bytes += run.bytes;
            entryText.references += run.references;
            writtenBytes += attributeBytes(3, 2, entryTagBytes);
            if (entryText.references > 0 && entryText.bytes > limits.maximumReferencedValueBytes)
                return referencedValueProblem();
        }
        writtenBytes += run.bytes;
        return countReferences(run.references);
    }

    std::string countReferences(size_t count)
    {
        references += count;
        if (references > limits.maximumReferences)
            return "more than " + std::to_string(limits.maximumReferences) + " references";
        return {};
    }

    std::string referencedValueProblem() const
    {
        return "a value holding references of more than " + std::to_string(limits.maximumReferencedValueBytes)
               + " bytes as JUCE writes it";
    }

    std::string name(std::string_view found)
    {
        names.insert(found);
        if (names.size() > limits.maximumNames)
            return "more than " + std::to_string(limits.maximumNames) + " distinct names";
        return {};
    }

    // An attribute as JUCE writes it: a space, its name, '=', its quoted value, and before it perhaps a line
    // break and the element's indentation past its name (JUCE wraps an element's attributes at 60 bytes).
    static size_t attributeBytes(size_t nameBytes, int depth, size_t tagBytes)
    {
        return nameBytes + 4 + 1 + 2 * size_t(depth - 1) + tagBytes + 1;
    }

    // At '<' of a start tag: its name and attributes, up to '>' (opened) or "/>" (an empty element).
    std::string startTag(int depth, bool& opened)
    {
        ++position;
        const std::string_view tag = skipName();
        if (tag.empty())
            return "a tag without a name";
        if (auto wrong = name(tag); !wrong.empty())
            return wrong;
        // Its lines (indentation, line break) for the start and the end tag, and both tags.
        writtenBytes += 2 * (2 * size_t(depth - 1) + 1) + 2 * tag.size() + 5;
        if (depth == 2)
        {
            entryTagBytes = tag.size();
            entryText = {};
        }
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
            const std::string_view attribute = skipName();
            if (attribute.empty())
                return "a malformed tag";
            if (auto wrong = name(attribute); !wrong.empty())
                return wrong;
            skipSpace();
            if (!startsWith("="))
                return "an attribute without a value";
            ++position;
            skipSpace();
            Written value;
            if (auto wrong = attributeValue(value); !wrong.empty())
                return wrong;
            if (value.references > 0 && value.bytes > limits.maximumReferencedValueBytes)
                return referencedValueProblem();
            writtenBytes += attributeBytes(attribute.size(), depth, tag.size()) + value.bytes;
            if (depth == 2 && attribute == "name")
            {
                keyBytes += value.bytes;
                if (keyBytes > limits.maximumKeyBytes)
                    return "keys of more than " + std::to_string(limits.maximumKeyBytes) + " bytes together";
            }
            if (auto wrong = countReferences(value.references); !wrong.empty())
                return wrong;
        }
    }

    std::string attributeValue(Written& value)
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
            if (auto wrong = character(Context::attribute, value); !wrong.empty())
                return wrong;
        }
    }

    // The character at `at` (the text is UTF-8, or the units of a UTF-16 text), and `at` moved past it.
    uint32_t nextCharacter(size_t& at) const
    {
        const auto lead = static_cast<unsigned char>(text[at++]);
        if (lead < 0x80)
            return lead;
        const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        uint32_t c = lead & (0x3F >> extra);
        for (size_t i = 0; i < extra && at < text.size(); ++i)
            c = c << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
        return c;
    }

    void addCharacter(uint32_t c, bool isReference, Context context, Written& written) const
    {
        const WrittenCharacter out = writtenCharacter(c, context);
        written.bytes += out.bytes;
        written.references += out.reference || isReference ? 1 : 0;
        written.onlyWhiteSpace = written.onlyWhiteSpace && isWhiteSpaceCharacter(c);
    }

    // A character or a reference of text or an attribute value, counted as JUCE writes it.
    std::string character(Context context, Written& written)
    {
        uint32_t c = 0;
        const bool isReference = text[position] == '&';
        if (isReference)
        {
            if (auto wrong = reference(c); !wrong.empty())
                return wrong;
        }
        else
            c = nextCharacter(position);
        addCharacter(c, isReference, context, written);
        return {};
    }

    // At '&': one of the five named references or a numeric one of a character JUCE's strings hold.
    std::string reference(uint32_t& character)
    {
        ++position;
        for (const auto& [named, value] : { std::pair<std::string_view, char> { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' },
                                            { "quot;", '"' }, { "apos;", '\'' } })
            if (startsWith(named))
            {
                position += named.size();
                character = static_cast<unsigned char>(value);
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
            if (codePoint > largestJuceCharacter)
                return "a character reference beyond what a JUCE string holds";
        }
        const size_t maximumDigits = base == 16 ? maximumHexadecimalDigits : maximumDecimalDigits;
        if (digits == 0 || digits > maximumDigits || !startsWith(";") || codePoint == 0)
            return "a malformed character reference";
        ++position;
        character = codePoint;
        return {};
    }

    std::string_view text;
    const XmlShapeLimits& limits;
    const size_t rootStartTagEnd;
    size_t position = 0;
    size_t references = 0;
    size_t elements = 0;
    size_t writtenBytes = writtenHeaderBytes;
    size_t keyBytes = 0;
    std::unordered_set<std::string_view> names;
    // The entry (the root's child) whose text is being read: its tag's length and its text so far.
    size_t entryTagBytes = 0;
    Written entryText;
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
