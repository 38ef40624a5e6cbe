#pragma once

#include <juce_core/juce_core.h>

// Line breaks in the text of a single-line field: LF, CR, CR LF, vertical tab, form feed, NEL and the line and
// paragraph separators. A stored text keeps them; the field shows its whole text on its one line, and a text
// pasted into it arrives on one line.
namespace TKQLineBreaks
{
// Drawn for a break, so that what follows it shows on the same line.
constexpr juce::juce_wchar mark = 0x21b5; // "↵"

// The text as a one-line field shows it, code point for code point: each break as the mark, the LF of a
// CR LF as a zero-width space (the two are one character). afterCarriageReturn: the text is a part of a
// longer one whose code point before it is a CR.
juce::String shownOnOneLine(const juce::String& text, bool afterCarriageReturn = false);
// The text with each break (a CR LF counted once) as one space.
juce::String joinedWithSpaces(const juce::String& text);
} // namespace TKQLineBreaks
