#include "ui/text/TKQBoundedText.h"
#include "ui/text/TKQParagraph.h"

#include "base/RepeatedText.h"

#include <gtest/gtest.h>

// A name of any length cut within its lead and trail to the lines of its box.
namespace
{
const std::string ellipsis = "\xe2\x80\xa6";
const TKQTextStyle titleStyle(TKQFontKind::textBold, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 17.0f);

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
    };
    const Case cases[] = {
        { "words", repeatedText("lorem ipsum dolor ", 10000), 2 },
        { "a million bytes", repeatedText("sit amet ", 1000000), 2 },
        { "one long word", std::string(10000, 'W'), 2 },
        { "line breaks", repeatedText("a\n", 400), 3 },
        { "three-byte letters", repeatedText("\xe6\xbc\xa2\xe5\xad\x97 ", 10000), 2 },
        { "four-byte letters", repeatedText("\xf0\x9f\x8e\xb5", 10000), 1 },
        { "a dozen lines", repeatedText("lorem ipsum dolor ", 10000), 12 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String name = juce::String::fromUTF8(c.text.data(), int(c.text.size()));
        const std::string fitted = TKQBoundedText::fit("Delete \xe2\x80\x9c", name, "\xe2\x80\x9d?", titleStyle, 280.0f, c.maxLines);
        ASSERT_EQ(fitted.rfind("Delete \xe2\x80\x9c", 0), 0u);
        EXPECT_TRUE(fitted.ends_with(ellipsis + "\xe2\x80\x9d?"));
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(fitted.data(), int(fitted.size())));
        EXPECT_LE(linesOf(fitted, 280.0f), c.maxLines);

        // The longest start that fits: one more code point of the name takes another line.
        const size_t shown = fitted.size() - std::string("Delete \xe2\x80\x9c").size() - ellipsis.size() - std::string("\xe2\x80\x9d?").size();
        ASSERT_EQ(c.text.compare(0, shown, fitted, std::string("Delete \xe2\x80\x9c").size(), shown), 0);
        size_t next = shown + 1;
        while (next < c.text.size() && (static_cast<uint8_t>(c.text[next]) & 0xc0) == 0x80)
            ++next;
        const std::string longer = "Delete \xe2\x80\x9c" + c.text.substr(0, next) + ellipsis + "\xe2\x80\x9d?";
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
        EXPECT_EQ(fitted, "Edit \xe2\x80\x9c" + name + "\xe2\x80\x9d");
        EXPECT_LE(linesOf(fitted, 280.0f), lines);
    }
}
