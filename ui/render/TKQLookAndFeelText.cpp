/*
 * Lays out menu and tooltip text, picks menu icons and works out where a tooltip goes. The
 * paragraph cache finds entries by text and style in a map, while a queue of the same keys
 * remembers insertion order, so the two must change together. The free functions keep no state
 * between calls.
 */
#include "ui/render/TKQLookAndFeelText.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{

// Clamps before the cast, because converting a double beyond int's range is undefined; 3e9 becomes
// 2147483647.
int saturatingInt(double value)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first: with a shorter text the subtraction would wrap round and compare
    // would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

bool TKQParagraphCache::Key::operator<(const Key& other) const
{
    // Both ties need the same fields in the same order. Styles differing only in a field left out
    // here would share one paragraph.
    return std::tie(text, style.fontKind, style.size, style.colour, style.alignment, style.outlineColour, style.outlineWidth)
           < std::tie(other.text, other.style.fontKind, other.style.size, other.style.colour, other.style.alignment,
                      other.style.outlineColour, other.style.outlineWidth);
}

// At least 1, so a full cache has a front entry for get to evict.
TKQParagraphCache::TKQParagraphCache(int maximum) : capacity(std::max(maximum, 1)) {}

bool TKQParagraphCache::contains(const std::string& text, const TKQTextStyle& style) const
{
    return paragraphs.count(Key { text, style }) != 0;
}

const TKQParagraph& TKQParagraphCache::get(const std::string& text, const TKQTextStyle& style)
{
    Key key { text, style };
    if (auto found = paragraphs.find(key); found != paragraphs.end())
        return found->second;
    if (static_cast<int>(paragraphs.size()) >= capacity)
    {
        // Evicts before inserting, so the size never exceeds capacity. With a capacity of 2,
        // asking for A, B, A, C drops A, although A was used more recently than B.
        paragraphs.erase(order.front());
        order.pop_front();
    }
    // Map nodes stay put, so later insertions leave this reference valid.
    TKQParagraph& paragraph = paragraphs[key];
    order.push_back(std::move(key));
    paragraph.reset(false);
    paragraph.addText(text, style);
    paragraph.layout(layoutWidth);
    return paragraph;
}

TKQTextStyle plainParagraphStyle(uint32_t colour) { return TKQTextStyle(TKQFontKind::textRegular, colour, TKQTextAlign::left, 0xff111111, 0, 14.0f); }

TKQTextStyle headerParagraphStyle(uint32_t colour) { return TKQTextStyle(TKQFontKind::textBold, colour, TKQTextAlign::left, 0xff111111, 0, 14.0f); }

const TKQParagraph& TKQParagraphCache::getPlain(const std::string& text, uint32_t colour)
{
    return get(text, plainParagraphStyle(colour));
}

std::string menuIconGlyphFor(const std::string& text, bool isSectionHeader)
{
    if (isSectionHeader)
        return {};
    static const std::pair<const char*, const char*> exact[] = {
        { "Language", "\xee\x84\x9c" },     // U+E11C
        { "MIDI Learn", "\xee\x84\xa0" },   // U+E120
        { "Diagnostics", "\xee\x84\x9e" },  // U+E11E
        { "Preferences", "\xee\x84\x84" },  // U+E104
        { "Reset Meters", "\xee\x84\x9f" }, // U+E11F
    };
    for (const auto& [name, glyph] : exact)
        if (text == name)
            return glyph;
    // Tested after the exact names and before the prefix, so a text matching both patterns gets
    // this glyph.
    if (endsWith(text, "Manual"))
        return "\xee\x84\x9b"; // U+E11B
    if (startsWith(text, "Copy as URL"))
        return "\xee\x84\x9d"; // U+E11D
    return {};
}

// Example: a parent of (0, 0, 1000, 800) at 200 % becomes 500 by 400 points. A 100 by 20 tip for a
// pointer at (450, 100) would end at 558, beyond 500, so it flips to x = 342; y is 118.
juce::Rectangle<int> placeTooltip(juce::Point<int> tipSize, juce::Point<int> screenPos, juce::Rectangle<int> parentArea,
                                  int scalePercent)
{
    // A scale not yet written counts as 100 %.
    const double s = scalePercent > 0 ? scalePercent * 0.01 : 1.0;
    const double x = parentArea.getX() / s, y = parentArea.getY() / s;
    const int left = saturatingInt(std::floor(x));
    const int top = saturatingInt(std::floor(y));
    const int right = saturatingInt(std::ceil(x + parentArea.getWidth() / s));
    const int bottom = saturatingInt(std::ceil(y + parentArea.getHeight() / s));

    const int px = screenPos.x < left ? left : std::min(screenPos.x, right);
    const int py = screenPos.y < top ? top : std::min(screenPos.y, bottom);
    const int w = tipSize.x, h = tipSize.y;
    const int tipX = px + 8 + w > right ? px - w - 8 : px + 8;
    const int tipY = py + 18 + h > bottom ? py - h - 8 : py + 18;
    return { tipX, tipY, w, h };
}

void drawTextInRect(SkCanvas* canvas, const std::string& text, uint32_t colour, juce::Point<float> leftTop,
                    juce::Point<float> rightBottom, float size)
{
    const TKQTextStyle style(TKQFontKind::symbols, colour, TKQTextAlign::centre, 0xff111111, 0, size);
    const float width = style.font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8);
    SkFontMetrics metrics;
    style.font.getMetrics(&metrics);
    const float x = leftTop.x + (rightBottom.x - leftTop.x) * 0.5f - width * 0.5f;
    // y grows downwards, so the baseline lies half a cap height below the box's middle.
    const float baseline = leftTop.y + (rightBottom.y - leftTop.y) * 0.5f + metrics.fCapHeight * 0.5f;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    canvas->drawSimpleText(text.data(), text.size(), SkTextEncoding::kUTF8, x, baseline, style.font, paint);
}
