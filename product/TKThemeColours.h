#pragma once

#include <array>

// An accent colour per interface theme: red, green, blue in 0..1, light theme first.
using TKThemeColours = std::array<std::array<float, 3>, 2>;

// The float nearest to each component / 255.
constexpr std::array<float, 3> rgbFrom255(int red, int green, int blue)
{
    return { static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f };
}
