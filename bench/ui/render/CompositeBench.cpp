// The GL pass of three layers as the editor runs it each frame (sync, update, composite, finish), with
// no repaint (a steady frame) and with one layer repainted. Needs a display (run under
// tests/e2e/with-xvfb.sh); without one it reports an error.
#include "ui/render/gl/GLTestContext.h"

#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQSkiaComponent.h"

#include <benchmark/benchmark.h>

namespace
{
struct FillPainter : juce::TKQSkiaComponent::PainterBase
{
    explicit FillPainter(SkColor c) : colour(c) {}
    void paint(SkCanvas* canvas) override
    {
        SkPaint p;
        p.setAntiAlias(true);
        p.setColor(colour);
        canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeWH(400, 300), 8, 8), p);
    }
    SkColor colour;
};

void GLPass_ThreeLayers(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    GLTestContext gl;
    if (!gl.isValid())
    {
        state.SkipWithError(gl.failure());
        return;
    }
    using namespace juce::gl;
    TKQRenderContext context;
    context.initialise();
    // 906 x 624 window at 200 %.
    context.uiScale = 2;
    auto screen = TKQRenderTarget::createOwned(0, 0, 906, 624);
    screen->allocateTexture();
    juce::Component window;
    juce::TKQSkiaComponent root, middle, inner;
    window.setBounds(0, 0, 453, 312);
    root.setBounds(0, 0, 453, 312);
    middle.setBounds(20, 20, 400, 260);
    inner.setBounds(40, 40, 200, 120);
    window.addAndMakeVisible(root);
    root.addAndMakeVisible(middle);
    middle.addAndMakeVisible(inner);
    root.scaffold->forceRenderTarget = true;
    middle.setAlpha(0.5f);
    root.setPainter(std::make_shared<FillPainter>(0xFFE6E9ED));
    middle.setPainter(std::make_shared<FillPainter>(0xFF243342));
    inner.setPainter(std::make_shared<FillPainter>(0xFF3FA7E0));
    std::vector<juce::TKQRenderNode> nodes;
    juce::collectRenderNodes(nodes, window, {});
    const bool repaint = state.range(0) != 0;
    const auto frame = [&] {
        if (repaint)
            inner.scaffold->markPaintDirty();
        context.pushRenderTarget(screen.get());
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        juce::renderFrame(nodes, context);
        context.popRenderTarget();
        glFinish();
    };
    // The first frames build the layers and compile nothing further; they are not timed.
    frame();
    frame();
    for (auto _ : state)
        frame();
    state.SetLabel(repaint ? "one layer repainted and uploaded" : "steady (no repaint)");
    context.releaseAll();
    screen->release();
}
BENCHMARK(GLPass_ThreeLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
