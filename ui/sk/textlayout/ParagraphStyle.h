#pragma once

#include "ui/sk/SkString.h"
#include "ui/sk/textlayout/TextStyle.h"

#include <string>

namespace skia::textlayout
{
enum class TextAlign
{
    kLeft,
    kRight,
    kCenter,
    kJustify,
    kStart,
    kEnd,
};

enum class TextDirection
{
    kRtl,
    kLtr,
};

// Paragraph-wide settings. With an ellipsis the paragraph is one line: text that does not fit is
// cut at a character boundary and ends with the ellipsis.
class ParagraphStyle
{
public:
    void setEllipsis(const std::u16string& ellipsis);
    void setEllipsis(const SkString& ellipsis) { ellipsisUtf8 = ellipsis.str(); }
    const std::string& getEllipsisUtf8() const { return ellipsisUtf8; }
    bool ellipsized() const { return !ellipsisUtf8.empty(); }
    void setTextAlign(TextAlign align) { textAlign = align; }
    TextAlign getTextAlign() const { return textAlign; }
    void setTextDirection(TextDirection direction) { textDirection = direction; }
    TextDirection getTextDirection() const { return textDirection; }
    void setTextStyle(const TextStyle& style) { defaultStyle = style; }
    const TextStyle& getTextStyle() const { return defaultStyle; }

private:
    std::string ellipsisUtf8;
    TextStyle defaultStyle;
    TextAlign textAlign = TextAlign::kStart;
    TextDirection textDirection = TextDirection::kLtr;
};
} // namespace skia::textlayout
