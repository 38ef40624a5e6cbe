/*
 * Packs and unpacks 32-bit colours and converts them to and from a float form with one value per
 * channel. Both directions go through the same shift order: alpha in the top byte, then red, green
 * and blue. Neither form is multiplied by alpha here.
 */
#pragma once

#include "ui/sk/SkTypes.h"

#include <algorithm>
#include <cstdint>

// Unpremultiplied 32-bit ARGB.
using SkColor = uint32_t;
using SkAlpha = uint8_t;

constexpr SkColor SkColorSetARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b)
{
    // Masking keeps a channel from spilling into its neighbour, but it wraps rather than
    // saturates: 256 becomes 0.
    return (SkColor(a & 0xff) << 24) | (SkColor(r & 0xff) << 16) | (SkColor(g & 0xff) << 8) | SkColor(b & 0xff);
}
constexpr U8CPU SkColorGetA(SkColor c) { return (c >> 24) & 0xff; }
constexpr U8CPU SkColorGetR(SkColor c) { return (c >> 16) & 0xff; }
constexpr U8CPU SkColorGetG(SkColor c) { return (c >> 8) & 0xff; }
constexpr U8CPU SkColorGetB(SkColor c) { return c & 0xff; }

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
constexpr SkColor SK_ColorBLACK = 0xff000000;
constexpr SkColor SK_ColorWHITE = 0xffffffff;
constexpr SkColor SK_ColorRED = 0xffff0000;
constexpr SkColor SK_ColorGREEN = 0xff00ff00;
constexpr SkColor SK_ColorBLUE = 0xff0000ff;

// Float colour; only the unpremultiplied form exists here.
template <SkAlphaType>
struct SkRGBA4f
{
    float fR = 0, fG = 0, fB = 0, fA = 0;

    static SkRGBA4f FromColor(SkColor c)
    {
        return { SkColorGetR(c) / 255.0f, SkColorGetG(c) / 255.0f, SkColorGetB(c) / 255.0f, SkColorGetA(c) / 255.0f };
    }

    // Each channel clamped to [0, 1], times 255, rounded half up: 0.5 gives 128, 0.4 gives 102.
    SkColor toSkColor() const
    {
        // The cast truncates, so adding 0.5 is what rounds. The clamp must come first, because
        // SkColorSetARGB would wrap a value above 255.
        const auto byte = [](float x) { return U8CPU(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return SkColorSetARGB(byte(fA), byte(fR), byte(fG), byte(fB));
    }

    friend bool operator==(const SkRGBA4f& a, const SkRGBA4f& b)
    {
        // Exact comparison: colours that convert to the same SkColor can still differ here.
        return a.fR == b.fR && a.fG == b.fG && a.fB == b.fB && a.fA == b.fA;
    }
};
using SkColor4f = SkRGBA4f<kUnpremul_SkAlphaType>;
