// Cost of the layout component: the background repaint.
#include "ui/layout/TKQLayoutComponent.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole background repaint as the editor asks for it: the component's JUCE paint (clear, both
// layers, the image drawn into the frame-buffer image), layers already built.
void LayoutComponentRepaint(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const float scale = float(state.range(0));
    juce::TKQLayoutComponent component(0, 0, false);
    component.setBounds(0, 0, 453, 312);
    juce::Image target(juce::Image::ARGB, int(453 * scale), int(312 * scale), true, juce::SoftwareImageType());
    juce::Graphics g(target);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paint(g);
    for (auto _ : state)
        component.paint(g);
}
BENCHMARK(LayoutComponentRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
} // namespace
