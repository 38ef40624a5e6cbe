/*
 * Collects styled text for a paragraph as one UTF-8 buffer plus a list of byte ranges, each tied
 * to the style in force when it was added. Callers push and pop styles around the text calls, and
 * UTF-16 input is converted and then takes the same path as UTF-8. Building hands the buffer,
 * ranges, paragraph style and font collection to a new Paragraph.
 */
#include "ui/sk/textlayout/ParagraphBuilder.h"

#include <unicode/ustring.h>

#include <algorithm>

namespace skia::textlayout
{
void ParagraphStyle::setEllipsis(const std::u16string& ellipsis)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, ellipsis.data(), int32_t(ellipsis.size()), &status);
    std::string utf8(size_t(length), '\0');
    // The sizing call above reports a buffer overflow for non-empty text, and ICU does nothing
    // when entered with a failure status, so it must be cleared before the real conversion.
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), length, nullptr, ellipsis.data(), int32_t(ellipsis.size()), &status);
    ellipsisUtf8 = U_SUCCESS(status) ? utf8 : std::string();
}

std::unique_ptr<ParagraphBuilder> ParagraphBuilder::make(const ParagraphStyle& style,
                                                         sk_sp<FontCollection> fontCollection)
{
    return std::make_unique<ParagraphBuilder>(style, std::move(fontCollection));
}

ParagraphBuilder::ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection)
    : paragraphStyle(style), collection(std::move(fontCollection))
{
}

void ParagraphBuilder::pushStyle(const TextStyle& style) { styleStack.push_back(style); }

void ParagraphBuilder::pop()
{
    if (!styleStack.empty())
        styleStack.pop_back();
}

const TextStyle& ParagraphBuilder::peekStyle() const
{
    // With nothing pushed, the paragraph's own text style applies, so unbalanced pops are
    // harmless.
    return styleStack.empty() ? paragraphStyle.getTextStyle() : styleStack.back();
}

void ParagraphBuilder::addText(const char* text) { addText(text, text ? std::char_traits<char>::length(text) : 0); }

void ParagraphBuilder::addText(const char* text, size_t bytes)
{
    if (text == nullptr || bytes == 0)
        return;
    const size_t begin = utf8.size();
    utf8.append(text, bytes);
    // Ranges are half-open and contiguous: adding 3 bytes and then 2 gives [0,3) and [3,5).
    ranges.push_back({ begin, utf8.size(), peekStyle() });
}

void ParagraphBuilder::addText(const std::u16string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    std::string converted(size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(converted.data(), length, nullptr, text.data(), int32_t(text.size()), &status);
    // Text that fails conversion, such as a lone surrogate, adds nothing.
    if (U_SUCCESS(status))
        addText(converted.data(), converted.size());
}

std::unique_ptr<Paragraph> ParagraphBuilder::Build()
{
    return std::make_unique<Paragraph>(utf8, ranges, paragraphStyle, collection);
}

ParagraphBuilder ParagraphBuilder::part(size_t begin, size_t end) const
{
    ParagraphBuilder cut(paragraphStyle, collection);
    cut.styleStack = styleStack;
    // Offsets count UTF-8 bytes; an end past the text is clamped.
    end = std::min(end, utf8.size());
    if (begin >= end)
        return cut;
    cut.utf8 = utf8.substr(begin, end - begin);
    // Keeps overlapping ranges, clipped and rebased to the cut: [2,6) cut by [4,9) becomes [0,2).
    for (const StyledRange& range : ranges)
        if (range.begin < end && range.end > begin)
            cut.ranges.push_back({ std::max(range.begin, begin) - begin, std::min(range.end, end) - begin, range.style });
    return cut;
}
} // namespace skia::textlayout
