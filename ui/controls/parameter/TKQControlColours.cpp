/*
 * Picks a control's colours from its record as packed ARGB values: the value text uses the theme's
 * accent or white, and the lock hatch depends on an accent's lightness.
 */
#include "ui/controls/parameter/TKQControlColours.h"

#include "product/TKParamCodes.h"

#include <algorithm>
#include <cmath>

uint32_t themeColour(const TKParamSpec& definition, int theme) { return themeColourARGB(definition.themeColours, theme); }

uint32_t controlTextColour(const TKParamSpec& definition, int theme, bool obscured)
{
    const int32_t kind = definition.controlKind;
    const int32_t style = definition.textCode;
    const bool outlinedOrLine = style == TKTextCode::outlined || style == TKTextCode::valueLine;
    const bool accent = (kind == TKControlKind::slider && outlinedOrLine)
                        || (kind == TKControlKind::number && (outlinedOrLine || style == TKTextCode::textOnly));
    const uint32_t colour = accent ? themeColour(definition, theme) : 0xffffffffu;
    // Clearing the top byte makes the alpha zero and keeps the RGB.
    return obscured ? (colour & 0x00ffffffu) : colour;
}

uint32_t lockHatchColour(uint32_t accent)
{
    const uint32_t r = (accent >> 16) & 0xff, g = (accent >> 8) & 0xff, b = accent & 0xff;
    // This is HSL lightness: 0xffffffcc gives (255 + 204) / 2 / 255 = 0.9, hence white.
    const float lightness = static_cast<float>(std::max({ r, g, b }) + std::min({ r, g, b })) / 2.0f / 255.0f;
    return lightness >= 0.8f ? 0x73ffffffu : 0x73808080u;
}
