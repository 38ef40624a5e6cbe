#pragma once

// A parameter control that shows its value as a number over an optional level fill, changed by
// dragging: a plain drag in proportion to the distance, a Command-drag in whole grid steps scaled to
// the control's size. Message thread, except the painter (render thread).

#include "product/TKRect.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"

class TKQNumberControl : public TKQControl
{
public:
    class ControlPainter : public TKQControl::Painter
    {
    public:
        ControlPainter(const TKParamSpec* definition, float initialValue);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        // Render thread: the eased value drawn last.
        float getShownValue() const { return shownValue; }

    private:
        TKRect valueRect;
        bool vertical;
        float shownValue;
    };

    // parameterIndex above 4 throws std::out_of_range.
    TKQNumberControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex);
    TKQNumberControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, const TKParamSpec& definition);

    // The whole steps a Command-drag of d points takes when one fine step spans pixelsPerStep points:
    // d / (3 x pixelsPerStep), or d / 3 for steps of a point or less, rounded half away from zero.
    static int32_t commandDragSteps(int32_t d, float pixelsPerStep);
    // The level circle's radius at a normalised value: 2 in the middle, 4 at either end.
    static float levelCircleRadius(float value);

    void updateMouseCursor() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void onAnimationFrame() override;
    float applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta) override;

    float getDragScale() const { return dragScale; }
    const std::shared_ptr<ControlPainter>& getControlPainter() const { return painterRef; }

private:
    void commandDrag(juce::Point<int32_t> position, int32_t d);

    TKRect valueRect;
    float dragScale;
    std::shared_ptr<ControlPainter> painterRef;
};
