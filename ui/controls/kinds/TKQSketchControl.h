#pragma once

// A parameter control whose visual lives inside a sketch: a thin, keyboard-focusable component laid
// over the sketch host. It keeps the base's keys, typed entry, wheel, tooltips and dimming, passes
// every mouse event on to the sketch host, and draws only an optional value text and callback in the
// rectangle the sketch gives its painter. With the painter's rectangles untouched it draws nothing and
// takes no clicks. Message thread, except the painter (render thread).

#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"

#include <atomic>
#include <functional>

class TKQSketchControl : public TKQControl
{
public:
    class ControlPainter : public TKQControl::Painter
    {
    public:
        struct Rect
        {
            float x = 0, y = 0, width = 0, height = 0;
        };

        ControlPainter(const TKParamSpec* definition, float initialValue);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        // The sketch's way of placing the control; any thread. Each rectangle is one 16-byte store.
        void setDrawRect(Rect r) { drawRect.store(r); }
        void setHitRect(Rect r) { hitRect.store(r); }
        Rect getDrawRect() const { return drawRect.load(); }
        Rect getHitRect() const { return hitRect.load(); }

        std::atomic<bool> hidden { false };
        std::atomic<float> hitCornerRadius { 0.0f };
        std::atomic<float> rotation { 0.0f }; // radians, about the centre of the draw rectangle
        // Extra drawing, called first; set before the painter is shared.
        std::function<void(SkCanvas*, ControlPainter&)> drawCallback;

    private:
        std::atomic<Rect> drawRect;
        std::atomic<Rect> hitRect;
    };

    // parameterIndex above 4 throws std::out_of_range. sketchComponent receives the mouse events
    // (not owned).
    TKQSketchControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, juce::Component* sketchComponent);

    // A click gives the control the focus in single-click key entry, a double click in either mode.
    static bool takesFocusOnClick(bool onDoubleClick, int numberOfClicks);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void focusGained(FocusChangeType cause) override;
    void onAnimationFrame() override;

    const std::shared_ptr<ControlPainter>& getControlPainter() const { return painterRef; }

private:
    juce::Component* sketchComponent;
    std::shared_ptr<ControlPainter> painterRef;
};
