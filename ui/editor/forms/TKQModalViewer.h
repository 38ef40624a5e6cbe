#pragma once

#include "ui/controls/widgets/TKQModalSettings.h"
#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/render/TKQComponent.h"

#include "base/TKQSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// The overlay that shows one form over the controls: a translucent backdrop, an optional close button,
// Escape handling, and replaced content released only after the current callback has returned (a form
// may replace itself from one of its own button handlers). It takes every mouse button, so no click on the
// form or its backdrop reaches the controls below or the editor's right-click menu, and a click on the
// backdrop leaves the keyboard with the form. Message thread, except the backdrop painter.
class TKQModalViewer : public juce::TKQMetaComponentWithBackground,
                       public juce::AsyncUpdater,
                       public TKQSignals::Trackable,
                       public juce::FocusChangeListener
{
public:
    using ModalSettings = TKQModalSettings;

    // Fills the layer with the surface colour at the backdrop alpha, replacing what was there.
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;

        std::atomic<float> backdropAlpha { 0.5f };
    };

    static constexpr int closeButtonSize = 28;
    static constexpr int closeButtonX = 421;
    static constexpr int closeButtonY = 4;

    // Builds the close button (U+E906, "Dismiss") and the backdrop painter; takes clicks and wants focus,
    // though a click on the backdrop does not take it from the form.
    TKQModalViewer();
    ~TKQModalViewer() override;

    // Removes the children and retires the content, to be released by the asynchronous update.
    void clearContent();
    void setSettings(const ModalSettings& newSettings);
    // Replaces the content with component under the settings, adds the close button when closable, and
    // shows the viewer over the 453 x 312 canvas; the content (or the viewer) takes the keyboard focus.
    void showContent(std::shared_ptr<juce::Component> component, const ModalSettings& newSettings);
    virtual void clearRetiredContent();

    void handleAsyncUpdate() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // Ends every press here, whichever button and wherever on the form it began.
    void mouseDown(const juce::MouseEvent&) override {}
    // While content is shown the keyboard stays with it: focus that lands elsewhere in the same window
    // goes back to the content. JUCE gives a window's focus back to what had it before a popup menu once
    // the window has the X focus again, which comes after a form opened from that menu took the focus.
    void globalFocusChanged(juce::Component* focused) override;
    void resized() override;

    TKQSignals::Signal<void()> closeRequested;
    ModalSettings settings;
    std::shared_ptr<TKQTextButton> closeButton;
    std::shared_ptr<juce::Component> content;
    std::vector<std::shared_ptr<juce::Component>> retiredContent;
    std::atomic<bool> shown { false };
    std::shared_ptr<Painter> painter;

private:
    void closeButtonClicked(unsigned int newState, unsigned int buttonId);
};
