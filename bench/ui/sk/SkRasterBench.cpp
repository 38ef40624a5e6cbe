// Raster cost of a layer shaped like a Bit Scope, of a full-size blur and of kSrc/kClear under an
// anti-aliased clip, each beside a yardstick.
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/sk/impl/MaskBlur.h"

#include "base/MallocCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// A scope-like layer in points: 180 x 260, labels at the centre column, guides, 64 bars per side.
struct ScopeScene
{
    // Paths and paints are built once here, so the const draw methods spend their time on drawing
    // alone. Everything is in points, and the canvas scale turns it into pixels.
    ScopeScene()
    {
        for (int i = 0; i < 8; ++i)
        {
            SkPath label;
            const float y = 8 + i * 32.0f;
            label.moveTo(84, y).lineTo(96, y).lineTo(96, y + 3).lineTo(88, y + 3).quadTo(84, y + 6, 92, y + 9).lineTo(84, y + 9).close();
            labels.push_back(label);
        }
        for (int i = 0; i < 8; ++i)
        {
            const float y = 4 + i * 32.0f + 16;
            // Guides go in as pairs of end points, which drawStatic relies on: kLines_PointMode
            // takes the points two at a time, so 16 points give 8 separate horizontal lines. An
            // odd point would shift every pair after it.
            guides.push_back({ 16, y });
            guides.push_back({ 164, y });
        }
        labelPaint.setAntiAlias(true);
        labelPaint.setColor(0xB3000000);
        guidePaint.setColor(0x1F000000);
        guidePaint.setStyle(SkPaint::kStroke_Style);
        // Width 0 is Skia's hairline, one device pixel wide at any canvas scale.
        guidePaint.setStrokeWidth(0);
        barPaint.setAntiAlias(true);
        barPaint.setColor(0xFF3FA7E0);
        outlinePaint.setAntiAlias(true);
        outlinePaint.setColor(0xFF1E6FA8);
        outlinePaint.setStyle(SkPaint::kStroke_Style);
        outlinePaint.setStrokeWidth(1);
    }

    void drawStatic(SkCanvas* c) const
    {
        for (const SkPath& label : labels)
            c->drawPath(label, labelPaint);
        c->drawPoints(SkCanvas::kLines_PointMode, guides.size(), guides.data(), guidePaint);
    }

    // Lengths depend only on the row and `frame`, so runs repeat exactly while successive frames
    // differ. The remainder keeps each bar 10 to 69 points long, within x = 11 to 169. Row 10 at
    // frame 0 gives left = 10 + 70 % 60 = 20 and right = 10 + 110 % 60 = 60, so the bars span
    // 60..80 and 100..160.
    void drawBars(SkCanvas* c, int frame) const
    {
        for (int i = 0; i < 32; ++i)
        {
            const float y = 4 + i * 8.0f;
            const float left = 10 + float((i * 7 + frame) % 60), right = 10 + float((i * 11 + frame) % 60);
            const SkRect l = SkRect::MakeLTRB(80 - left, y, 80, y + 6), r = SkRect::MakeLTRB(100, y, 100 + right, y + 6);
            c->drawRect(l, barPaint);
            c->drawRect(r, barPaint);
            c->drawRect(l, outlinePaint);
            c->drawRect(r, outlinePaint);
        }
    }

    std::vector<SkPath> labels;
    std::vector<SkPoint> guides;
    SkPaint labelPaint, guidePaint, barPaint, outlinePaint;
};

// The surface draws straight into `pixels` without owning them, so the vector must not be resized
// while the surface is in use, and a copied Layer would still draw into the original's memory.
struct Layer
{
    explicit Layer(float scale)
        : width(int(180 * scale)), height(int(260 * scale)), pixels(size_t(width) * size_t(height)),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(width, height), pixels.data(), size_t(width) * 4))
    {
        surface->getCanvas()->scale(scale, scale);
    }
    // Declaration order matters: the size is needed to allocate `pixels`, and both are needed to
    // make `surface`.
    int width, height;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

// Yardstick: clearing the layer's memory with a plain loop.
void ScopeLayer_ClearMemoryYardstick(benchmark::State& state)
{
    // The argument is a percentage: 200 gives scale 2, a layer of 360 x 520 pixels.
    Layer layer(float(state.range(0)) / 100.0f);
    for (auto _ : state)
    {
        std::memset(layer.pixels.data(), 0, layer.pixels.size() * 4);
        benchmark::DoNotOptimize(layer.pixels.data());
    }
}
BENCHMARK(ScopeLayer_ClearMemoryYardstick)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The whole layer: clear, 8 label paths, guides, 64 bar fills, 64 stroked outlines.
void ScopeLayer_Whole(benchmark::State& state)
{
    const ScopeScene scene;
    Layer layer(float(state.range(0)) / 100.0f);
    SkCanvas* c = layer.surface->getCanvas();
    int frame = 0;
    const auto draw = [&] {
        c->clear(SK_ColorTRANSPARENT);
        scene.drawStatic(c);
        scene.drawBars(c, frame++);
        layer.surface->flush();
    };
    // Cairo's and pixman's own allocations per frame, which must not grow from frame to frame.
    draw();
    // The draw before this is left uncounted, so "mallocs/first" is the count of the second draw.
    // The ten draws after it are averaged for comparison.
    MallocCounter::start();
    draw();
    const size_t first = MallocCounter::stop();
    MallocCounter::start();
    for (int i = 0; i < 10; ++i)
        draw();
    state.counters["mallocs/frame"] = double(MallocCounter::stop()) / 10.0;
    state.counters["mallocs/first"] = double(first);
    for (auto _ : state)
        draw();
}
BENCHMARK(ScopeLayer_Whole)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Only the moving part: the static labels and guides come from a cached layer copied in with kSrc.
void ScopeLayer_MovingPartOverCachedStatic(benchmark::State& state)
{
    const float scale = float(state.range(0)) / 100.0f;
    const ScopeScene scene;
    Layer layer(scale), cache(scale);
    cache.surface->getCanvas()->clear(SK_ColorTRANSPARENT);
    scene.drawStatic(cache.surface->getCanvas());
    cache.surface->flush();
    SkCanvas* c = layer.surface->getCanvas();
    SkPaint copy;
    // kSrc replaces the destination, transparent pixels included, so the copy also wipes the
    // previous frame's bars and no clear is needed.
    copy.setBlendMode(SkBlendMode::kSrc);
    int frame = 0;
    for (auto _ : state)
    {
        c->save();
        // The cache is already in device pixels. With the scale of 2 still set, its 360 x 520
        // pixels would be drawn at 720 x 1040. The restore brings the scale back for the bars.
        c->resetMatrix();
        cache.surface->draw(c, 0, 0, SkSamplingOptions(), &copy);
        c->restore();
        scene.drawBars(c, frame++);
        layer.surface->flush();
    }
}
BENCHMARK(ScopeLayer_MovingPartOverCachedStatic)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Yardstick: one pass of copying the mask, against the triple box blur of a 906 x 624 mask.
void Blur906x624_CopyYardstick(benchmark::State& state)
{
    // Rows are 908 bytes apart for a width of 906, the same stride as the blur's mask, so both
    // work on buffers of equal size.
    std::vector<uint8_t> mask(908 * 624, 0x80), out(mask.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), mask.data(), mask.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Blur906x624_CopyYardstick)->Unit(benchmark::kMicrosecond);

void Blur906x624(benchmark::State& state)
{
    std::vector<uint8_t> mask(908 * 624, 0);
    // A solid block of 300 x 224 in an empty mask, filled once outside the timed loop.
    for (int y = 200; y < 424; ++y)
        std::memset(mask.data() + y * 908 + 300, 255, 300);
    const float sigma = float(state.range(0));
    for (auto _ : state)
    {
        blurMask(mask.data(), 906, 624, 908, sigma, sigma);
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(Blur906x624)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

// kSrc and kClear over 906 x 624 under an anti-aliased rounded clip, beside a plain kSrcOver fill.
void FullSize_BlendUnderAntiAliasedClip(benchmark::State& state)
{
    std::vector<uint32_t> pixels(906 * 624, 0xFF808080);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(906, 624), pixels.data(), 906 * 4);
    SkCanvas* c = surface->getCanvas();
    const SkBlendMode mode = state.range(0) == 0 ? SkBlendMode::kSrcOver : state.range(0) == 1 ? SkBlendMode::kSrc
                                                                                               : SkBlendMode::kClear;
    for (auto _ : state)
    {
        // Clips intersect with the current one, so without the save and restore each iteration
        // would add another to the stack.
        c->save();
        // The half-pixel edges leave even the straight sides partly covered. There kSrc and kClear
        // must mix their result with the old pixel: kClear at half coverage takes an alpha of 255
        // to about 128, not 0.
        c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(10.5f, 10.5f, 895.5f, 613.5f), 14, 14), true);
        c->drawColor(0x99264864, mode);
        c->restore();
        surface->flush();
    }
    state.SetLabel(state.range(0) == 0 ? "kSrcOver (yardstick)" : state.range(0) == 1 ? "kSrc"
                                                                                      : "kClear");
}
BENCHMARK(FullSize_BlendUnderAntiAliasedClip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}
