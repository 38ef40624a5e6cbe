#include "ui/presets/TKQRowText.h"

#include "base/RepeatedText.h"
#include "ui/sk/PixelCheck.h"
#include "ui/text/TKQTextCharacters.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

namespace
{
constexpr float width = 347; // a row of the 391-point list, less the scroll bar and the star
constexpr uint32_t colour = 0xff202020;
const std::string ellipsis = "\xe2\x80\xa6";
const std::string separator = "\xe2\x80\x89\xe2\x80\x93\xe2\x80\x89";
const std::string hebrew = "\xd7\x94\xd7\xa2\xd7\xa8\xd7\x94 \xd7\x97\xd7\x9e\xd7\x94"; // a warm note
const std::string rlo = "\xe2\x80\xae";

size_t lines(const TKQParagraph& paragraph) { return paragraph.laidOut()->lineNumber(); }

bool endsWithEllipsis(const std::string& text)
{
    return text.size() >= ellipsis.size() && text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
}

std::shared_ptr<TKQParagraph> rowText(const std::string& name, const std::string& note)
{
    return TKQRowText::layout(TKQRowText::shapedPart(juce::String::fromUTF8(name.data(), int(name.size()))),
                              TKQRowText::shapedPart(juce::String::fromUTF8(note.data(), int(note.size()))), colour,
                              width);
}

// The row's text as drawn when nothing is cut: the isolated name, the separator and the isolated note.
std::string drawnRow(const std::string& name, const std::string& note)
{
    const std::string isolatedName = TKQTextCharacters::drawn(TKQTextCharacters::isolated(name));
    return note.empty() ? isolatedName : isolatedName + separator + TKQTextCharacters::drawn(TKQTextCharacters::isolated(note));
}

std::vector<uint32_t> pixelsOf(const TKQParagraph& paragraph)
{
    TestRaster raster(int(width) + 10, 120);
    raster.canvas()->clear(SK_ColorWHITE);
    paragraph.laidOut()->paint(raster.canvas(), 5, 5);
    return raster.words();
}

std::string withText(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Text that fits in the row's lines shows whole; more is cut after the last line that fits with an
// ellipsis at its end, and never more than the first maxTextBytes are shaped, however long the text.
TEST(RowText, ShowsEverythingThatFitsAndCutsTheRestWithAnEllipsis)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::string sentence = "the quick brown fox jumps over the lazy dog ";
    struct Case
    {
        const char* what;
        std::string name;
        std::string note;
        bool whole;
    };
    const Case cases[] = {
        { "name only", "Mine", "", true },
        { "name and note", "Mine", "warm", true },
        { "a note of a few lines", "Mine", repeatedText(sentence, 300), true },
        { "a note of a megabyte", "Mine", repeatedText(sentence, 1 << 20), false },
        { "a name of a megabyte", repeatedText(sentence, 1 << 20), "warm", false },
        { "a word of a megabyte", "Mine", std::string(1 << 20, 'x'), false },
        { "thousands of empty lines", "Mine", repeatedText("\n", 5000), false },
        { "a megabyte of three-byte characters", "Mine", repeatedText("\xe6\xbc\xa2\xe5\xad\x97 ", 1 << 20), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto paragraph = rowText(c.name, c.note);
        ASSERT_NE(paragraph->laidOut(), nullptr);
        EXPECT_LE(lines(*paragraph), TKQRowText::maxLines);
        const std::string& shown = paragraph->text();
        EXPECT_LE(shown.size(), TKQRowText::maxTextBytes + 2 * ellipsis.size() + 9 + 4 * 3); // and the isolates' marks
        EXPECT_EQ(endsWithEllipsis(shown), !c.whole);
        if (c.whole)
        {
            EXPECT_EQ(shown, drawnRow(c.name, c.note));
        }
        else
        {
            // What is shown is the start of the text, its isolates closed.
            const std::string joined = drawnRow(c.name, c.note);
            std::string kept = shown.substr(0, shown.size() - ellipsis.size());
            const std::string closing = "\xe2\x81\xa9";
            if (kept.ends_with(closing) && !joined.starts_with(kept))
                kept.resize(kept.size() - closing.size());
            EXPECT_EQ(joined.compare(0, kept.size(), kept), 0);
        }
    }
}

// Breaks of every system, each of the seven, break the row's lines as LF does, in names and notes of either
// direction, and none is drawn.
TEST(RowText, BreaksOfEverySystemBreakTheLine)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::string breaks[] = { "\r\n", "\r", "\x0b", "\x0c", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9" };
    const std::pair<std::string, std::string> rows[] = {
        { "Two\nlines", "Tape warmth\nfor drums\n\nand bass" },
        { "\xd7\xa9\xd7\xa0\xd7\x99\xd7\x99\xd7\x9d\n\xd7\xa9\xd7\x95\xd7\xa8\xd7\x95\xd7\xaa", hebrew + "\n" + hebrew + "\n\n" + hebrew },
    };
    for (const auto& [name, note] : rows)
    {
        const auto expected = rowText(name, note);
        for (const std::string& stored : breaks)
        {
            SCOPED_TRACE(testing::PrintToString(withText(note, "\n", stored)));
            const auto shown = rowText(withText(name, "\n", stored), withText(note, "\n", stored));
            EXPECT_EQ(lines(*shown), lines(*expected));
            EXPECT_EQ(shown->laidOut()->getLongestLine(), expected->laidOut()->getLongestLine());
            EXPECT_EQ(pixelsOf(*shown), pixelsOf(*expected));
        }
    }
}

// A tab in a name or note draws as a space, another control character as nothing, never as a missing-glyph box.
TEST(RowText, ControlCharactersDrawAsSpacesOrNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        std::string name, note, drawnName, drawnNote;
    };
    const Case cases[] = {
        { "Cell A\tCell B", "pasted\tfrom a sheet", "Cell A Cell B", "pasted from a sheet" },
        { "Bell\x07", "escape\x1b" "d", "Bell", "escaped" },
        { hebrew + "\t" + hebrew, hebrew + "\x1b", hebrew + " " + hebrew, hebrew },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.name + " / " + c.note));
        const auto shown = rowText(c.name, c.note);
        const auto expected = rowText(c.drawnName, c.drawnNote);
        EXPECT_EQ(shown->laidOut()->getLongestLine(), expected->laidOut()->getLongestLine());
        EXPECT_EQ(pixelsOf(*shown), pixelsOf(*expected));
    }
}

// A name under a right-to-left override keeps it to itself: the note after it is drawn as after a name of the
// same letters without one, in either direction of the note; a PDI that closes nothing of the name draws as nothing
// and lets nothing out.
TEST(RowText, AnOverrideInTheNameStaysInTheName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::string pdi = "\xe2\x81\xa9";
    struct Case
    {
        const char* what;
        std::string name, note;
        std::string plainName; // draws the name's letters where the override puts them, closing what it opens
    };
    const Case cases[] = {
        { "a Latin note", rlo + "override", "note after the override", "edirrevo" },
        { "a Hebrew note", rlo + "override", hebrew, "edirrevo" },
        { "a PDI the name never opened", "ab" + pdi + rlo + "cd", "note after the override", "ab" + rlo + "cd\xe2\x80\xac" },
        { "a wrapped note", rlo + "override", repeatedText("note after the override ", 8), "edirrevo" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto shown = rowText(c.name, c.note);
        const auto expected = rowText(c.plainName, c.note);
        EXPECT_EQ(lines(*shown), lines(*expected));
        EXPECT_EQ(pixelsOf(*shown), pixelsOf(*expected));
    }
}

// A cut text fills the row's lines, so the tallest row is the same for every long text, and it fits in
// the list's 236 points with its 3-point margin.
TEST(RowText, CutTextFillsTheRowsLinesAndTheTallestRowFitsTheList)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto longNote = rowText("Mine", repeatedText("the quick brown fox ", 1 << 20));
    const auto longName = rowText(repeatedText("the quick brown fox ", 1 << 20), "");
    EXPECT_EQ(lines(*longNote), TKQRowText::maxLines);
    EXPECT_EQ(lines(*longName), TKQRowText::maxLines);
    const int tallest = static_cast<int>(longNote->laidOut()->getHeight()) + 3;
    EXPECT_LE(tallest, 236);
    EXPECT_EQ(static_cast<int>(longName->laidOut()->getHeight()) + 3, tallest);
}
} // namespace
