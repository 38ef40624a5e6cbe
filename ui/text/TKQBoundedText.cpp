#include "ui/text/TKQBoundedText.h"

#include "ui/text/TKQParagraph.h"

#include <cstring>
#include <vector>

namespace
{
const std::string ellipsis = "\xe2\x80\xa6";

// The byte offsets where text's code points start, then its size.
std::vector<size_t> codePointStarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xc0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

size_t lineCount(const std::string& text, const TKQTextStyle& style, float width)
{
    TKQParagraph paragraph;
    paragraph.reset(false);
    paragraph.addText(text, style);
    paragraph.layout(width);
    return paragraph.laidOut() != nullptr ? paragraph.laidOut()->lineNumber() : 0;
}
} // namespace

namespace TKQBoundedText
{
std::string shownStart(const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    size_t bytes = strnlen(utf8, maxNameBytes + 1);
    if (bytes > maxNameBytes)
        for (bytes = maxNameBytes; bytes > 0 && (static_cast<uint8_t>(utf8[bytes]) & 0xc0) == 0x80;)
            --bytes;
    return std::string(utf8, bytes);
}

std::string fit(const std::string& lead, const juce::String& name, const std::string& trail, const TKQTextStyle& style,
                float width, size_t maxLines)
{
    const std::string shaped = shownStart(name);
    const bool whole = shaped.size() == name.getNumBytesAsUTF8();
    const auto withName = [&](size_t bytes, bool cut) {
        return lead + shaped.substr(0, bytes) + (cut ? ellipsis : std::string()) + trail;
    };
    if (whole && lineCount(withName(shaped.size(), false), style, width) <= maxLines)
        return withName(shaped.size(), false);

    // The longest start of whole code points that fits, by halving: a longer start never takes fewer
    // lines. All of a name that is whole is known not to fit.
    const std::vector<size_t> starts = codePointStarts(shaped);
    size_t fits = 0, tooLong = whole ? starts.size() - 1 : starts.size();
    while (tooLong - fits > 1)
    {
        const size_t middle = (fits + tooLong) / 2;
        if (lineCount(withName(starts[middle], true), style, width) <= maxLines)
            fits = middle;
        else
            tooLong = middle;
    }
    return withName(starts[fits], true);
}
} // namespace TKQBoundedText
