#pragma once

#include "ui/sk/SkShaper.h"

#include <string>
#include <vector>

// One stretch of text of one font, BiDi level, script and language, shaped by HarfBuzz.
// Glyphs are in visual order within the item (as HarfBuzz gives them).
struct ShapedItem
{
    SkFont font;
    uint8_t level = 0;
    size_t utf8Begin = 0;
    size_t utf8End = 0;
    std::vector<SkGlyphID> glyphs;
    std::vector<SkPoint> positions; // pen positions from the item's start, offsets included
    std::vector<SkScalar> advances; // per glyph
    std::vector<uint32_t> clusters; // UTF-8 offsets into the whole text
    // Per glyph: it stands only for default-ignorable characters (direction marks, joiners, variation
    // selectors), so it takes no room and is never drawn, whatever glyph the face gave it.
    std::vector<bool> ignorable;
    SkScalar advance = 0;
};

// A font span of a multi-style text: [begin, end) in UTF-8 bytes drawn with font.
struct FontSpan
{
    size_t begin;
    size_t end;
    SkFont font;
};

// Font runs over spans: each span's font while it has the character, else a fallback face.
std::unique_ptr<SkShaper::FontRunIterator> makeFontSpanRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   std::vector<FontSpan> spans,
                                                                   sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName, SkFontStyle requestStyle,
                                                                   std::string language);

// Splits the text where any iterator starts a new run and shapes each piece, in logical order.
std::vector<ShapedItem> shapeItems(const char* utf8, size_t utf8Bytes, SkShaper::FontRunIterator& font,
                                   SkShaper::BiDiRunIterator& bidi, SkShaper::ScriptRunIterator& script,
                                   SkShaper::LanguageRunIterator& language, const SkShaper::Feature* features,
                                   size_t featuresSize);

// The visual order of items (indices) from their BiDi levels.
std::vector<int> visualOrder(const std::vector<uint8_t>& levels);
