/*
 * Turns scroll wheel events into value changes on a Target. Each event is scaled by direction,
 * inertia and step mode, then reduced to one signed amount c. Smooth events add up in the
 * accumulator until c reaches a threshold, while notched ones act at once. Events that lead to no
 * action return before beginGesture, so each gesture opened here is also closed here.
 */
#include "ui/controls/input/TKQWheelInput.h"

#include "product/TKParamCodes.h"

#include <cmath>

namespace
{
constexpr float smoothScale = 128.0f; // 512 x 0.25
constexpr float discreteScale = 25.6f;
constexpr float smoothThreshold = 0.5f;
constexpr float choiceListSmoothThreshold = 3.0f;
} // namespace

void TKQWheelInput::handle(const Event& event, TKStepMode mode, int controlKind, bool invertWheel, bool dragging,
                           Target& target)
{
    const int64_t dt = event.timeMs - lastWheelTimeMs;
    // A second event with the same time stamp is dropped, as is any wheel movement during a drag.
    if (dt == 0 || dragging)
        return;
    if (dt >= pauseMs)
        clearAccumulator();
    lastWheelTimeMs = event.timeMs;

    float dy = event.wheel.deltaY;
    if (event.wheel.isReversed)
        dy = -dy;
    if (invertWheel)
        dy = -dy;
    float dx = event.wheel.deltaX;
    if (event.wheel.isInertial)
    {
        dx *= 0.5f;
        dy *= 0.5f;
    }
    const float modeScale = mode == TKStepMode::fine ? 0.25f : 1.0f;
    dx *= modeScale;
    dy *= modeScale;

    const bool smooth = event.wheel.isSmooth;
    // A smooth delta of about 0.004 (0.5 / 128) is enough for most kinds; a choice list needs
    // about 0.023 (3 / 128).
    const float threshold = controlKind == TKControlKind::indexedList ? choiceListSmoothThreshold : smoothThreshold;
    float c = 0.0f;
    if (smooth)
    {
        accumulator += juce::Point<float>(dx, dy) * smoothScale;
        c = std::abs(accumulator.y) < std::abs(accumulator.x) ? accumulator.x : accumulator.y;
        if (std::abs(c) < threshold)
            return;
    }
    else
    {
        c = std::abs(dy * discreteScale) < std::abs(dx * discreteScale) ? -(dx * discreteScale) : dy * discreteScale;
        if (c == 0.0f)
        {
            clearAccumulator();
            return;
        }
    }

    target.beginGesture();
    const float v = target.currentNormalisedValue();
    if (controlKind == TKControlKind::indexedList)
    {
        // A step leaves the accumulator filled, so a continued smooth scroll can step again once
        // 151 ms have passed.
        if (std::isnan(v))
            clearAccumulator();
        else if (event.timeMs - lastWheelStepTimeMs >= pauseMs)
        {
            if (c > 0.0f)
                target.stepUp(event.modifiers);
            else
                target.stepDown(event.modifiers);
            lastWheelStepTimeMs = event.timeMs;
        }
    }
    else
    {
        // Screen y grows downward, so an upward move has a negative y.
        const float w = target.applyDragDelta(mode, v, { c, -c });
        if (w == v)
        {
            // Too small a move for the grid: one step instead.
            if (c > 0.0f)
                target.stepUp(event.modifiers);
            else if (c < 0.0f)
                target.stepDown(event.modifiers);
            lastWheelStepTimeMs = event.timeMs;
        }
        clearAccumulator();
    }
    // Movement against an end of the range is discarded; otherwise it would have to be undone
    // before scrolling back took effect.
    if (!smooth || (c > 0.0f && v >= 1.0f) || (c < 0.0f && v <= 0.0f))
        clearAccumulator();
    target.endGesture();
}
