/*
 * Lays the product's five parameters out as test controls and paints them without a window. The
 * records are copies of the product definitions with new kinds and places; the constructor turns
 * them into controls under one root, built on raw pointers to the parameters it owns. A caller
 * sets a theme, which also polls the values in, and then paints. Painting only walks the component
 * tree, so it shows the state of the last poll.
 */
#include "PeripheryHarness.h"

#include "product/ProductParamDefinitions.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/render/TKQSkiaComponent.h"

namespace
{
constexpr TKRect nowhere { 0.0f, 0.0f, 0.0f, 0.0f };

// Fields not set here keep the product's values for that index, but the colours come from record 1
// whatever the index, so the controls share one colour set.
TKParamSpec relaid(size_t index, int32_t kind, int32_t style, TKRect bounds, TKRect valueArea)
{
    TKParamSpec record = paramDefinitions[index];
    record.controlKind = kind;
    record.textCode = style;
    record.bounds = bounds;
    record.valueArea = valueArea;
    record.markerArea = nowhere;
    record.themeColours = paramDefinitions[1].themeColours;
    record.textStyles = { { 4, 10.0f, {} } };
    record.cornerRadius = 4.0f;
    return record;
}

} // namespace

void paintLayerTree(juce::Component& parent, SkCanvas* canvas)
{
    for (juce::Component* child : parent.getChildren())
    {
        // A child that is hidden or not a Skia component is skipped with its whole subtree.
        auto* layer = dynamic_cast<juce::TKQSkiaComponent*>(child);
        if (layer == nullptr || !child->isVisible())
            continue;
        const int saveCount = canvas->save();
        canvas->translate(static_cast<float>(child->getX()), static_cast<float>(child->getY()));
        // A layer is a texture of its component's size, composited over what lies below.
        canvas->clipRect(SkRect::MakeWH(static_cast<float>(child->getWidth()), static_cast<float>(child->getHeight())));
        canvas->saveLayer(nullptr, nullptr);
        if (const auto painter = layer->scaffold->loadPainter())
            painter->paint(canvas);
        // Ends only the layer, which composites it. The translation and clip stay for the
        // children, whose positions count from this component.
        canvas->restore();
        paintLayerTree(*child, canvas);
        canvas->restoreToCount(saveCount);
    }
}

std::array<TKParamSpec, 5> harnessDefinitions()
{
    std::array<TKParamSpec, 5> records;
    records[0] = relaid(0, 7, 7, { 10, 10, 90, 50 }, { 8, 6, 76, 38 });
    // Choice areas are in root coordinates, like bounds, while valueArea counts from the control's
    // own corner. Radius 17 is half the 34-point side, giving full circles.
    records[0].choiceAreas = { { 20, 18, 34, 34 }, { 56, 18, 34, 34 } };
    records[0].cornerRadius = 17.0f;

    records[1] = relaid(1, 0, 5, { 110, 0, 200, 110 }, { 20, 40, 160, 30 });
    records[1].lowerPartner = 2;
    records[1].sliderLength = 40;
    records[2] = relaid(2, 0, 5, { 110, 0, 200, 110 }, { 20, 40, 160, 30 });
    records[2].upperPartner = 1;
    records[2].sliderLength = 40;

    records[3] = relaid(3, 0, 5, { 10, 65, 90, 130 }, { 15, 50, 60, 65 });
    records[3].dragHorizontal = false;
    records[3].sliderLength = 50;

    records[4] = relaid(4, 6, 5, { 110, 125, 211, 65 }, { 95, 18, 100, 29 });
    return records;
}

PeripheryHarness::PeripheryHarness(const std::array<TKParamSpec, 5>& definitions, HarnessValues values)
    : lookAndFeel(juce::TKQLookAndFeel::getSharedInstance())
{
    const float plain[] = { values.power, values.bitDepth, values.dither, values.blanking, values.noiseShaping };
    std::array<juce::TKQAudioParameter*, 5> raw {};
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = std::make_unique<juce::TKQAudioParameter>(static_cast<int32_t>(i), plain[i]);
        raw[i] = parameters[i].get();
    }
    root.setBounds(0, 0, 453, 312);
    for (uint32_t i = 0; i < 5;)
    {
        TKQBuiltControl control = buildControl(raw, definitions, i, nullptr);
        // The range control takes two records: i goes from 1 to 3, and subtracting the count again
        // finds record 1 for the bounds. A count of zero would never end the loop.
        i += control.parameterCount;
        if (!control.component)
            continue;
        const TKRect& b = definitions[i - control.parameterCount].bounds;
        control.component->setBounds(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                                     static_cast<int>(b.height));
        root.addAndMakeVisible(*control.component);
        built.push_back(std::move(control));
    }
}

// Detaches the controls while root, which does not own them, and built are both still alive.
PeripheryHarness::~PeripheryHarness() { root.removeAllChildren(); }

void PeripheryHarness::setTheme(int theme)
{
    lookAndFeel->setDarkMode(theme);
    for (const TKQBuiltControl& control : built)
        for (const auto& part : control.parts)
            part->setLanguageAndTheme((static_cast<uint64_t>(theme) << 32) | 0u, 0);
    poll();
}

void PeripheryHarness::poll()
{
    for (const TKQBuiltControl& control : built)
    {
        for (const auto& part : control.parts)
            part->setNormalisedValue(parameters[part->getParameterIndex()]->getValue());
        if (auto* component = dynamic_cast<juce::TKQComponent*>(control.component.get()))
            component->updateAnimations(true);
    }
}

void PeripheryHarness::paint(SkCanvas* canvas) { paintLayerTree(root, canvas); }
