/*
 * Checks titles made of a lead, a name and a trail, where the name may have any length, content or
 * writing direction. TKQBoundedText::fit shortens the name until the title fits its lines and
 * wraps it in directional isolates. The tests lay the result out again with TKQParagraph to count
 * lines or find glyph boxes, then work back to the bytes of the name that were kept. They cover
 * the longest cut that fits, names kept whole, cuts at whole characters, and overrides that must
 * not leak past the quotes.
 */
#include "ui/text/TKQBoundedText.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextCharacters.h"

#include "base/RepeatedText.h"

#include <gtest/gtest.h>

// A name of any length cut within its lead and trail to the lines of its box.
namespace
{
const std::string ellipsis = "\xe2\x80\xa6";
// The two marks open and close a directional isolate. Each takes three bytes in UTF-8, and the
// byte counts below rely on that.
const std::string fsi = "\xe2\x81\xa8";
const std::string pdi = "\xe2\x81\xa9";
const TKQTextStyle titleStyle(TKQFontKind::textBold, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 17.0f);

// Measures with the same style and width as fit, but through a layout of its own, so the limit is
// checked independently.
size_t linesOf(const std::string& text, float width)
{
    TKQParagraph paragraph;
    paragraph.reset(false);
    paragraph.addText(text, titleStyle);
    paragraph.layout(width);
    return paragraph.laidOut()->lineNumber();
}

} // namespace

TEST(TKQBoundedText, CutsLongNamesWithinLeadAndTrailToTheLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t maxLines;
        // A line break ends an isolate, so each line needs its own pair: 6 bytes for one, 18 for
        // the three lines of the line break case.
        size_t isolatingBytes = 6; // an FSI and a PDI about each line shown
    };
    const Case cases[] = {
        { "words", repeatedText("lorem ipsum dolor ", 10000), 2 },
        { "a million bytes", repeatedText("sit amet ", 1000000), 2 },
        { "one long word", std::string(10000, 'W'), 2 },
        { "line breaks", repeatedText("a\n", 400), 3, 18 },
        { "three-byte letters", repeatedText("\xe6\xbc\xa2\xe5\xad\x97 ", 10000), 2 },
        { "four-byte letters", repeatedText("\xf0\x9f\x8e\xb5", 10000), 1 },
        { "a dozen lines", repeatedText("lorem ipsum dolor ", 10000), 12 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String name = juce::String::fromUTF8(c.text.data(), int(c.text.size()));
        const std::string fitted = TKQBoundedText::fit("Delete \xe2\x80\x9c", name, "\xe2\x80\x9d?", titleStyle, 280.0f, c.maxLines);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        ASSERT_EQ(fitted.rfind("Delete \xe2\x80\x9c", 0), 0u);
        EXPECT_TRUE(fitted.ends_with(ellipsis + "\xe2\x80\x9d?"));
        // A cut inside a multi-byte letter would leave a broken sequence and fail here.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(fitted.data(), int(fitted.size())));
        EXPECT_LE(linesOf(fitted, 280.0f), c.maxLines);

        // The longest start that fits, isolated: one more character of the name takes another line.
        const size_t lead = std::string("Delete \xe2\x80\x9c").size();
        const size_t shown = fitted.size() - lead - ellipsis.size() - std::string("\xe2\x80\x9d?").size();
        const std::string shownName = fitted.substr(lead, shown);
        // Isolating the same number of bytes from the original name must reproduce what is shown.
        // This also proves that the count of isolating bytes is right, which the next step needs.
        ASSERT_EQ(shownName, TKQTextCharacters::isolated(c.text.substr(0, shownName.size() - c.isolatingBytes)));
        size_t next = shownName.size() - c.isolatingBytes + 1;
        // Skips continuation bytes, whose top two bits are 10, to reach the end of the next
        // character. If 6 bytes of three-byte letters are shown, next starts at 7 and stops at 9.
        while (next < c.text.size() && (static_cast<uint8_t>(c.text[next]) & 0xc0) == 0x80)
            ++next;
        const std::string longer = "Delete \xe2\x80\x9c" + TKQTextCharacters::isolated(c.text.substr(0, next)) + ellipsis + "\xe2\x80\x9d?";
        // Together with the line limit above this pins the cut: what is shown fits, and one
        // character more does not.
        EXPECT_GT(linesOf(longer, 280.0f), c.maxLines);
    }
}

TEST(TKQBoundedText, NamesThatFitAreKeptWhole)
{
    const std::pair<std::string, size_t> cases[] = {
        { "Mine", 1 },
        { "", 1 },
        { "A name of a few words, on more than one line", 3 },
        { "first\nsecond", 2 },
    };
    for (const auto& [name, lines] : cases)
    {
        SCOPED_TRACE(name);
        const std::string fitted = TKQBoundedText::fit("Edit \xe2\x80\x9c", juce::String::fromUTF8(name.c_str()), "\xe2\x80\x9d",
                                                      titleStyle, 280.0f, lines);
        // A name that fits is still isolated, but gets no ellipsis.
        EXPECT_EQ(fitted, "Edit \xe2\x80\x9c" + TKQTextCharacters::isolated(name) + "\xe2\x80\x9d");
        EXPECT_LE(linesOf(fitted, 280.0f), lines);
    }
}

// A name cut for length ends at a whole character: a letter keeps its accent, a flag its two halves and a family
// all its people, at the bytes shaped and where the title cuts it.
TEST(TKQBoundedText, CutsNamesAtWholeCharacters)
{
    struct Case
    {
        const char* what;
        std::string character;
    };
    // The characters are 3, 8 and 18 bytes long and each consists of several code points, so a cut
    // can be valid UTF-8 and still split one.
    const Case cases[] = {
        { "accented letters", "e\xcc\x81" },
        { "flags", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa" },
        { "a family", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = repeatedText(c.character, 8000);
        const juce::String name = juce::String::fromUTF8(text.data(), int(text.size()));
        const std::string start = TKQBoundedText::shownStart(name);
        EXPECT_LE(start.size(), TKQBoundedText::maxNameBytes);
        // The text repeats one character, so a length that is a multiple of its size ends at a
        // whole one.
        EXPECT_EQ(start.size() % c.character.size(), 0u);
        const std::string fitted = TKQBoundedText::fit("Edit \xe2\x80\x9c", name, "\xe2\x80\x9d", titleStyle, 280.0f, 2);
        // These names have no line breaks, so a single pair of marks surrounds the name and one
        // FSI belongs to the lead.
        const size_t lead = std::string("Edit \xe2\x80\x9c").size() + fsi.size();
        const size_t shown = fitted.size() - lead - pdi.size() - ellipsis.size() - std::string("\xe2\x80\x9d").size();
        // Needed because 0 is a multiple of any size: an empty name would pass the next check.
        ASSERT_GT(shown, 0u);
        EXPECT_EQ(shown % c.character.size(), 0u);
        EXPECT_EQ(text.compare(0, shown, fitted, lead, shown), 0);
    }
}

// A title naming a preset under an override keeps the name between its quotes, in either direction of the name:
// every glyph of the name lies between the opening quote and the closing one, which ends the title.
TEST(TKQBoundedText, AnOverrideInTheNameStaysInsideItsQuotes)
{
    // These marks stay open until a closing mark or the end of the paragraph. The names below do
    // not close them, so without the isolate they could reorder the closing quote too.
    const std::string rlo = "\xe2\x80\xae", lro = "\xe2\x80\xad", rle = "\xe2\x80\xab";
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    const std::pair<const char*, std::string> cases[] = {
        { "Latin under a right-to-left override", rlo + "override" },
        { "Hebrew under a left-to-right override", lro + hebrew },
        { "Hebrew under a right-to-left override", rlo + hebrew + " 12" },
        { "an embedding left open", rle + "embedded, 12" },
        { "a long name cut", rlo + repeatedText("override ", 40) },
    };
    using skia::textlayout::RectHeightStyle;
    using skia::textlayout::RectWidthStyle;
    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE(what);
        const std::string lead = "Edit \xe2\x80\x9c";
        const std::string fitted = TKQBoundedText::fit(lead, juce::String::fromUTF8(text.data(), int(text.size())),
                                                       "\xe2\x80\x9d", titleStyle, 280.0f, 2);
        TKQParagraph paragraph;
        paragraph.reset(false);
        paragraph.addText(fitted, titleStyle);
        paragraph.layout(280.0f);
        const auto* laid = paragraph.laidOut();
        const auto boxes = [&](size_t from, size_t to) {
            return laid->getRectsForRange(unsigned(from), unsigned(to), RectHeightStyle::kTight, RectWidthStyle::kTight);
        };
        // The ranges count UTF-16 units, not bytes. The opening quote follows the five characters
        // of the lead, and the closing one is the last character. The length in characters serves
        // as the count because no character in these names needs two units.
        const size_t opening = 5, last = size_t(juce::String::fromUTF8(fitted.data(), int(fitted.size())).length()) - 1;
        const SkRect open = boxes(opening, opening + 1).front().rect, close = boxes(last, last + 1).front().rect;
        for (const auto& box : boxes(0, last))
        {
            // Left and right are comparable only on one line, and a long title wraps, so boxes on
            // other lines are passed over.
            if (box.rect.fTop == close.fTop)
            {
                EXPECT_LE(box.rect.fRight, close.fLeft + 0.01f);
            }
        }
        // Starts after the opening quote and stops before the closing one, so just the name and
        // its marks are compared. The 0.01 allows for rounding where boxes touch.
        for (const auto& box : boxes(opening + 1, last))
            if (box.rect.fTop == open.fTop)
            {
                EXPECT_GE(box.rect.fLeft, open.fRight - 0.01f);
            }
    }
}
