#pragma once

#include "ui/text/TKQParagraph.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The text of a preset row: the name, then a dash and the note when there is one, wrapped to a width; the name and
// the note each isolated (TKQTextCharacters::isolated), so that neither's direction overrides reach the other.
// A row never grows past what the list shows at once: at most maxLines lines, the last ending in "…" when
// text is left out. Only the first maxTextBytes of the text are ever shaped, so laying out a row costs no
// more for a note of a megabyte than for one that just fills it. Message thread.
namespace TKQRowText
{
constexpr size_t maxLines = 12;
constexpr size_t maxTextBytes = 4096;

// The first maxTextBytes + 1 bytes of a text in UTF-8 (a last code point may be cut), all a layout needs.
std::string shapedPart(const juce::String& text);

// name and note are shapedPart's; text is the colour of the name (the dash and the note take it at
// alphas 0x40 and 0x80).
std::shared_ptr<TKQParagraph> layout(const std::string& name, const std::string& note, uint32_t text, float width);
} // namespace TKQRowText
