/*
 * Scans text code point by code point and builds the form in which it is shown or pasted; nothing
 * is kept between calls. The one-line forms share replacingBreaks(), while withDirectionsClosed()
 * and isolated() share DirectionMarks, a stack of the direction marks still open. isLineBreak()
 * tells them, and drawn(), what a break is, so they agree on where a line ends. Malformed bytes in
 * a std::string are copied unchanged.
 */
#include "ui/text/TKQTextCharacters.h"

#include "ui/sk/SkUnicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace
{
constexpr juce::juce_wchar zeroWidthSpace = 0x200b;
const std::string wordJoiner = "\xe2\x81\xa0";
const std::string popDirectionalFormatting = "\xe2\x80\xac";
const std::string popDirectionalIsolate = "\xe2\x81\xa9";

const std::string firstStrongIsolate = "\xe2\x81\xa8";

bool isControl(juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// The direction marks of a stretch of UTF-8 text as the BiDi algorithm pairs them: a PDF closes only an override or
// embedding opened since the innermost open isolate, a PDI that isolate and everything opened inside it, and a line
// break ends all that is open.
class DirectionMarks
{
public:
    // U8_NEXT gives a negative c for malformed bytes, which match no case and are passed over.
    // Offsets go through int32_t, so the text has to be shorter than 2 GiB.
    DirectionMarks(const std::string& utf8, size_t begin, size_t end)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
        for (auto i = int32_t(begin); i < int32_t(end);)
        {
            const auto start = size_t(i);
            UChar32 c;
            U8_NEXT(bytes, i, int32_t(end), c);
            switch (c)
            {
            case 0x202a: // LRE
            case 0x202b: // RLE
            case 0x202d: // LRO
            case 0x202e: // RLO
                open.push_back(Open::embedding);
                break;
            case 0x2066: // LRI
            case 0x2067: // RLI
            case 0x2068: // FSI
                open.push_back(Open::isolate);
                ++isolates;
                break;
            case 0x202c: // PDF
                // After RLO LRI the innermost entry is the isolate, so a PDF changes nothing here
                // and closing() later gives PDI, then PDF.
                if (!open.empty() && open.back() == Open::embedding)
                    open.pop_back();
                break;
            case 0x2069: // PDI
                if (isolates == 0)
                    unmatched.push_back(start);
                else
                {
                    // Embeddings opened inside the isolate end with it: RLO LRI RLE PDI leaves
                    // just the RLO open. With isolates above 0 there is an isolate on the stack,
                    // so the loop stops before open runs empty.
                    while (open.back() == Open::embedding)
                        open.pop_back();
                    open.pop_back();
                    --isolates;
                }
                break;
            default:
                if (c >= 0 && TKQTextCharacters::isLineBreak(juce::juce_wchar(c)))
                {
                    open.clear();
                    isolates = 0;
                }
            }
        }
    }

    // The marks that close what is open at the end, innermost first.
    std::string closing() const
    {
        std::string marks;
        for (auto mark = open.rbegin(); mark != open.rend(); ++mark)
            marks += *mark == Open::embedding ? popDirectionalFormatting : popDirectionalIsolate;
        return marks;
    }

    // Where the PDIs that close no isolate of the stretch start.
    const std::vector<size_t>& unmatchedIsolateEnds() const { return unmatched; }

private:
    enum class Open
    {
        embedding,
        isolate
    };
    std::vector<Open> open;
    size_t isolates = 0;
    std::vector<size_t> unmatched;
};

// The text with each break replaced by `each` and each tab by `tab`, and the LF of a CR LF by `secondOfPair`,
// or dropped when it is 0.
juce::String replacingBreaks(const juce::String& text, juce::juce_wchar each, juce::juce_wchar secondOfPair,
                             juce::juce_wchar tab, bool afterCarriageReturn)
{
    bool any = false;
    for (auto p = text.getCharPointer(); !p.isEmpty() && !any;)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        any = TKQTextCharacters::isLineBreak(c) || c == '\t';
    }
    if (!any)
        return text;
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() * 3 + 4); // a one-byte break may become three
    // A piece cut between CR and LF starts with an LF that belongs to the break before it, so the
    // CR counts as already seen.
    juce::juce_wchar before = afterCarriageReturn ? juce::juce_wchar('\r') : 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // "a\r\nb" keeps its four code points in shownOnOneLine(), as a mark and a zero-width
        // space, so positions still match the stored text; pastedOnOneLine() drops the LF and
        // gives "a b".
        if (c == '\n' && before == '\r')
        {
            if (secondOfPair != 0)
                out += secondOfPair;
        }
        else
            out += TKQTextCharacters::isLineBreak(c) ? each : c == '\t' ? tab : c;
        before = c;
    }
    return out;
}
} // namespace

namespace TKQTextCharacters
{
bool isLineBreak(juce::juce_wchar c) { return SkUnicode::isHardBreak(SkUnichar(c)); }

juce::String shownOnOneLine(const juce::String& text, bool afterCarriageReturn)
{
    return replacingBreaks(text, breakMark, zeroWidthSpace, '\t', afterCarriageReturn);
}

juce::String pastedOnOneLine(const juce::String& text) { return replacingBreaks(text, ' ', 0, ' ', false); }

std::string drawn(const std::string& utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto size = int32_t(utf8.size());
    std::string out;
    int32_t copied = 0;
    for (int32_t i = 0; i < size;)
    {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        // Some controls, such as LF and NEL, are breaks too and stay, so that the paragraph still
        // starts a new line there.
        if (c < 0 || !isControl(juce::juce_wchar(c)) || isLineBreak(juce::juce_wchar(c)))
            continue;
        if (out.empty())
            out.reserve(utf8.size() * 3);
        out.append(utf8, size_t(copied), size_t(start - copied));
        out += c == '\t' ? std::string(" ") : wordJoiner;
        copied = i;
    }
    // A replacement moves copied past at least one byte, so 0 means none was made. In "a\tb" the
    // tab moves it to 2, and the append below adds the "b".
    if (copied == 0)
        return utf8;
    out.append(utf8, size_t(copied), std::string::npos);
    return out;
}

std::string withDirectionsClosed(const std::string& utf8)
{
    return utf8 + DirectionMarks(utf8, 0, utf8.size()).closing();
}

std::string isolated(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2 * firstStrongIsolate.size());
    const auto isolate = [&](size_t begin, size_t end) {
        // An empty line gets no marks, which also keeps the CR and LF of a pair side by side.
        if (begin == end)
            return;
        const DirectionMarks marks(utf8, begin, end);
        out += firstStrongIsolate;
        size_t copied = begin;
        // A stray PDI would close the FSI just added and let the rest of the line out of the
        // isolate, so a word joiner takes its place.
        for (size_t stray : marks.unmatchedIsolateEnds())
        {
            out.append(utf8, copied, stray - copied);
            out += wordJoiner;
            copied = stray + popDirectionalIsolate.size();
        }
        out.append(utf8, copied, end - copied);
        // An isolate left open would take the PDI added next and leave the FSI open, so the line's
        // own marks are closed first.
        out += marks.closing();
        out += popDirectionalIsolate;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto size = int32_t(utf8.size());
    size_t lineStart = 0;
    for (int32_t i = 0; i < size;)
    {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        if (c >= 0 && isLineBreak(juce::juce_wchar(c)))
        {
            isolate(lineStart, size_t(start));
            out.append(utf8, size_t(start), size_t(i - start));
            lineStart = size_t(i);
        }
    }
    isolate(lineStart, utf8.size());
    return out;
}

// The search goes on past a break: "12\n" followed by a Hebrew letter gives true. Text with no
// strong character outside its isolates gives false.
bool startsRightToLeft(const juce::String& text)
{
    size_t isolates = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = UChar32(p.getAndAdvance());
        switch (u_charDirection(c))
        {
            case U_FIRST_STRONG_ISOLATE:
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE: ++isolates; break;
            case U_POP_DIRECTIONAL_ISOLATE:
                if (isolates > 0)
                    --isolates;
                break;
            case U_BLOCK_SEPARATOR: isolates = 0; break; // a break ends what the line left open
            case U_LEFT_TO_RIGHT:
                if (isolates == 0)
                    return false;
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                if (isolates == 0)
                    return true;
                break;
            default: break;
        }
    }
    return false;
}
} // namespace TKQTextCharacters
