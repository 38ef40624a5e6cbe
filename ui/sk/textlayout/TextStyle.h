#pragma once

#include "ui/sk/SkColor.h"
#include "ui/sk/SkFontStyle.h"
#include "ui/sk/SkString.h"
#include "ui/sk/SkTypes.h"

#include <vector>

namespace skia::textlayout
{
struct FontFeature
{
    SkString fName;
    int fValue;
};

// How a stretch of paragraph text looks: font families (the first one found is used), size,
// colour, weight/width/slant and OpenType features.
class TextStyle
{
public:
    void setFontFamilies(std::vector<SkString> families) { fontFamilies = std::move(families); }
    const std::vector<SkString>& getFontFamilies() const { return fontFamilies; }
    void setColor(SkColor c) { colour = c; }
    SkColor getColor() const { return colour; }
    void setFontSize(SkScalar size) { fontSize = size; }
    SkScalar getFontSize() const { return fontSize; }
    void setFontStyle(SkFontStyle style) { fontStyle = style; }
    SkFontStyle getFontStyle() const { return fontStyle; }
    void addFontFeature(const SkString& name, int value) { features.push_back({ name, value }); }
    const std::vector<FontFeature>& getFontFeatures() const { return features; }

private:
    std::vector<SkString> fontFamilies;
    std::vector<FontFeature> features;
    SkColor colour = SK_ColorWHITE;
    SkScalar fontSize = 14;
    SkFontStyle fontStyle;
};
} // namespace skia::textlayout
