#pragma once

#include "ui/controls/overlays/TKQTooltipClient.h"
#include "base/QVNDataMover.h"
#include "ui/render/TKQComponent.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQShapedText.h"

#include "base/TKQSignals.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The push button of the interface: any number of states, each with its own content (shaped text,
// a drawing or a paragraph); a click selects the next state and reports it. The background blends
// between an off and an on colour pair, lightens on hover and keyboard focus, and the content pops
// on every state change and can pulse. Message thread, except the painter (render thread).
class TKQTextButton : public juce::TKQComponent, public TKQTooltipClient, public TKQSignals::Trackable
{
public:
    enum Shape : int32_t
    {
        Circle = 0,
        RoundedRect = 1,
        CheckBox = 2,
        Rect = 3,
    };

    // Palette ids of the six colours the constructor writes.
    enum ColourIds : int32_t
    {
        fillOffColourId = 0,
        outlineOffColourId = 1,
        fillOnColourId = 2,
        outlineOnColourId = 3,
        fillHighlightColourId = 4,
        outlineHighlightColourId = 5,
    };

    // One state's content; exactly one of the three is set. Immutable once published.
    struct ButtonData
    {
        struct TextLayout
        {
            std::vector<TKQShapedText> lines;
            float opacity = 1.0f;
            bool ready = false;
        };

        std::unique_ptr<TextLayout> text;
        std::unique_ptr<TKDrawingLayer> drawing;
        std::unique_ptr<TKQParagraph> paragraph;
    };

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        enum Animation
        {
            stateChangeAnimation = 0,
            pulseAnimation = 1,
        };

        struct Data
        {
            float pulse = 1.0f;
            bool outline = false;
            bool dropShadow = false;
            bool on = false;
            int32_t shape = Circle;
            bool hover = false;
            float popFactor = 0.0f;
        };

        Painter();
        // Render thread.
        void paint(SkCanvas* canvas) override;

        QVNDataMover<Data> data;
        // Written by the message thread, read by the render thread.
        std::atomic<std::shared_ptr<const ButtonData>> content;

    private:
        void paintBackground(SkCanvas* canvas, const Data& frame, float m, float w, float h) const;
        void paintCheckBox(SkCanvas* canvas, const Data& frame, float w, float h) const;
        void paintContent(SkCanvas* canvas, const ButtonData& shown, const Data& frame, float pop, float w, float h) const;

        float onAmount = 0.0f; // render thread only
    };

    TKQTextButton(unsigned int buttonId, unsigned int numStates);
    ~TKQTextButton() override;

    void setText(const std::string& text, const TKQTextStyle& style, bool animate);
    void setStateText(unsigned int state, const std::string& text, const TKQTextStyle& style, bool animate);
    // The state must be below the number of states.
    void setStateData(unsigned int state, std::shared_ptr<const ButtonData> stateData, bool animate);
    void setState(unsigned int state, bool animate);
    // State 0 stops taking clicks.
    void addNonClickableState();

    // Owners edit painterData() and then call publishData().
    Painter::Data& painterData() { return painter->data.data; }
    void publishData();

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void resetMouseState() override;
    bool updateAnimations(bool force) override;

    unsigned int getButtonId() const { return buttonId; }
    unsigned int getNumStates() const { return numStates; }
    unsigned int getCurrentState() const { return currentState; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }
    bool getNeedsRepaint() const { return needsRepaint; }

    // Shapes one line of text into a state's content.
    static std::shared_ptr<const ButtonData> makeTextData(const std::string& text, const TKQTextStyle& style);

    TKQSignals::Signal<void(unsigned int, unsigned int)> clicked;
    TKQSignals::Signal<void(unsigned int)> altClicked;
    TKQSignals::Signal<void(unsigned int)> commandClicked;
    TKQSignals::Signal<void(unsigned int)> pulseFinished;

    bool tooltipsEnabled = true;
    std::vector<int> nonClickableStates;
    bool cycleOnClick = true;
    bool pointingHandCursor = false;

private:
    void click();
    void onPulseFinished();
    void applyClickInterception();

    const unsigned int buttonId;
    const unsigned int numStates;
    std::shared_ptr<Painter> painter;
    bool needsRepaint = false;
    unsigned int currentState = 0;
    std::vector<std::shared_ptr<const ButtonData>> states;
};

// Two form buttons side by side: button k at (k x 86, 8), 80 x 24 each.
class TKQTextButtonRow : public juce::TKQMetaComponent
{
public:
    // Clicks go to the buttons only.
    TKQTextButtonRow();

    std::vector<std::shared_ptr<TKQTextButton>> buttons;
    int buttonWidth = 80;
    int buttonHeight = 24;
    int gap = 6;
    int margin = 8;

    // Adds the button as a visible child in the next place and grows the row to fit.
    void addButton(std::shared_ptr<TKQTextButton> button);
};
