#pragma once

#include "ui/render/sk/SkColor.h"
#include "ui/render/sk/SkFont.h"
#include "ui/render/sk/SkTextBlob.h"
#include "ui/render/sk/textlayout/FontCollection.h"
#include "ui/render/sk/textlayout/ParagraphStyle.h"
#include "ui/render/sk/textlayout/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

class SkCanvas;
struct ShapedItem;

namespace skia::textlayout
{
// A byte range of the paragraph's text with its style.
struct StyledRange
{
    size_t begin;
    size_t end;
    TextStyle style;
};

// Shaped text broken into lines. Built on one thread; once laid out and handed over it is only
// read, and any thread may paint it.
class Paragraph
{
public:
    Paragraph(std::string utf8, std::vector<StyledRange> ranges, ParagraphStyle style,
              sk_sp<FontCollection> fontCollection);
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    // Breaks the text into lines no wider than width (ICU line-break opportunities and "\n";
    // a word wider than the width gets a line of its own). With an ellipsis: one line.
    void layout(SkScalar width);
    void updateTextAlign(TextAlign align);
    // (x, y) = the top-left of the first line's box.
    void paint(SkCanvas* canvas, SkScalar x, SkScalar y) const;

    SkScalar getHeight() const { return height; }
    SkScalar getMaxWidth() const { return maxWidth; }
    SkScalar getLongestLine() const { return longestLine; }
    SkScalar getMaxIntrinsicWidth() const { return maxIntrinsicWidth; }
    SkScalar getAlphabeticBaseline() const { return firstBaseline; }
    size_t lineNumber() const { return lines.size(); }
    bool didExceedMaxLines() const { return cut; }

    // The text as laid out on line `line` (the ellipsis included), for checks.
    std::string lineText(size_t line) const;

private:
    struct Piece;
    struct GlyphRange
    {
        size_t piece;
        size_t item;
        std::vector<size_t> glyphs; // indices into the item, visual order
    };
    struct Line
    {
        std::vector<GlyphRange> runs; // visual order
        size_t begin = 0;
        size_t end = 0;
        SkScalar width = 0;  // without trailing white space
        SkScalar ascent = 0; // positive
        SkScalar descent = 0;
        SkScalar top = 0;
        bool ellipsis = false;
    };

    void shapeText();
    void place();
    SkFont fontAt(size_t offset) const;
    SkColor colourAt(size_t offset) const;
    Line makeLine(size_t piece, size_t begin, size_t end, size_t visibleEnd) const;

    std::string text;
    std::vector<StyledRange> styledRanges;
    ParagraphStyle paragraphStyle;
    sk_sp<FontCollection> collection;
    std::vector<SkFont> rangeFonts;
    std::vector<std::unique_ptr<Piece>> pieces;
    std::unique_ptr<Piece> ellipsisPiece;
    std::vector<Line> lines;

    struct PaintRun
    {
        sk_sp<SkTextBlob> blob;
        SkColor colour;
    };
    std::vector<PaintRun> paintRuns;
    TextAlign align;
    SkScalar maxWidth = 0;
    SkScalar height = 0;
    SkScalar longestLine = 0;
    SkScalar maxIntrinsicWidth = 0;
    SkScalar firstBaseline = 0;
    bool cut = false;
};
} // namespace skia::textlayout
