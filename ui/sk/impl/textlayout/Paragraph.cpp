/*
 * Shapes styled UTF-8 text, breaks it into lines, places the glyphs and answers where text lies.
 * The constructor picks the fonts and shapes each hard line once into a Piece; layout then chooses
 * line ends by measuring byte ranges on the pieces, so a new width does not shape the text again.
 * place turns the lines into positioned blobs and glyph boxes. paint and the position queries read
 * those, so layout has to run before them. Offsets are UTF-8 bytes inside and code points in what
 * callers pass and receive, with codePointAt and byteAt converting between them.
 */
#include "ui/sk/textlayout/Paragraph.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkUnicode.h"
#include "ui/sk/impl/ShapeItems.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace skia::textlayout
{
namespace
{
// A line may go over its width by this much, so that rounding in the sums does not break text laid
// out at exactly its own measured width.
constexpr SkScalar fitSlack = 1e-3f;

SkFourByteTag tagOf(const SkString& name)
{
    const char* s = name.c_str();
    // An OpenType tag has exactly four bytes; a name of any other length becomes 0.
    return name.size() == 4 ? SkSetFourByteTag(s[0], s[1], s[2], s[3]) : 0;
}

struct BreakIteratorCloser
{
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using BreakIteratorPointer = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

BreakIteratorPointer openBreakIterator(UBreakIteratorType type)
{
    // ICU functions do nothing when handed a failure code, so status has to start out as success.
    UErrorCode status = U_ZERO_ERROR;
    BreakIteratorPointer it(ubrk_open(type, "en", nullptr, 0, &status));
    if (U_FAILURE(status))
        it.reset();
    return it;
}

// Opening an iterator reads ICU's rules afresh, which costs more than breaking a row of text; each
// use clones one opened once per kind (cloning an iterator nobody uses is thread-safe). Null for
// other kinds or where ICU could not open one: those are opened per use, as before.
const UBreakIterator* breakIteratorPrototype(UBreakIteratorType type)
{
    switch (type)
    {
    case UBRK_CHARACTER:
    {
        // A failed opening is kept as null too, and breakOffsets then opens an iterator on each
        // call.
        static const BreakIteratorPointer character = openBreakIterator(UBRK_CHARACTER);
        return character.get();
    }
    case UBRK_WORD:
    {
        static const BreakIteratorPointer word = openBreakIterator(UBRK_WORD);
        return word.get();
    }
    case UBRK_LINE:
    {
        static const BreakIteratorPointer line = openBreakIterator(UBRK_LINE);
        return line.get();
    }
    default: return nullptr;
    }
}

// UTF-8 offsets where ICU allows a break of the given kind, in [begin, end], relative to text.
std::vector<size_t> breakOffsets(const std::string& text, size_t begin, size_t end, UBreakIteratorType type)
{
    std::vector<size_t> offsets;
    UErrorCode status = U_ZERO_ERROR;
    // ICU sees only the part from begin on and counts from 0 there, which is why begin is added
    // back to each offset.
    UText* ut = utext_openUTF8(nullptr, text.data() + begin, int64_t(end - begin), &status);
    const UBreakIterator* prototype = breakIteratorPrototype(type);
    UBreakIterator* it = prototype != nullptr ? ubrk_clone(prototype, &status) : ubrk_open(type, "en", nullptr, 0, &status);
    // status runs through both calls above, so this one test covers the text and the iterator.
    if (U_SUCCESS(status))
    {
        ubrk_setUText(it, ut, &status);
        for (int32_t p = ubrk_first(it); U_SUCCESS(status) && p != UBRK_DONE; p = ubrk_next(it))
            offsets.push_back(begin + size_t(p));
    }
    ubrk_close(it);
    utext_close(ut);
    // end closes the list even when ICU failed, so callers can count on a last break there.
    if (offsets.empty() || offsets.back() != end)
        offsets.push_back(end);
    return offsets;
}

// How far a line of the font reaches above and below its baseline (both positive), each with half its leading: what
// every line makes room for, a strut's too.
std::pair<SkScalar, SkScalar> extentOf(const SkFont& font)
{
    SkFontMetrics m;
    font.getMetrics(&m);
    // fAscent is negative above the baseline, hence the sign. An ascent of -9, a descent of 3 and
    // a leading of 2 give 10 and 4.
    return { -m.fAscent + m.fLeading * 0.5f, m.fDescent + m.fLeading * 0.5f };
}

// The first hard break in text at or after begin: where it starts and how many bytes it takes (a CR LF is one);
// {text's size, 0} when there is none.
std::pair<size_t, size_t> nextHardBreak(const std::string& text, size_t begin)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = int32_t(text.size());
    for (int32_t i = int32_t(begin); i < size;)
    {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        // Malformed bytes give a negative c and are passed over like ordinary text. For a CR at
        // byte 3 and an LF at byte 4 the result is {3, 2}.
        if (c >= 0 && SkUnicode::isHardBreak(c))
            return { size_t(start), c == '\r' && i < size && bytes[i] == '\n' ? size_t(i + 1 - start) : size_t(i - start) };
    }
    return { text.size(), 0 };
}
} // namespace

// One hard line (a hard break ends it, and is never shaped) shaped as a whole; advanceAt[i] =
// the advance of the glyphs whose cluster is byte begin + i, so any byte range's width is a difference of prefix sums.
struct Paragraph::Piece
{
    size_t begin = 0;
    size_t end = 0;
    std::vector<ShapedItem> items;
    // For a piece of 4 bytes with clusters 0, 1 and 3 and advances 5, 6 and 7 this is 0, 5, 11,
    // 11, 18. Bytes 1 to 3 then measure 11 - 5 = 6.
    std::vector<SkScalar> prefix; // prefix[i] = width of [begin, begin + i)

    SkScalar width(size_t a, size_t b) const
    {
        if (b <= a)
            return 0;
        // Offsets past the piece are pulled back to its end; neither may lie before begin.
        return prefix[std::min(b, end) - begin] - prefix[std::min(a, end) - begin];
    }
};

Paragraph::Paragraph(std::string utf8, std::vector<StyledRange> ranges, ParagraphStyle style,
                     sk_sp<FontCollection> fontCollection)
    : text(std::move(utf8)), styledRanges(std::move(ranges)), paragraphStyle(std::move(style)),
      collection(std::move(fontCollection)), align(paragraphStyle.getTextAlign())
{
    for (const StyledRange& range : styledRanges)
    {
        const TextStyle& ts = range.style;
        sk_sp<SkTypeface> face = collection ? collection->findTypeface(ts.getFontFamilies(), ts.getFontStyle())
                                            : SkTypeface::MakeDefault();
        SkFont font(std::move(face), ts.getFontSize());
        font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
        font.setHinting(SkFontHinting::kNone);
        font.setSubpixel(true);
        // rangeFonts has one entry for each styled range, in the same order; shapeText and fontAt
        // use one index for both.
        rangeFonts.push_back(font);
    }
    // Comes before shapeText, because fitToInkBox reads the strut's extents and face while the
    // text is shaped.
    const StrutStyle& strut = paragraphStyle.getStrutStyle();
    if (strut.getStrutEnabled())
    {
        const SkFont font(collection ? collection->findTypeface(strut.getFontFamilies(), strut.getFontStyle())
                                     : SkTypeface::MakeDefault(),
                          strut.getFontSize());
        std::tie(strutAscent, strutDescent) = extentOf(font);
        strutFace = font.refTypefaceOrDefault();
    }
    // A byte of the form 10xxxxxx continues a character, and any other byte starts one. A text of
    // one-, two- and one-byte characters gives 0, 1, 3 and then its size, 4.
    for (size_t i = 0; i < text.size(); ++i)
        if ((uint8_t(text[i]) & 0xc0) != 0x80)
            codePointBytes.push_back(i);
    // The text's size closes the list, so it is never empty and holds one entry more than there
    // are characters.
    codePointBytes.push_back(text.size());
    shapeText();
}

// Copies the finished layout and shares its pieces, so nothing is shaped or broken again; only
// place runs, with the limits between which glyphs are drawn.
Paragraph::Paragraph(const Paragraph& whole, SkScalar left, SkScalar right)
    : text(whole.text), styledRanges(whole.styledRanges), paragraphStyle(whole.paragraphStyle),
      collection(whole.collection), rangeFonts(whole.rangeFonts), strutAscent(whole.strutAscent),
      strutDescent(whole.strutDescent), pieces(whole.pieces),
      ellipsisPiece(whole.ellipsisPiece), lines(whole.lines), codePointBytes(whole.codePointBytes), align(whole.align),
      maxWidth(whole.maxWidth), maxIntrinsicWidth(whole.maxIntrinsicWidth), cut(whole.cut), drawnLeft(left),
      drawnRight(right)
{
    place();
}

Paragraph::~Paragraph() = default;

std::unique_ptr<Paragraph> Paragraph::partBetween(SkScalar left, SkScalar right) const
{
    return std::unique_ptr<Paragraph>(new Paragraph(*this, left, right));
}

SkRange<size_t> Paragraph::getDrawnRange() const
{
    // place starts drawnBegin at the text's size and drawnEnd at 0, so they are still crossed when
    // no glyph was drawn.
    if (drawnBegin >= drawnEnd)
        return { 0, 0 };
    return { codePointAt(drawnBegin), codePointAt(drawnEnd) };
}

SkFont Paragraph::fontAt(size_t offset) const
{
    // The first range that ends past the offset is taken, which relies on the ranges being in
    // ascending order. An offset past the last one gets the last font.
    for (size_t i = 0; i < styledRanges.size(); ++i)
        if (offset < styledRanges[i].end)
            return rangeFonts[i];
    if (!rangeFonts.empty())
        return rangeFonts.back();
    const TextStyle& ts = paragraphStyle.getTextStyle();
    return SkFont(collection ? collection->findTypeface(ts.getFontFamilies(), ts.getFontStyle()) : nullptr,
                  ts.getFontSize());
}

SkColor Paragraph::colourAt(size_t offset) const
{
    for (const StyledRange& range : styledRanges)
        if (offset < range.end)
            return range.style.getColor();
    return styledRanges.empty() ? paragraphStyle.getTextStyle().getColor() : styledRanges.back().style.getColor();
}

size_t Paragraph::codePointAt(size_t byteOffset) const
{
    // A byte inside a character gives the index of the next one: with starts 0, 1, 3 and 4, byte 2
    // gives 2.
    return size_t(std::lower_bound(codePointBytes.begin(), codePointBytes.end(), byteOffset) - codePointBytes.begin());
}

size_t Paragraph::byteAt(size_t codePoint) const
{
    // An index past the text gives the text's size, the last entry.
    return codePointBytes[std::min(codePoint, codePointBytes.size() - 1)];
}

void Paragraph::shapeText()
{
    const sk_sp<SkFontMgr> fallback = collection ? collection->getFallbackManager() : SkFontMgr::RefDefault();
    const uint8_t level = paragraphStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    // The loop makes at least one piece, which layout relies on when it takes the front one. A
    // break at the very end is followed by an empty piece: a letter and a line feed give [0, 1)
    // and [2, 2), so the last, empty line gets its height too.
    size_t begin = 0;
    while (true)
    {
        // Every system's breaks end a line alike; one shaped would draw as a missing glyph.
        const auto [end, breakBytes] = nextHardBreak(text, begin);
        auto piece = std::make_unique<Piece>();
        piece->begin = begin;
        piece->end = end;
        piece->prefix.assign(end - begin + 1, 0);

        if (end > begin)
        {
            const char* start = text.data() + begin;
            const size_t length = end - begin;
            std::vector<FontSpan> spans;
            std::vector<SkShaper::Feature> features;
            for (size_t i = 0; i < styledRanges.size(); ++i)
            {
                // A styled range may cross several hard lines, so only its part inside this piece
                // is used. Spans and features count bytes from the piece's start, as the shaper
                // sees nothing else.
                const size_t a = std::max(styledRanges[i].begin, begin), b = std::min(styledRanges[i].end, end);
                if (a >= b)
                    continue;
                spans.push_back({ a - begin, b - begin, rangeFonts[i] });
                for (const FontFeature& f : styledRanges[i].style.getFontFeatures())
                    features.push_back({ tagOf(f.fName), uint32_t(f.fValue), a - begin, b - begin });
            }
            auto bidi = SkShaper::MakeBiDiRunIterator(start, length, level);
            auto script = SkShaper::MakeScriptRunIterator(start, length, SkSetFourByteTag('Z', 'y', 'y', 'y'));
            auto language = SkShaper::MakeStdLanguageRunIterator(start, length);
            auto font = makeFontSpanRunIterator(start, length, std::move(spans), fallback, nullptr, SkFontStyle(),
                                                language->currentLanguage());
            piece->items = shapeItems(start, length, *font, *bidi, *script, *language, features.data(), features.size());
            // Has to come before the prefix sums, as it may change advances.
            fitToInkBox(piece->items);
            for (ShapedItem& item : piece->items)
            {
                // From here on items and clusters count bytes in the whole text, which is what
                // makeLine and place compare with line ends.
                item.utf8Begin += begin;
                item.utf8End += begin;
                for (size_t g = 0; g < item.glyphs.size(); ++g)
                {
                    item.clusters[g] += uint32_t(begin);
                    // Collects the advances one slot after their cluster's byte, where several
                    // glyphs of a cluster add up. The loop below turns the slots into running
                    // sums.
                    piece->prefix[item.clusters[g] - begin + 1] += item.advances[g];
                }
            }
            for (size_t i = 1; i < piece->prefix.size(); ++i)
                piece->prefix[i] += piece->prefix[i - 1];
        }
        maxIntrinsicWidth = std::max(maxIntrinsicWidth, piece->width(piece->begin, piece->end));
        pieces.push_back(std::shared_ptr<const Piece>(std::move(piece)));
        // A length of 0 means no further hard break was found, so this piece was the last.
        if (breakBytes == 0)
            break;
        begin = end + breakBytes;
    }
}

// Picks the glyphs of bytes [begin, end) out of the piece and puts their runs in visual order. The
// width stops at visibleEnd, while the glyphs of the blanks after it stay in the line.
Paragraph::Line Paragraph::makeLine(size_t pieceIndex, size_t begin, size_t end, size_t visibleEnd) const
{
    const Piece& piece = *pieces[pieceIndex];
    Line line;
    line.begin = begin;
    line.end = end;
    line.width = piece.width(begin, visibleEnd);
    std::vector<GlyphRange> logical;
    std::vector<uint8_t> levels;
    // The white space a line ends in takes the paragraph's level, as BiDi does at a line's end: where the
    // line breaks inside a right-to-left run, its trailing space then lies after the glyphs, past the width,
    // instead of before them, pushing them on by its own width.
    const uint8_t paragraphLevel = paragraphStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    std::vector<GlyphRange> trailing;
    bool anyFont = false;
    for (size_t k = 0; k < piece.items.size(); ++k)
    {
        const ShapedItem& item = piece.items[k];
        if (item.utf8End <= begin || item.utf8Begin >= end)
            continue;
        GlyphRange range { pieceIndex, k, {} };
        GlyphRange trailingRange { pieceIndex, k, {} };
        // Only an item of another level needs its trailing blanks split off; at the paragraph's
        // own level they already lie at the line's end.
        const bool otherLevel = item.level != paragraphLevel;
        for (size_t g = 0; g < item.glyphs.size(); ++g)
            if (item.clusters[g] >= begin && item.clusters[g] < end)
                (otherLevel && item.clusters[g] >= visibleEnd ? trailingRange : range).glyphs.push_back(g);
        if (!trailingRange.glyphs.empty())
            trailing.push_back(std::move(trailingRange));
        const auto [ascent, descent] = extentOf(item.font);
        line.ascent = std::max(line.ascent, ascent);
        line.descent = std::max(line.descent, descent);
        anyFont = true;
        if (!range.glyphs.empty())
        {
            levels.push_back(item.level);
            logical.push_back(std::move(range));
        }
    }
    // A line without any item, such as an empty hard line, takes its height from the font at its
    // start.
    if (!anyFont)
        std::tie(line.ascent, line.descent) = extentOf(fontAt(begin));
    // Added after all the other runs, because trailing blanks come last in reading order.
    for (GlyphRange& range : trailing)
    {
        levels.push_back(paragraphLevel);
        logical.push_back(std::move(range));
    }
    // The indexes returned are places in logical, so levels and logical need one entry each for
    // the same run.
    for (int k : visualOrder(levels))
        line.runs.push_back(std::move(logical[size_t(k)]));
    return line;
}

void Paragraph::fitToStrut(Line& line) const
{
    const StrutStyle& strut = paragraphStyle.getStrutStyle();
    if (!strut.getStrutEnabled())
        return;
    // A forced strut replaces the line's extents, while an unforced one is only a minimum. For a
    // line ascent of 12 and a strut ascent of 10 the result is 10 when forced and 12 otherwise.
    const bool forced = strut.getForceStrutHeight();
    line.ascent = forced ? strutAscent : std::max(line.ascent, strutAscent);
    line.descent = forced ? strutDescent : std::max(line.descent, strutDescent);
}

void Paragraph::fitToInkBox(std::vector<ShapedItem>& items) const
{
    const StrutStyle& strut = paragraphStyle.getStrutStyle();
    // Glyphs are fitted only where the strut's height is forced, since such a line does not grow
    // to make room for them.
    if (!strut.getStrutEnabled() || !strut.getForceStrutHeight() || !strut.hasInkBox())
        return;
    // The ink box is measured from the line's top, and the baseline lies strutAscent below that.
    // With a strutAscent of 10, an ink top of 1 and an ink bottom of 13 there is room for 9 above
    // and 3 below.
    const SkScalar above = strutAscent - strut.getInkTop(), below = strut.getInkBottom() - strutAscent;
    if (above <= 0 || below <= 0)
        return;
    // One size and place per face and size, from the furthest the ink of its glyphs reaches in this text, so
    // that its letters stay alike beside each other. Not from the face's ascent and descent: faces keep room
    // there for stacks few texts have (Lohit Tamil, Garuda, Khmer OS reserve half an em below), which would
    // shrink every text in them.
    std::map<std::pair<const SkTypeface*, SkScalar>, std::pair<SkScalar, SkScalar>> reach; // ink above, below
    for (const ShapedItem& item : items)
    {
        // The strut's own face gets no entry in reach, so the second loop leaves its items as
        // shaped.
        if (item.font.getTypeface() == strutFace.get())
            continue;
        // up and down refer to the map's own values, so the maximum builds up over all items of
        // one face and size.
        auto& [up, down] = reach.try_emplace({ item.font.getTypeface(), item.font.getSize() }, SkScalar(0), SkScalar(0)).first->second;
        for (size_t g = 0; g < item.glyphs.size(); ++g)
        {
            SkRect ink;
            item.font.measureText(&item.glyphs[g], sizeof(SkGlyphID), SkTextEncoding::kGlyphID, &ink);
            if (ink.isEmpty())
                continue;
            // y grows downwards, so ink above the baseline has a negative top. The glyph's own y
            // is added because shaping may have raised or lowered it.
            up = std::max(up, -(ink.fTop + item.positions[g].fY));
            down = std::max(down, ink.fBottom + item.positions[g].fY);
        }
    }
    for (ShapedItem& item : items)
    {
        const auto found = reach.find({ item.font.getTypeface(), item.font.getSize() });
        if (found == reach.end())
            continue;
        const auto [up, down] = found->second;
        // Ink that already fits keeps its size and positions untouched.
        if (up <= above && down <= below)
            continue;
        // As large as the ink's height fits the box, then moved off the baseline as little as puts it inside:
        // Khmer's subscripts reach as far below as its vowels above, where the box has little room below.
        // The size in quarter points, and the glyphs placed from their font units as shaping places them, so that
        // the text measures alike wherever it is summed.
        const SkScalar size = item.font.getSize();
        // Take size 12 with room for 9 above and 3 below, and ink reaching 10 up and 6 down. 12 *
        // 12 / 16 gives size 9 and scale 0.75, so the ink reaches 7.5 up and 4.5 down. The shift
        // is then -1.5, which moves the glyphs up until both sides fit.
        const SkScalar fitted = std::max(SkScalar(0.25), std::floor(size * (above + below) / (up + down) * 4) / 4);
        const SkScalar scale = std::min(SkScalar(1), fitted / size);
        const SkScalar shift = std::clamp(SkScalar(0), up * scale - above, below - down * scale);
        const SkScalar unitsPerEm = SkScalar(item.font.refTypefaceOrDefault()->getUnitsPerEm());
        const SkScalar toUnits = unitsPerEm / size, fromUnits = size * scale / unitsPerEm;
        // shapedPen follows the old advances and pen the new ones, so that each glyph's offset
        // from its pen can be scaled apart from the advances.
        SkScalar shapedPen = 0, pen = 0;
        for (size_t g = 0; g < item.glyphs.size(); ++g)
        {
            const SkScalar offsetX = std::round((item.positions[g].fX - shapedPen) * toUnits) * fromUnits;
            // At size 12 with 1000 units per em, an advance of 6.001 is 500.08 units and rounds to
            // 500; at scale 0.75 that becomes 4.5.
            const SkScalar advance = std::round(item.advances[g] * toUnits) * fromUnits;
            item.positions[g] = { pen + offsetX, std::round(item.positions[g].fY * toUnits) * fromUnits + shift };
            // Needs the old advance, so it comes before the next line overwrites it.
            shapedPen += item.advances[g];
            item.advances[g] = advance;
            pen += advance;
        }
        item.advance = pen;
        // The size changes only now, as the item is looked up in reach by the size it was shaped
        // at.
        item.font.setSize(size * scale);
    }
}

void Paragraph::layout(SkScalar width)
{
    maxWidth = width;
    // Results of an earlier call are dropped, while the pieces stay, so layout can be called again
    // with another width.
    lines.clear();
    ellipsisPiece.reset();
    cut = false;
    // Spaces and tabs at a line's end do not count towards its width, so a word followed by a
    // space fits wherever the word alone does.
    const auto visibleEnd = [this](size_t a, size_t b) {
        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
            --b;
        return b;
    };

    if (paragraphStyle.ellipsized())
    {
        const Piece& first = *pieces.front();
        const size_t end = first.end;
        // An ellipsized paragraph shows one line, so text with a second hard line is cut even when
        // the first one is short.
        const bool fits = pieces.size() == 1 && first.width(first.begin, visibleEnd(first.begin, end)) <= width + fitSlack;
        if (fits)
            lines.push_back(makeLine(0, first.begin, end, visibleEnd(first.begin, end)));
        else
        {
            cut = true;
            // The ellipsis in the font of the text it follows (a fallback face if that lacks it).
            const std::string& mark = paragraphStyle.getEllipsisUtf8();
            const SkFont markFont = fontAt(end > first.begin ? end - 1 : first.begin);
            auto markPiece = std::make_unique<Piece>();
            auto bidi = SkShaper::MakeBiDiRunIterator(mark.data(), mark.size(), 0);
            auto script = SkShaper::MakeScriptRunIterator(mark.data(), mark.size(), SkSetFourByteTag('Z', 'y', 'y', 'y'));
            auto language = SkShaper::MakeStdLanguageRunIterator(mark.data(), mark.size());
            auto font = makeFontSpanRunIterator(mark.data(), mark.size(), { FontSpan { 0, mark.size(), markFont } },
                                                collection ? collection->getFallbackManager() : SkFontMgr::RefDefault(),
                                                nullptr, SkFontStyle(), language->currentLanguage());
            markPiece->items = shapeItems(mark.data(), mark.size(), *font, *bidi, *script, *language, nullptr, 0);
            // The mark's piece has no prefix sums, so its width is added up from the items.
            SkScalar markWidth = 0;
            for (const ShapedItem& item : markPiece->items)
                markWidth += item.advance;
            ellipsisPiece = std::move(markPiece);

            // The longest run of whole characters that leaves room for the ellipsis.
            size_t keep = first.begin;
            // Breaking at ICU's character boundaries keeps a letter and its combining marks
            // together. When nothing fits beside the mark, keep stays at the start and the
            // ellipsis stands alone.
            for (size_t b : breakOffsets(text, first.begin, end, UBRK_CHARACTER))
                if (first.width(first.begin, b) + markWidth <= width + fitSlack)
                    keep = b;
            // Blanks before the ellipsis are dropped, so that it follows the last word directly.
            const size_t shown = visibleEnd(first.begin, keep);
            Line line = makeLine(0, first.begin, shown, shown);
            const auto [markAscent, markDescent] = extentOf(markFont);
            line.ascent = std::max(line.ascent, markAscent);
            line.descent = std::max(line.descent, markDescent);
            line.width += markWidth;
            line.ellipsis = true;
            lines.push_back(std::move(line));
        }
    }
    else
    {
        for (size_t p = 0; p < pieces.size(); ++p)
        {
            const Piece& piece = *pieces[p];
            // An empty hard line has no break to measure but still takes up a line.
            if (piece.begin == piece.end)
            {
                lines.push_back(makeLine(p, piece.begin, piece.end, piece.end));
                continue;
            }
            const std::vector<size_t> breaks = breakOffsets(text, piece.begin, piece.end, UBRK_LINE);
            size_t start = piece.begin;
            size_t candidate = std::string::npos;
            // candidate is the furthest break known to fit. With 10 for each character and a width
            // of 45, "aaa bbb" has breaks at 0, 4 and 7: 4 fits, as "aaa" is 30, and 7 does not,
            // so the line [0, 4) is closed. Break 7 is then measured from 4 and fits.
            for (size_t i = 0; i < breaks.size(); ++i)
            {
                const size_t b = breaks[i];
                // ICU reports the start of the text as a break too, and a line ending there would
                // be empty.
                if (b <= start)
                    continue;
                if (piece.width(start, visibleEnd(start, b)) <= width + fitSlack)
                {
                    candidate = b;
                    continue;
                }
                if (candidate != std::string::npos)
                {
                    lines.push_back(makeLine(p, start, candidate, visibleEnd(start, candidate)));
                    start = candidate;
                    candidate = std::string::npos;
                    --i; // this break is looked at again from the new line start
                }
                else
                {
                    // A word wider than the line is broken between characters, as many on each line as
                    // fit (one at least); its last part begins the next line like a word of its own.
                    size_t taken = start;
                    // With 10 for each letter and a width of 25, "abcdef" gives the lines "ab" and
                    // "cd" and leaves "ef" to start the next one.
                    for (size_t c : breakOffsets(text, start, b, UBRK_CHARACTER))
                    {
                        if (c <= start)
                            continue;
                        if (taken > start && piece.width(start, visibleEnd(start, c)) > width + fitSlack)
                        {
                            lines.push_back(makeLine(p, start, taken, visibleEnd(start, taken)));
                            start = taken;
                        }
                        taken = c;
                    }
                    // Needs no further measuring: what is left up to b either fits or is a single
                    // character.
                    candidate = b;
                }
            }
            // The last break is the piece's end, so a candidate found there is still waiting when
            // the loop is over and becomes a line here.
            if (start < piece.end)
                lines.push_back(makeLine(p, start, piece.end, visibleEnd(start, piece.end)));
        }
    }
    // Runs once the lines are complete and before place, which stacks them by their ascent and
    // descent.
    for (Line& line : lines)
        fitToStrut(line);
    place();
}

void Paragraph::updateTextAlign(TextAlign newAlign)
{
    align = newAlign;
    // Before the first layout there is nothing to place, and layout picks up the new alignment by
    // itself.
    if (!lines.empty())
        place();
}

// Works from the lines as they are and can run on them again: the results are reset first, and
// each line's top and boxes are written anew.
void Paragraph::place()
{
    paintRuns.clear();
    drawnBegin = text.size();
    drawnEnd = 0;
    height = 0;
    longestLine = 0;
    const bool rtl = paragraphStyle.getTextDirection() == TextDirection::kRtl;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        Line& line = lines[l];
        line.top = height;
        const SkScalar baseline = height + line.ascent;
        if (l == 0)
            firstBaseline = baseline;
        height += line.ascent + line.descent;
        longestLine = std::max(longestLine, line.width);

        // An unlimited width leaves no room to share out, so each alignment starts at 0. A line
        // wider than the paragraph gives a negative room: right-aligned text that is 5 too wide
        // starts at -5.
        const SkScalar room = std::isfinite(maxWidth) ? maxWidth - line.width : 0;
        SkScalar x = 0;
        const bool right = align == TextAlign::kRight || (align == TextAlign::kStart && rtl) || (align == TextAlign::kEnd && !rtl);
        if (right)
            x = room;
        else if (align == TextAlign::kCenter)
            x = room * 0.5f;

        line.boxes.clear();
        // The ellipsis ends the line where it reads to: on its left in a right-to-left paragraph.
        std::vector<GlyphRange> runs;
        if (line.ellipsis && ellipsisPiece)
            for (size_t k = 0; k < ellipsisPiece->items.size(); ++k)
            {
                // The piece index size_t(-1) marks a run of the ellipsis. Its clusters are offsets
                // into the mark, not into the text, so it must not add boxes or widen the drawn
                // range below.
                GlyphRange r { size_t(-1), k, {} };
                for (size_t g = 0; g < ellipsisPiece->items[k].glyphs.size(); ++g)
                    r.glyphs.push_back(g);
                runs.push_back(std::move(r));
            }
        // Runs are laid from left to right, so placing the text at the front puts the mark on its
        // right, and placing it at the end puts the mark on its left.
        runs.insert(rtl ? runs.end() : runs.begin(), line.runs.begin(), line.runs.end());
        for (const GlyphRange& range : runs)
        {
            const bool isMark = range.piece == size_t(-1);
            const ShapedItem& item = isMark ? ellipsisPiece->items[range.item] : pieces[range.piece]->items[range.item];
            if (range.glyphs.empty())
                continue;
            // A cluster ends where the item's next larger cluster starts.
            std::vector<uint32_t> starts;
            if (!isMark)
            {
                // In a right-to-left item the clusters descend, so the search for the next one
                // needs a sorted copy.
                starts.assign(item.clusters.begin(), item.clusters.end());
                std::sort(starts.begin(), starts.end());
            }
            // Pen position of the range's first glyph within its item.
            SkScalar penStart = 0;
            // A line may begin in the middle of an item, whose positions count from the item's own
            // start.
            for (size_t g = 0; g < range.glyphs.front(); ++g)
                penStart += item.advances[g];
            // Ink can reach outside a glyph's advance. A font size of margin on both sides keeps
            // such glyphs when only part of the paragraph is drawn.
            const SkScalar inkReach = item.font.getSize();
            std::vector<SkGlyphID> drawnGlyphs;
            std::vector<SkPoint> drawnPoints;
            SkScalar pen = 0;
            for (size_t i = 0; i < range.glyphs.size(); ++i)
            {
                const size_t g = range.glyphs[i];
                SkScalar penBefore = penStart;
                // Counts each glyph of the item before g, even those that are not in the range,
                // because the item's positions include them.
                for (size_t k = range.glyphs.front(); k < g; ++k)
                    penBefore += item.advances[k];
                // What is left is the offset shaping gave the glyph: a position of 53 after
                // advances of 50 gives 3.
                const SkScalar offsetX = item.positions[g].fX - penBefore;
                const SkScalar origin = x + pen + offsetX;
                const bool drawn = origin + item.advances[g] + inkReach >= drawnLeft && origin - inkReach <= drawnRight;
                // An ignorable glyph is not drawn but still moves the pen and gets its box, so
                // positions in the text stay complete.
                if (drawn && !item.ignorable[g])
                {
                    drawnGlyphs.push_back(item.glyphs[g]);
                    drawnPoints.push_back({ origin, baseline + item.positions[g].fY });
                }
                if (!isMark)
                {
                    const size_t cluster = item.clusters[g];
                    // With starts 0, 0, 2 and 5, cluster 2 ends at 5, and cluster 5 ends where the
                    // item does.
                    const auto next = std::upper_bound(starts.begin(), starts.end(), uint32_t(cluster));
                    const size_t clusterEnd = next == starts.end() ? item.utf8End : size_t(*next);
                    const SkScalar left = x + pen, right = x + pen + item.advances[g];
                    if (!line.boxes.empty() && line.boxes.back().clusterBegin == cluster)
                        line.boxes.back().right = right; // marks drawn as glyphs of their own
                    else
                        line.boxes.push_back({ cluster, clusterEnd, left, right, (item.level & 1) != 0 });
                    if (drawn)
                    {
                        drawnBegin = std::min(drawnBegin, cluster);
                        drawnEnd = std::max(drawnEnd, clusterEnd);
                    }
                }
                pen += item.advances[g];
            }
            x += pen;
            if (drawnGlyphs.empty())
                continue;
            SkTextBlobBuilder builder;
            const auto& buffer = builder.allocRunPos(item.font, int(drawnGlyphs.size()));
            std::copy(drawnGlyphs.begin(), drawnGlyphs.end(), buffer.glyphs);
            std::copy(drawnPoints.begin(), drawnPoints.end(), buffer.points());
            // The mark takes the colour of the last byte shown before it, or of the first byte
            // when the line is empty.
            const SkColor colour = isMark ? colourAt(line.end > 0 ? line.end - 1 : 0) : colourAt(item.utf8Begin);
            paintRuns.push_back({ builder.make(), colour });
        }
    }
}

void Paragraph::paint(SkCanvas* canvas, SkScalar x, SkScalar y) const
{
    if (canvas == nullptr)
        return;
    for (const PaintRun& run : paintRuns)
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(run.colour);
        canvas->drawTextBlob(run.blob.get(), x, y, paint);
    }
}

std::vector<TextBox> Paragraph::getRectsForRange(unsigned start, unsigned end, RectHeightStyle, RectWidthStyle) const
{
    std::vector<TextBox> boxes;
    const size_t from = byteAt(start), to = byteAt(end);
    // byteAt limits both ends to the text, so a range wholly past it comes out empty here.
    if (from >= to)
        return boxes;
    for (const Line& line : lines)
    {
        // True while the last box pushed belongs to this line and to the glyph just before, so
        // neighbours join into one box. A glyph outside the range resets it: where directions mix,
        // one range of text can lie in several separate stretches of a line.
        bool stretch = false;
        for (const GlyphBox& glyph : line.boxes)
        {
            if (glyph.clusterBegin >= to || glyph.clusterEnd <= from)
            {
                stretch = false;
                continue;
            }
            if (stretch)
            {
                SkRect& rect = boxes.back().rect;
                rect.fLeft = std::min(rect.fLeft, glyph.left);
                rect.fRight = std::max(rect.fRight, glyph.right);
                continue;
            }
            boxes.push_back({ SkRect::MakeLTRB(glyph.left, line.top, glyph.right, line.top + line.ascent + line.descent),
                              glyph.rtl ? TextDirection::kRtl : TextDirection::kLtr });
            stretch = true;
        }
    }
    return boxes;
}

PositionWithAffinity Paragraph::getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) const
{
    if (lines.empty())
        return { 0, Affinity::kDownstream };
    // A point below the text falls to the last line. One above it falls to the first, as its dy is
    // less than that line's bottom.
    const Line* line = &lines.back();
    for (const Line& candidate : lines)
        if (dy < candidate.top + candidate.ascent + candidate.descent)
        {
            line = &candidate;
            break;
        }
    if (line->boxes.empty())
        return { int32_t(codePointAt(line->begin)), Affinity::kDownstream };
    // The glyph under dx: its reading start on its near half, its reading end on the other. Where two directions
    // meet, the nearer glyph's own direction decides.
    for (const GlyphBox& glyph : line->boxes)
        if (dx < glyph.right)
        {
            // Left of the line, the first glyph's left half is taken.
            const bool leftHalf = dx < (glyph.left + glyph.right) * 0.5f;
            // On the left half of a right-to-left glyph and the right half of a left-to-right one
            // the two flags are equal, and both places are the glyph's reading end.
            return { int32_t(codePointAt(leftHalf == glyph.rtl ? glyph.clusterEnd : glyph.clusterBegin)), Affinity::kDownstream };
        }
    const GlyphBox& last = line->boxes.back();
    // Right of the last glyph lies its reading end, or its reading start when it runs right to
    // left. Upstream ties the position to this line, as the same offset may also begin the next
    // one.
    return { int32_t(codePointAt(last.rtl ? last.clusterBegin : last.clusterEnd)), Affinity::kUpstream };
}

SkRange<size_t> Paragraph::getWordBoundary(unsigned offset) const
{
    const size_t length = codePointBytes.size() - 1;
    if (offset >= length)
        return { length, length };
    const size_t byte = byteAt(offset);
    size_t begin = 0, end = text.size();
    // The breaks ascend, so the last one at or before the byte starts the word and the first one
    // after it ends it. "ab cd" breaks at 0, 2, 3 and 5: offset 1 gives {0, 2}, and offset 2, the
    // space, gives {2, 3}.
    for (size_t b : breakOffsets(text, 0, text.size(), UBRK_WORD))
    {
        if (b <= byte)
            begin = b;
        else
        {
            end = b;
            break;
        }
    }
    return { codePointAt(begin), codePointAt(end) };
}

std::string Paragraph::lineText(size_t line) const
{
    if (line >= lines.size())
        return {};
    // A line that was not cut keeps its trailing blanks here, though they are not in its width;
    // the hard break after it is left out.
    std::string result = text.substr(lines[line].begin, lines[line].end - lines[line].begin);
    if (lines[line].ellipsis)
        result += paragraphStyle.getEllipsisUtf8();
    return result;
}
} // namespace skia::textlayout
