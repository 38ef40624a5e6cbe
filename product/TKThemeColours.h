#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// The interface theme as the editor hands it on (the look and feel, the controls, the sketch, the
// background). Any value but dark draws light; notYetChosen stands until the editor hands one on.
namespace TKTheme
{
inline constexpr int32_t light = 0;
inline constexpr int32_t dark = 1;
inline constexpr int32_t notYetChosen = 2;

inline constexpr bool isDark(int32_t theme) { return theme == dark; }

// The key of a theme's items in the artwork's drawing data.
inline const char* drawingKey(int32_t theme) { return isDark(theme) ? "dark" : "default"; }
}

// An accent colour per interface theme: red, green, blue in 0..1, light theme first.
using TKThemeColours = std::array<std::array<float, 3>, 2>;

// The float nearest to each component / 255.
constexpr std::array<float, 3> rgbFrom255(int red, int green, int blue)
{
    return { static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f };
}

// A colour component 0..1 as an 8-bit channel: 0 at or below 0 (and for NaN), 255 at or above 1, else
// rounded to nearest.
inline uint8_t colourChannel(float component)
{
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(component * 255.0f));
}

// The opaque ARGB colour of a theme.
inline uint32_t themeColourARGB(const TKThemeColours& colours, int theme)
{
    const auto& rgb = colours[TKTheme::isDark(theme) ? 1 : 0];
    return 0xff000000u | (uint32_t(colourChannel(rgb[0])) << 16) | (uint32_t(colourChannel(rgb[1])) << 8)
           | uint32_t(colourChannel(rgb[2]));
}
