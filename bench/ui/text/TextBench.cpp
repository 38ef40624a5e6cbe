// Cost of the text layer: shaping a label, building and laying out paragraphs, and painting one.
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQShapedText.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Shared by the layout and the paint benchmark, so changing its length or wording shifts both
// results.
const std::string wrappedRow =
    "Requantisation to fewer bits adds noise; dither makes that noise independent of the signal, and noise "
    "shaping moves it where the ear is least sensitive. Auto blanking mutes silence exactly. (200 chars)";

// The text object is made afresh in every pass, so its construction and destruction are timed with
// the shaping; the style is built once outside.
void ShapeLabel(benchmark::State& state)
{
    const TKQTextStyle style(TKQFontKind::numbers, 0xff000000, TKQTextAlign::centre, 0, 0, 11);
    for (auto _ : state)
    {
        TKQShapedText text;
        text.shape("16 BIT", style, { 0, 0 });
        benchmark::DoNotOptimize(text.blob);
    }
}
BENCHMARK(ShapeLabel);

void ParagraphBuildAndLayout200Chars(benchmark::State& state)
{
    const TKQTextStyle style(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0, 0, 12);
    for (auto _ : state)
    {
        TKQParagraph p;
        p.reset(false);
        p.addText(wrappedRow, style);
        p.layout(200);
        benchmark::DoNotOptimize(p.laidOut());
    }
}
BENCHMARK(ParagraphBuildAndLayout200Chars)->Unit(benchmark::kMicrosecond);

// One iteration handles twenty paragraphs, so divide the reported time by 20 for the cost of one
// entry. Joining the string and the number is timed too.
void ParagraphTwentyMenuEntries(benchmark::State& state)
{
    const TKQTextStyle style(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0, 0, 13);
    for (auto _ : state)
    {
        for (int i = 0; i < 20; ++i)
        {
            TKQParagraph p;
            p.reset(true);
            p.addText("Preset entry number " + std::to_string(i), style);
            p.layout(180);
            benchmark::DoNotOptimize(p.laidOut());
        }
    }
}
BENCHMARK(ParagraphTwentyMenuEntries)->Unit(benchmark::kMicrosecond);

// Layout happens once before the loop, which leaves clearing, drawing and flushing as the timed
// work.
void ParagraphPaint200Chars(benchmark::State& state)
{
    TKQParagraph p;
    p.reset(false);
    p.addText(wrappedRow, TKQTextStyle(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0, 0, 12));
    p.layout(200);
    // The surface draws straight into this vector without copying it, so it must outlive the
    // surface and keep its size. 220 is the layout width of 200 plus 10 on either side.
    std::vector<uint32_t> pixels(220 * 200);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(220, 200, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                               pixels.data(), 220 * 4);
    for (auto _ : state)
    {
        // Without the clear, antialiased edges would build up from pass to pass. Its 44,000 pixels
        // count towards the result.
        surface->getCanvas()->clear(SK_ColorWHITE);
        p.draw(surface->getCanvas(), TKQTextAlign::left, 0, { 10, 10 }, { 210, 190 });
        surface->flush();
    }
}
BENCHMARK(ParagraphPaint200Chars)->Unit(benchmark::kMicrosecond);
} // namespace
