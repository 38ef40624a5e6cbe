#pragma once

// Two parameters shown as the two ends of one range: a slider handle for each (the first above the
// band, the second below), a band between the thumbs with stems to them, keys routed to both handles
// and one focus ring around the band. Message thread, except the painter (render thread), which sees
// only the data published through its data mover.

#include "base/TKQSignals.h"
#include "ui/controls/input/TKQKeyHandler.h"
#include "ui/controls/kinds/TKQSlider.h"
#include "base/QVNDataMover.h"
#include "ui/render/TKQComponent.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/drawing/TKDrawingLayer.h"

#include <atomic>
#include <memory>

class TKQRangeControl : public juce::TKQComponent,
                        public juce::TKQFocusRing,
                        public TKQSignals::Trackable,
                        public TKQKeyHandler
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        struct Data
        {
            SkPoint firstCentre { 0, 0 };      // centre of the first thumb, in the range control
            SkPoint secondCentre { 0, 0 };     // centre of the second thumb
            SkRect band = SkRect::MakeEmpty(); // left, top, right, bottom
            uint32_t colour = 0;               // the first parameter's colour for the theme, opaque
        };

        // definition: the first slider's record (not owned).
        explicit Painter(const TKParamSpec* definition);

        void paint(SkCanvas* canvas) override;

        QVNDataMover<Data> mover;

    private:
        const TKParamSpec* definition;
        bool drawingsLoaded = false;
        TKDrawingLayer backgroundLayer;
        TKDrawingLayer labelLayer;
    };

    // Tab order inside the range control: the second handle next, the first previous; it never leaves
    // the control by itself.
    class TKQKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        TKQKeyboardFocusTraverser(juce::Component* first, juce::Component* second) : first(first), second(second) {}

        juce::Component* getDefaultComponent(juce::Component*) override { return offered(first); }
        juce::Component* getNextComponent(juce::Component*) override { return offered(second); }
        juce::Component* getPreviousComponent(juce::Component*) override { return offered(first); }
        std::vector<juce::Component*> getAllComponents(juce::Component*) override;

    private:
        static juce::Component* offered(juce::Component* c);

        juce::Component* first;
        juce::Component* second;
    };

    // Indices above 4 throw std::out_of_range.
    TKQRangeControl(juce::TKQAudioParameter* firstParameter, uint32_t firstIndex,
                    juce::TKQAudioParameter* secondParameter, uint32_t secondIndex);
    TKQRangeControl(juce::TKQAudioParameter* firstParameter, uint32_t firstIndex, const TKParamSpec& firstDefinition,
                    juce::TKQAudioParameter* secondParameter, uint32_t secondIndex, const TKParamSpec& secondDefinition);
    ~TKQRangeControl() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    bool updateAnimations(bool force) override;
    bool keyDown(const KeyRecord& record) override;
    bool keyUp(const KeyRecord& record) override;

    const std::shared_ptr<TKQSlider>& getFirstSlider() const { return firstSlider; }
    const std::shared_ptr<TKQSlider>& getSecondSlider() const { return secondSlider; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }
    bool isPressed() const { return pressed.load(); }

private:
    void onHandleMoved();
    void updateClickInterception();
    // Gives the keyboard focus to the editor above, or drops it.
    void handFocusToEditor();

    std::shared_ptr<TKQSlider> firstSlider;
    std::shared_ptr<TKQSlider> secondSlider;
    std::shared_ptr<Painter> painter;
    std::atomic<bool> pressed { false };
    std::atomic<bool> needsUpdate { false };
};
