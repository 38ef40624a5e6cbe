#pragma once

#include "ui/sk/SkFontTypes.h"

// What the text layout asks of a character.
namespace SkUnicode
{
// Whether a paragraph starts a new line after c: Unicode's mandatory breaks, LF, VT, FF, CR, NEL and the line and
// paragraph separators (a CR LF is one break). Such a character is never drawn.
bool isHardBreak(SkUnichar c);
} // namespace SkUnicode
