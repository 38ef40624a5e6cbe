#pragma once

// What the look and feel lays out as text: its bounded paragraph caches, the menu icon glyphs and
// the placement of tooltips. Message thread (JUCE paints tooltips and popup menus there).

#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextStyle.h"

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <map>
#include <string>
#include <utility>

// Laid-out paragraphs by (text, style), evicted first in, first out: a hit never refreshes an entry.
// A returned paragraph stays valid until its entry is evicted or the cache is destroyed.
class TKQParagraphCache
{
public:
    explicit TKQParagraphCache(int capacity);

    // What the paragraphs are laid out for: a name shown in a menu is cut to lines of this width.
    static constexpr float layoutWidth = 300.0f;

    // The text in the style, laid out for layoutWidth.
    const TKQParagraph& get(const std::string& text, const TKQTextStyle& style);
    // Regular face, left aligned, size 14, in colour.
    const TKQParagraph& getPlain(const std::string& text, uint32_t colour);

    size_t size() const { return paragraphs.size(); }
    bool contains(const std::string& text, const TKQTextStyle& style) const;

private:
    struct Key
    {
        std::string text;
        TKQTextStyle style;
        bool operator<(const Key& other) const;
    };

    int capacity;
    std::deque<Key> order;
    std::map<Key, TKQParagraph> paragraphs;
};

// The style of the plain paragraphs: kind 0, colour, left, outline 0xff111111 of width 0, size 14.
TKQTextStyle plainParagraphStyle(uint32_t colour);
// The style of a menu's section headers: as the plain one, in the bold face.
TKQTextStyle headerParagraphStyle(uint32_t colour);

// The symbol-font glyph (UTF-8) shown before a menu item, empty for none. Exact bytes, so translated
// texts get none; section headers never get one.
std::string menuIconGlyphFor(const std::string& text, bool isSectionHeader);

// Where a tip of size tipSize goes: below right of the pointer, flipped left / above when it would
// leave the parent area, which is taken in unscaled points (divided by scalePercent / 100).
juce::Rectangle<int> placeTooltip(juce::Point<int> tipSize, juce::Point<int> screenPos, juce::Rectangle<int> parentArea,
                                  int scalePercent);

class SkCanvas;

// Draws a symbol-font glyph string (kind 3) of the given size centred in the box (L, T)-(R, B): the
// measured width centred horizontally, the cap height centred vertically.
void drawTextInRect(SkCanvas* canvas, const std::string& text, uint32_t colour, juce::Point<float> leftTop,
                    juce::Point<float> rightBottom, float size);
