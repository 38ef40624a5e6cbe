#include "ui/controls/parameter/TKQUnitGlyphs.h"

#include "ui/sk/SkFont.h"
#include "ui/text/TKQFontKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// The value texts draw units in the numbers font.
constexpr TKQFontKind numbersFontKind = TKQFontKind::numbers;

bool inNumbersFont(const juce::String& glyph)
{
    return typefaceForKind(numbersFontKind)->unicharToGlyph(static_cast<SkUnichar>(glyph[0])) != 0;
}

float drawnWidth(const juce::String& glyph)
{
    const SkFont font(typefaceForKind(numbersFontKind), 100.0f);
    const std::string utf8 = glyph.toStdString();
    return font.measureText(utf8.data(), utf8.size(), SkTextEncoding::kUTF8);
}
} // namespace

// Each unit text becomes one glyph the numbers font has, in every style; the narrow and small styles draw
// narrower than the regular one where the font has them for the unit, and are the regular glyph where it
// has not; a unit that extends another draws wider than it in each style, so no unit shows another's glyph.
TEST(UnitGlyphs, UnitTextsBecomeGlyphsOfTheNumbersFontPerStyle)
{
    ASSERT_NE(typefaceForKind(numbersFontKind), nullptr);
    struct Case
    {
        const char* unit;
        bool narrowerStyles;
    };
    const Case cases[] = {
        { "dB/Oct", true }, { "kHz", true }, { "Hz", true }, { "dB", true }, { "%", true }, { "s", true },
        { "ms", true },     { "BPM", false }, { "x", false }, { "#", false }, { "b", false },
    };
    using Style = TKQUnitGlyphStyle;
    for (const Case& c : cases)
    {
        const juce::String regular = unitGlyphFor(c.unit, Style::regular);
        ASSERT_EQ(regular.length(), 1) << c.unit;
        EXPECT_TRUE(inNumbersFont(regular)) << c.unit;
        EXPECT_EQ(unitGlyphFor(c.unit, static_cast<Style>(7)), regular) << c.unit << ": other styles are regular";
        for (const Style style : { Style::narrow, Style::small })
        {
            const juce::String styled = unitGlyphFor(c.unit, style);
            ASSERT_EQ(styled.length(), 1) << c.unit << " style " << static_cast<int>(style);
            EXPECT_TRUE(inNumbersFont(styled)) << c.unit << " style " << static_cast<int>(style);
            if (c.narrowerStyles)
                EXPECT_LT(drawnWidth(styled), drawnWidth(regular)) << c.unit << " style " << static_cast<int>(style);
            else
                EXPECT_EQ(styled, regular) << c.unit << " style " << static_cast<int>(style);
        }
    }
    const std::pair<const char*, const char*> longerThan[] = { { "kHz", "Hz" }, { "ms", "s" }, { "dB/Oct", "dB" } };
    for (const auto& [longer, shorter] : longerThan)
        for (const Style style : { Style::regular, Style::narrow, Style::small })
            EXPECT_GT(drawnWidth(unitGlyphFor(longer, style)), drawnWidth(unitGlyphFor(shorter, style)))
                << longer << " and " << shorter << " in style " << static_cast<int>(style);

    EXPECT_EQ(unitGlyphFor("#", Style::regular), juce::String::charToString(0x266F)) << "the sharp sign";
    EXPECT_EQ(unitGlyphFor("b", Style::regular), juce::String::charToString(0x266D)) << "the flat sign";
    for (const char* unchanged : { "DB", "bb", "", "Hz ", "dB/oct", "X" })
        EXPECT_EQ(unitGlyphFor(unchanged, Style::regular), juce::String(unchanged)) << "'" << unchanged << "'";
}

TEST(UnitGlyphs, NamesAreWrappedInTypographicQuotes)
{
    EXPECT_EQ(wrapInCurlyQuotes("Init"), juce::String(juce::CharPointer_UTF8("\xe2\x80\x9cInit\xe2\x80\x9d")));
    EXPECT_EQ(wrapInCurlyQuotes({}), juce::String(juce::CharPointer_UTF8("\xe2\x80\x9c\xe2\x80\x9d")));
}

TEST(UnitGlyphs, AComponentOffScreenHasNoPhysicalSize)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    EXPECT_EQ(physicalSizeForComponent(nullptr), 0.0f);
    juce::Component offScreen;
    offScreen.setSize(100, 40);
    EXPECT_EQ(physicalSizeForComponent(&offScreen), 0.0f);
}
