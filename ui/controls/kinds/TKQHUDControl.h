#pragma once

#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/render/TKQComponent.h"
#include "ui/drawing/TKDrawingJSON.h"

#include "base/TKQSignals.h"
#include "product/TKHUDSpec.h"

#include <memory>
#include <vector>

// A panel of multi-state buttons, each standing for the values of one parameter: a click reports the
// parameter's new normalised value, and a parameter change elsewhere selects the matching state. A
// remembering button switches between one fixed value (state 1) and whatever the parameter held before.
// Message thread, except the painter (render thread).
class TKQHUDControl : public juce::TKQComponent, public TKQSignals::Trackable
{
public:
    // The faint rounded background of the panel; reads only the component size.
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    // The caller sets the HUD's bounds to the record's rectangle, truncated to integers.
    explicit TKQHUDControl(const TKHUDSpec& hud);
    ~TKQHUDControl() override;

    // Ticks every button; the buttons mark their own layers, so the HUD never asks for a repaint.
    bool updateAnimations(bool force) override;

    // Only the first button of the parameter follows it.
    void parameterChanged(unsigned int parameterIndex, float normalisedValue);
    // Every button state shows the artwork's "hud-controls" drawing for the language.
    void setLanguage(int language);
    // "<parameter name> — <state label>", or the name alone without a label.
    void updateButtonTooltip(unsigned int state, size_t position);

    // Members in reverse order of release: the drawing goes first, the signal last.
    TKQSignals::Signal<void(unsigned int, float)> valueChanged;
    std::shared_ptr<Painter> painter;
    std::vector<TKHUDButtonSpec> buttonRecords;
    TKRect hudBounds;
    std::vector<std::unique_ptr<TKQTextButton>> buttons;
    std::vector<float> rememberedValues;
    std::shared_ptr<TKDrawingJSON> drawing;

private:
    void buttonClicked(unsigned int newState, unsigned int buttonId);
};
