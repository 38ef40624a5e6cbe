#pragma once

// What a control does with the scroll wheel: trackpad movement accumulates until it is worth a move,
// a move too small for the grid becomes one step, and choice lists step at most once per 151 ms.
// The control owns one and answers through a Target. Message thread.

#include "product/ParameterSnapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class TKQWheelInput
{
public:
    // The control as the wheel sees it; every change happens inside one pointer gesture.
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual float currentNormalisedValue() = 0;
        // Moves the value by a drag of delta from start, sends it to the parameter, returns it.
        virtual float applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta) = 0;
        virtual void stepUp(juce::ModifierKeys modifiers) = 0;
        virtual void stepDown(juce::ModifierKeys modifiers) = 0;
        virtual void beginGesture() = 0;
        virtual void endGesture() = 0;
    };

    struct Event
    {
        int64_t timeMs = 0;
        juce::ModifierKeys modifiers;
        juce::MouseWheelDetails wheel {};
    };

    // Wheel events further apart than this start afresh; choice lists step at most this often.
    static constexpr int64_t pauseMs = 151;

    // mode is the step mode of the event's modifiers; dragging: a mouse drag is in progress.
    void handle(const Event& event, TKStepMode mode, int controlKind, bool invertWheel, bool dragging, Target& target);

    void clearAccumulator() { accumulator = {}; }
    juce::Point<float> getAccumulator() const { return accumulator; }

private:
    juce::Point<float> accumulator;
    int64_t lastWheelTimeMs = 0;
    int64_t lastWheelStepTimeMs = 0;
};
