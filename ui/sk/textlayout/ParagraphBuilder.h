#pragma once

#include "ui/sk/textlayout/FontCollection.h"
#include "ui/sk/textlayout/Paragraph.h"
#include "ui/sk/textlayout/ParagraphStyle.h"
#include "ui/sk/textlayout/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace skia::textlayout
{
// Collects styled text. Build() shapes it into a paragraph and leaves the builder as it was, so
// it can build again (for another width) or be copied and extended.
class ParagraphBuilder
{
public:
    static std::unique_ptr<ParagraphBuilder> make(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection);

    ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fontCollection);
    ParagraphBuilder(const ParagraphBuilder&) = default;

    void pushStyle(const TextStyle& style);
    void pop();
    const TextStyle& peekStyle() const;
    void addText(const char* utf8);
    void addText(const char* utf8, size_t bytes);
    void addText(const std::u16string& text);

    std::unique_ptr<Paragraph> Build();
    // A builder of the bytes [begin, end) of this one's text, each in its style.
    ParagraphBuilder part(size_t begin, size_t end) const;

    const std::string& text() const { return utf8; }
    const std::vector<StyledRange>& styledRanges() const { return ranges; }

private:
    ParagraphStyle paragraphStyle;
    sk_sp<FontCollection> collection;
    std::vector<TextStyle> styleStack;
    std::string utf8;
    std::vector<StyledRange> ranges;
};
} // namespace skia::textlayout
