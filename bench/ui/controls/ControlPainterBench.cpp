// Raster cost of a control's layer per frame: the blank control's painter (backdrop and name from the
// artwork, hover brackets) dimmed and not, the sketch control's value text, and the focused control's
// marching ring; beside a yardstick of the same size. Each reports the allocator calls of a settled
// frame (Cairo's and pixman's included), which must not grow from frame to frame.
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/overlays/TKQFocusRingParent.h"
#include "ui/controls/kinds/TKQSketchControl.h"

#include "product/ProductParamDefinitions.h"
#include "base/MallocCounter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkSurface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
// JUCE would open display :0 without DISPLAY; these benchmarks need none.
const bool noDefaultDisplay = [] {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("DISPLAY", ":none", 1);
    return true;
}();

// A control's layer in points: 211 x 65, the size of a choice row.
struct Layer
{
    explicit Layer(float scale)
        : width(int(211 * scale)), height(int(65 * scale)), pixels(size_t(width) * size_t(height)),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(width, height), pixels.data(), size_t(width) * 4))
    {
        surface->getCanvas()->scale(scale, scale);
    }

    int width, height;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

void runFrames(benchmark::State& state, Layer& layer, const std::function<void(SkCanvas*)>& paint)
{
    SkCanvas* canvas = layer.surface->getCanvas();
    const auto frame = [&] {
        canvas->clear(SK_ColorTRANSPARENT);
        paint(canvas);
        layer.surface->flush();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    MallocCounter::start();
    for (int i = 0; i < 10; ++i)
        frame();
    state.counters["mallocs/frame"] = double(MallocCounter::stop()) / 10.0;
    for (auto _ : state)
        frame();
}

// Args: scale in percent.
void ControlLayer_RoundedBoxYardstick(benchmark::State& state)
{
    Layer layer(float(state.range(0)) / 100.0f);
    SkPaint fill, stroke;
    fill.setAntiAlias(true);
    fill.setColor(0xFF315F84);
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1.5f);
    stroke.setColor(0xA6FFFFFF);
    const SkRRect box = SkRRect::MakeRectXY(SkRect::MakeXYWH(95, 18, 100, 29), 4, 4);
    runFrames(state, layer, [&](SkCanvas* c) {
        c->drawRRect(box, fill);
        c->drawRRect(box, stroke);
    });
}
BENCHMARK(ControlLayer_RoundedBoxYardstick)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Args: scale in percent, dimmed (0 or 1).
void ControlLayer_BlankControl(benchmark::State& state)
{
    Layer layer(float(state.range(0)) / 100.0f);
    TKQControl::Painter painter(TKQControl::animationCount, &paramDefinitions[1], 0.5f);
    TKQControl::Painter::Data& data = painter.pending();
    data.theme = 0;
    data.language = 0;
    data.hovered = true;
    data.lockable = true;
    data.dimLevel = float(state.range(1));
    painter.publish();
    runFrames(state, layer, [&](SkCanvas* c) { painter.paint(c); });
}
BENCHMARK(ControlLayer_BlankControl)->Args({ 100, 0 })->Args({ 100, 1 })->Args({ 200, 0 })->Args({ 200, 1 })->Unit(benchmark::kMicrosecond);

// The sketch control's layer with its two lines of value text ("Medium" in the noise shaping well).
void ControlLayer_SketchControlValueText(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    juce::TKQAudioParameter noiseShaping { 4, 3.0f };
    juce::Component sketch;
    TKQSketchControl control(&noiseShaping, 4, &sketch);
    control.getPainter()->pending().language = 0;
    control.rebuildValueText();
    control.getControlPainter()->setDrawRect({ 95, 18, 100, 29 });
    Layer layer(float(state.range(0)) / 100.0f);
    auto& painter = *control.getControlPainter();
    runFrames(state, layer, [&](SkCanvas* c) { painter.paint(c); });
}
BENCHMARK(ControlLayer_SketchControlValueText)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The focus-ring overlay of a focused choice row's value box: a new dash phase every frame.
void ControlLayer_MarchingFocusRing(benchmark::State& state)
{
    juce::TKQFocusRing::Data ring;
    ring.index = 1;
    ring.red = 0x31 / 255.0f;
    ring.green = 0x5f / 255.0f;
    ring.blue = 0x84 / 255.0f;
    ring.alpha = 1.0f;
    ring.visible = true;
    ring.x = 95.0f;
    ring.y = 18.0f;
    ring.width = 100.0f;
    ring.height = 29.0f;
    ring.cornerRadius = 4.0f;
    TKQFocusRingParent::Painter painter;
    painter.setData(ring);
    Layer layer(float(state.range(0)) / 100.0f);
    runFrames(state, layer, [&](SkCanvas* c) { painter.paint(c); });
}
BENCHMARK(ControlLayer_MarchingFocusRing)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
