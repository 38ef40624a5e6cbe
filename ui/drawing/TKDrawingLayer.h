#pragma once

#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkShader.h"
#include "vector/QVNChecked.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class SkCanvas;

// One drawing item made ready for the canvas: its path, fill, stroke, shadow and effects.
// Immutable after reading; the effects are shared, so copies are cheap.
struct TKDrawingElement
{
    struct Shadow
    {
        uint32_t colour = 0;
        int32_t radius = 0;
    };
    struct Stroke
    {
        float width = 0;
        uint32_t colour = 0;
    };

    // Shadow pass (the fill and a blurred copy of the path, both inside shadowClip), or the fill;
    // then the stroke.
    void draw(SkCanvas* canvas) const;
    // The plain fill with its effects, else the gradient alone, opaque and without effects.
    void drawFill(SkCanvas* canvas) const;

    std::array<float, 4> bounds { 0, 0, 0, 0 }; // x, y, width, height
    QVNChecked<Shadow> shadow;
    std::array<int32_t, 4> shadowClip { 0, 0, 0, 0 };
    SkPath path;
    uint32_t fillColour = 0; // 0: no plain fill
    QVNChecked<Stroke> stroke;
    sk_sp<SkShader> shader;
    sk_sp<SkPathEffect> pathEffect;
    sk_sp<SkMaskFilter> maskFilter;
};

// The elements of one item list of the drawing, for one theme and parameter set. Built and drawn
// on the thread that owns it.
struct TKDrawingLayer
{
    TKDrawingLayer() = default;
    // items: an array (in order), an object (its values in key order), null (nothing) or one item.
    // themeKey: "default" or "dark". An item listing "hideIfParametersVisible" indices is kept only
    // when every one is in parameters. An item whose values have the wrong JSON type is skipped.
    TKDrawingLayer(const nlohmann::json& items, const std::string& themeKey, const std::set<int>& parameters);

    // Every element in order, through one offscreen layer when opacity is not 1.
    void draw(SkCanvas* canvas) const;
    // Every colour the elements set (plain fill, gradient fill, which becomes a plain fill, stroke,
    // shadow) becomes colour.
    void replaceColours(uint32_t colour);

    std::vector<TKDrawingElement> elements;
    float opacity = 1.0f;
};
