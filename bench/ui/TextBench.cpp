// Cost of the text and artwork layers: shaping, paragraph build and layout, the background drawing
// at 1x and 2x (with its layers built once, as painters keep them), beside simpler yardsticks.
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "ui/layout/TKQLayoutComponent.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQShapedText.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Shared by the build benchmark and the paint benchmark, which also use the same style size and
// the same layout width of 200, so their two costs refer to the same paragraph and can be added
// up.
const std::string wrappedRow =
    "Requantisation to fewer bits adds noise; dither makes that noise independent of the signal, and noise "
    "shaping moves it where the ear is least sensitive. Auto blanking mutes silence exactly. (200 chars)";

void ShapeLabel(benchmark::State& state)
{
    const TKQTextStyle style(4, 0xff000000, 1, 0, 0, 11);
    for (auto _ : state)
    {
        // A fresh object each time, so every iteration shapes from the start; the style stays
        // outside the loop and its construction is not timed.
        TKQShapedText text;
        text.shape("16 BIT", style, { 0, 0 });
        benchmark::DoNotOptimize(text.blob);
    }
}
BENCHMARK(ShapeLabel);

void ParagraphBuildAndLayout200Chars(benchmark::State& state)
{
    const TKQTextStyle style(0, 0xff000000, 0, 0, 0, 12);
    for (auto _ : state)
    {
        // Constructing and destroying the paragraph are part of the measured cost, along with
        // adding the text and laying it out.
        TKQParagraph p;
        p.reset(false);
        p.addText(wrappedRow, style);
        p.layout(200);
        benchmark::DoNotOptimize(p.laidOut());
    }
}
BENCHMARK(ParagraphBuildAndLayout200Chars)->Unit(benchmark::kMicrosecond);

// One iteration builds the whole list of twenty paragraphs, so the reported time has to be divided
// by 20 to compare it with a single paragraph.
void ParagraphTwentyMenuEntries(benchmark::State& state)
{
    const TKQTextStyle style(0, 0xff000000, 0, 0, 0, 13);
    for (auto _ : state)
    {
        for (int i = 0; i < 20; ++i)
        {
            TKQParagraph p;
            p.reset(true);
            // The number makes each entry's text differ from the others in the list; joining the
            // string is timed too.
            p.addText("Preset entry number " + std::to_string(i), style);
            p.layout(180);
            benchmark::DoNotOptimize(p.laidOut());
        }
    }
}
BENCHMARK(ParagraphTwentyMenuEntries)->Unit(benchmark::kMicrosecond);

// The paragraph is built and laid out once before the loop, which leaves only the clear, the draw
// and the flush in the timing.
void ParagraphPaint200Chars(benchmark::State& state)
{
    TKQParagraph p;
    p.reset(false);
    p.addText(wrappedRow, TKQTextStyle(0, 0xff000000, 0, 0, 0, 12));
    p.layout(200);
    // The surface draws straight into this memory, 220 x 200 pixels of four bytes with rows of 880
    // bytes, so the vector must keep its size and outlive the surface.
    std::vector<uint32_t> pixels(220 * 200);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(220, 200, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                               pixels.data(), 220 * 4);
    for (auto _ : state)
    {
        // Without the clear, the soft edges of the glyphs would build up over the previous
        // frame's.
        surface->getCanvas()->clear(SK_ColorWHITE);
        p.draw(surface->getCanvas(), 0, 0, { 10, 10 }, { 210, 190 });
        surface->flush();
    }
}
BENCHMARK(ParagraphPaint200Chars)->Unit(benchmark::kMicrosecond);

// A 453 x 312 point drawing area backed by its own pixels. At scale 2 it holds 906 x 624 pixels in
// rows of 3624 bytes.
struct Raster
{
    explicit Raster(float scale)
        : width(int(453 * scale)), height(int(312 * scale)), pixels(size_t(width * height)),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(width) * 4))
    {
        // Set once and kept for all frames, so callers draw in points whatever the scale.
        surface->getCanvas()->scale(scale, scale);
    }
    // The declaration order matters: members are initialised in this order, the pixels need both
    // sizes, and the surface needs the pixels' address. Destruction runs backwards, so the surface
    // goes before its memory.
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
        // The rectangle is in points; the canvas scale stretches it over every pixel at 2x as
        // well.
        r.surface->getCanvas()->drawRect(SkRect::MakeWH(453, 312), paint);
        r.surface->flush();
    }
}
BENCHMARK(ClearAndFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void DrawBackgroundLayer(benchmark::State& state)
{
    Raster r(float(state.range(0)));
    const auto drawing = TKDrawingJSON::getShared();
    // Both layers are built before the loop, so the timing holds their drawing only;
    // BuildBackgroundLayer measures the building.
    const TKDrawingLayer background(drawing->document()->at("bg"), "default", { 0, 1, 2, 3, 4 });
    const TKDrawingLayer labels(drawing->document()->at("clump-labels").at("en"), "default", {});
    for (auto _ : state)
    {
        r.surface->getCanvas()->clear(SK_ColorTRANSPARENT);
        background.draw(r.surface->getCanvas());
        // Drawn second, so that the labels lie on top of the background.
        labels.draw(r.surface->getCanvas());
        r.surface->flush();
    }
}
BENCHMARK(DrawBackgroundLayer)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BuildBackgroundLayer(benchmark::State& state)
{
    const auto drawing = TKDrawingJSON::getShared();
    // Fetched outside the loop; only the "bg" lookup and the layer's construction and destruction
    // are timed.
    const auto document = drawing->document();
    for (auto _ : state)
    {
        TKDrawingLayer background(document->at("bg"), "dark", { 0, 1, 2, 3, 4 });
        benchmark::DoNotOptimize(background.elements.data());
    }
}
BENCHMARK(BuildBackgroundLayer)->Unit(benchmark::kMicrosecond);

// The whole background repaint as the editor asks for it: the component's JUCE paint (clear, both
// layers, the image drawn into the frame-buffer image), layers already built.
void LayoutComponentRepaint(benchmark::State& state)
{
    // Declared first so that JUCE is initialised before the component exists and shut down only
    // after it is gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    const float scale = float(state.range(0));
    juce::TKQLayoutComponent component(0, 0, false);
    component.setBounds(0, 0, 453, 312);
    juce::Image target(juce::Image::ARGB, int(453 * scale), int(312 * scale), true, juce::SoftwareImageType());
    juce::Graphics g(target);
    // The component keeps its bounds of 453 x 312 at either scale; this transform maps them to the
    // larger image.
    g.addTransform(juce::AffineTransform::scale(scale));
    // One untimed paint, so that work done only on the first paint stays out of the figures.
    component.paint(g);
    for (auto _ : state)
        component.paint(g);
}
BENCHMARK(LayoutComponentRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
} // namespace
