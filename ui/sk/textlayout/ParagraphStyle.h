#pragma once

#include "ui/sk/SkFontStyle.h"
#include "ui/sk/SkString.h"
#include "ui/sk/textlayout/TextStyle.h"

#include <string>
#include <vector>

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

// One font whose metrics measure every line (the first of the families found, at the size). Enabled, a line
// is at least as tall as the font's ascent and descent; forced too, exactly that tall with its baseline at the
// font's ascent, whatever faces draw its glyphs: a taller fallback face then moves nothing, and its ink may
// reach past the line unless an ink box holds it.
class StrutStyle
{
public:
    void setFontFamilies(std::vector<SkString> families) { fontFamilies = std::move(families); }
    const std::vector<SkString>& getFontFamilies() const { return fontFamilies; }
    void setFontStyle(SkFontStyle style) { fontStyle = style; }
    SkFontStyle getFontStyle() const { return fontStyle; }
    void setFontSize(SkScalar size) { fontSize = size; }
    SkScalar getFontSize() const { return fontSize; }
    void setStrutEnabled(bool enabled) { strutEnabled = enabled; }
    bool getStrutEnabled() const { return strutEnabled; }
    void setForceStrutHeight(bool force) { forceHeight = force; }
    bool getForceStrutHeight() const { return forceHeight; }
    // Where the ink of a forced line may reach, from the line's top down (top < the strut's ascent < bottom):
    // the glyphs of every face but the strut's own are drawn smaller where their ink would reach past it, as
    // large as the ink's height fits and moved off the baseline as little as puts it inside (a one-line field's
    // Thai, Khmer and Myanmar marks).
    void setInkBox(SkScalar top, SkScalar bottom)
    {
        inkTop = top;
        inkBottom = bottom;
    }
    bool hasInkBox() const { return inkBottom > inkTop; }
    SkScalar getInkTop() const { return inkTop; }
    SkScalar getInkBottom() const { return inkBottom; }

private:
    std::vector<SkString> fontFamilies;
    SkFontStyle fontStyle;
    SkScalar fontSize = 14;
    bool strutEnabled = false;
    bool forceHeight = false;
    SkScalar inkTop = 0;
    SkScalar inkBottom = 0;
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
    void setStrutStyle(const StrutStyle& style) { strutStyle = style; }
    const StrutStyle& getStrutStyle() const { return strutStyle; }

private:
    std::string ellipsisUtf8;
    TextStyle defaultStyle;
    StrutStyle strutStyle;
    TextAlign textAlign = TextAlign::kStart;
    TextDirection textDirection = TextDirection::kLtr;
};
} // namespace skia::textlayout
