#pragma once

#include "ui/text/TKQTextStyle.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

// A text that names something of any length (a preset's name in a form title or a menu header) cut to
// what its box shows: at most maxLines lines at a width. The lead and the trail are always shown; the
// name loses its end, marked by "…", when the whole does not fit. Only the name's first maxNameBytes are
// ever shaped, so a name of a megabyte costs what a name of two lines does. Message thread.
namespace TKQBoundedText
{
// As much as a preset row shapes: more than a dozen lines of the narrowest glyphs at the sizes used.
constexpr size_t maxNameBytes = 4096;

// The first maxNameBytes of text in UTF-8, cut back to a whole character (grapheme cluster): all that a box of a
// few lines, or one line ending in "…", can show of it.
std::string shownStart(const juce::String& text);

// lead + name + trail when it fits in maxLines lines laid out at width in the style; else lead, the
// longest start of name of whole characters found that fits with "…", and trail. The name is isolated
// (TKQTextCharacters::isolated): its overrides and embeddings stay inside it.
std::string fit(const std::string& lead, const juce::String& name, const std::string& trail, const TKQTextStyle& style,
                float width, size_t maxLines);
} // namespace TKQBoundedText
