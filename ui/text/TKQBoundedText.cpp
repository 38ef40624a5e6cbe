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
std::string fit(const std::string& lead, const juce::String& name, const std::string& trail, const TKQTextStyle& style,
                float width, size_t maxLines)
{
    const char* utf8 = name.toRawUTF8();
    const std::string shaped(utf8, strnlen(utf8, maxNameBytes + 1));
    const auto withName = [&](size_t bytes, bool cut) {
        return lead + shaped.substr(0, bytes) + (cut ? ellipsis : std::string()) + trail;
    };
    if (shaped.size() <= maxNameBytes && lineCount(withName(shaped.size(), false), style, width) <= maxLines)
        return withName(shaped.size(), false);

    // The longest start of whole code points that fits, by halving: a longer start never takes fewer
    // lines. The last code point of the shaped bytes may be cut: it is never tried.
    const std::vector<size_t> starts = codePointStarts(shaped);
    size_t fits = 0, tooLong = starts.size() - 1;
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
