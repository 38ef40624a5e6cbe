/*
 * Builds juce::MouseEvent objects aimed at one component without dispatching them; the caller
 * hands them to the control. down() stores the press position and time, which later drag() and
 * up() events carry, so a gesture has to start with down().
 */
#pragma once

// Mouse events for driving controls in tests: a press, drags and a release at control coordinates,
// with the modifiers of each event (Command is Ctrl here, Option Alt).

#include <juce_gui_basics/juce_gui_basics.h>

class PointerEvents
{
public:
    explicit PointerEvents(juce::Component& target) : target(target) {}

    static constexpr int command = juce::ModifierKeys::commandModifier;
    static constexpr int shift = juce::ModifierKeys::shiftModifier;
    static constexpr int option = juce::ModifierKeys::altModifier;

    juce::MouseEvent down(float x, float y, int keys = 0, int clicks = 1, bool rightButton = false)
    {
        downPosition = { x, y };
        downTime = juce::Time::getCurrentTime();
        const int button = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        return event({ x, y }, keys | button, clicks, false);
    }
    // Marked as moved and as a left-button event, whichever button down() was given.
    juce::MouseEvent drag(float x, float y, int keys = 0)
    {
        return event({ x, y }, keys | juce::ModifierKeys::leftButtonModifier, 1, true);
    }
    // A release holds no button. Pass moved as true to end a drag; the default makes it a click.
    juce::MouseEvent up(float x, float y, int keys = 0, bool moved = false) { return event({ x, y }, keys, 1, moved); }

private:
    juce::MouseEvent event(juce::Point<float> p, int mods, int clicks, bool moved)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(mods), 1.0f, 0,
                                0, 0, 0, &target, &target, juce::Time::getCurrentTime(), downPosition, downTime,
                                clicks, moved);
    }

    // Not owned: it has to outlive this object and the events made from it.
    juce::Component& target;
    juce::Point<float> downPosition;
    juce::Time downTime;
};
