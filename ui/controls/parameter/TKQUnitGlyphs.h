#pragma once

// Small display helpers the controls and views share: unit texts as glyphs of the symbol font, names
// in typographic quotes, and the pixel density of a component on its screen.

#include <juce_gui_basics/juce_gui_basics.h>

// The glyph styles of the unit glyphs; a value outside them draws as regular.
enum class TKQUnitGlyphStyle
{
    regular = 0,
    narrow = 1,
    small = 2
};

// The glyph of the numbers font (TKQFontKind::numbers) that stands for a unit text, in a glyph style
// (narrow and small have their own glyphs only for dB/Oct, kHz, Hz, dB, %, s and ms). "#" and "b"
// become the sharp and flat signs. Any other text comes back unchanged; the comparison is exact and
// case-sensitive.
juce::String unitGlyphFor(const juce::String& unit, TKQUnitGlyphStyle style);

// U+201C, the text, U+201D.
juce::String wrapInCurlyQuotes(const juce::String& text);

// Physical pixels per point across the component's width on the display that shows it; 0 for a null
// component, one not on screen (no peer), one of no width, or when no display holds it.
// Message thread.
float physicalSizeForComponent(juce::Component* component);
