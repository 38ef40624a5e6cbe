#include "ui/sk/PixelCheck.h"

#include "ui/text/TKQGraphemes.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextCharacters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The characters not drawn as themselves (breaks, controls, direction marks) and the cuts at whole characters, as
// every place that shows text asks them.
namespace
{
const TKQTextStyle rowStyle(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0, 0, 14.0f);
const std::string pdf = "\xe2\x80\xac";
const std::string pdi = "\xe2\x81\xa9";
const std::string rlo = "\xe2\x80\xae";
const std::string lro = "\xe2\x80\xad";
const std::string lre = "\xe2\x80\xaa";
const std::string rle = "\xe2\x80\xab";
const std::string lri = "\xe2\x81\xa6";
const std::string rli = "\xe2\x81\xa7";
const std::string fsi = "\xe2\x81\xa8";
const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"; // shalom

std::shared_ptr<TKQParagraph> laidOut(const std::vector<std::string>& pieces, float width = 400)
{
    auto paragraph = std::make_shared<TKQParagraph>();
    paragraph->reset(false);
    for (const std::string& piece : pieces)
        paragraph->addText(piece, rowStyle);
    paragraph->layout(width);
    return paragraph;
}

std::vector<uint32_t> pixelsOf(const TKQParagraph& paragraph)
{
    TestRaster raster(420, 120);
    raster.canvas()->clear(SK_ColorWHITE);
    paragraph.laidOut()->paint(raster.canvas(), 10, 10);
    return raster.words();
}

size_t codePoints(const std::string& utf8) { return size_t(juce::String::fromUTF8(utf8.data(), int(utf8.size())).length()); }

// The boxes of code points [from, to) of a laid-out paragraph.
std::vector<skia::textlayout::TextBox> boxesOf(const TKQParagraph& paragraph, size_t from, size_t to)
{
    return paragraph.laidOut()->getRectsForRange(unsigned(from), unsigned(to), skia::textlayout::RectHeightStyle::kTight,
                                                 skia::textlayout::RectWidthStyle::kTight);
}
} // namespace

// The breaks a paragraph starts a new line at are the seven the field marks, and no other character of Unicode.
TEST(TKQTextCharacters, TheSevenBreaksAndNoOther)
{
    const std::vector<juce::juce_wchar> breaks = { 0x0a, 0x0b, 0x0c, 0x0d, 0x85, 0x2028, 0x2029 };
    std::vector<juce::juce_wchar> found;
    for (juce::juce_wchar c = 0; c <= 0x10ffff; ++c)
        if (TKQTextCharacters::isLineBreak(c))
            found.push_back(c);
    EXPECT_EQ(found, breaks);
}

// What one line shows and what a one-line field takes from the clipboard: a break as the mark (a CR LF as one
// character), a pasted break or tab as one space; nothing else changes, in either direction.
TEST(TKQTextCharacters, OneLineShowsBreaksAsMarksAndTakesPastedTabsAndBreaksAsSpaces)
{
    struct Case
    {
        const char* text;
        const char* shown;
        const char* pasted;
    };
    const Case cases[] = {
        { "Two line\nname", "Two line\u21b5name", "Two line name" },
        { "a\r\nb", "a\u21b5\u200b" "b", "a b" },
        { "a\rb\x0b" "c\x0c" "d\u0085" "e\u2028" "f\u2029g", "a\u21b5" "b\u21b5" "c\u21b5" "d\u21b5" "e\u21b5" "f\u21b5" "g",
          "a b c d e f g" },
        { "Cell A\tCell B", "Cell A\tCell B", "Cell A Cell B" },
        { "\u05e9\u05dc\u05d5\u05dd\t\u05e2\u05d5\u05dc\u05dd\u2029x", "\u05e9\u05dc\u05d5\u05dd\t\u05e2\u05d5\u05dc\u05dd\u21b5x",
          "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd x" },
        { "no breaks \x1b here", "no breaks \x1b here", "no breaks \x1b here" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const juce::String text = juce::String::fromUTF8(c.text);
        const juce::String shown = TKQTextCharacters::shownOnOneLine(text);
        EXPECT_EQ(shown, juce::String::fromUTF8(c.shown));
        EXPECT_EQ(shown.length(), text.length()); // code point for code point: positions stay
        EXPECT_EQ(TKQTextCharacters::pastedOnOneLine(text), juce::String::fromUTF8(c.pasted));
    }
}

// A paragraph draws a tab as a space and any other control character as nothing, never as a missing-glyph box, in
// either direction; it keeps one code point for each, so positions in the text stay.
TEST(TKQTextCharacters, ATabDrawsAsASpaceAndOtherControlsAsNothing)
{
    struct Case
    {
        std::string stored;
        std::string drawnLike; // a text without controls that draws the same
    };
    const Case cases[] = {
        { "Cell A\tCell B", "Cell A Cell B" },
        { hebrew + "\t" + hebrew, hebrew + " " + hebrew },
        { "Bell\x07 and escape\x1b" "x", "Bell and escapex" },
        { "\x01\x02\x03" "start", "start" },
        { "end\x7f", "end" },
        { "c1 \xc2\x80\xc2\x9f" "controls", "c1 controls" },
        { hebrew + "\x1b" + hebrew, hebrew + hebrew },
        { "\x1c\x1d\x1e" "separators\x1f", "separators" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        const std::string drawn = TKQTextCharacters::drawn(c.stored);
        EXPECT_EQ(codePoints(drawn), codePoints(c.stored));
        const auto stored = laidOut({ c.stored });
        const auto expected = laidOut({ c.drawnLike });
        EXPECT_EQ(stored->text(), drawn);
        EXPECT_FLOAT_EQ(stored->laidOut()->getMaxIntrinsicWidth(), expected->laidOut()->getMaxIntrinsicWidth());
        EXPECT_FLOAT_EQ(stored->laidOut()->getHeight(), expected->laidOut()->getHeight());
        EXPECT_EQ(pixelsOf(*stored), pixelsOf(*expected));
    }
    // Breaks are left for the paragraph to break at, and text without controls is kept as it is.
    for (const std::string& text : { std::string("a\nb\r\nc\xc2\x85" "d\xe2\x80\xa8" "e"), hebrew + " plain" })
        EXPECT_EQ(TKQTextCharacters::drawn(text), text);
}

// Each override, embedding and isolate a text leaves open on its last line gets its closing mark, innermost first,
// as the BiDi algorithm pairs them; marks the text closes itself, stray closing marks and those before a break need
// none.
TEST(TKQTextCharacters, ClosesWhatATextLeavesOpen)
{
    std::string deep, deepClosed;
    for (int i = 0; i < 200; ++i)
    {
        deep += (i % 2 == 0 ? rlo : rli);
        deepClosed = (i % 2 == 0 ? pdf : pdi) + deepClosed;
    }
    struct Case
    {
        const char* what;
        std::string text;
        std::string closing;
    };
    const Case cases[] = {
        { "plain", "override", "" },
        { "an override", rlo + "override", pdf },
        { "an override closed", rlo + "ab" + pdf + "c", "" },
        { "each embedding", lre + rle + lro + rlo + "x", pdf + pdf + pdf + pdf },
        { "each isolate", lri + rli + fsi + "x", pdi + pdi + pdi },
        { "an override in an isolate", fsi + "a" + rlo + "b", pdf + pdi },
        { "an isolate in an override", rlo + "a" + fsi + "b", pdi + pdf },
        { "a PDI closes the overrides inside its isolate", rlo + fsi + rle + "a" + pdi + "b", pdf },
        { "a PDF cannot close past an isolate", rlo + fsi + "a" + pdf, pdi + pdf },
        { "stray closing marks", pdf + pdi + "a" + pdf, "" },
        { "a break ends what is open", rlo + "a\n" + "b", "" },
        { "a paragraph separator too", rlo + "a\xe2\x80\xa9" "b" + rle, pdf },
        { "deeper than the algorithm counts", deep + "x", deepClosed },
        { "right-to-left text under a left-to-right override", lro + hebrew, pdf },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TKQTextCharacters::withDirectionsClosed(c.text), c.text + c.closing);
    }
}

// A piece set beside others: each line between FSI and PDI, what it leaves open closed inside, and a PDI of its own
// that would close the isolate early drawn as a word joiner; code points added only as marks, none taken.
TEST(TKQTextCharacters, IsolatesEachLineOfAPiece)
{
    const std::string wordJoiner = "\xe2\x81\xa0";
    struct Case
    {
        const char* what;
        std::string text;
        std::string isolated;
    };
    const Case cases[] = {
        { "nothing", "", "" },
        { "plain", "Warm", fsi + "Warm" + pdi },
        { "right to left", hebrew, fsi + hebrew + pdi },
        { "an override", rlo + "override", fsi + rlo + "override" + pdf + pdi },
        { "a PDI it never opened", "a" + pdi + rlo + "b", fsi + "a" + wordJoiner + rlo + "b" + pdf + pdi },
        { "its own isolate", lri + "a" + pdi + "b", fsi + lri + "a" + pdi + "b" + pdi },
        { "lines", rlo + "a\nb", fsi + rlo + "a" + pdf + pdi + "\n" + fsi + "b" + pdi },
        { "CR LF and empty lines", "a\r\n\xe2\x80\xa8" "b\x0b", fsi + "a" + pdi + "\r\n\xe2\x80\xa8" + fsi + "b" + pdi + "\x0b" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TKQTextCharacters::isolated(c.text), c.isolated);
    }
}

// What a row or title puts beside an isolated name keeps its own direction and place, in either direction: a note
// after a name under a right-to-left override is drawn left to right and after the name, as is a right-to-left note,
// and a name under a left-to-right override keeps the note after it too.
TEST(TKQTextCharacters, TextBesideAnIsolatedNameKeepsItsDirectionAndPlace)
{
    const std::string separator = " \xe2\x80\x93 ";
    struct Case
    {
        const char* what;
        std::string name;
        std::string note;
        bool noteRightToLeft;
    };
    const Case cases[] = {
        { "right-to-left override on Latin", rlo + "override", "note after the override", false },
        { "left-to-right override on Hebrew", lro + hebrew, "note after the override", false },
        { "right-to-left override before a Hebrew note", rlo + "override", hebrew + " " + hebrew, true },
        { "Hebrew name and note", hebrew, hebrew + " " + hebrew, true },
        { "an embedding left open", "\xe2\x80\xab" "embedded", "note after the embedding", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = TKQTextCharacters::isolated(c.name);
        const std::string note = TKQTextCharacters::isolated(c.note);
        const auto paragraph = laidOut({ name, separator, note });
        // The note's letters: past what isolates it.
        ASSERT_NE(note.find(c.note), std::string::npos);
        const size_t noteStart = codePoints(name + separator + note.substr(0, note.find(c.note)));
        const size_t noteEnd = noteStart + codePoints(c.note);
        const auto nameBoxes = boxesOf(*paragraph, 0, codePoints(name));
        const auto noteBoxes = boxesOf(*paragraph, noteStart, noteEnd);
        ASSERT_FALSE(nameBoxes.empty());
        ASSERT_FALSE(noteBoxes.empty());
        float nameRight = 0;
        for (const auto& box : nameBoxes)
            nameRight = std::max(nameRight, box.rect.fRight);
        for (const auto& box : noteBoxes)
        {
            EXPECT_GE(box.rect.fLeft, nameRight - 0.01f);
            EXPECT_EQ(box.direction == skia::textlayout::TextDirection::kRtl, c.noteRightToLeft);
        }
        // The note's first letter stands at its reading start: left for a left-to-right note, right otherwise.
        const auto first = boxesOf(*paragraph, noteStart, noteStart + 1), last = boxesOf(*paragraph, noteEnd - 1, noteEnd);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(first.front().rect.fLeft < last.front().rect.fLeft, !c.noteRightToLeft);
    }
}

// A text cut for length ends at a whole character: never inside a letter with its accent, a flag, a family emoji
// or a CR LF; a first character longer than the cut is cut at a whole code point.
TEST(TKQTextCharacters, CutsEndAtWholeCharacters)
{
    const std::string accented = "e\xcc\x81"; // e and a combining acute: 3 bytes
    const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"; // 8 bytes
    const std::string family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"; // 18 bytes
    std::string marks = "a";
    for (int i = 0; i < 100; ++i)
        marks += "\xcc\x81";
    struct Case
    {
        const char* what;
        std::string text;
        size_t bytes;
        size_t cut;
    };
    const Case cases[] = {
        { "between a letter and its accent", "ab" + accented, 3, 2 },
        { "after the accent", "ab" + accented, 5, 5 },
        { "inside a flag", "x" + flag, 5, 1 },
        { "between two flags", flag + flag, 12, 8 },
        { "inside a family", "x" + family + "y", 12, 1 },
        { "between CR and LF", "a\r\nb", 2, 1 },
        { "inside a three-byte letter", "\xe6\xbc\xa2\xe5\xad\x97", 4, 3 },
        { "a Hebrew letter and its point", hebrew + "\xd7\xa9\xd7\x81", 10, 8 },
        { "past the end", "abc", 10, 3 },
        { "a first character longer than the cut", marks, 6, 5 },
        { "nothing", "abc", 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TKQGraphemes::cutAtOrBefore(c.text, c.bytes), c.cut);
    }
    const std::vector<size_t> starts = { 0, 1, 4, 12, 30 };
    EXPECT_EQ(TKQGraphemes::startsOf("a" + accented + flag + family), starts);
}

// A piece shown on its own (the toolbar's name, a field's text) reads in the direction of its first strong character
// outside the isolates it holds, as the same piece isolated in its row reads: both draw the same pixels.
TEST(TKQTextCharacters, APieceOnItsOwnReadsAsItReadsIsolatedInItsRow)
{
    const std::string arabic = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"; // salam
    const std::string mix = "\xd7\x9e\xd7\x99\xd7\xa7\xd7\xa1 \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d"; // mix world
    struct Case
    {
        const char* what;
        std::string text;
        bool rightToLeft;
    };
    const Case cases[] = {
        { "Hebrew first", hebrew + " 16 Bit " + mix, true },
        { "Arabic first", arabic + " 16 Bit", true },
        { "digits before Hebrew", "16 " + hebrew + " Bit", true },
        { "Latin first", "Warm " + hebrew + " 16", false },
        { "no strong character", "16 - 24 %", false },
        { "empty", "", false },
        { "an isolate's letters do not count", lri + hebrew + pdi + " Bit " + hebrew, false },
        { "nor a left-to-right isolate's", rli + "Bit" + pdi + " " + hebrew + " Bit", true },
        { "an override is no letter", rlo + "Bit " + hebrew, false },
        { "an isolate left open ends with its line", fsi + "Bit\n" + hebrew, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TKQTextCharacters::startsRightToLeft(juce::String::fromUTF8(c.text.data(), int(c.text.size()))),
                  c.rightToLeft);
        if (c.text.empty() || c.text.find('\n') != std::string::npos)
            continue;
        TKQParagraph alone;
        alone.reset(false);
        alone.setRightToLeft(c.rightToLeft);
        alone.addText(c.text, rowStyle);
        alone.layout(400);
        EXPECT_EQ(pixelsOf(alone), pixelsOf(*laidOut({ TKQTextCharacters::isolated(c.text) })));
    }
}
