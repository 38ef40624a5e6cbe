/*
 * Draws a grid of small cells, each a control of one kind and style, and compares it with golden
 * pictures per theme and scale. The scene builds each cell from its own parameter and its own copy
 * of the product records, switches the value animation off and puts one badge into its grabbed
 * state. Painting then sets theme and language, ticks every part and composites the tree. Two
 * further tests take single sliders out of the same scene and paint them alone on an empty raster,
 * where alpha can be measured.
 */
#include "PeripheryHarness.h"
#include "ui/controls/PointerEvents.h"

#include "product/ProductParamDefinitions.h"
#include "ui/controls/kinds/TKQSlider.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
struct Sample
{
    // Product parameter the cell shows; it also selects the slot in the pointer and record arrays
    // given to buildControl.
    uint32_t index;
    // 0 is a slider, 6 a number control, 7 a toggle and 8 a stepped toggle.
    int32_t kind;
    int32_t style;
    TKRect bounds;
    // Counts from the cell's corner: x 12 in a cell at x 95 starts at 107 in the scene.
    TKRect valueArea;
    float plain;
    // Optional last change to the record; may be empty.
    std::function<void(TKParamSpec&)> adjust;
};

TKParamSpec recordFor(const Sample& sample)
{
    TKParamSpec record = paramDefinitions[sample.index];
    record.controlKind = sample.kind;
    record.textCode = sample.style;
    record.bounds = sample.bounds;
    record.valueArea = sample.valueArea;
    record.markerArea = { 0, 0, 0, 0 };
    record.themeColours = paramDefinitions[1].themeColours;
    record.textStyles = { { 4, 10.0f, {} } };
    record.cornerRadius = 4.0f;
    // Runs last so that a sample can override the defaults above, as the switch does when it
    // replaces corner radius 4 with 18. The check is needed because calling an empty std::function
    // throws.
    if (sample.adjust)
        sample.adjust(record);
    return record;
}

// Every display style of the four kinds, 94-point cells (narrower than the artwork's value well, so a
// cell shows only its own control): sliders outlined (1), tilted (5), value badge grabbed and resting
// (10), value line (11); choice toggle, stepped toggle, switch on; number controls text only (9),
// value line (11), vertical and horizontal level (5).
class StylesScene
{
public:
    StylesScene()
    {
        auto sliderLength = [](int32_t length) { return [length](TKParamSpec& r) { r.sliderLength = length; }; };
        // The order matters: the badge press below and the single-slider tests pick cells by
        // position, 0 for the outlined slider, 2 for the grabbed badge and 4 for the value line.
        const Sample samples[] = {
            { 1, 0, 1, { 0, 0, 94, 60 }, { 12, 20, 70, 20 }, 2, sliderLength(12) },
            { 1, 0, 5, { 95, 0, 94, 60 }, { 12, 20, 70, 20 }, 4, sliderLength(30) },
            { 1, 0, 10, { 190, 0, 94, 60 }, { 12, 20, 70, 20 }, 3, sliderLength(8) },
            { 1, 0, 10, { 285, 0, 94, 60 }, { 12, 20, 70, 20 }, 3, sliderLength(8) },
            { 1, 0, 11, { 0, 60, 94, 100 }, { 6, 10, 80, 80 }, 5, [](TKParamSpec& r) {
                 r.sliderLength = 16;
                 r.dragHorizontal = false;
                 r.auxCode = 2;
             } },
            { 2, 7, 5, { 95, 60, 94, 100 }, { 0, 0, 94, 100 }, 2, [](TKParamSpec& r) {
                 r.choiceAreas = { { 98, 65, 44, 40 }, { 143, 65, 44, 40 }, { 98, 110, 44, 40 }, { 143, 110, 44, 40 } };
             } },
            { 4, 8, 5, { 190, 60, 94, 100 }, { 0, 0, 94, 100 }, 3, [](TKParamSpec& r) {
                 // The record is a copy that may already hold areas, and push_back would append to
                 // them. The new tops run 66, 84, 102, 120, 138 in scene coordinates, so the last
                 // area ends at 153, inside the cell's bottom edge at 160.
                 r.choiceAreas.clear();
                 for (int i = 0; i < 5; ++i)
                     r.choiceAreas.push_back({ 202, 66 + 18.0f * static_cast<float>(i), 70, 15 });
             } },
            { 4, 6, 5, { 285, 60, 94, 100 }, { 17, 10, 60, 80 }, 3, [](TKParamSpec& r) { r.dragHorizontal = false; } },
            { 1, 6, 9, { 0, 160, 94, 60 }, { 7, 15, 80, 30 }, 4, {} },
            { 1, 6, 11, { 95, 160, 94, 60 }, { 7, 20, 80, 24 }, 4, {} },
            { 4, 6, 5, { 190, 160, 94, 60 }, { 7, 15, 80, 30 }, 4, {} },
            { 3, 7, 7, { 285, 160, 94, 60 }, { 0, 0, 94, 60 }, 1, [](TKParamSpec& r) {
                 r.choiceAreas = { { 293, 172, 36, 36 }, { 333, 172, 36, 36 } };
                 r.cornerRadius = 18.0f;
             } },
        };
        root.setBounds(0, 0, 380, 220);
        for (const Sample& sample : samples)
        {
            parameters.push_back(std::make_unique<juce::TKQAudioParameter>(static_cast<int32_t>(sample.index), sample.plain));
            // Only this cell's slot is filled; the others stay null. The parameters sit behind
            // unique_ptr, so these raw pointers stay valid when the vector grows.
            std::array<juce::TKQAudioParameter*, 5> raw {};
            raw[sample.index] = parameters.back().get();
            // A fresh copy for each cell, since several cells restyle the same parameter index.
            std::array<TKParamSpec, 5> records = paramDefinitions;
            records[sample.index] = recordFor(sample);
            TKQBuiltControl control = buildControl(raw, records, sample.index, nullptr);
            const TKRect& b = sample.bounds;
            control.component->setBounds(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                                         static_cast<int>(b.height));
            root.addAndMakeVisible(*control.component);
            // Still pictures: every value, indicator and thumb at its target.
            for (const auto& part : control.parts)
                part->getPainter()->animations[TKQControl::valueAnimation].setAnimate(false);
            built.push_back(std::move(control));
        }
        // The third cell's badge is grabbed (Shift-press on the thumb), the fourth rests.
        auto& badge = *built[2].parts.front();
        // The point (47, 30) is the middle of the value area, 12 + 70 / 2 and 20 + 20 / 2. Press
        // and release share it, so the thumb is not dragged.
        PointerEvents pointer(badge);
        badge.mouseDown(pointer.down(47, 30, PointerEvents::shift));
        badge.mouseUp(pointer.up(47, 30));
    }

    ~StylesScene() { root.removeAllChildren(); }

    void paint(TestRaster& raster, int theme, float scale)
    {
        lookAndFeel->setDarkMode(theme);
        for (const TKQBuiltControl& control : built)
            for (const auto& part : control.parts)
            {
                // Language "none": the artwork's parameter names stay away.
                part->setLanguageAndTheme((static_cast<uint64_t>(theme) << 32) | 12u, 0);
                part->updateAnimations(true);
            }
        SkCanvas* canvas = raster.canvas();
        canvas->clear(theme == 1 ? 0xff23272bu : 0xffe6e9edu);
        // Multiplies into the canvas's current matrix, so each picture needs a new raster; a
        // reused one would add up its scales.
        canvas->scale(scale, scale);
        paintLayerTree(root, canvas);
    }

    std::vector<TKQBuiltControl> built;

private:
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    std::vector<std::unique_ptr<juce::TKQAudioParameter>> parameters;
    juce::Component root;
};
} // namespace

TEST(PeripheryStyles, GoldenPerStyleAtOneAndTwoTimes)
{
    // Declared before the scene so that JUCE is running before the first component exists and
    // until the last one is gone.
    juce::ScopedJuceInitialiser_GUI messageThread;
    StylesScene scene;
    for (int theme : { 0, 1 })
        for (int scale : { 1, 2 })
        {
            TestRaster raster(380 * scale, 220 * scale);
            scene.paint(raster, theme, static_cast<float>(scale));
            EXPECT_GOLDEN(raster, std::string("periphery_styles_") + (theme == 1 ? "dark_" : "light_")
                                      + std::to_string(scale) + "x");
        }
}

TEST(PeripheryStyles, TheOutlinedThumbIsATranslucentFillOverAHole)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    StylesScene scene;
    auto& slider = dynamic_cast<TKQSlider&>(*scene.built[0].parts.front());
    slider.setLanguageAndTheme(12u, 0);
    slider.updateAnimations(true);
    TestRaster raster(94, 60);
    // Painted directly rather than through the scene, whose opaque background would bring every
    // pixel's alpha to 0xff.
    slider.getPainter()->paint(raster.canvas());
    // Inside the thumb, clear of its outline and value text, on a clear layer: only the fill at 0xbf,
    // the glow under it cut away.
    const TKQSlider::Rect t = slider.getThumb();
    // The sample point lies halfway along the thumb and 3 points below its top edge. The transform
    // carries it from thumb placement to the component's coordinates, where 60 is the cell height.
    const juce::Point<float> centre =
        juce::Point<float>(t.x + t.w / 2.0f, t.y + 3.0f)
            .transformedBy(TKQSlider::placementTransform(slider.getGeometry(), true, t.x, t.w, t.h, 60.0f));
    const uint32_t pixel = raster.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_EQ(pixel >> 24, 0xbfu);
}

TEST(PeripheryStyles, TheValueLineVanishesWhileObscured)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    StylesScene scene;
    auto& slider = dynamic_cast<TKQSlider&>(*scene.built[4].parts.front());
    auto inkOf = [&](bool obscured) {
        // The state must be set before the tick and the paint that follow; it stays on the slider
        // after the call.
        slider.setObscured(obscured);
        slider.setLanguageAndTheme(12u, 0);
        slider.updateAnimations(true);
        TestRaster raster(94, 100);
        slider.getPainter()->paint(raster.canvas());
        int ink = 0;
        // Counts pixels with alpha above 0x40, about a quarter, so fainter traces do not count as
        // ink.
        for (uint32_t word : raster.words())
            ink += (word >> 24) > 0x40 ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkOf(false), 50) << "a 3-point line and the value text";
    EXPECT_EQ(inkOf(true), 0);
}
