// Canvas layers against Cairo's own groups: the same nested translucent layers, under the clips a
// painter uses, drawn once through the canvas and once with cairo_push_group, must agree to the bit.
#include "ui/sk/PixelCheck.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// In device pixels; at scale 2 the drawing below has 24 by 16 units to work in.
constexpr int width = 48, height = 32;
constexpr float scale = 2.0f;

enum class Clip
{
    none,
    wholePixels, // a rectangle on device pixels: the clip is a region
    fractional,  // an anti-aliased rectangle edge
    triangle,
};

struct Case
{
    const char* name;
    Clip clip;
    // When true, the clip is set after the outer layer's first rectangle, which stays unclipped,
    // while the inner layer and the last rectangle are cut.
    bool clipInsideOuterLayer;
};

SkPaint fill(SkColor c)
{
    SkPaint p;
    p.setColor(c);
    p.setAntiAlias(true);
    return p;
}

// Goes through SkPaint so that Cairo receives the fraction SkPaint makes of the 8-bit value,
// because a comparison to the bit leaves no room for a different conversion.
double layerAlpha(U8CPU alpha)
{
    SkPaint p;
    p.setAlpha(alpha);
    return p.getAlphaf();
}

// Units before scaling. Quarter units put edges inside a pixel: the left edge 1.25 lands on 2.5,
// so that column is half covered. lastRect lands on whole pixels, 30, 4, 44, 16.
constexpr SkRect outerRect = SkRect::MakeLTRB(1.25f, 1.5f, 14.5f, 10.25f);
constexpr SkRect innerRect = SkRect::MakeLTRB(6.5f, 3.25f, 20.75f, 13.5f);
constexpr SkRect lastRect = SkRect::MakeLTRB(15, 2, 22, 8);
constexpr SkPoint triangle[] = { { 3, 14 }, { 12, 0.5f }, { 21, 14.5f } };
constexpr SkPoint clipTriangle[] = { { 0, 0 }, { 23, 1 }, { 2, 15.5f } };
constexpr U8CPU outerAlpha = 0x99, innerAlpha = 0xBF;

SkRect clipRectOf(Clip clip)
{
    // At scale 2 the first becomes 3, 2, 41, 24, all whole; the second becomes 2.6, 2.2, 40.4,
    // 25.4. Callers deal with none and triangle before they get here.
    return clip == Clip::wholePixels ? SkRect::MakeLTRB(1.5f, 1, 20.5f, 12) : SkRect::MakeLTRB(1.3f, 1.1f, 20.2f, 12.7f);
}

void clipCanvas(SkCanvas* canvas, Clip clip)
{
    if (clip == Clip::triangle)
    {
        SkPath path;
        path.moveTo(clipTriangle[0]).lineTo(clipTriangle[1]).lineTo(clipTriangle[2]).close();
        canvas->clipPath(path, SkClipOp::kIntersect, true);
    }
    else if (clip != Clip::none)
        canvas->clipRect(clipRectOf(clip), SkClipOp::kIntersect, true);
}

// Two overlapping shapes in the inner layer, one of them crossing the outer layer's shapes.
void drawThroughCanvas(SkCanvas* canvas, const Case& c)
{
    // This save holds the scale and a clip set outside the layers, so the last of the three
    // restores gives the canvas back as it came.
    canvas->save();
    canvas->scale(scale, scale);
    if (!c.clipInsideOuterLayer)
        clipCanvas(canvas, c.clip);
    canvas->saveLayerAlpha(nullptr, outerAlpha);
    canvas->drawRect(outerRect, fill(0xFFE02020));
    if (c.clipInsideOuterLayer)
        clipCanvas(canvas, c.clip);
    canvas->saveLayerAlpha(nullptr, innerAlpha);
    canvas->drawRect(innerRect, fill(0xFF2040E0));
    SkPath path;
    path.moveTo(triangle[0]).lineTo(triangle[1]).lineTo(triangle[2]).close();
    canvas->drawPath(path, fill(0xFF20C040));
    canvas->restore();
    // The inner layer is already composited, so this half-transparent rectangle blends over it
    // inside the outer layer.
    canvas->drawRect(lastRect, fill(0x80E02020));
    canvas->restore();
    canvas->restore();
}

void cairoFill(cairo_t* cr, SkColor colour, const std::function<void()>& shape)
{
    // Both SkColor and cairo_set_source_rgba take colour not multiplied by alpha, so the channels
    // pass straight over.
    const SkColor4f c = SkColor4f::FromColor(colour);
    cairo_set_source_rgba(cr, c.fR, c.fG, c.fB, c.fA);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_new_path(cr);
    shape();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void cairoRect(cairo_t* cr, const SkRect& r) { cairo_rectangle(cr, r.fLeft, r.fTop, r.width(), r.height()); }

void cairoTriangle(cairo_t* cr, const SkPoint (&points)[3])
{
    cairo_move_to(cr, points[0].fX, points[0].fY);
    cairo_line_to(cr, points[1].fX, points[1].fY);
    cairo_line_to(cr, points[2].fX, points[2].fY);
    cairo_close_path(cr);
}

void clipCairo(cairo_t* cr, Clip clip)
{
    if (clip == Clip::none)
        return;
    cairo_new_path(cr);
    if (clip == Clip::triangle)
        cairoTriangle(cr, clipTriangle);
    else
        cairoRect(cr, clipRectOf(clip));
    cairo_clip(cr);
}

void popGroup(cairo_t* cr, U8CPU alpha)
{
    // Popping also restores the state saved by the push, which ends a clip set inside the group,
    // as restore does for a canvas layer.
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, layerAlpha(alpha));
}

// cleared: the target was cleared before, as a frame begins (Cairo then treats it as clear, which
// changes the rounding of some edge pixels).
std::vector<uint32_t> drawWithCairoGroups(const Case& c, bool cleared = false)
{
    std::vector<uint32_t> pixels(size_t(width * height));
    // Cairo writes straight into the vector's memory, which starts zeroed and so transparent; a
    // row is 48 * 4 = 192 bytes.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    if (cleared)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // Without this the fills inside the groups would inherit the clear operator and erase
        // instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_scale(cr, scale, scale);
    if (!c.clipInsideOuterLayer)
        clipCairo(cr, c.clip);
    cairo_push_group(cr);
    cairoFill(cr, 0xFFE02020, [cr] { cairoRect(cr, outerRect); });
    if (c.clipInsideOuterLayer)
        clipCairo(cr, c.clip);
    cairo_push_group(cr);
    cairoFill(cr, 0xFF2040E0, [cr] { cairoRect(cr, innerRect); });
    cairoFill(cr, 0xFF20C040, [cr] { cairoTriangle(cr, triangle); });
    popGroup(cr, innerAlpha);
    cairoFill(cr, 0x80E02020, [cr] { cairoRect(cr, lastRect); });
    popGroup(cr, outerAlpha);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
}

const Case cases[] = {
    { "no clip", Clip::none, false },
    { "whole-pixel clip", Clip::wholePixels, false },
    { "fractional clip", Clip::fractional, false },
    { "triangle clip", Clip::triangle, false },
    { "whole-pixel clip inside the outer layer", Clip::wholePixels, true },
    { "triangle clip inside the outer layer", Clip::triangle, true },
};
} // namespace

TEST(SkCanvasLayers, NestedLayersMatchCairoGroupsUnderEveryClip)
{
    for (const Case& c : cases)
    {
        TestRaster raster(width, height);
        drawThroughCanvas(raster.canvas(), c);
        EXPECT_EQ(raster.words(), drawWithCairoGroups(c)) << c.name;
    }
}

// Layer memory is used again from frame to frame: nothing of an earlier frame may show through.
TEST(SkCanvasLayers, ALaterFrameShowsNothingOfAnEarlierOne)
{
    for (const Case& c : cases)
    {
        TestRaster raster(width, height);
        SkCanvas* canvas = raster.canvas();
        // Two layers deep, like the scene that follows, and filled with opaque white, so that
        // layer memory used again without clearing would show white in the result. The clear below
        // wipes the canvas itself, not those layers.
        canvas->saveLayerAlpha(nullptr, 0xFF);
        canvas->saveLayerAlpha(nullptr, 0xFF);
        canvas->drawColor(SK_ColorWHITE, SkBlendMode::kSrc);
        canvas->restore();
        canvas->restore();
        canvas->clear(SK_ColorTRANSPARENT);
        drawThroughCanvas(canvas, c);
        // The canvas was cleared before the scene, so the Cairo side has to start from a cleared
        // target too.
        EXPECT_EQ(raster.words(), drawWithCairoGroups(c, true)) << c.name;
    }
}
