#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace TKQHelpers
{
// A one-shot delayed call on the message thread: each startTimer fires the function once.
class AsyncFunction : public juce::Timer
{
public:
    explicit AsyncFunction(std::function<void()> functionToCall) : function(std::move(functionToCall)) {}
    // Stops the timer before the function goes.
    ~AsyncFunction() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        if (function)
            function();
    }

private:
    std::function<void()> function;
};
} // namespace TKQHelpers
