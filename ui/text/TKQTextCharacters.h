#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The characters of a stored text that are not drawn as themselves, one set for every place that shows text (the
// one-line field, the toolbar, browser rows, titles, menus): the line breaks where a paragraph starts a new line,
// the tab and the other control characters, and the marks that override or embed a direction. A stored text keeps
// them all, byte for byte; these say how each place shows them.
namespace TKQTextCharacters
{
// Drawn for a break on one line, so that what follows it shows on the same line.
constexpr juce::juce_wchar breakMark = 0x21b5; // "↵"

// LF, CR, VT, FF, NEL and the line and paragraph separators: where a paragraph starts a new line (a CR LF is one
// break).
bool isLineBreak(juce::juce_wchar c);

// The text as one line shows it (the field, the toolbar), code point for code point: each break as the mark, the LF
// of a CR LF as a zero-width space (the two are one character). afterCarriageReturn: the text is a part of a longer
// one whose code point before it is a CR.
juce::String shownOnOneLine(const juce::String& text, bool afterCarriageReturn = false);
// A pasted text as a one-line field takes it: each break (a CR LF counted once) and each tab as one space.
juce::String pastedOnOneLine(const juce::String& text);

// What a paragraph draws for UTF-8 text, code point for code point: a tab as a space, any other control character
// but a break as a word joiner, which draws nothing and, as the control did, lets no line break beside it.
std::string drawn(const std::string& utf8);

// UTF-8 text followed by a closing mark (PDF or PDI) for each override, embedding and isolate it leaves open on its
// last line: a cut piece (an isolated one too) closed again.
std::string withDirectionsClosed(const std::string& utf8);
// UTF-8 text as a piece that a row or title sets beside others (a name, a note): each of its lines between FSI and
// PDI, with what the line leaves open closed before the PDI and a PDI that closes nothing of it drawn as a word
// joiner. Its overrides and embeddings then stay inside it, and its direction neither takes from nor gives to what
// stands beside it.
std::string isolated(const std::string& utf8);
// Whether a piece shown on its own (the toolbar's name, a field's text) reads right to left, as it does between FSI
// and PDI: its first strong character outside the isolates it holds is a right-to-left letter.
bool startsRightToLeft(const juce::String& text);
} // namespace TKQTextCharacters
