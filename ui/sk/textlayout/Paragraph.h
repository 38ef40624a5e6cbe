#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkFont.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/textlayout/FontCollection.h"
#include "ui/sk/textlayout/ParagraphStyle.h"
#include "ui/sk/textlayout/TextStyle.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

struct ShapedItem;

class SkCanvas;
struct ShapedItem;

namespace skia::textlayout
{
// A half-open range [start, end).
template <typename T>
struct SkRange
{
    T start;
    T end;
    bool operator==(const SkRange& other) const { return start == other.start && end == other.end; }
};

enum class RectHeightStyle
{
    kTight,
    kMax,
};

enum class RectWidthStyle
{
    kTight,
    kMax,
};

enum class Affinity
{
    kUpstream,
    kDownstream,
};

struct TextBox
{
    SkRect rect;
    TextDirection direction;
};

// A caret position in code points of the paragraph's text.
struct PositionWithAffinity
{
    int32_t position;
    Affinity affinity;
};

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

    // Breaks the text into lines no wider than width (ICU line-break opportunities and SkUnicode's hard breaks;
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

    // Queries of the laid-out text. Positions are code points of the text (not UTF-16 units).
    // One box per stretch of adjacent glyphs of [start, end) on each line, left to right: from the left
    // edge of its leftmost glyph to the right edge of its rightmost, the line's full height, in the
    // direction of its leftmost glyph. Both styles give those boxes.
    std::vector<TextBox> getRectsForRange(unsigned start, unsigned end, RectHeightStyle heightStyle,
                                          RectWidthStyle widthStyle) const;
    // The caret position nearest to (dx, dy): the line under dy (the first above the text, the last
    // below it), then the glyph edge nearest to dx. 0 when nothing is laid out.
    PositionWithAffinity getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) const;
    // The ICU word segment holding the code point at offset (spaces and punctuation form segments
    // of their own); at or past the end, the empty range at the end.
    SkRange<size_t> getWordBoundary(unsigned offset) const;

    // The text as laid out on line `line` (the ellipsis included), for checks.
    std::string lineText(size_t line) const;

    // A copy that draws only the glyphs reaching into x in [left, right] (ink counted up to an em beyond
    // a glyph's advance), each where this one draws it: a view of part of a long line costs the glyphs
    // it shows, and nothing is shaped again. Its queries answer as this one's.
    std::unique_ptr<Paragraph> partBetween(SkScalar left, SkScalar right) const;
    // From the first to the last code point in logical order whose glyphs are drawn; empty when none is.
    SkRange<size_t> getDrawnRange() const;

private:
    struct Piece;
    struct GlyphRange
    {
        size_t piece;
        size_t item;
        std::vector<size_t> glyphs; // indices into the item, visual order
    };
    // A placed glyph: its cluster's byte range, its horizontal extent and direction.
    struct GlyphBox
    {
        size_t clusterBegin;
        size_t clusterEnd;
        SkScalar left;
        SkScalar right;
        bool rtl;
    };
    struct Line
    {
        std::vector<GlyphBox> boxes;  // visual order, the ellipsis left out
        std::vector<GlyphRange> runs; // visual order
        size_t begin = 0;
        size_t end = 0;
        SkScalar width = 0;  // without trailing white space
        SkScalar ascent = 0; // positive
        SkScalar descent = 0;
        SkScalar top = 0;
        bool ellipsis = false;
    };

    Paragraph(const Paragraph& whole, SkScalar left, SkScalar right);

    void shapeText();
    void place();
    SkFont fontAt(size_t offset) const;
    size_t codePointAt(size_t byteOffset) const;
    size_t byteAt(size_t codePoint) const;
    SkColor colourAt(size_t offset) const;
    Line makeLine(size_t piece, size_t begin, size_t end, size_t visibleEnd) const;
    // The line measured as the paragraph style's strut asks, when it enables one.
    void fitToStrut(Line& line) const;
    // Shaped items of faces other than the strut's drawn smaller where they would reach past the strut's ink box.
    void fitToInkBox(std::vector<ShapedItem>& items) const;

    std::string text;
    std::vector<StyledRange> styledRanges;
    ParagraphStyle paragraphStyle;
    sk_sp<FontCollection> collection;
    std::vector<SkFont> rangeFonts;
    // The strut's font's ascent and descent (positive, each with half its leading); 0 without a strut.
    SkScalar strutAscent = 0;
    SkScalar strutDescent = 0;
    sk_sp<SkTypeface> strutFace;
    // Shared with the parts drawn from this paragraph; never changed once shaped.
    std::vector<std::shared_ptr<const Piece>> pieces;
    std::shared_ptr<const Piece> ellipsisPiece;
    std::vector<Line> lines;
    std::vector<size_t> codePointBytes; // byte offset of each code point, then the text's size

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
    // Only glyphs reaching into this horizontal stretch are drawn.
    SkScalar drawnLeft = -std::numeric_limits<SkScalar>::infinity();
    SkScalar drawnRight = std::numeric_limits<SkScalar>::infinity();
    // UTF-8 offsets of the first drawn code point and past the last.
    size_t drawnBegin = 0;
    size_t drawnEnd = 0;
};
} // namespace skia::textlayout
