#pragma once

#include "ui/sk/SkFontTypes.h"

#include <cstddef>
#include <vector>

// Code points (or glyph IDs) of a text in any SkTextEncoding; malformed sequences give U+FFFD.
std::vector<SkUnichar> decodeText(const void* text, size_t byteLength, SkTextEncoding encoding);
