#pragma once

#include "ui/render/TKQComponent.h"

// The preset browser's title band: a 24-point band with "Presets" over a soft shadow. Lets every click
// through to the list beneath. Message thread, except the painter (render thread).
class TKQPresetToolbar : public juce::TKQComponent
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    TKQPresetToolbar();
    void resized() override {}

private:
    std::shared_ptr<Painter> painter;
};
