#include "ui/presets/TKQRowText.h"

#include "base/RepeatedText.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

namespace
{
constexpr float width = 347; // a row of the 391-point list, less the scroll bar and the star
constexpr uint32_t colour = 0xff202020;
const std::string ellipsis = "\xe2\x80\xa6";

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
        EXPECT_LE(shown.size(), TKQRowText::maxTextBytes + 2 * ellipsis.size() + 9);
        EXPECT_EQ(endsWithEllipsis(shown), !c.whole);
        if (c.whole)
        {
            EXPECT_EQ(shown, c.note.empty() ? c.name : c.name + "\xe2\x80\x89\xe2\x80\x93\xe2\x80\x89" + c.note);
        }
        else
        {
            // What is shown is the start of the text.
            const std::string joined = c.name + "\xe2\x80\x89\xe2\x80\x93\xe2\x80\x89" + c.note;
            const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
            EXPECT_EQ(joined.compare(0, kept.size(), kept), 0);
        }
    }
}

// Breaks stored as CR LF or a lone CR break the row's lines as LF does, and no CR is drawn.
TEST(RowText, BreaksOfEverySystemBreakTheLine)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::pair<const char*, const char*> cases[] = {
        { "Tape warmth\r\nfor drums\r\n\r\nand bass", "Tape warmth\nfor drums\n\nand bass" },
        { "Tape warmth\rfor drums\r\rand bass", "Tape warmth\nfor drums\n\nand bass" },
        { "Tape warmth\r\n\rfor drums\r", "Tape warmth\n\nfor drums\n" },
    };
    for (const auto& [stored, withLineFeeds] : cases)
    {
        SCOPED_TRACE(stored);
        const auto shown = rowText("Two\r\nlines", stored);
        const auto expected = rowText("Two\nlines", withLineFeeds);
        EXPECT_EQ(lines(*shown), lines(*expected));
        EXPECT_EQ(shown->laidOut()->getLongestLine(), expected->laidOut()->getLongestLine());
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
