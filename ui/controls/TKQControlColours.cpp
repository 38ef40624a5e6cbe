#include "ui/controls/TKQControlColours.h"

#include <algorithm>
#include <cmath>

uint8_t colourChannel(float component)
{
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(component * 255.0f));
}

uint32_t themeColour(const TKParamSpec& definition, int theme)
{
    const auto& rgb = definition.themeColours[theme == 1 ? 1 : 0];
    return 0xff000000u | (uint32_t(colourChannel(rgb[0])) << 16) | (uint32_t(colourChannel(rgb[1])) << 8)
           | uint32_t(colourChannel(rgb[2]));
}

uint32_t controlTextColour(const TKParamSpec& definition, int theme, bool obscured)
{
    const int kind = definition.controlKind;
    const int style = definition.textCode;
    const bool accent = (kind == 0 && (style == 1 || style == 11)) || (kind == 6 && (style == 1 || style == 9 || style == 11));
    const uint32_t colour = accent ? themeColour(definition, theme) : 0xffffffffu;
    return obscured ? (colour & 0x00ffffffu) : colour;
}

uint32_t lockHatchColour(uint32_t accent)
{
    const uint32_t r = (accent >> 16) & 0xff, g = (accent >> 8) & 0xff, b = accent & 0xff;
    const float lightness = static_cast<float>(std::max({ r, g, b }) + std::min({ r, g, b })) / 2.0f / 255.0f;
    return lightness >= 0.8f ? 0x73ffffffu : 0x73808080u;
}
