/*
 * Checks the text helpers that replace unit names with symbol glyphs and put names in quotes, and
 * the physical size query for components that are not on screen.
 */
#include "ui/controls/TKQUnitGlyphs.h"

#include <gtest/gtest.h>

namespace
{
juce::String glyph(juce::juce_wchar c) { return juce::String::charToString(c); }
} // namespace

TEST(UnitGlyphs, UnitTextsMapToTheSymbolFontPerStyle)
{
    struct Case
    {
        const char* unit;
        juce::juce_wchar style0, style1, style2;
    };
    // The first seven units have a separate code for each style; the last four use one code for
    // all three.
    const Case cases[] = {
        { "dB/Oct", 0xE800, 0xEB00, 0xEC00 },
        { "kHz", 0xE801, 0xEB01, 0xEC01 },
        { "Hz", 0xE802, 0xEB02, 0xEC02 },
        { "dB", 0xE803, 0xEB03, 0xEC03 },
        { "%", 0xE804, 0xEB04, 0xEC04 },
        { "s", 0xE805, 0xEB05, 0xEC05 },
        { "ms", 0xE806, 0xEB06, 0xEC06 },
        { "BPM", 0xE808, 0xE808, 0xE808 },
        { "x", 0xE809, 0xE809, 0xE809 },
        { "#", 0x266F, 0x266F, 0x266F },
        { "b", 0x266D, 0x266D, 0x266D },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(unitGlyphFor(c.unit, 0), glyph(c.style0)) << c.unit;
        EXPECT_EQ(unitGlyphFor(c.unit, 1), glyph(c.style1)) << c.unit;
        EXPECT_EQ(unitGlyphFor(c.unit, 2), glyph(c.style2)) << c.unit;
        EXPECT_EQ(unitGlyphFor(c.unit, 7), glyph(c.style0)) << c.unit << ": other styles are style 0";
        // Codes from 0x0800 to 0xFFFF take three UTF-8 bytes, for example 0x266F as E2 99 AF.
        EXPECT_EQ(unitGlyphFor(c.unit, 0).getNumBytesAsUTF8(), 3u) << c.unit;
    }
    // Matching is exact: different case or a trailing space leaves the text as it was.
    for (const char* unchanged : { "DB", "bb", "", "Hz ", "dB/oct", "X" })
        EXPECT_EQ(unitGlyphFor(unchanged, 0), juce::String(unchanged)) << "'" << unchanged << "'";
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
    // Having a size is not enough; this component was never put on the desktop.
    EXPECT_EQ(physicalSizeForComponent(&offScreen), 0.0f);
}
