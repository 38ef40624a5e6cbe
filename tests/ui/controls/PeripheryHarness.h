#pragma once

// A layout of the slider, range, toggle and number controls built from a test definition (the
// product's five parameters with other control kinds and places), as the editor's layout builds it,
// painted headless the way the render tree composites it: each layer at its place, children above.

#include "plugin/TKQAudioParameter.h"
#include "product/TKParamSpec.h"
#include "ui/controls/kinds/TKQControlFactory.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkCanvas.h"

#include <array>
#include <memory>
#include <vector>

// Paints the layers of the Skia components under parent, each clipped to its component and
// composited over what lies below, children above their parent.
void paintLayerTree(juce::Component& parent, SkCanvas* canvas);

// Plain values of the parameters the harness starts from.
struct HarnessValues
{
    float power = 0.0f;        // the switch off: the cleared ring shows
    float bitDepth = 1.0f;     // first handle of the range
    float dither = 3.0f;       // second handle
    float blanking = 1.0f;     // vertical slider
    float noiseShaping = 1.0f; // number control
};

// The records of the harness layout: 0 an on/off switch, 1 and 2 a range control, 3 a number control
// with a horizontal level, 4 a vertical slider.
std::array<TKParamSpec, 5> harnessDefinitions();

class PeripheryHarness
{
public:
    explicit PeripheryHarness(const std::array<TKParamSpec, 5>& definitions, HarnessValues values = {});
    ~PeripheryHarness();

    // Language English, the theme (1 dark), hover markers off; then the editor's first ticks.
    void setTheme(int theme);
    // The editor's poll: every control learns its parameter's value, then ticks.
    void poll();
    // Paints every control layer at its place (canvas in canvas points).
    void paint(SkCanvas* canvas);

    juce::Component& getRoot() { return root; }
    const std::vector<TKQBuiltControl>& getBuilt() const { return built; }
    juce::TKQAudioParameter& parameter(size_t i) { return *parameters[i]; }

private:
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel;
    std::array<std::unique_ptr<juce::TKQAudioParameter>, 5> parameters;
    juce::Component root;
    std::vector<TKQBuiltControl> built;
};
