/*
 * Finds grapheme cluster edges with ICU for the caret, for deletion and for cutting text to a
 * length. The caret functions count in code points and build a short-lived Stretch, which copies
 * the text around the position to UTF-16, asks ICU there and maps the answer back. The cutting
 * functions work on UTF-8 byte offsets over the text itself. When ICU cannot open an iterator,
 * both fall back to single code points.
 */
#include "ui/text/TKQGraphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Code points read on either side of a position: far more than any cluster a user types.
constexpr int reach = 64;

bool isRegionalIndicator(juce::juce_wchar c) { return c >= 0x1f1e6 && c <= 0x1f1ff; }

struct BreakIteratorCloser
{
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

struct TextCloser
{
    void operator()(UText* text) const { utext_close(text); }
};

bool isContinuationByte(char c) { return (static_cast<uint8_t>(c) & 0xc0) == 0x80; }

// The cluster edges of the stretch of a text around one position.
class Stretch
{
public:
    Stretch(const juce::String& text, int position)
    {
        length = text.length();
        // For position 500 in a text of 1000, code points 372 to 563 are read and the stretch
        // first starts at 436. The extra 64 in front are there only for the walk back over flags
        // below.
        const int readFrom = std::clamp(position - 2 * reach, 0, length);
        const int to = std::clamp(position + reach, 0, length);
        std::vector<juce::juce_wchar> points;
        auto p = text.getCharPointer();
        p += readFrom;
        for (int i = readFrom; i < to; ++i)
            points.push_back(p.getAndAdvance());
        // Flags pair regional indicators from the start of their run, so the stretch starts where the run does.
        start = std::clamp(position - reach, readFrom, to);
        while (start > readFrom && isRegionalIndicator(points[size_t(start - 1 - readFrom)]))
            --start;
        for (int i = start; i < to; ++i)
        {
            // Code points above U+FFFF take two UTF-16 units, so a letter, an emoji and a letter
            // give offsets 0, 1, 3 and, as the end, 4.
            unitOf.push_back(int32_t(units.size()));
            UChar pair[2];
            int32_t n = 0;
            U16_APPEND_UNSAFE(pair, n, UChar32(points[size_t(i - readFrom)]));
            units.insert(units.end(), pair, pair + n);
        }
        unitOf.push_back(int32_t(units.size()));
        UErrorCode status = U_ZERO_ERROR;
        // The iterator refers to the units buffer without copying it, so units must not change
        // from here on. It is also declared before the iterator, and so outlives it.
        it.reset(ubrk_open(UBRK_CHARACTER, "", units.data(), int32_t(units.size()), &status));
        if (U_FAILURE(status))
            it.reset();
    }

    int previous(int position) const
    {
        if (position <= 0)
            return 0;
        // Without an iterator each code point counts as its own cluster, so the caret still moves.
        if (it == nullptr)
            return position - 1;
        const int32_t edge = ubrk_preceding(it.get(), unitAt(position));
        // No edge before the position means the cluster fills the stretch back to its start;
        // stopping there still makes progress.
        return edge == UBRK_DONE ? start : positionOf(edge);
    }

    int next(int position) const
    {
        if (position >= length)
            return length;
        if (it == nullptr)
            return position + 1;
        const int32_t edge = ubrk_following(it.get(), unitAt(position));
        // unitOf holds one entry more than there are code points, hence the minus one to reach the
        // stretch's end.
        return edge == UBRK_DONE ? start + int(unitOf.size()) - 1 : positionOf(edge);
    }

    bool isEdge(int position) const
    {
        // The two ends of the text count as edges, and so does every position when there is no
        // iterator.
        if (position <= 0 || position >= length || it == nullptr)
            return true;
        return ubrk_isBoundary(it.get(), unitAt(position)) != 0;
    }

private:
    // A position outside the stretch is clamped to its nearest end, so the index stays valid; the
    // constructor adds at least the end entry.
    int32_t unitAt(int position) const { return unitOf[size_t(std::clamp(position - start, 0, int(unitOf.size()) - 1))]; }
    int positionOf(int32_t unit) const
    {
        // unitOf rises steadily, so a binary search finds the code point: with offsets 0, 1, 3, 4,
        // unit 3 is the third code point, start + 2.
        return start + int(std::lower_bound(unitOf.begin(), unitOf.end(), unit) - unitOf.begin());
    }

    int length = 0;
    int start = 0;
    std::vector<UChar> units;
    std::vector<int32_t> unitOf; // the UTF-16 offset of each code point of the stretch, then its end
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> it;
};

bool isCombiningMark(juce::juce_wchar c)
{
    const int8_t type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Scripts whose text fields delete a letter with all its marks, as the letter was typed in one key.
bool deletesMarksWithTheLetter(juce::juce_wchar base)
{
    // Marks on a digit, symbol or emoji go together with their base.
    if (!u_isalpha(UChar32(base)))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(base), &status);
    if (U_FAILURE(status))
        return true;
    switch (script)
    {
    // Letters in these scripts are deleted whole; a letter of another script, such as Arabic,
    // Hebrew or Devanagari, reaches the default and loses one mark at a time.
    case USCRIPT_LATIN:
    case USCRIPT_GREEK:
    case USCRIPT_CYRILLIC:
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED: return true;
    default: return false;
    }
}
} // namespace

namespace TKQGraphemes
{
int previous(const juce::String& text, int position) { return Stretch(text, position).previous(position); }

int next(const juce::String& text, int position) { return Stretch(text, position).next(position); }

int edgeAtOrBefore(const juce::String& text, int position)
{
    const Stretch stretch(text, position);
    const int clamped = std::clamp(position, 0, text.length());
    return stretch.isEdge(clamped) ? clamped : stretch.previous(clamped);
}

int backspaceStart(const juce::String& text, int position)
{
    const int clusterStart = previous(text, position);
    // A cluster of one code point has no mark to take off separately, and at the start of the text
    // there is nothing to delete.
    if (position - clusterStart < 2)
        return clusterStart;
    const juce::juce_wchar last = text[position - 1];
    const juce::juce_wchar base = text[clusterStart];
    // An Arabic letter with one vowel mark, caret at 2, gives 1 and keeps the letter; a Latin e
    // with a combining acute gives 0.
    return isCombiningMark(last) && !deletesMarksWithTheLetter(base) ? position - 1 : clusterStart;
}

std::vector<size_t> startsOf(const std::string& utf8)
{
    std::vector<size_t> starts;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, TextCloser> text(utext_openUTF8(nullptr, utf8.data(), int64_t(utf8.size()), &status));
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    // ICU calls do nothing once status holds a failure, so one check covers both opens, and the
    // second check below also covers setting the text.
    if (U_SUCCESS(status))
        ubrk_setUText(it.get(), text.get(), &status);
    if (U_SUCCESS(status))
        for (int32_t edge = ubrk_first(it.get()); edge != UBRK_DONE && size_t(edge) < utf8.size(); edge = ubrk_next(it.get()))
            starts.push_back(size_t(edge));
    else
        for (size_t i = 0; i < utf8.size(); ++i)
            if (!isContinuationByte(utf8[i]))
                starts.push_back(i);
    // The size closes the list, so it is never empty: an empty text gives just 0, and "ab" gives
    // 0, 1, 2.
    starts.push_back(utf8.size());
    return starts;
}

size_t cutAtOrBefore(const std::string& utf8, size_t bytes)
{
    if (bytes >= utf8.size())
        return utf8.size();
    // Only the stretch up to the cut's next code point decides where the cluster there starts.
    size_t end = bytes + 1;
    // Extends to the end of the code point, so that startsOf is not given half a sequence.
    while (end < utf8.size() && isContinuationByte(utf8[end]))
        ++end;
    // Take x, e, a two-byte combining acute and b, cut at 3 bytes: the first 4 bytes give starts
    // 0, 1 and 4, and the cut falls at 1, before the accented letter. The closing size is always
    // above bytes, so it is never chosen.
    const std::vector<size_t> starts = startsOf(utf8.substr(0, end));
    size_t cut = 0;
    for (size_t start : starts)
        if (start <= bytes)
            cut = start;
    if (cut > 0 || (starts.size() > 1 && starts[1] <= bytes))
        return cut;
    // The first cluster alone is too long, so it is split, though never inside a code point: e
    // with a two-byte accent cut at 2 bytes steps back to 1 and leaves the bare e.
    while (bytes > 0 && isContinuationByte(utf8[bytes]))
        --bytes;
    return bytes;
}
} // namespace TKQGraphemes
