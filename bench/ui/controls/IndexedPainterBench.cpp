// Raster cost of an indexed control's layer per frame ("Bit Depth": backdrop and name, both step
// arrows, the outlined value box and the choice drawing), dimmed and not, settled, with an arrow easing
// in and with its value stepping every frame; beside a yardstick of the same size. Each reports the
// allocator calls of a frame (Cairo's and pixman's included), which must not grow from frame to frame.
#include "ui/controls/kinds/TKQIndexedControl.h"

#include "product/ProductParamDefinitions.h"
#include "base/MallocCounter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkSurface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// JUCE would open display :0 without DISPLAY; these benchmarks need none.
const bool noDefaultDisplay = [] {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("DISPLAY", ":none", 1);
    return true;
}();

// A choice row's layer: 211 x 65 points at a scale.
struct RowLayer
{
    explicit RowLayer(float scale)
        : width(int(211 * scale)), height(int(65 * scale)), pixels(size_t(width) * size_t(height)),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(width, height), pixels.data(), size_t(width) * 4))
    {
        surface->getCanvas()->scale(scale, scale);
    }

    void frame(TKQControl::Painter& painter)
    {
        SkCanvas* canvas = surface->getCanvas();
        canvas->clear(SK_ColorTRANSPARENT);
        painter.paint(canvas);
        surface->flush();
    }

    int width, height;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

// Args: scale in percent, dimmed (0 or 1), increment arrow hovered (0 or 1: its level eases every frame).
void IndexedControlLayer(benchmark::State& state)
{
    RowLayer layer(float(state.range(0)) / 100.0f);
    TKQIndexedControl::ControlPainter painter(&paramDefinitions[1], 2.0f / 6.0f);
    painter.animations[TKQControl::kindAnimation].setDuration(250.0f);
    TKQControl::Painter::Data& data = painter.pending();
    data.theme = 0;
    data.language = 0;
    data.dimLevel = float(state.range(1));
    painter.publish();
    painter.repaintFlag.store(true);
    const bool hovered = state.range(2) != 0;
    painter.arrowHover.store(hovered ? 2 : 0);

    for (int i = 0; i < 3; ++i)
        layer.frame(painter);
    MallocCounter::start();
    for (int i = 0; i < 10; ++i)
        layer.frame(painter);
    state.counters["mallocs/frame"] = double(MallocCounter::stop()) / 10.0;
    for (auto _ : state)
    {
        if (hovered)
            painter.arrowLevels[2] = 0.0f; // keep the arrow easing in
        layer.frame(painter);
    }
}
BENCHMARK(IndexedControlLayer)
    ->Args({ 100, 0, 0 })
    ->Args({ 100, 1, 0 })
    ->Args({ 200, 0, 0 })
    ->Args({ 200, 1, 0 })
    ->Args({ 100, 0, 1 })
    ->Unit(benchmark::kMicrosecond);

// A host automating the parameter: the value steps between two choices every frame. Arg: scale in percent.
void IndexedControlLayer_ValueStepping(benchmark::State& state)
{
    RowLayer layer(float(state.range(0)) / 100.0f);
    TKQIndexedControl::ControlPainter painter(&paramDefinitions[1], 2.0f / 6.0f);
    painter.animations[TKQControl::valueAnimation].setAnimate(false);
    TKQControl::Painter::Data& data = painter.pending();
    data.theme = 0;
    data.language = 0;
    bool high = false;
    const auto step = [&] {
        high = !high;
        painter.pending().value = (high ? 3.0f : 2.0f) / 6.0f;
        painter.publish();
        painter.repaintFlag.store(true);
        layer.frame(painter);
    };

    for (int i = 0; i < 4; ++i)
        step();
    MallocCounter::start();
    for (int i = 0; i < 10; ++i)
        step();
    state.counters["mallocs/frame"] = double(MallocCounter::stop()) / 10.0;
    for (auto _ : state)
        step();
}
BENCHMARK(IndexedControlLayer_ValueStepping)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same row's value box, outline and two small triangles without text or artwork.
void IndexedControlLayer_Yardstick(benchmark::State& state)
{
    RowLayer layer(float(state.range(0)) / 100.0f);
    SkCanvas* canvas = layer.surface->getCanvas();
    SkPaint stroke, fill;
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1.0f);
    stroke.setColor(0x80315f84);
    fill.setAntiAlias(true);
    fill.setColor(0x40315f84);
    SkPath arrows;
    arrows.moveTo(89, 28).lineTo(85, 32.5f).lineTo(89, 37).close();
    arrows.moveTo(201, 28).lineTo(205, 32.5f).lineTo(201, 37).close();
    for (auto _ : state)
    {
        canvas->clear(SK_ColorTRANSPARENT);
        canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(95, 18, 100, 29), 4, 4), stroke);
        canvas->drawPath(arrows, fill);
        layer.surface->flush();
    }
}
BENCHMARK(IndexedControlLayer_Yardstick)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
