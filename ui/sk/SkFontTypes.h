/*
 * Basic glyph, character and tag types shared by the font code.
 */
#pragma once

#include <cstdint>

using SkGlyphID = uint16_t;
using SkUnichar = int32_t;
using SkFourByteTag = uint32_t;

constexpr SkFourByteTag SkSetFourByteTag(char a, char b, char c, char d)
{
    /* Going through uint8_t stops a negative char from sign-extending over the higher bytes.
       'w','g','h','t' gives 0x77676874. */
    return (SkFourByteTag(uint8_t(a)) << 24) | (SkFourByteTag(uint8_t(b)) << 16) | (SkFourByteTag(uint8_t(c)) << 8)
           | SkFourByteTag(uint8_t(d));
}

enum class SkTextEncoding
{
    kUTF8,
    kUTF16,
    kUTF32,
    kGlyphID,
};

enum class SkFontHinting
{
    kNone,
    kSlight,
    kNormal,
    kFull,
};
