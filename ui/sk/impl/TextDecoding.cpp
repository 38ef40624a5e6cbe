/*
 * Turns text in any of four encodings into a flat list of 32-bit values, one for each character or
 * glyph ID.
 */
#include "ui/sk/impl/TextDecoding.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

std::vector<SkUnichar> decodeText(const void* text, size_t byteLength, SkTextEncoding encoding)
{
    std::vector<SkUnichar> result;
    if (text == nullptr)
        return result;
    switch (encoding)
    {
    case SkTextEncoding::kUTF8:
    {
        const auto* s = static_cast<const uint8_t*>(text);
        const int32_t length = int32_t(byteLength);
        for (int32_t i = 0; i < length;)
        {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            // U8_NEXT gives a negative value for malformed bytes but has moved i past them, so the
            // loop still advances.
            result.push_back(c < 0 ? 0xFFFD : c);
        }
        break;
    }
    case SkTextEncoding::kUTF16:
    {
        const auto* s = static_cast<const UChar*>(text);
        // The division drops an odd last byte.
        const int32_t length = int32_t(byteLength / 2);
        for (int32_t i = 0; i < length;)
        {
            UChar32 c;
            U16_NEXT(s, i, length, c);
            // U16_NEXT joins a proper pair into one code point, so a surrogate that arrives here
            // had no partner.
            result.push_back(U_IS_SURROGATE(c) ? 0xFFFD : c);
        }
        break;
    }
    case SkTextEncoding::kUTF32:
    {
        const auto* s = static_cast<const int32_t*>(text);
        result.assign(s, s + byteLength / 4);
        break;
    }
    case SkTextEncoding::kGlyphID:
    {
        const auto* s = static_cast<const SkGlyphID*>(text);
        result.assign(s, s + byteLength / 2);
        break;
    }
    }
    return result;
}
