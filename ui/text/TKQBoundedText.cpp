#include "ui/text/TKQBoundedText.h"

#include "ui/text/TKQGraphemes.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextCharacters.h"

#include <cstring>
#include <vector>

namespace
{
const std::string ellipsis = "\xe2\x80\xa6";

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
    const std::string start(utf8, strnlen(utf8, maxNameBytes + 4));
    return start.substr(0, TKQGraphemes::cutAtOrBefore(start, maxNameBytes));
}

std::string fit(const std::string& lead, const juce::String& name, const std::string& trail, const TKQTextStyle& style,
                float width, size_t maxLines)
{
    const std::string shaped = shownStart(name);
    const bool whole = shaped.size() == name.getNumBytesAsUTF8();
    // The name set apart from the lead, the ellipsis and the trail: its overrides stay inside it.
    const auto withName = [&](size_t bytes, bool cut) {
        return lead + TKQTextCharacters::isolated(shaped.substr(0, bytes)) + (cut ? ellipsis : std::string()) + trail;
    };
    if (whole && lineCount(withName(shaped.size(), false), style, width) <= maxLines)
        return withName(shaped.size(), false);

    // The longest start of whole characters that fits, by halving: a longer start never takes fewer
    // lines. All of a name that is whole is known not to fit.
    const std::vector<size_t> starts = TKQGraphemes::startsOf(shaped);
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
