#pragma once

// A parameter control whose face is a rounded thumb travelling along the value area: thumb geometry
// and its easing, the thumb's hit test, click-to-jump, snap regions and whole-step drags with Command.
// Standalone, or one of the two handles of a range control. Message thread, except the painter
// (render thread), which reads the fixed geometry and the thumb rectangle published atomically.

#include "base/TKQSignals.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/sk/SkMatrix.h"

#include <atomic>

class TKQSlider : public TKQControl
{
public:
    enum Style : int32_t
    {
        standalone = 0,
        firstHandle = 1,
        secondHandle = 2
    };

    // x, y, w, h; one 16-byte atomic value where it crosses threads.
    struct Rect
    {
        float x = 0, y = 0, w = 0, h = 0;
    };

    // Fixed after construction.
    struct Geometry
    {
        const TKParamSpec* definition = nullptr; // the slider's own copy
        int32_t style = standalone;
        float thumbLength = 0;
        float thumbThickness = 0;
        Rect travel; // the value area, in control coordinates
        float labelGap = 0;
    };

    class ControlPainter : public TKQControl::Painter
    {
    public:
        ControlPainter(const Geometry* geometry, float initialValue);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        void setThumb(Rect r) { thumb.store(r); }
        Rect getThumb() const { return thumb.load(); }
        std::atomic<bool> valueTextShown { false };
        // The component height the handles are placed by.
        std::atomic<float> componentHeight { 0.0f };

    private:
        const Geometry* geometry;
        std::atomic<Rect> thumb;
    };

    // parameterIndex above 4 throws std::out_of_range.
    TKQSlider(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, Style style, float thumbLength);
    TKQSlider(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, Style style, float thumbLength,
              const TKParamSpec& definition);

    // The transform that places the thumb (its own drawing space) in the component. With shift, the
    // handles lean towards the middle of the travel.
    static juce::AffineTransform placementTransform(const Geometry& geometry, bool shift, float thumbX, float w,
                                                    float h, float componentHeight);
    static SkMatrix toSkMatrix(const juce::AffineTransform& t);

    // The screen centre of the thumb, placed without the handles' lean.
    juce::Point<float> getThumbScreenCentre() const;

    bool hitTest(int x, int y) override;
    bool isPointInControlArea(juce::Point<float> point) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void handleArrowKey(const KeyRecord& record) override;
    void onAnimationFrame() override;
    void resized() override;

    const Geometry& getGeometry() const { return geometry; }
    Rect getThumb() const { return thumb; }
    bool isGrabbed() const { return grabbed; }
    const std::shared_ptr<ControlPainter>& getControlPainter() const { return painterRef; }

    // Emitted each time the thumb rectangle was recomputed.
    TKQSignals::Signal<void()> thumbMoved;

private:
    void grab();
    void release();
    TKStepMode dragStepMode(juce::ModifierKeys modifiers) const;
    bool isInsideThumb(juce::Point<float> point) const;
    void commandDrag(const juce::MouseEvent& event);
    juce::AffineTransform currentTransform(bool shift) const;

    Geometry geometry;
    Rect thumb;
    bool grabbed = false;
    Rect valueTextRect;
    std::shared_ptr<ControlPainter> painterRef;
};
