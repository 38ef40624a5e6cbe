#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <vector>

// The characters a user sees in a text: its grapheme clusters (ICU's character breaks), such as a flag, a
// family emoji, a letter with its marks or CR LF, which the caret steps over, deletion takes whole and a cut for
// length never splits. The caret's positions are code points; each of its answers reads only a bounded stretch of
// the text around the position, so a step costs the same in a long text; a cluster longer than that stretch is
// stepped through in parts. A cut reads the text up to where it is cut.
namespace TKQGraphemes
{
// The cluster edge before position; 0 at or before the start.
int previous(const juce::String& text, int position);
// The cluster edge after position; the length at or past the end.
int next(const juce::String& text, int position);
// Position when it is a cluster edge, else the edge before it (clamped to the text).
int edgeAtOrBefore(const juce::String& text, int position);
// Where Backspace at position deletes from: the start of the cluster before it, or only its last code
// point when that is a combining mark on a letter of a script whose fields take such marks one by one
// (Arabic harakat, Hebrew points, Indic vowel signs); never part of a Latin, Greek or Cyrillic letter, a
// CJK or Hangul character, a symbol or an emoji.
int backspaceStart(const juce::String& text, int position);

// The byte offsets in UTF-8 text where its clusters start, then its size: where a text cut for length may end.
std::vector<size_t> startsOf(const std::string& utf8);
// The longest start of UTF-8 text of at most bytes that ends at a cluster edge; where a first cluster is longer
// than that, the longest start of whole code points.
size_t cutAtOrBefore(const std::string& utf8, size_t bytes);
} // namespace TKQGraphemes
