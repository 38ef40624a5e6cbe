#pragma once

#include "ui/sk/SkFont.h"
#include "ui/sk/SkFontArguments.h"
#include "ui/text/TKQFontKinds.h"
#include "ui/text/TKQTextAlign.h"

#include <cstdint>
#include <vector>

// What every text routine draws with: a font kind at a size, colours and an alignment. A value,
// copied freely; each copy holds a reference to its typeface. Built on any thread.
struct TKQTextStyle
{
    using Coordinate = SkFontArguments::VariationPosition::Coordinate;

    // textRegular, colour 0xff111111, centred, outline 0xff111111 of width 0, 24 points.
    TKQTextStyle();
    // axes (when not empty) place the kind's typeface on its variation axes.
    TKQTextStyle(TKQFontKind kind, uint32_t colour, TKQTextAlign alignment, uint32_t outlineColour, int32_t outlineWidth,
                 float size, const std::vector<Coordinate>& axes = {});

    TKQFontKind fontKind = TKQFontKind::textRegular;
    SkFont font;
    float size = 24;
    uint32_t colour = 0xff111111;
    TKQTextAlign alignment = TKQTextAlign::centre;
    uint32_t outlineColour = 0xff111111;
    int32_t outlineWidth = 0; // drawn only when above 0
};
