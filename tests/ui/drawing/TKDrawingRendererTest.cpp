/*
 * Builds one-item layers from inline styles, draws them on a canvas whose device notes its calls
 * as short texts, and compares the whole list, so order counts as much as content. Every drawing
 * also passes through a check that the canvas is left at the save count it had.
 */
#include "DrawingSpyDevice.h"

#include "ui/drawing/TKDrawingLayer.h"
#include "ui/sk/SkCanvas.h"

#include <gtest/gtest.h>

// The renderer's calls on a recording canvas: layers, save counts, the shadow pass and which
// effects each pass carries.
namespace
{
using json = nlohmann::json;
using Calls = std::vector<std::string>;

const json square = { { "sk_pts", { { 0, 0 }, { 10, 0 }, { 10, 10 } } }, { "sk_verbs", { 0, 1, 1, 5 } } };

// The style and the extra fields are separate because the reader looks for them in different
// places: fill, stroke, dash and shadow inside "default", blur beside it.
TKDrawingLayer layerOf(json style, json extra = json::object())
{
    json item = square;
    item["default"] = std::move(style);
    item.update(extra);
    return TKDrawingLayer(json::array({ item }), "default", {});
}

Calls drawn(const TKDrawingLayer& layer)
{
    Calls calls;
    SkCanvas canvas(std::make_unique<DrawingSpyDevice>(calls));
    const int before = canvas.getSaveCount();
    layer.draw(&canvas);
    EXPECT_EQ(canvas.getSaveCount(), before);
    return calls;
}
} // namespace

TEST(TKDrawingRenderer, OpacityMakesOneLayerWithItsAlpha)
{
    TKDrawingLayer layer = layerOf({ { "fill", { "f", 0xFF102030u } } });
    EXPECT_EQ(drawn(layer), (Calls { "save", "fill FF102030", "restore" }));
    layer.opacity = 0.5f;
    // Half opacity gives 127.5, noted as 128. The layer sits inside the outer save, hence two
    // restores; at full opacity no layer is made.
    EXPECT_EQ(drawn(layer), (Calls { "save", "saveLayer 128", "fill FF102030", "restore", "restore" }));
    layer.opacity = 3.0f; // clamped
    EXPECT_EQ(drawn(layer)[1], "saveLayer 255");
}

TEST(TKDrawingRenderer, PassesAndTheirEffects)
{
    struct Case
    {
        const char* what;
        TKDrawingLayer layer;
        Calls expected;
    };
    const json gradient = { "g", { { 0xFF000000u, { 0, 0 } }, { 0xFFFFFFFFu, { 0, 10 } } } };
    // In the last case the gradient and then the shadow are painted inside an inner save with the
    // clip, and its restore comes before the stroke, which would otherwise be cut off too. The
    // shadow's 59 is its opacity: 0.35 of 255 is 89.25, and 89 is hex 59.
    const Case cases[] = {
        { "nothing to draw", layerOf(json::object()), { "save", "restore" } },
        { "dash on fill and stroke",
          layerOf({ { "fill", { "f", 0xFF0000FFu } }, { "stroke", { 0xFFFF0000u, 2 } }, { "dash", { { 2, 2 }, 0 } } }),
          { "save", "fill FF0000FF dash", "stroke FFFF0000 w2 dash", "restore" } },
        { "blur on the fill only",
          layerOf({ { "fill", { "f", 0x4D3FA7E0u } }, { "stroke", { 0x33FFFFFFu, 1 } } }, { { "blur", { 16 } } }),
          { "save", "fill 4D3FA7E0 blur", "stroke 33FFFFFF w1", "restore" } },
        { "gradient alone: opaque, no effects",
          layerOf({ { "fill", gradient }, { "dash", { { 2, 2 }, 0 } } }, { { "blur", { 4 } } }),
          { "save", "fill FF000000 shader", "restore" } },
        { "shadow clipped, stroke not",
          layerOf({ { "fill", gradient }, { "stroke", { 0xFF00FF00u, 1 } }, { "shadow", { 10, 0.35, { 0, 0, 391, 312 }, 0xFF000000u } } }),
          { "save", "save", "clip 0,0,391,312 aa", "fill FF000000 shader", "fill 59000000 blur", "restore",
            "stroke FF00FF00 w1", "restore" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn(c.layer), c.expected) << c.what;
}
