// The sketch's own work per frame while the host automates Bit Depth and no audio flows (the editor's
// automation frames): the parameter values taken, the curve and the scopes' rows updated, and every element
// that needs it redrawn into its raster canvas as the sketch host does (only where it changed, when the
// element knows). The texture uploads and composites onto the frame (OpenGL) are not in it.
// Case 0: 16 <-> 20 Bit, as editor_host automates (the curve keeps its points, the scopes' rows change);
// case 1: 20 <-> 24 Bit with noise shaping at its first value (the curve moves too).
// Reports the p50 and p95 frame time and the frames with an operator new call.
#include "base/AllocationCounter.h"
#include "dsp/SharedMeterTypes.h"
#include "ui/render/TKQPixelArea.h"
#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkSurface.h"
#include "ui/sketch/QVN0093TKQSketch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
TKSketchAudioParams stereo48k()
{
    TKSketchAudioParams p;
    p.processingBlockSize = p.hostBlockSize = 512;
    p.processingSampleRate = p.hostSampleRate = 48000;
    p.numInputChannels = p.numOutputChannels = 2;
    return p;
}

uint64_t pair(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return uint64_t { bits } | (uint64_t { bits } << 32);
}

// An element's raster canvas at the scale, as the sketch host gives it.
struct ElementCanvas
{
    ElementCanvas(const QVNSketch& element, float scale)
        : width(int(std::ceil(element.record->bounds.width * scale))),
          height(int(std::ceil(element.record->bounds.height * scale))), pixels(size_t(width * height))
    {
        surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(width, height), pixels.data(), size_t(width) * 4);
        surface->getCanvas()->scale(scale, scale);
    }
    int width, height;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

bool needsDrawing(const QVNSketch& element)
{
    if (element.fullRedraw || element.restyle)
        return true;
    return std::any_of(element.layers.begin(), element.layers.end(), [](const auto& layer) { return layer.dirtyState != 0; });
}

// The sketch host's unforced redraw of one element.
void redraw(QVNSketch& element, ElementCanvas& target)
{
    SkCanvas* canvas = target.surface->getCanvas();
    std::optional<SkIRect> pixels;
    if (!element.fullRedraw && !element.restyle && !element.dimmed)
        if (const std::optional<SkRect> area = element.takeChangedArea())
            pixels = pixelsUnder(*canvas, *area, 1, SkISize::Make(target.width, target.height));
    const int saveCount = canvas->save();
    if (pixels)
        clipToPixels(canvas, *pixels);
    canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    element.redrawClip = pixels;
    element.draw(canvas, false);
    element.redrawClip.reset();
    canvas->restoreToCount(saveCount);
    element.fullRedraw = false;
    element.restyle = false;
}

void setValues(QVN0093TKQSketch& sketch, float bitDepth, float noiseShaping)
{
    const float normalised[5] { 1, bitDepth / 6, 2.0f / 3, 1, noiseShaping / 4 };
    std::atomic<uint64_t> slots[5];
    for (size_t i = 0; i < 5; ++i)
        slots[i].store(pair(normalised[i]));
    sketch.setParameterValues(true, slots);
}

void BM_AutomationFrame(benchmark::State& state)
{
    const float scale = float(state.range(0)) / 100.0f;
    const bool curveMoves = state.range(1) == 1;
    const float low = curveMoves ? 3.0f : 2.0f, noiseShaping = curveMoves ? 0.0f : 2.0f;
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo48k(), nullptr);
    std::vector<ElementCanvas> canvases;
    for (const auto& element : sketch.elements)
        canvases.emplace_back(*element, scale);

    // A second of a -6 dBFS sine first, so the scopes hold bars when the audio stops.
    SharedMeterTypes::QVNAudioBufferMeter<float> block(2, 512);
    block.numSamples = 512;
    for (unsigned t = 0; t < 94 * 512; t += 512)
    {
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < 512; ++i)
                block.buffer->getChannel(c)[i] = 0.5f * std::sin(float(t + i) * 0.1305f);
        sketch.inputBlockReceived(block);
        sketch.outputBlockReceived(block);
        if (t % 1024 == 0)
            for (const auto& element : sketch.elements)
                element->update(1.0f / 60.0f);
    }

    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    long frames = 0, framesWithNew = 0;
    for (auto _ : state)
    {
        const bool steady = frames >= 60;
        std::optional<AllocationCounter> counter;
        if (steady)
            counter.emplace();
        const auto start = std::chrono::steady_clock::now();
        setValues(sketch, frames % 2 == 0 ? low + 1 : low, noiseShaping);
        sketch.update(1.0f / 60.0f);
        for (size_t e = 0; e < sketch.elements.size(); ++e)
        {
            QVNSketch& element = *sketch.elements[e];
            element.update(1.0f / 60.0f);
            if (frames == 0 || needsDrawing(element))
            {
                element.fullRedraw = element.fullRedraw || frames == 0;
                redraw(element, canvases[e]);
            }
        }
        sketch.advanceFade();
        const auto end = std::chrono::steady_clock::now();
        if (steady)
        {
            framesWithNew += counter->count() != 0 ? 1 : 0;
            counter.reset();
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        ++frames;
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        state.counters["p50_us"] = times[times.size() / 2];
        state.counters["p95_us"] = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    }
    state.counters["frames_with_new"] = double(framesWithNew);
}
BENCHMARK(BM_AutomationFrame)
    ->ArgsProduct({ { 100, 200 }, { 0, 1 } })
    ->ArgNames({ "scale", "curve_moves" })
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
}
