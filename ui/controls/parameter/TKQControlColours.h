#pragma once

// Colours of a parameter control, from its record: the accent colour of a theme, the value text's
// colour and the lock hatch's.

#include "product/TKParamSpec.h"

#include <cstdint>

// The record's accent colour for a theme (1 dark, anything else light), opaque ARGB.
uint32_t themeColour(const TKParamSpec& definition, int theme);

// The colour of a control's value text and value shape: the accent colour for sliders (display styles
// 1 and 11) and number controls (1, 9, 11), white otherwise; fully transparent while obscured.
uint32_t controlTextColour(const TKParamSpec& definition, int theme, bool obscured);

// The lock hatch: translucent white over light accents (lightness at least 0.8), translucent grey
// otherwise.
uint32_t lockHatchColour(uint32_t accent);
