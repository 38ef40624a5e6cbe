// Cost of the background artwork: the drawing at 1x and 2x (with its layers built once, as painters keep
// them) beside a clear-and-fill yardstick, and building its layers.
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Raster surface over memory the struct owns: the canvas writes straight into `pixels`, four bytes
// a pixel and `width * 4` bytes a row, so that vector must not be resized while `surface` lives.
struct Raster
{
    explicit Raster(float scale)
        : width(int(453 * scale)), height(int(312 * scale)), pixels(size_t(width * height)),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(width) * 4))
    {
        // Lets callers draw in 453 x 312 point coordinates at either scale; at 2 the buffer is 906
        // x 624 pixels.
        surface->getCanvas()->scale(scale, scale);
    }
    // Members initialise in this order: the sizes feed `pixels`, and `surface` needs all three.
    // Destruction runs in reverse, so the surface goes before its memory.
    int width, height;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

// Yardstick: clearing the surface and filling it once.
void ClearAndFill(benchmark::State& state)
{
    Raster r(float(state.range(0)));
    SkPaint paint;
    paint.setColor(0xFFE6E9ED);
    for (auto _ : state)
    {
        r.surface->getCanvas()->clear(SK_ColorTRANSPARENT);
        r.surface->getCanvas()->drawRect(SkRect::MakeWH(453, 312), paint);
        r.surface->flush();
    }
}
// The argument is the scale factor itself, not a percentage.
BENCHMARK(ClearAndFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void DrawBackgroundLayer(benchmark::State& state)
{
    Raster r(float(state.range(0)));
    const auto drawing = TKDrawingJSON::getShared();
    const TKDrawingLayer background(drawing->document()->at("bg"), "default", { 0, 1, 2, 3, 4 });
    const TKDrawingLayer labels(drawing->document()->at("clump-labels").at("en"), "default", {});
    for (auto _ : state)
    {
        // Clearing inside the loop keeps translucent edges from building up over earlier
        // iterations.
        r.surface->getCanvas()->clear(SK_ColorTRANSPARENT);
        background.draw(r.surface->getCanvas());
        labels.draw(r.surface->getCanvas());
        r.surface->flush();
    }
}
BENCHMARK(DrawBackgroundLayer)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BuildBackgroundLayer(benchmark::State& state)
{
    const auto drawing = TKDrawingJSON::getShared();
    const auto document = drawing->document();
    for (auto _ : state)
    {
        // Constructed and destroyed in each iteration, so the time includes releasing the layer.
        TKDrawingLayer background(document->at("bg"), "dark", { 0, 1, 2, 3, 4 });
        benchmark::DoNotOptimize(background.elements.data());
    }
}
BENCHMARK(BuildBackgroundLayer)->Unit(benchmark::kMicrosecond);
} // namespace
