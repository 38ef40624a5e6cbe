/*
 * Picks a control's text and lock hatch colours as ARGB values, from its kind, text style and
 * theme.
 */
#include "ui/controls/TKQControlColours.h"

#include <algorithm>
#include <cmath>

uint32_t themeColour(const TKParamSpec& definition, int theme) { return themeColourARGB(definition.themeColours, theme); }

uint32_t controlTextColour(const TKParamSpec& definition, int theme, bool obscured)
{
    const int kind = definition.controlKind;
    const int style = definition.textCode;
    const bool accent = (kind == 0 && (style == 1 || style == 11)) || (kind == 6 && (style == 1 || style == 9 || style == 11));
    const uint32_t colour = accent ? themeColour(definition, theme) : 0xffffffffu;
    // Obscured text keeps its RGB and gets zero alpha, so it is fully transparent.
    return obscured ? (colour & 0x00ffffffu) : colour;
}

uint32_t lockHatchColour(uint32_t accent)
{
    const uint32_t r = (accent >> 16) & 0xff, g = (accent >> 8) & 0xff, b = accent & 0xff;
    // The mean of the strongest and weakest channel, scaled to 0..1: pure yellow gives (255 + 0) /
    // 2 / 255 = 0.5, so its hatch is grey.
    const float lightness = static_cast<float>(std::max({ r, g, b }) + std::min({ r, g, b })) / 2.0f / 255.0f;
    return lightness >= 0.8f ? 0x73ffffffu : 0x73808080u;
}
